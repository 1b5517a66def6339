#pragma once
// Auto Layout constraints: item1.attribute1 (relation) item2.attribute2 × multiplier + constant,
// at a priority (1000, required, by default).
//
// - Items are views and layout guides (LayoutItem), held weakly. Constraints act on an item's
//   alignment rectangle (its frame less its alignmentRectInsets). leading and trailing are left
//   and right: layouts do not mirror.
// - Positions are measured from the top-left corner of the items' nearest common ancestor, y
//   down, whatever the flipping: centerY == container.centerY × 0.5 lies a quarter down.
// - An active constraint is installed on that ancestor (its constraints()) and takes part in the
//   layout of its view tree (LayoutEngine.hpp). Activating an active constraint changes nothing.
//   Activating a constraint whose items share no ancestor stops the program.
// - Attributes pair by axis and kind: two locations of one axis, or two sizes (width and height
//   mix); a location needs a second item. Other pairings stop the program when made.
// - A required constraint that cannot hold with the others, or one with a non-finite constant or
//   multiplier, stays active but out of the layout until it is activated again; an error line
//   names it and those it conflicts with.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class LayoutItem;
class NSView;

class NSLayoutConstraint final : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    enum class Attribute : int {
        notAnAttribute = 0,
        left = 1,
        right = 2,
        top = 3,
        bottom = 4,
        leading = 5,
        trailing = 6,
        width = 7,
        height = 8,
        centerX = 9,
        centerY = 10,
        firstBaseline = 12,
    };
    enum class Relation : int { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };
    enum class Orientation : int { horizontal = 0, vertical = 1 };
    using Priority = float;
    static constexpr Priority priorityRequired = 1000;
    static constexpr Priority priorityDefaultHigh = 750;
    static constexpr Priority priorityDefaultLow = 250;
    static constexpr Priority priorityFittingSizeCompression = 50;

    // New and inactive, at the required priority; toItem may be absent, with notAnAttribute.
    static std::shared_ptr<NSLayoutConstraint> make(const std::shared_ptr<LayoutItem>& item,
                                                    Attribute attribute, Relation relatedBy,
                                                    const std::shared_ptr<LayoutItem>& toItem,
                                                    Attribute toAttribute, CGFloat multiplier,
                                                    CGFloat constant);

    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    bool isActive() const { return installedOn_ != nullptr; }
    void setActive(bool active);

    Priority priority() const { return priority_; }
    void setPriority(Priority priority);
    CGFloat constant() const { return constant_; }
    void setConstant(CGFloat constant);
    CGFloat multiplier() const { return multiplier_; }
    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::string> identifier) {
        identifier_ = std::move(identifier);
    }
    bool shouldBeArchived() const { return shouldBeArchived_; }
    void setShouldBeArchived(bool on) { shouldBeArchived_ = on; }

    // Absent once the item is gone.
    std::shared_ptr<LayoutItem> firstItem() const { return firstItem_.lock(); }
    Attribute firstAttribute() const { return firstAttribute_; }
    Relation relation() const { return relation_; }
    std::shared_ptr<LayoutItem> secondItem() const { return secondItem_.lock(); }
    Attribute secondAttribute() const { return secondAttribute_; }

    // Identity, identifier, items, attributes, relation, multiplier, constant and priority.
    std::string description() const;

    // For the layout: the view the constraint is installed on while active.
    NSView* installedOn() const { return installedOn_; }
    LayoutItem* firstItemPointer() const { return first_; }
    LayoutItem* secondItemPointer() const { return second_; }
    // Called when the ancestor goes away or leaves the layout with it.
    void uninstall();

    NSLayoutConstraint(const std::shared_ptr<LayoutItem>& item, Attribute attribute,
                       Relation relatedBy, const std::shared_ptr<LayoutItem>& toItem,
                       Attribute toAttribute, CGFloat multiplier, CGFloat constant);

private:
    static NSView* nearestCommonAncestor(NSView* a, NSView* b);

    std::weak_ptr<LayoutItem> firstItem_;
    std::weak_ptr<LayoutItem> secondItem_;
    LayoutItem* first_;
    LayoutItem* second_;
    Attribute firstAttribute_;
    Attribute secondAttribute_;
    Relation relation_;
    CGFloat multiplier_;
    CGFloat constant_;
    Priority priority_ = priorityRequired;
    std::optional<std::string> identifier_;
    bool shouldBeArchived_ = false;
    NSView* installedOn_ = nullptr;
};

using NSLayoutConstraintRef = std::shared_ptr<NSLayoutConstraint>;

// "left", "width", ... as the platform spells them.
const char* attributeName(NSLayoutConstraint::Attribute attribute);
bool isHorizontal(NSLayoutConstraint::Attribute attribute);
bool isSizeAttribute(NSLayoutConstraint::Attribute attribute);

} // namespace plat
