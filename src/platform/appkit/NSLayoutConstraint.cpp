/*
 * Checks, installs and describes a linear relation between two layout attributes, or between a
 * size and a constant. The constructor rejects malformed pairings, so installation only has to
 * deal with the items themselves. setActive resolves the items to views, records the constraint on
 * their nearest common ancestor and with the items, then hands it to the live layout engine if
 * there is one; uninstall takes these records out again. Items are held weakly, with raw pointers
 * beside them for identity, so a constraint does not keep its items alive. A non-null installedOn_
 * is what marks a constraint as active.
 */
#include "platform/appkit/NSLayoutConstraint.hpp"

#include <algorithm>

#include "platform/appkit/LayoutEngine.hpp"
#include "platform/appkit/LayoutItem.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

using Attribute = NSLayoutConstraint::Attribute;

bool isKnown(Attribute a) {
    switch (a) {
    case Attribute::notAnAttribute:
    case Attribute::left:
    case Attribute::right:
    case Attribute::top:
    case Attribute::bottom:
    case Attribute::leading:
    case Attribute::trailing:
    case Attribute::width:
    case Attribute::height:
    case Attribute::centerX:
    case Attribute::centerY:
    case Attribute::firstBaseline:
        return true;
    }
    return false;
}

// The item's short form: its class and address.
std::string itemName(const LayoutItem* item) {
    if (!item) {
        return "(gone)";
    }
    std::string text = item->description();
    // "<NSView: 0x…>" reads "NSView:0x…" inside a constraint.
    if (text.size() > 2 && text.front() == '<' && text.back() == '>') {
        // Brackets go first, then everything from the first semicolon, then the space after the
        // colon: "<NSView: 0x10; hidden>" becomes "NSView: 0x10; hidden", "NSView: 0x10" and
        // finally "NSView:0x10". Text without the brackets is returned unchanged.
        text = text.substr(1, text.size() - 2);
        if (auto semicolon = text.find(';'); semicolon != std::string::npos) {
            text.erase(semicolon);
        }
        if (auto space = text.find(": "); space != std::string::npos) {
            text.erase(space + 1, 1);
        }
    }
    return text;
}

std::string number(double value) {
    return format("%g", value);
}

} // namespace

const char* attributeName(Attribute attribute) {
    switch (attribute) {
    case Attribute::notAnAttribute:
        return "notAnAttribute";
    case Attribute::left:
        return "left";
    case Attribute::right:
        return "right";
    case Attribute::top:
        return "top";
    case Attribute::bottom:
        return "bottom";
    case Attribute::leading:
        return "leading";
    case Attribute::trailing:
        return "trailing";
    case Attribute::width:
        return "width";
    case Attribute::height:
        return "height";
    case Attribute::centerX:
        return "centerX";
    case Attribute::centerY:
        return "centerY";
    case Attribute::firstBaseline:
        return "firstBaseline";
    }
    return "unknown";
}

// Width counts as horizontal because it is measured along x. Everything not listed gives false,
// notAnAttribute included, so the constructor rules that value out before comparing axes.
bool isHorizontal(Attribute a) {
    return a == Attribute::left || a == Attribute::right || a == Attribute::leading ||
           a == Attribute::trailing || a == Attribute::centerX || a == Attribute::width;
}

bool isSizeAttribute(Attribute a) {
    return a == Attribute::width || a == Attribute::height;
}

