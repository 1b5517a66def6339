/*
 * Creates, copies and adjusts menu items. The copy methods of the data-carrying items pass title,
 * action and key equivalent to a constructor, let copyMenuItemBasics transfer further fields, and
 * then hand over their own data.
 */
#include "tolvane_macos/menus/MenuItemTolvane.hpp"

namespace tzmac {

void copyMenuItemBasics(const plat::NSMenuItem& from, plat::NSMenuItem& to) {
    to.setTarget(from.target());
    to.setAlternate(from.isAlternate());
    to.setIndentationLevel(from.indentationLevel());
    to.setKeyEquivalent(from.keyEquivalent());
    to.setEnabled(from.isEnabled());
    to.setTag(from.tag());
    to.setAttributedTitle(from.attributedTitle());
}

std::shared_ptr<plat::NSMenuItem> NSMenuItemWithUserInfo::copy() const {
    auto item = std::make_shared<NSMenuItemWithUserInfo>(title(), action(), keyEquivalent());
    copyMenuItemBasics(*this, *item);
    item->userInfo = userInfo;
    return item;
}

NSMenuItemRef menuItemWithSubmenu(const plat::NSMenuRef& submenu) {
    auto item = std::make_shared<plat::NSMenuItem>();
    item->setSubmenu(submenu);
    // Without a submenu the item keeps the title its default constructor gave it.
    if (submenu)
        item->setTitle(submenu->title());
    return item;
}

NSMenuItemRef menuItem(const std::string& title, plat::Selector action) {
    return std::make_shared<plat::NSMenuItem>(title, std::move(action), "");
}

// Like the setters below, this returns the very reference it was given. If the argument is a
// temporary, use the result within the same expression or copy it into an NSMenuItemRef, because
// the reference dies with the temporary.
const NSMenuItemRef& tzSetTag(const NSMenuItemRef& item, std::int64_t tag) {
    item->setTag(tag);
    return item;
}

const NSMenuItemRef& tzSetTarget(const NSMenuItemRef& item, const plat::NSObjectRef& target) {
    item->setTarget(target);
    return item;
}

const NSMenuItemRef& tzSetAlternate(const NSMenuItemRef& item, bool alternate) {
    item->setAlternate(alternate);
    return item;
}

const NSMenuItemRef& tzSetKeyEquivalentModifierMask(const NSMenuItemRef& item,
                                                    plat::NSEventModifierFlags mask) {
    item->setKeyEquivalentModifierMask(mask);
    return item;
}

void setCheckmark(plat::NSMenuItem& item, bool on) {
    const plat::NSControlStateValue wanted =
        on ? plat::NSControlStateValueOn : plat::NSControlStateValueOff;
    if (item.state() != wanted)
        item.setState(wanted);
}

} // namespace tzmac
