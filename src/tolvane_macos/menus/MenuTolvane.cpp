/*
 * Walks menu trees depth first to find an item by its action, to collect key equivalents, and to
 * print a menu as a listing or as C++ code that builds it. Each walk treats an item with a submenu
 * as a mere container: it descends into it and ignores the item's own action and key equivalent.
 * The code printer and the action class printer belong together, since the printed menu code
 * refers to methods that the printed class declares. The debug functions write to standard output
 * and flush it at the end.
 */
#include "tolvane_macos/menus/MenuTolvane.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <set>
#include <tuple>

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane_macos/menus/MenuItemTolvane.hpp"

namespace tzmac {

using plat::NSMenu;
using plat::NSMenuItemRef;
using plat::NSMenuRef;

namespace {

const plat::Logger& log() {
    static const plat::Logger l("tolvane.macos", "menus");
    return l;
}

// An item without an action never matches, not even an empty selector. A null target accepts any
// item with the right action, and an item without a target of its own matches whichever target is
// asked for.
bool matches(const plat::NSMenuItem& item, const plat::Selector& selector,
             const plat::NSObjectRef& target) {
    if (item.action().name().empty() || !(item.action() == selector))
        return false;
    if (!target)
        return true;
    const auto itemTarget = item.target();
    return !itemTarget || itemTarget == target;
}

// The search goes in item order and enters a submenu before looking at the items after it, so the
// first hit is the topmost one. The returned index counts within the menu that holds the item,
// which may lie several levels below the one passed in, so use it only with the returned menu.
std::optional<std::pair<NSMenuRef, std::int64_t>>
walk(const NSMenu& menu, const plat::Selector& selector, const plat::NSObjectRef& target) {
    const auto& items = menu.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item->hasSubmenu()) {
            if (auto found = walk(*item->submenu(), selector, target))
                return found;
            continue;
        }
        if (matches(*item, selector, target)) {
            // The item's own menu is the one holding it: a shared handle to it.
            return std::make_pair(item->menu(), static_cast<std::int64_t>(i));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<NSMenuRef, std::int64_t>> firstMatch(const NSMenu& menu,
                                                             const plat::Selector& forSelector,
                                                             const plat::NSObjectRef& andTarget) {
    return walk(menu, forSelector, andTarget);
}

NSMenuItemRef firstMatchingMenuItem(const NSMenu& menu, const plat::Selector& forSelector,
                                    const plat::NSObjectRef& andTarget) {
    auto found = walk(menu, forSelector, andTarget);
    // The walk reports the item's own menu handle, so that handle is checked before it is asked
    // for the item.
    if (!found || !found->first)
        return nullptr;
    return found->first->item(found->second);
}

NSMenuItemRef addSeparatorItem(NSMenu& menu) {
    auto item = plat::NSMenuItem::separatorItem();
    menu.addItem(item);
    return item;
}

NSMenuItemRef addItem(NSMenu& menu, const std::string& withTitle, plat::Selector action) {
    return menu.addItem(withTitle, std::move(action), "");
}

NSMenuItemRef addSubMenuItem(NSMenu& menu, const NSMenuRef& submenu) {
    auto item = std::make_shared<plat::NSMenuItem>();
    item->setSubmenu(submenu);
    item->setTitle(submenu ? submenu->title() : std::string());
    menu.addItem(item);
    return item;
}

void addItems(NSMenu& menu, const std::vector<NSMenuItemRef>& items) {
    for (const auto& item : items)
        menu.addItem(item);
}

// Equality ignores the menu title and insert keeps an element that is already there. When two
// items share key and modifiers, the set therefore holds the title of the one met first in the
// walk.
MenuShortcuts collectShortcuts(const NSMenu& menu) {
    MenuShortcuts shortcuts;
    for (const auto& item : menu.items()) {
        if (item->hasSubmenu()) {
            for (const auto& s : collectShortcuts(*item->submenu()))
                shortcuts.insert(s);
            continue;
        }
        if (item->keyEquivalent().empty())
            continue;
        shortcuts.insert(MenuShortcut{
            item->keyEquivalent(),
            tolvaneModifierKeysFromNSEventModifierFlags(item->keyEquivalentModifierMask()),
            item->title()});
    }
    return shortcuts;
}

void debug_printShortcutInfos(const NSMenu& menu) {
    const MenuShortcuts collected = collectShortcuts(menu);
    // The hash set has no dependable order, so its elements go into a vector for sorting.
    std::vector<MenuShortcut> sorted(collected.begin(), collected.end());
    // Keys differing only in case have no order of their own: the exact key settles it.
    std::sort(sorted.begin(), sorted.end(), [](const MenuShortcut& a, const MenuShortcut& b) {
        // The key leads here, unlike in operator<, so the combinations of one letter stand
        // together. "C" comes before "c": both lower to "c", and then the exact keys compare as
        // 0x43 < 0x63. The symbols decide last.
        return std::make_tuple(plat::unicode::lowercased(a.key), a.key,
                               a.modifiersSymbolsString()) <
               std::make_tuple(plat::unicode::lowercased(b.key), b.key, b.modifiersSymbolsString());
    });
    std::cout << "Current Menu Shortcuts:\n=======================\n";
    for (const auto& s : sorted)
        std::cout << s.description() << "\n";
    std::cout << "Available Menu Shortcuts:\n=========================\n";
    using K = TolvaneModifierKey;
    const std::array<std::pair<const char*, TolvaneModifierKeys>, 5> lines{{
        {"Command: ", {K::command}},
        {"Command+Alternate: ", {K::command, K::alternate}},
        {"Command+Control: ", {K::command, K::control}},
        {"Command+Alternate+Control: ", {K::command, K::alternate, K::control}},
        {"Alternate+Control: ", {K::alternate, K::control}},
    }};
    const std::string characters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const auto& [label, modifiers] : lines) {
        std::string free;
        // The lookup needs no title because equality and hash leave it out. Case counts: if just
        // "c" is taken with command, the first line lists the other 61 of the 62 characters, "C"
        // among them.
        for (char c : characters)
            if (!collected.contains(MenuShortcut{std::string(1, c), modifiers, std::nullopt}))
                free += c;
        std::cout << label << free << "\n";
    }
    std::cout.flush();
}

namespace {

// Clamping matters because a negative count cast to size_t would become a huge length. A depth of
// 0, for instance, asks for -1 tabs.
std::string repeated(char c, std::int64_t n) {
    return std::string(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), c);
}

// Drops the last character, so "startDictation:" becomes "startDictation", the form in which
// systemActions lists its names. An item without an action gives an empty name, for which pop_back
// would be undefined.
std::string actionName(const plat::Selector& action) {
    std::string name = action.name();
    if (!name.empty())
        name.pop_back();
    return name;
}

// Every scalar but an ASCII letter, digit or "_" becomes one "_", so the name is an identifier.
std::string identifier(std::string_view text) {
    std::string name;
    // Going by scalars rather than bytes turns "Öffnen" into "_ffnen", with one underscore for a
    // letter of two UTF-8 bytes. Different texts can end up equal, as "A-B" and "A B" both give
    // "A_B", so callers have to handle duplicates.
    for (char32_t c : plat::unicode::scalars(text)) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name += keep ? static_cast<char>(c) : '_';
    }
    return name;
}

std::string literal(std::string_view text) {
    std::string out = "\"";
    // The bytes are read as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up,
    // fail the control character test below and pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // An octal escape ends after three digits, so a digit that follows in the text stays
            // separate: byte 0x01 followed by "2" is written as \0012. A hexadecimal escape would
            // swallow the digit.
            if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\%03o", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

const std::array<std::string_view, 3> systemActions{"orderFrontCharacterPalette", "startDictation",
                                                    "makeKeyAndOrderFront"};

// Prints the block for this menu after those of its submenus and returns the constant's name for
// the parent to use. The names set is shared by the whole recursion, which keeps constants unique
// across levels.
std::string createMenuCode(const NSMenu& menu, std::int64_t depth, std::set<std::string>& names) {
    // Submenus first, so their constants exist when this menu's block names them.
    std::vector<std::string> submenuNames;
    for (const auto& item : menu.items())
        if (item->hasSubmenu() && !item->isSeparatorItem())
            submenuNames.push_back(createMenuCode(*item->submenu(), depth + 1, names));

    // Submenus have already taken their names at this point. For a menu "Edit" inside another
    // "Edit", the inner one is menu_Edit and the outer one menu_Edit_2.
    std::string name = "menu_" + identifier(menu.title());
    // Menus of the same title would declare one constant twice.
    for (int n = 2; names.contains(name); ++n)
        name = "menu_" + identifier(menu.title()) + "_" + std::to_string(n);
    names.insert(name);

    const std::string outer = repeated('\t', depth - 1);
    const std::string inner = repeated('\t', depth);
    std::cout << outer << "const plat::NSMenuRef " << name << " = [&] {\n";
    std::cout << inner << "auto m = std::make_shared<plat::NSMenu>(" << literal(menu.title())
              << ");\n";
    // Counts through submenuNames. The loop below must meet the submenus in the same order and
    // with the same separator test as the loop that filled the list, or a block would name the
    // wrong constant.
    std::size_t nextSubmenu = 0;
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem()) {
            std::cout << inner << "tzmac::addSeparatorItem(*m);\n";
            continue;
        }
        if (item->hasSubmenu()) {
            std::cout << inner << "tzmac::addSubMenuItem(*m, " << submenuNames[nextSubmenu++]
                      << ");\n";
            if (depth == 1)
                std::cout << "\n";
            continue;
        }
        const std::string action = actionName(item->action());
        // Items with these actions get no line in the printed menu.
        if (std::find(systemActions.begin(), systemActions.end(), action) != systemActions.end())
            continue;
        if (auto target = item->target()) {
            std::cout << "target is " << target->description() << ", mi = " << item->description()
                      << "\n";
            std::cout << "Target for " << item->title() << " is not NSApp and not a NSWindow\n";
            log().error("menu code: the item %{public}s has a target and is left out",
                        item->title());
            continue;
        }
        std::string call = "m->addItem(" + literal(item->title()) + ", ";
        call += item->action().name().empty()
                    ? std::string("plat::Selector()")
                    : "plat::Selector(" + literal(item->action().name()) +
                          ", &MenuActionsClass::" + identifier(action) + ")";
        call += ", " + literal(item->keyEquivalent()) + ")";
        const plat::NSEventModifierFlags mask = item->keyEquivalentModifierMask();
        // The reduced mask only decides whether a call is needed, while the printed call passes
        // the full raw value. Command alone needs none, being what AppKit gives a new item.
        const std::uint64_t present = reduceToStandardFour(mask).rawValue;
        if (present != 0 && present != plat::NSEventModifierFlags::command)
            call = "tzmac::tzSetKeyEquivalentModifierMask(" + call +
                   ", plat::NSEventModifierFlags{" + hex(mask.rawValue) + "})";
        // Each setter wraps the expression built so far, which works because the setters return
        // the item. An alternate item with tag 3 and a plain command key prints as
        // tzSetAlternate(tzSetTag(m->addItem(...), 3), true).
        if (item->tag() != 0)
            call = "tzmac::tzSetTag(" + call + ", " + std::to_string(item->tag()) + ")";
        if (item->isAlternate())
            call = "tzmac::tzSetAlternate(" + call + ", true)";
        std::cout << inner << call << ";\n";
    }
    std::cout << inner << "return m;\n";
    std::cout << outer << "}();\n";
    return name;
}

