#pragma once
// What constraints tie together: views and layout guides. Each lies in a view of a tree (a view
// itself, a guide in its owning view); the layout engine of that tree gives it variables while
// it takes part in the layout.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class LayoutEngine;
class NSLayoutConstraint;
class NSView;

class LayoutItem {
public:
    LayoutItem() = default;
    virtual ~LayoutItem();
    LayoutItem(const LayoutItem&) = delete;
    LayoutItem& operator=(const LayoutItem&) = delete;

    virtual std::shared_ptr<LayoutItem> sharedLayoutItem() = 0;
    // The view the item lies in; nullptr for a guide that no view owns.
    virtual NSView* layoutNode() const = 0;
    virtual std::string description() const = 0;
    // The view when the item is one.
    virtual NSView* asView() { return nullptr; }

    // The active constraints that name this item.
    const std::vector<NSLayoutConstraint*>& constraintsNamingItem() const { return naming_; }

private:
    friend class LayoutEngine;
    friend class NSLayoutConstraint;
    friend class NSView;

    std::vector<NSLayoutConstraint*> naming_;
    // The engine that gives the item variables, while it takes part.
    LayoutEngine* engine_ = nullptr;
};

} // namespace plat
