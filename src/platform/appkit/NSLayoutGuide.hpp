#pragma once
// Layout guides: rectangles that take part in the layout without being views. A guide belongs
// to the view it was added to (addLayoutGuide); its frame, in that view's coordinates, is what
// the last layout pass solved.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/LayoutItem.hpp"

namespace plat {

class NSLayoutGuide final : public LayoutItem, public std::enable_shared_from_this<NSLayoutGuide> {
public:
    NSLayoutGuide() = default;

    std::shared_ptr<NSView> owningView() const { return owningView_.lock(); }
    const CGRect& frame() const { return frame_; }
    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::string> identifier) {
        identifier_ = std::move(identifier);
    }

    std::shared_ptr<LayoutItem> sharedLayoutItem() override { return shared_from_this(); }
    NSView* layoutNode() const override { return owner_; }
    std::string description() const override;

private:
    friend class LayoutEngine;
    friend class NSView;

    std::weak_ptr<NSView> owningView_;
    NSView* owner_ = nullptr;
    CGRect frame_;
    std::optional<std::string> identifier_;
};

using NSLayoutGuideRef = std::shared_ptr<NSLayoutGuide>;

} // namespace plat