// The declared set runs through the whole recursion, so an action used in several submenus gets
// one method. Names are formed by identifier(actionName(...)) as in createMenuCode; change both
// together, or the printed member pointers would name methods the class lacks.
void actionMethods(const NSMenu& menu, std::int64_t depth, std::set<std::string>& declared) {
    const std::string inner = repeated('\t', depth);
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem())
            continue;
        if (item->hasSubmenu()) {
            actionMethods(*item->submenu(), depth + 1, declared);
            continue;
        }
        if (item->action().name().empty())
            continue;
        // A second declaration of one method would not compile.
        const std::string method = identifier(actionName(item->action()));
        if (!declared.insert(method).second)
            continue;
        std::cout << inner << "void " << method
                  << "([[maybe_unused]] const std::shared_ptr<plat::NSMenuItem>& sender) {}\n";
    }
}

} // namespace

// Depth sets both the number of "#" before each line and the number of "^" in the closing line, so
// a submenu of a menu printed at depth 1 ends with "##^^". A depth of 1 also puts a blank line
// after each submenu.
void debug_PrintMenu(const NSMenu& menu, std::int64_t depth) {
    const std::string p = repeated('#', depth);
    std::cout << p << "ItemArray with = " << menu.numberOfItems() << " elements:\n";
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem()) {
            std::cout << p << repeated('-', 32) << "\n";
        } else if (item->hasSubmenu()) {
            std::cout << p << " \"" << item->title() << "\"\n";
            debug_PrintMenu(*item->submenu(), depth + 1);
            if (depth == 1)
                std::cout << "\n";
        } else {
            std::cout << p << " \"" << item->title() << "\" "
                      << (item->action().name().empty()
                              ? std::string("nil")
                              : "Selector(\"" + item->action().name() + "\")");
            if (auto target = item->target())
                std::cout << " of target " << target->description();
            std::cout << "\n";
        }
    }
    std::cout << p << repeated('^', depth) << "\n";
    std::cout.flush();
}

std::string debug_printCreateMenuCode(const NSMenu& menu, std::int64_t depth) {
    // A fresh set per call restarts the numbering, so the output of two calls can declare the same
    // constant name.
    std::set<std::string> names;
    const std::string name = createMenuCode(menu, depth, names);
    std::cout.flush();
    return name;
}

void debug_printCreateMenuCode_MenuActionClass(const NSMenu& menu, std::int64_t depth) {
    std::set<std::string> declared;
    // Only depth 1 prints the class around the methods. Another depth gives the bare members,
    // indented by that many tabs, for pasting into an existing class.
    if (depth == 1)
        std::cout << "class MenuActionsClass final : public plat::NSObject {\npublic:\n";
    actionMethods(menu, depth, declared);
    if (depth == 1)
        std::cout << "};\n";
    std::cout.flush();
}

} // namespace tzmac
