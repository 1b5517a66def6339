#pragma once
// Menu items that carry the application's own data (a dictionary of strings, or one value of
// any type), shorter ways to make items, chainable setters and a check-mark setter. Main
// thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/appkit/NSMenu.hpp"
#include "platform/runtime/Coding.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tzmac {

using plat::NSMenuItemRef;

class NSMenuItemWithUserInfo final : public plat::NSMenuItem {
public:
    NSMenuItemWithUserInfo(std::string title, plat::Selector action, std::string keyEquivalent)
        : plat::NSMenuItem(std::move(title), std::move(action), std::move(keyEquivalent)) {}
    explicit NSMenuItemWithUserInfo(plat::Decoder&)
        : plat::NSMenuItem() {}

    std::map<std::string, std::string> userInfo;

    // The title, action, target, alternate flag, indentation, key equivalent, enabled flag, tag,
    // attributed title and a copy of the user info; everything else as in a new item.
    std::shared_ptr<plat::NSMenuItem> copy() const override;
};

// Copies the fields that both data-carrying items copy, in their order.
void copyMenuItemBasics(const plat::NSMenuItem& from, plat::NSMenuItem& to);

template <class T>
class NSMenuItem_Generic final : public plat::NSMenuItem {
public:
    NSMenuItem_Generic(std::string title, plat::Selector action, std::string keyEquivalent,
                       T genericValue)
        : plat::NSMenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
        , genericValue(std::move(genericValue)) {}
    explicit NSMenuItem_Generic(plat::Decoder&) {
        tz::fatal("init(coder:) has not been implemented");
    }

    T genericValue;

    std::shared_ptr<plat::NSMenuItem> copy() const override {
        auto item = std::make_shared<NSMenuItem_Generic<T>>(title(), action(), keyEquivalent(),
                                                            genericValue);
        copyMenuItemBasics(*this, *item);
        return item;
    }
};

// init(submenu:): an item titled after the menu, with the menu as its submenu.
NSMenuItemRef menuItemWithSubmenu(const plat::NSMenuRef& submenu);
// init(title:action:), with an empty key equivalent.
NSMenuItemRef menuItem(const std::string& title, plat::Selector action);

// The setters return the item, so that calls nest in one expression.
const NSMenuItemRef& tzSetTag(const NSMenuItemRef& item, std::int64_t tag);
const NSMenuItemRef& tzSetTarget(const NSMenuItemRef& item, const plat::NSObjectRef& target);
const NSMenuItemRef& tzSetAlternate(const NSMenuItemRef& item, bool alternate);
const NSMenuItemRef& tzSetKeyEquivalentModifierMask(const NSMenuItemRef& item,
                                                    plat::NSEventModifierFlags mask);
// On or off; the state is written only when it differs.
void setCheckmark(plat::NSMenuItem& item, bool on);

} // namespace tzmac
