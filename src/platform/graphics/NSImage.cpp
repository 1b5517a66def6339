/*
 * Holds a picture as a size in points plus a list of representations, and draws by handing the
 * work to the one with the most pixels. The factories wrap decoded pixels or a drawing handler in
 * a representation and give the image a matching size. Focus locking makes a bitmap the target of
 * the thread's current graphics context, so it relies on the context stack and each lock needs an
 * unlock on the same thread. Rectangles are given in the image's points and rescaled where a
 * representation's size differs.
 */
#include "platform/graphics/NSImage.hpp"

#include <algorithm>

#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

NSImageRef NSImage::withSize(CGSize size) {
    return std::make_shared<NSImage>(size);
}

NSImageRef NSImage::withCGImage(const std::shared_ptr<CGImage>& image, CGSize size) {
    if (!image)
        return nullptr;
    auto rep = NSBitmapImageRep::fromCGImage(*image);
    if (!rep)
        return nullptr;
    if (size == CGSize::zero)
        size = rep->size();
    // The representation takes the same point size as the image, whatever its pixel count, so
    // from-rects need no conversion between the two.
    rep->setSize(size);
    auto result = std::make_shared<NSImage>(size);
    result->addRepresentation(std::move(rep));
    return result;
}

NSImageRef NSImage::fromData(const Data& data) {
    auto rep = NSBitmapImageRep::fromData(data);
    if (!rep)
        return nullptr;
    auto result = std::make_shared<NSImage>(rep->size());
    result->addRepresentation(std::move(rep));
    return result;
}

NSImageRef NSImage::fromContentsOfURL(const URL& url) {
    auto source = CGImageSource::createWithURL(url);
    if (!source)
        return nullptr;
    // A source whose first image cannot be made ends in nullptr too, through the null check in
    // withCGImage.
    return withCGImage(source->createImageAtIndex(0), CGSize::zero);
}

NSImageRef NSImage::withDrawingHandler(CGSize size, bool flipped,
                                       std::function<bool(const CGRect&)> handler) {
    auto result = std::make_shared<NSImage>(size);
    result->addRepresentation(
        std::make_shared<NSCustomImageRep>(size, flipped, std::move(handler)));
    return result;
}

void NSImage::addRepresentation(std::shared_ptr<NSImageRep> rep) {
    if (rep)
        reps_.push_back(std::move(rep));
}

void NSImage::removeRepresentation(const std::shared_ptr<NSImageRep>& rep) {
    reps_.erase(std::remove(reps_.begin(), reps_.end(), rep), reps_.end());
}

// The rectangle has no influence on the choice. The strict comparison keeps the earlier entry when
// pixel counts are equal.
std::shared_ptr<NSImageRep> NSImage::bestRepresentation(const CGRect&) const {
    std::shared_ptr<NSImageRep> best;
    for (const auto& rep : reps_)
        if (!best ||
            rep->pixelsWide() * rep->pixelsHigh() > best->pixelsWide() * best->pixelsHigh())
            best = rep;
    return best;
}

std::shared_ptr<CGImage> NSImage::cgImage() const {
    const auto rep = bestRepresentation(CGRect(0, 0, size_.width, size_.height));
    return rep ? rep->cgImage() : nullptr;
}

