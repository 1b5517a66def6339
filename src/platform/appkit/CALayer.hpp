#pragma once
// The backing layer of a layer-backed view. The window presenter draws its background colour
// under the view's own drawing; nothing else of the platform's layers is modelled. A change
// tells the owning view, so that its window is shown again.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/graphics/CGColor.hpp"

namespace plat {

class CALayer final {
public:
    const std::optional<CGColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> color) {
        backgroundColor_ = std::move(color);
        changed();
    }
    bool isOpaque() const { return isOpaque_; }
    void setOpaque(bool opaque) {
        isOpaque_ = opaque;
        changed();
    }

    // Set by the owning view; an empty handler once the view is gone.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

private:
    void changed() const {
        if (changeHandler_)
            changeHandler_();
    }

    std::optional<CGColor> backgroundColor_;
    bool isOpaque_ = false;
    std::function<void()> changeHandler_;
};

using CALayerRef = std::shared_ptr<CALayer>;

} // namespace plat