NSLayoutConstraint::NSLayoutConstraint(const std::shared_ptr<LayoutItem>& item, Attribute attribute,
                                       Relation relatedBy,
                                       const std::shared_ptr<LayoutItem>& toItem,
                                       Attribute toAttribute, CGFloat multiplier, CGFloat constant)
    : firstItem_(item)
    , secondItem_(toItem)
    , first_(item.get())
    , second_(toItem.get())
    , firstAttribute_(attribute)
    , secondAttribute_(toAttribute)
    , relation_(relatedBy)
    , multiplier_(multiplier)
    , constant_(constant) {
    precondition(item != nullptr, "NSLayoutConstraint: a constraint needs a first item");
    precondition(isKnown(attribute) && isKnown(toAttribute),
                 "NSLayoutConstraint: unknown layout attribute");
    precondition(relatedBy == Relation::lessThanOrEqual || relatedBy == Relation::equal ||
                     relatedBy == Relation::greaterThanOrEqual,
                 "NSLayoutConstraint: unknown relation");
    precondition(attribute != Attribute::notAnAttribute,
                 "NSLayoutConstraint: the first attribute must be an attribute");
    if (!toItem) {
        precondition(toAttribute == Attribute::notAnAttribute,
                     "NSLayoutConstraint: without a second item the second attribute must be "
                     "notAnAttribute");
        if (!isSizeAttribute(attribute)) {
            fatalError(std::string("NSLayoutConstraint: a constraint of the location ") +
                       attributeName(attribute) +
                       " to a constant is invalid: locations need a second item");
        }
        return;
    }
    precondition(toAttribute != Attribute::notAnAttribute,
                 "NSLayoutConstraint: with a second item the second attribute must be one");
    const bool sizes = isSizeAttribute(attribute) && isSizeAttribute(toAttribute);
    // Locations must share an axis, while sizes may cross: left with centerX and width with height
    // both pass, but left with top and left with width are refused.
    const bool locations = !isSizeAttribute(attribute) && !isSizeAttribute(toAttribute) &&
                           isHorizontal(attribute) == isHorizontal(toAttribute);
    if (!sizes && !locations) {
        fatalError(std::string("NSLayoutConstraint: invalid pairing of ") +
                   attributeName(attribute) + " and " + attributeName(toAttribute));
    }
}

std::shared_ptr<NSLayoutConstraint>
NSLayoutConstraint::make(const std::shared_ptr<LayoutItem>& item, Attribute attribute,
                         Relation relatedBy, const std::shared_ptr<LayoutItem>& toItem,
                         Attribute toAttribute, CGFloat multiplier, CGFloat constant) {
    return std::make_shared<NSLayoutConstraint>(item, attribute, relatedBy, toItem, toAttribute,
                                                multiplier, constant);
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
    for (const auto& c : list) {
        if (c) {
            c->setActive(true);
        }
    }
}

void NSLayoutConstraint::deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
    for (const auto& c : list) {
        if (c) {
            c->setActive(false);
        }
    }
}

// Both views must be non-null unless they are equal. With depths 3 and 1, a climbs two levels
// before the two walk up together. If one view contains the other, levelling alone makes them
// meet. In separate trees both reach null on the same step, which ends the loop and returns null.
NSView* NSLayoutConstraint::nearestCommonAncestor(NSView* a, NSView* b) {
    if (a == b) {
        return a;
    }
    // Depths first, then both walk up in step.
    auto depth = [](NSView* v) {
        int d = 0;
        for (; v->parent_; v = v->parent_) {
            ++d;
        }
        return d;
    };
    int da = depth(a), db = depth(b);
    for (; da > db; --da) {
        a = a->parent_;
    }
    for (; db > da; --db) {
        b = b->parent_;
    }
    while (a != b) {
        a = a->parent_;
        b = b->parent_;
    }
    return a;
}

void NSLayoutConstraint::setActive(bool active) {
    if (!active) {
        uninstall();
        return;
    }
    // Activating twice must not add second entries to the lists below or to the engine.
    if (installedOn_) {
        return;
    }
    auto first = firstItem_.lock();
    auto second = secondItem_.lock();
    // second_ stays non-null after its item dies, which tells a lost second item from a constraint
    // that never had one.
    precondition(first && (second || !second_),
                 "NSLayoutConstraint: cannot activate a constraint whose item is gone");
    NSView* a = first->layoutNode();
    // Without a second item both ends are the same view, so a constant width or height is
    // installed on that view itself. It also means b can be null here with a set only when second
    // exists, which the error message relies on.
    NSView* b = second ? second->layoutNode() : a;
    if (!a || !b) {
        fatalError("Unable to activate constraint with " +
                   (a ? second->description() : first->description()) +
                   ": the layout guide belongs to no view");
    }
    NSView* ancestor = nearestCommonAncestor(a, b);
    if (!ancestor) {
        fatalError("Unable to activate constraint with anchors of items " + first->description() +
                   " and " + second->description() +
                   " because they have no common ancestor. Does the constraint reference items "
                   "in different view hierarchies?");
    }
    installedOn_ = ancestor;
    // The view's list holds a shared reference, so an active constraint survives its creator
    // dropping it. The naming_ lists hold plain pointers, which have to be taken out when the
    // constraint is uninstalled.
    ancestor->constraints_.push_back(shared_from_this());
    first_->naming_.push_back(this);
    // A constraint between two attributes of one item, such as its width and height, is listed
    // there once.
    if (second_ && second_ != first_) {
        second_->naming_.push_back(this);
    }
    NSView* root = ancestor->layoutRoot();
    if (LayoutEngine* engine = ancestor->liveLayoutEngine()) {
        engine->add(*this);
    } else {
        // With no live engine to add to, the root is marked stale instead.
        root->layoutStale_ = true;
    }
    root->fittingStale_ = true;
    ancestor->noteLayoutNeeded();
}