void NSImage::lockFocus() {
    std::shared_ptr<NSBitmapImageRep> target;
    for (const auto& rep : reps_)
        if (auto bitmap = std::dynamic_pointer_cast<NSBitmapImageRep>(rep)) {
            target = bitmap;
            break;
        }
    if (!target) {
        // The bounds also hold for the conversion to whole pixels below: a side under 1 would
        // truncate to 0. A width of 10.5 passes and gives 10 pixels.
        precondition(size_.width >= 1 && size_.height >= 1 && size_.width < 32768 &&
                         size_.height < 32768,
                     "lockFocus on an image without pixels");
        target = NSBitmapImageRep::create(static_cast<std::int64_t>(size_.width),
                                          static_cast<std::int64_t>(size_.height), 8, 4, true,
                                          false, NSColorSpaceName::calibratedRGB);
        precondition(target != nullptr, "lockFocus could not make a bitmap");
        target->setSize(size_);
        // The old representations are drawn into the new bitmap while they are still in reps_,
        // because draw picks from that list. Replacing the list first would lose their picture.
        if (!reps_.empty()) {
            auto context = NSGraphicsContext::fromBitmapImageRep(target);
            NSGraphicsContext::saveGraphicsState();
            NSGraphicsContext::setCurrent(context);
            draw(CGRect(0, 0, size_.width, size_.height));
            NSGraphicsContext::restoreGraphicsState();
        }
        reps_ = {target};
    }
    auto context = NSGraphicsContext::fromBitmapImageRep(target);
    const CGSize repSize = target->size();
    // Lets callers draw in points whatever the bitmap's resolution: 200 pixels for a width of 100
    // points gives a scale of 2. A zero size is skipped to avoid dividing by it.
    if (repSize.width > 0 && repSize.height > 0)
        context->cgContext()->scaleBy(static_cast<CGFloat>(target->pixelsWide()) / repSize.width,
                                      static_cast<CGFloat>(target->pixelsHigh()) / repSize.height);
    // Saving comes before the switch, so the context that was current until now is the one
    // unlockFocus brings back.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(std::move(context));
    ++focusDepth_;
}

void NSImage::unlockFocus() {
    // An unlock without a lock must not reach the restore below, which would pop an entry pushed
    // by someone else.
    if (focusDepth_ == 0)
        return;
    --focusDepth_;
    // Flushing has to come before the restore, which makes another context current.
    if (auto context = NSGraphicsContext::current())
        context->flushGraphics();
    NSGraphicsContext::restoreGraphicsState();
}

void NSImage::draw(const CGRect& rect) const {
    draw(rect, CGRect::zero, NSCompositingOperation::sourceOver, 1);
}

void NSImage::draw(const CGRect& rect, const CGRect& from, NSCompositingOperation operation,
                   CGFloat fraction) const {
    const auto rep = bestRepresentation(rect);
    if (!rep)
        return;
    CGRect part = from;
    // From-rects are in the image's points; representations may have another size.
    if (!from.isEmpty() && size_.width > 0 && size_.height > 0 && rep->size() != size_) {
        // With an image of 100 by 100 points and a representation of 200 by 200, the part (10, 10,
        // 20, 20) becomes (20, 20, 40, 40).
        const CGFloat sx = rep->size().width / size_.width, sy = rep->size().height / size_.height;
        part = CGRect(from.origin.x * sx, from.origin.y * sy, from.size.width * sx,
                      from.size.height * sy);
    }
    rep->draw(rect, part, operation, fraction);
}

void NSImage::drawAtPoint(CGPoint point, const CGRect& from, NSCompositingOperation operation,
                          CGFloat fraction) const {
    // The part is drawn at its own size, without scaling. It is standardized because a from-rect
    // may have negative width or height.
    const CGSize drawn = from.isEmpty() ? size_ : from.standardized().size;
    draw(CGRect(point, drawn), from, operation, fraction);
}

NSImageRef NSImage::copy() const {
    auto result = std::make_shared<NSImage>(size_);
    for (const auto& rep : reps_) {
        // Bitmaps are duplicated because lockFocus draws into them, and a shared one would change
        // both images. Other representations are shared, and a bitmap that yields no image is left
        // out of the copy.
        if (auto bitmap = std::dynamic_pointer_cast<NSBitmapImageRep>(rep)) {
            auto image = bitmap->cgImage();
            auto duplicate = image ? NSBitmapImageRep::fromCGImage(*image) : nullptr;
            if (duplicate) {
                // The point size is carried over separately, since it can differ from the pixel
                // size.
                duplicate->setSize(bitmap->size());
                result->addRepresentation(std::move(duplicate));
            }
        } else {
            result->addRepresentation(rep);
        }
    }
    return result;
}

} // namespace plat
