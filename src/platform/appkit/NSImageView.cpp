/*
 * Draws an image in a rectangle worked out afresh from the current bounds, image size and scaling
 * mode, so no placement is cached. The setters store a value and mark what depends on it: a new
 * image affects intrinsic size and picture, a new scaling mode only the picture.
 */
#include "platform/appkit/NSImageView.hpp"

#include <algorithm>
#include <cmath>

namespace plat {

std::shared_ptr<NSImageView> NSImageView::withImage(const NSImageRef& image) {
    auto view = std::make_shared<NSImageView>();
    view->setImage(image);
    if (image) {
        view->setFrameSize(image->size());
    }
    return view;
}

void NSImageView::setImage(NSImageRef image) {
    image_ = std::move(image);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSImageView::setImageScaling(NSImageScaling scaling) {
    scaling_ = scaling;
    setNeedsDisplay(true);
}

CGSize NSImageView::intrinsicContentSize() const {
    if (!image_) {
        return CGSize{noIntrinsicMetric, noIntrinsicMetric};
    }
    return image_->size();
}

CGRect NSImageView::imageRect() const {
    const CGRect b = bounds();
    // An empty image is turned away here because the scales below divide by its width and height.
    if (!image_ || image_->size().width <= 0 || image_->size().height <= 0) {
        return CGRect::zero;
    }
    const CGSize s = image_->size();
    CGFloat scale = 1;
    switch (scaling_) {
    case NSImageScaling::scaleAxesIndependently:
        return b;
    case NSImageScaling::scaleNone:
        break;
    case NSImageScaling::scaleProportionallyDown:
        // The 1 caps the scale, so a small image is not enlarged. A 200x100 image in 100x100
        // bounds gives min(1, 0.5, 1) = 0.5 and is drawn 100x50 at (0, 25).
        scale = std::min<CGFloat>({1, b.size.width / s.width, b.size.height / s.height});
        break;
    case NSImageScaling::scaleProportionallyUpOrDown:
        scale = std::min(b.size.width / s.width, b.size.height / s.height);
        break;
    }
    const CGFloat w = s.width * scale, h = s.height * scale;
    return CGRect(std::round((b.size.width - w) / 2), std::round((b.size.height - h) / 2), w, h);
}

void NSImageView::draw(const CGRect&) {
    if (image_) {
        image_->draw(imageRect());
    }
}

} // namespace plat
