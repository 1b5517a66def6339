#pragma once
// Conveniences of menus: finding the first item of a tree that sends an action, appending
// items, collecting the key equivalents of a tree with a report of those in use and free; and
// developer printouts of a tree as a listing and as C++ that rebuilds it with these
// conveniences. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSMenu.hpp"
#include "tolvane_macos/menus/MenuShortcut.hpp"

namespace tzmac {

// The menu directly holding the first matching item, depth first, and the item's index there.
// Items with a submenu never match themselves; an item matches a target when it has none or
// is that very object.
std::optional<std::pair<plat::NSMenuRef, std::int64_t>>
firstMatch(const plat::NSMenu& menu, const plat::Selector& forSelector,
           const plat::NSObjectRef& andTarget = nullptr);
plat::NSMenuItemRef firstMatchingMenuItem(const plat::NSMenu& menu,
                                          const plat::Selector& forSelector,
                                          const plat::NSObjectRef& andTarget = nullptr);

plat::NSMenuItemRef addSeparatorItem(plat::NSMenu& menu);
plat::NSMenuItemRef addItem(plat::NSMenu& menu, const std::string& withTitle,
                            plat::Selector action);
plat::NSMenuItemRef addSubMenuItem(plat::NSMenu& menu, const plat::NSMenuRef& submenu);
void addItems(plat::NSMenu& menu, const std::vector<plat::NSMenuItemRef>& items);

// Among items with equal key and modifiers the first in depth-first order gives the title.
MenuShortcuts collectShortcuts(const plat::NSMenu& menu);
void debug_printShortcutInfos(const plat::NSMenu& menu);

// The top menu has depth 1.
void debug_PrintMenu(const plat::NSMenu& menu, std::int64_t depth = 1);
// Prints C++ that rebuilds the menu (its submenus' texts first, innermost first) and returns
// the name of the constant it declares for this menu. Items with a target cannot be expressed:
// they are reported and left out.
std::string debug_printCreateMenuCode(const plat::NSMenu& menu, std::int64_t depth = 1);
// Prints the class of empty action methods the rebuilding text refers to.
void debug_printCreateMenuCode_MenuActionClass(const plat::NSMenu& menu, std::int64_t depth = 1);

} // namespace tzmac
