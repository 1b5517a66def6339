#pragma once
// A three-level menu tree for the menu tests, and the actions its items send.

#include <memory>
#include <string>

#include "platform/appkit/NSMenu.hpp"
#include "tolvane_macos/menus/MenuItemTolvane.hpp"
#include "tolvane_macos/menus/MenuTolvane.hpp"

namespace tzmac::fixture {

// "File & Edit": Open (⌘O), Save As… (⌘⇧S, tag 7), a separator, "Recent \"Files\"" (a submenu
// holding Clear (alternate, ⌥⌘K) and "More" (a submenu holding Details, no action)), Quit
// (⌘Q), and Emoji & Symbols (supplied by the system).
inline plat::NSMenuRef threeLevelTree() {
    auto more = std::make_shared<plat::NSMenu>("More");
    more->addItem("Details", plat::Selector(), "");
    auto recent = std::make_shared<plat::NSMenu>("Recent \"Files\"");
    tzSetAlternate(tzSetKeyEquivalentModifierMask(
                       recent->addItem("Clear", plat::Selector("clearRecent:"), "k"),
                       {plat::NSEventModifierFlags::command | plat::NSEventModifierFlags::option}),
                   true);
    addSubMenuItem(*recent, more);
    auto top = std::make_shared<plat::NSMenu>("File & Edit");
    top->addItem("Open", plat::Selector("openDocument:"), "o");
    tzSetTag(tzSetKeyEquivalentModifierMask(
                 top->addItem("Save As\u2026", plat::Selector("saveDocumentAs:"), "s"),
                 {plat::NSEventModifierFlags::command | plat::NSEventModifierFlags::shift}),
             7);
    addSeparatorItem(*top);
    addSubMenuItem(*top, recent);
    top->addItem("Quit", plat::Selector("terminate:"), "q");
    top->addItem("Emoji & Symbols", plat::Selector("orderFrontCharacterPalette:"), "");
    return top;
}

} // namespace tzmac::fixture
