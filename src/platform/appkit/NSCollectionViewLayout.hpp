#pragma once
// Collection-view layout as a model: the flow layout's placing of items in rows, and the
// highlight states of items. No collection view draws here.
//
// - The flow layout (vertical scrolling) lays out the items of its sections in rows inside the
//   collection's width: a section starts below the previous one after its top inset; each row
//   holds as many items as fit between the left and right insets with at least the minimum
//   inter-item spacing; rows are minimumLineSpacing apart. A row of several items is justified:
//   the first item at the left inset, the last one at the right inset, the room left over
//   shared equally between the gaps; a row of one item sits at the left inset.
// - layoutAttributesForElements(in:) answers the items whose frames meet the rectangle, in
//   section and item order, as attribute objects a subclass may change in place.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/IndexPath.hpp"
#include "platform/foundation/NSObject.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class NSCollectionElementCategory {
    item = 0,
    supplementaryView = 1,
    decorationView = 2,
    interItemGap = 3
};

class NSCollectionViewLayoutAttributes final : public NSObject {
public:
    explicit NSCollectionViewLayoutAttributes(IndexPath indexPath)
        : indexPath_(indexPath) {}
    const IndexPath& indexPath() const { return indexPath_; }
    const CGRect& frame() const { return frame_; }
    void setFrame(const CGRect& frame) { frame_ = frame; }
    NSCollectionElementCategory representedElementCategory() const { return category_; }

private:
    IndexPath indexPath_;
    CGRect frame_;
    NSCollectionElementCategory category_ = NSCollectionElementCategory::item;
};

using NSCollectionViewLayoutAttributesRef = std::shared_ptr<NSCollectionViewLayoutAttributes>;

class NSCollectionViewFlowLayout : public NSObject {
public:
    NSCollectionViewFlowLayout() = default;

    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size) { itemSize_ = size; }
    CGFloat minimumInteritemSpacing() const { return interitem_; }
    void setMinimumInteritemSpacing(CGFloat spacing) { interitem_ = spacing; }
    CGFloat minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(CGFloat spacing) { lineSpacing_ = spacing; }
    NSEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(NSEdgeInsets insets) { sectionInset_ = insets; }

    // What the collection view would tell the layout: its width and the items per section.
    CGFloat collectionWidth() const { return width_; }
    void setCollectionWidth(CGFloat width) { width_ = width; }
    const std::vector<std::int64_t>& itemCounts() const { return counts_; }
    void setItemCounts(std::vector<std::int64_t> counts) { counts_ = std::move(counts); }

    virtual std::vector<NSCollectionViewLayoutAttributesRef>
    layoutAttributesForElements(const CGRect& rect) const;

private:
    CGSize itemSize_{50, 50};
    CGFloat interitem_ = 10;
    CGFloat lineSpacing_ = 10;
    NSEdgeInsets sectionInset_;
    CGFloat width_ = 0;
    std::vector<std::int64_t> counts_;
};

enum class NSCollectionViewItemHighlightState : std::int64_t {
    none = 0,
    forSelection = 1,
    forDeselection = 2,
    asDropTarget = 3,
};

} // namespace plat
