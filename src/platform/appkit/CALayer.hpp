#pragma once
// The backing layer of a layer-backed view. The window presenter draws its background colour
// under the view's own drawing; nothing else of the platform's layers is modelled.

#include <memory>
#include <optional>

#include "platform/graphics/CGColor.hpp"

namespace plat {

class CALayer final {
public:
    const std::optional<CGColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> color) { backgroundColor_ = std::move(color); }
    bool isOpaque() const { return isOpaque_; }
    void setOpaque(bool opaque) { isOpaque_ = opaque; }

private:
    std::optional<CGColor> backgroundColor_;
    bool isOpaque_ = false;
};

using CALayerRef = std::shared_ptr<CALayer>;

} // namespace plat
