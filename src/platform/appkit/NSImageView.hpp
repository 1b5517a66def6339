#pragma once
// Image views: a control that draws its image centred in its bounds, scaled down to fit
// (keeping its proportions) unless its scaling says otherwise. The intrinsic size is the
// image's size (none without an image).

#include <memory>

#include "platform/appkit/NSControl.hpp"
#include "platform/graphics/NSImage.hpp"

namespace plat {

enum class NSImageScaling {
    scaleProportionallyDown = 0,
    scaleAxesIndependently = 1,
    scaleNone = 2,
    scaleProportionallyUpOrDown = 3,
};

class NSImageView : public NSControl {
public:
    explicit NSImageView(const CGRect& frame = CGRect::zero)
        : NSControl(frame) {}
    // NSImageView(image:): sized to the image.
    static std::shared_ptr<NSImageView> withImage(const NSImageRef& image);

    const NSImageRef& image() const { return image_; }
    void setImage(NSImageRef image);
    NSImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(NSImageScaling scaling);

    CGSize intrinsicContentSize() const override;
    void draw(const CGRect& dirtyRect) override;
    // Where the image is drawn in the bounds.
    CGRect imageRect() const;

private:
    NSImageRef image_;
    NSImageScaling scaling_ = NSImageScaling::scaleProportionallyDown;
};

using NSImageViewRef = std::shared_ptr<NSImageView>;

} // namespace plat