void NSLayoutConstraint::uninstall() {
    NSView* ancestor = installedOn_;
    if (!ancestor) {
        return;
    }
    // The view's list may hold the last reference. Without this one, the erase below could destroy
    // the constraint while its members are still being used.
    auto keep = shared_from_this();
    if (LayoutEngine* engine = ancestor->liveLayoutEngine()) {
        engine->remove(*this);
    }
    installedOn_ = nullptr;
    std::erase_if(ancestor->constraints_, [this](const auto& c) { return c.get() == this; });
    // An item that is going away is no longer owned: it forgets its own list.
    if (firstItem_.lock()) {
        std::erase(first_->naming_, this);
    }
    if (second_ && second_ != first_ && secondItem_.lock()) {
        std::erase(second_->naming_, this);
    }
    ancestor->layoutRoot()->fittingStale_ = true;
    ancestor->noteLayoutNeeded();
}

void NSLayoutConstraint::setPriority(Priority priority) {
    if (priority_ == priority) {
        return;
    }
    // The new value is stored before the engine is told, because the engine is handed the
    // constraint itself. An inactive constraint just keeps the value until activation passes it
    // on.
    priority_ = priority;
    if (installedOn_) {
        if (LayoutEngine* engine = installedOn_->liveLayoutEngine()) {
            engine->constraintChanged(*this);
        }
        installedOn_->noteLayoutNeeded();
    }
}

void NSLayoutConstraint::setConstant(CGFloat constant) {
    // An equal value returns early, so setting the same constant repeatedly costs no engine update
    // or layout request.
    if (constant_ == constant) {
        return;
    }
    constant_ = constant;
    if (installedOn_) {
        if (LayoutEngine* engine = installedOn_->liveLayoutEngine()) {
            engine->constraintChanged(*this);
        }
        installedOn_->noteLayoutNeeded();
    }
}

std::string NSLayoutConstraint::description() const {
    const char* relations[] = {"<=", "==", ">="};
    std::string text = format("<NSLayoutConstraint:%p", static_cast<const void*>(this));
    if (identifier_) {
        text += " '" + *identifier_ + "'";
    }
    // The relation's value plus one indexes the table, so this depends on the values -1, 0 and 1
    // standing for <=, == and >= in that order.
    text += " " + itemName(firstItem_.lock().get()) + "." + attributeName(firstAttribute_) + " " +
            relations[static_cast<int>(relation_) + 1] + " ";
    // Tested on the raw pointer, so a second item that has died prints as "(gone)" rather than
    // making this look like a constraint to a constant.
    const bool hasSecond = second_ != nullptr;
    if (hasSecond) {
        text += itemName(secondItem_.lock().get()) + "." + attributeName(secondAttribute_);
        if (multiplier_ != 1) {
            text += " × " + number(multiplier_);
        }
        if (constant_ != 0) {
            // The sign is written as an operator and the number without it: multiplier 2 and
            // constant -8 give "× 2 - 8", not "× 2 + -8". A multiplier of 1 and a constant of 0
            // are left out.
            text += (constant_ < 0 ? " - " : " + ") + number(std::abs(constant_));
        }
    } else {
        text += number(constant_);
    }
    text += " priority " + number(priority_) + ">";
    return text;
}

} // namespace plat
