/*
 * Places the items afresh on each call, walking down the sections with one running vertical
 * position, and keeps new attribute objects for the frames that meet the rectangle. Nothing is
 * cached, so a caller's changes to them do not reach the next call.
 */
#include "platform/appkit/NSCollectionViewLayout.hpp"

#include <algorithm>
#include <cmath>

namespace plat {

std::vector<NSCollectionViewLayoutAttributesRef>
NSCollectionViewFlowLayout::layoutAttributesForElements(const CGRect& rect) const {
    std::vector<NSCollectionViewLayoutAttributesRef> result;
    const CGFloat left = sectionInset_.left;
    const CGFloat available = std::max<CGFloat>(0, width_ - left - sectionInset_.right);
    const CGFloat w = itemSize_.width, h = itemSize_.height;
    if (w <= 0 || h <= 0) {
        return result;
    }
    // A row of n items has only n - 1 gaps, so one spacing is added to the room too: 230 points,
    // 50-point items and spacing 10 give 240 / 60 = 4. The minimum of 1 keeps the row loop
    // advancing when not even one item fits.
    const auto perRow = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::floor((available + interitem_) / (w + interitem_))));
    CGFloat top = 0;
    for (std::int64_t section = 0; section < static_cast<std::int64_t>(counts_.size()); ++section) {
        const std::int64_t count = std::max<std::int64_t>(0, counts_[section]);
        top += sectionInset_.top;
        for (std::int64_t first = 0; first < count; first += perRow) {
            const std::int64_t inRow = std::min(perRow, count - first);
            const CGFloat gap =
                inRow > 1 ? std::max(interitem_, (available - static_cast<CGFloat>(inRow) * w) /
                                                     static_cast<CGFloat>(inRow - 1))
                          : 0;
            for (std::int64_t i = 0; i < inRow; ++i) {
                auto a = std::make_shared<NSCollectionViewLayoutAttributes>(
                    IndexPath::make(first + i, section));
                a->setFrame(CGRect(left + static_cast<CGFloat>(i) * (w + gap), top, w, h));
                if (a->frame().intersects(rect)) {
                    result.push_back(a);
                }
            }
            // No line spacing after the last row: the bottom inset follows it directly.
            top += h + (first + perRow < count ? lineSpacing_ : 0);
        }
        top += sectionInset_.bottom;
    }
    return result;
}

} // namespace plat
