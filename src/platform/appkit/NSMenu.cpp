/*
 * Keeps the tree of menus, items and submenus consistent while items are inserted, moved, removed
 * and copied. Ownership runs downward: a menu holds its items and an item its submenu by shared
 * pointer, while the links back up are weak, so the tree's own links form no cycle. insertItem,
 * removeItem and setSubmenu update both directions together, and the other edits go through them.
 * A menu must already be held by a shared_ptr when an item is inserted.
 */
#include "platform/appkit/NSMenu.hpp"

#include <algorithm>

namespace plat {

NSMenuItem::NSMenuItem(std::string title, Selector action, std::string keyEquivalent)
    : title_(std::move(title))
    , action_(std::move(action))
    , keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<NSMenuItem> NSMenuItem::separatorItem() {
    auto item = std::make_shared<NSMenuItem>();
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void NSMenuItem::setAttributedTitle(std::optional<NSAttributedString> title) {
    // The plain title follows the attributed one. Passing nullopt keeps the current title and does
    // not bring back an earlier one.
    if (title) {
        title_ = title->string();
    }
    attributedTitle_ = std::move(title);
}

void NSMenuItem::setSubmenu(std::shared_ptr<NSMenu> submenu) {
    // The old submenu is unlinked before the new one is stored, so passing the same submenu again
    // still leaves its supermenu set.
    if (submenu_) {
        submenu_->supermenu_.reset();
    }
    submenu_ = std::move(submenu);
    if (submenu_) {
        submenu_->supermenu_ = menu_;
    }
}

void NSMenuItem::copyInto(NSMenuItem& other) const {
    other.title_ = title_;
    other.attributedTitle_ = attributedTitle_;
    other.action_ = action_;
    other.target_ = target_;
    other.keyEquivalent_ = keyEquivalent_;
    other.modifierMask_ = modifierMask_;
    other.tag_ = tag_;
    other.state_ = state_;
    other.enabled_ = enabled_;
    other.hidden_ = hidden_;
    other.alternate_ = alternate_;
    other.separator_ = separator_;
    other.indentation_ = indentation_;
    other.toolTip_ = toolTip_;
    other.image_ = image_;
    other.representedObject_ = representedObject_;
    // Going through setSubmenu links the copied submenu to the menu of other, not to the menu of
    // this item.
    other.setSubmenu(submenu_ ? submenu_->copy() : nullptr);
}

std::shared_ptr<NSMenuItem> NSMenuItem::copy() const {
    auto item = std::make_shared<NSMenuItem>();
    copyInto(*item);
    return item;
}

std::string NSMenuItem::description() const {
    return "<NSMenuItem: " + (separator_ ? std::string("separator") : title_) + ">";
}

void NSMenu::addItem(const NSMenuItemRef& item) {
    insertItem(item, numberOfItems());
}

NSMenuItemRef NSMenu::addItem(const std::string& title, Selector action,
                              const std::string& keyEquivalent) {
    auto item = std::make_shared<NSMenuItem>(title, std::move(action), keyEquivalent);
    addItem(item);
    return item;
}

void NSMenu::insertItem(const NSMenuItemRef& item, std::int64_t at) {
    if (!item) {
        return;
    }
    // Removing first keeps the item in one menu. Within the same menu the index counts positions
    // after the removal: in A, B, C, moving A to 2 gives B, C, A.
    if (auto old = item->menu()) {
        old->removeItem(item);
    }
    at = std::clamp<std::int64_t>(at, 0, numberOfItems());
    items_.insert(items_.begin() + at, item);
    auto self = std::static_pointer_cast<NSMenu>(shared_from_this());
    item->menu_ = self;
    if (item->submenu_) {
        item->submenu_->supermenu_ = self;
    }
}

void NSMenu::removeItem(const NSMenuItemRef& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) {
        return;
    }
    (*it)->menu_.reset();
    if ((*it)->submenu_) {
        (*it)->submenu_->supermenu_.reset();
    }
    // removeAllItems passes a reference to the vector's own element, so item must not be used
    // after this erase.
    items_.erase(it);
}

void NSMenu::removeItem(std::int64_t at) {
    if (auto i = item(at)) {
        removeItem(i);
    }
}

void NSMenu::removeAllItems() {
    while (!items_.empty()) {
        removeItem(items_.back());
    }
}

NSMenuItemRef NSMenu::item(std::int64_t at) const {
    if (at < 0 || at >= numberOfItems()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(at)];
}

NSMenuItemRef NSMenu::itemWithTitle(const std::string& title) const {
    for (const auto& i : items_) {
        if (i->title() == title) {
            return i;
        }
    }
    return nullptr;
}

NSMenuItemRef NSMenu::itemWithTag(std::int64_t tag) const {
    for (const auto& i : items_) {
        if (i->tag() == tag) {
            return i;
        }
    }
    return nullptr;
}

std::int64_t NSMenu::indexOfItem(const NSMenuItem& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == &item) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

std::shared_ptr<NSMenu> NSMenu::copy() const {
    auto menu = std::make_shared<NSMenu>(title_);
    menu->autoenablesItems_ = autoenablesItems_;
    for (const auto& i : items_) {
        // copy() is virtual, so items of a subclass use their own override, and submenus are
        // copied in turn.
        menu->addItem(i->copy());
    }
    return menu;
}

std::string NSMenu::description() const {
    return "<NSMenu: " + title_ + ", " + std::to_string(items_.size()) + " items>";
}

} // namespace plat
