/*
 * Exercises the menu helpers on small trees built in memory: the search for an item by action and
 * target, the shorthands for adding items, the collecting and reporting of key equivalents, and
 * the copying of the item subclasses. The search and the collecting both descend into submenus, so
 * the trees are arranged to make the visiting order show in the result. Shortcuts are compared
 * without their menu title, which is why the tests look them up with an empty one. Reports go to
 * stdout and are read back through a capture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tolvane_macos/menus/MenuFixture.hpp"
#include "tolvane_macos/menus/MenuItemTolvane.hpp"
#include "tolvane_macos/menus/MenuTolvane.hpp"

namespace tzmac {
namespace {

using namespace plat;
using F = NSEventModifierFlags;
using K = TolvaneModifierKey;

// Has no state of its own, so two instances differ by identity alone. The target tests rely on
// that.
struct Target final : NSObject {};

// Returns what print writes to stdout. The capture is process-wide, so calls must not be nested.
std::string captured(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST(MenuMatching, DepthFirstInnerMenuAndIndex) {
    auto inner = std::make_shared<NSMenu>("Inner");
    // Takes index 0, so that "Deep" sits at index 1 and a result of 1 can't be mistaken for a
    // default.
    inner->addItem("Other", Selector("other:"), "");
    inner->addItem("Deep", Selector("find:"), "");
    auto middle = std::make_shared<NSMenu>("Middle");
    addSubMenuItem(*middle, inner);
    auto top = std::make_shared<NSMenu>("Top");
    top->addItem("No action", Selector(), "");
    auto sub = addSubMenuItem(*top, middle);
    sub->setAction(Selector("find:")); // a submenu item never matches itself
    auto direct = top->addItem("Direct", Selector("find:"), "");

    // Top holds "No action", the Middle submenu and "Direct" at indexes 0 to 2. The search goes
    // through Middle into Inner before it reaches "Direct", so the answer is Inner with index 1,
    // where a search of the top level first would give Top with index 2.
    auto found = firstMatch(*top, Selector("find:"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, inner) << "the menu that holds the item";
    EXPECT_EQ(found->second, 1) << "its index there";
    EXPECT_EQ(firstMatchingMenuItem(*top, Selector("find:"))->title(), "Deep");
    EXPECT_EQ(firstMatch(*top, Selector("missing:")), std::nullopt);
    // "No action" in Top has an equal, empty selector, yet it isn't returned.
    EXPECT_EQ(firstMatch(*top, Selector()), std::nullopt) << "no action never matches";
    const auto empty = std::make_shared<NSMenu>("Empty");
    EXPECT_EQ(firstMatch(*empty, Selector("find:")), std::nullopt);
    EXPECT_EQ(firstMatchingMenuItem(*empty, Selector("find:")), nullptr);

    // Targets: an item without one matches any; one with a target only that very object.
    auto mine = std::make_shared<Target>();
    auto equalButOther = std::make_shared<Target>();
    // Gives "Deep" a target, while "Direct" stays without one.
    inner->item(1)->setTarget(mine);
    EXPECT_EQ(firstMatchingMenuItem(*top, Selector("find:"), mine)->title(), "Deep");
    // The other object isn't the target of "Deep", so the search passes it by and goes on to
    // "Direct", which accepts any target.
    EXPECT_EQ(firstMatchingMenuItem(*top, Selector("find:"), equalButOther), direct);
    // With no target asked for, the one set on "Deep" doesn't exclude it.
    EXPECT_EQ(firstMatchingMenuItem(*top, Selector("find:"))->title(), "Deep");
}

TEST(MenuConveniences, AddingItems) {
    auto shared = std::make_shared<NSMenu>("M");
    NSMenu& menu = *shared;
    auto plain = addItem(menu, "Plain", Selector("plain:"));
    EXPECT_EQ(plain->keyEquivalent(), "");
    EXPECT_TRUE(addSeparatorItem(menu)->isSeparatorItem());
    auto window = std::make_shared<NSMenu>("Window");
    EXPECT_EQ(addSubMenuItem(menu, window)->title(), "Window");
    // The item built from a submenu takes its title from that menu, just as addSubMenuItem does.
    addItems(menu, {menuItem("A", Selector("a:")), menuItemWithSubmenu(window)});
    std::vector<std::string> titles;
    for (const auto& item : menu.items())
        titles.push_back(item->title());
    // The separator contributes the empty title in second place.
    EXPECT_EQ(titles, (std::vector<std::string>{"Plain", "", "Window", "A", "Window"}));
}

TEST(MenuShortcuts, CollectingKeepsTheFirstTitle) {
    auto one = std::make_shared<NSMenu>("One");
    // No mask is set here, so the item keeps the default of Command alone, which the lookup below
    // depends on.
    one->addItem("Quit first", Selector("q1:"), "q");
    auto two = std::make_shared<NSMenu>("Two");
    two->addItem("Quit second", Selector("q2:"), "q");
    two->addItem("No key", Selector("n:"), "");
    // An upper-case key equivalent is a shortcut of its own, apart from "q" with Shift in the
    // mask.
    tzSetKeyEquivalentModifierMask(two->addItem("Big Q", Selector("Q:"), "Q"), {F::command});
    tzSetKeyEquivalentModifierMask(two->addItem("Shift q", Selector("sq:"), "q"),
                                   {F::command | F::shift});
    auto top = std::make_shared<NSMenu>("Top");
    addSubMenuItem(*top, one);
    addSubMenuItem(*top, two);
    addSeparatorItem(*top);
    const auto shortcuts = collectShortcuts(*top);
    // Four items have a key, but "Quit second" repeats Command with q and is dropped. The item
    // without a key and the separator add nothing.
    EXPECT_EQ(shortcuts.size(), 3u);
    // The title plays no part in equality or hashing, so a shortcut without one finds the stored
    // entry.
    auto q = shortcuts.find(MenuShortcut{"q", {K::command}, std::nullopt});
    ASSERT_NE(q, shortcuts.end());
    EXPECT_EQ(q->menuTitle, "Quit first");
    // Modifiers are printed in fixed columns. An absent one leaves its width in spaces, five for
    // Shift for example, so that the rows line up.
    EXPECT_EQ(q->description(), "\"q\"+Command-     -        -       -         -> Quit first");
    EXPECT_TRUE(collectShortcuts(*std::make_shared<NSMenu>()).empty());

    const std::string report = captured([&] { debug_printShortcutInfos(*top); });
    EXPECT_NE(
        report.find("Command: 0123456789abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ\n"),
        std::string::npos)
        << "q and Q are taken; Q does not take q, and ⌘⇧q does not take ⌘q\n"
        << report;
}

TEST(MenuShortcuts, EqualityHashAndOrder) {
    const MenuShortcut a{"q", {K::command}, "A"};
    const MenuShortcut b{"q", {K::command}, "B"};
    EXPECT_EQ(a, b);
    // Equal shortcuts must have equal hashes, or the lookup in the collected set would miss them.
    // The differing titles must therefore stay out of the hash.
    EXPECT_EQ(MenuShortcutHash{}(a), MenuShortcutHash{}(b));
    const MenuShortcut upper{"Q", {K::command}, std::nullopt};
    EXPECT_NE(a, upper);
    // The order ignores case while equality respects it. Two shortcuts that are equivalent under <
    // may thus still be different, so the order can't stand in for equality.
    EXPECT_FALSE(a < upper);
    EXPECT_FALSE(upper < a) << "q and Q are equivalent under <";
    const MenuShortcut plain{"z", {}, std::nullopt};
    EXPECT_EQ(plain.modifiersSymbolsString(), "");
    // Having no modifiers outweighs the key here: z alone comes before q with Command.
    EXPECT_TRUE(plain < a);
    EXPECT_TRUE(a <= b && a >= b && !(a > b));
    // The symbols come out in a fixed order, Command, Shift, Option, Control and then F, whatever
    // the order in which the modifiers were given.
    EXPECT_EQ((MenuShortcut{"x", {K::control, K::function, K::shift, K::command, K::alternate}, {}})
                  .modifiersSymbolsString(),
              "\u2318\u21E7\u2325\u2303F");
}

TEST(MenuShortcuts, ReportOfAnEmptyMenu) {
    // The 62 keys the report offers for each combination: ten digits and both cases of the
    // alphabet.
    const std::string all = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // With no shortcut in use, the first section is just its heading, and each of the five
    // combinations offers the full set of keys.
    EXPECT_EQ(captured([] { debug_printShortcutInfos(*std::make_shared<NSMenu>("Empty")); }),
              "Current Menu Shortcuts:\n"
              "=======================\n"
              "Available Menu Shortcuts:\n"
              "=========================\n"
              "Command: " +
                  all +
                  "\n"
                  "Command+Alternate: " +
                  all +
                  "\n"
                  "Command+Control: " +
                  all +
                  "\n"
                  "Command+Alternate+Control: " +
                  all +
                  "\n"
                  "Alternate+Control: " +
                  all + "\n");
}

TEST(MenuShortcuts, ReportOfTheFixture) {
    const std::string report =
        captured([] { debug_printShortcutInfos(*fixture::threeLevelTree()); });
    // Cutting at "Available" leaves the section of used shortcuts. The rows are in key order, k,
    // o, q, s, although "Open" comes first in the tree and "Clear" lies in a submenu. Items
    // without a key have no row.
    EXPECT_EQ(report.substr(0, report.find("Available")),
              "Current Menu Shortcuts:\n"
              "=======================\n"
              "\"k\"+Command-     -Altenate-       -         -> Clear\n"
              "\"o\"+Command-     -        -       -         -> Open\n"
              "\"q\"+Command-     -        -       -         -> Quit\n"
              "\"s\"+Command-Shift-        -       -         -> Save As\u2026\n");
    // The list skips from j to l, as "Clear" uses k with Command and Option. The leading newline
    // ties the match to the start of a line.
    EXPECT_NE(report.find("\nCommand+Alternate: 0123456789abcdefghijlmnop"), std::string::npos);
}

TEST(MenuItems, UserInfoCopiesAreIndependent) {
    // The setters below give the item values that differ from a new item's, so the checks on the
    // copy can tell a copied field from a default.
    auto item = std::make_shared<NSMenuItemWithUserInfo>("Title", Selector("act:"), "t");
    EXPECT_TRUE(item->userInfo.empty());
    item->userInfo["key"] = "value";
    auto target = std::make_shared<Target>();
    item->setTarget(target);
    item->setTag(4);
    item->setAlternate(true);
    item->setIndentationLevel(2);
    item->setEnabled(false);
    item->setKeyEquivalentModifierMask({F::command | F::shift});
    item->setSubmenu(std::make_shared<NSMenu>("Sub"));
    item->setState(NSControlStateValueOn);
    // The cast succeeds only if copy() makes an object of the subclass, which the extra dictionary
    // needs.
    auto copy = std::dynamic_pointer_cast<NSMenuItemWithUserInfo>(item->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), "Title");
    EXPECT_EQ(copy->action(), Selector("act:"));
    EXPECT_EQ(copy->keyEquivalent(), "t");
    // The target is shared with the original, not duplicated.
    EXPECT_EQ(copy->target(), target);
    EXPECT_EQ(copy->tag(), 4);
    EXPECT_TRUE(copy->isAlternate());
    EXPECT_EQ(copy->indentationLevel(), 2);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->keyEquivalentModifierMask(), F{F::command}) << "a new item's mask";
    EXPECT_FALSE(copy->hasSubmenu());
    // The original is On. Like the mask and the submenu, the state isn't carried over, so a caller
    // that needs them must set them again.
    EXPECT_EQ(copy->state(), NSControlStateValueOff);
    // Writes through the copy to show that it has a dictionary of its own.
    copy->userInfo["key"] = "changed";
    EXPECT_EQ(item->userInfo.at("key"), "value");
}

TEST(MenuItems, GenericItemsCopyTheirValue) {
    auto shared = std::make_shared<std::string>("shared");
    // Copying an item copies genericValue by the rules of its type: a shared_ptr still points to
    // the same string, while a vector gets its own elements.
    NSMenuItem_Generic<std::shared_ptr<std::string>> byReference("R", Selector("r:"), "", shared);
    NSMenuItem_Generic<std::vector<int>> byValue("V", Selector("v:"), "v", {1, 2});
    auto copyR = std::dynamic_pointer_cast<NSMenuItem_Generic<std::shared_ptr<std::string>>>(
        byReference.copy());
    auto copyV = std::dynamic_pointer_cast<NSMenuItem_Generic<std::vector<int>>>(byValue.copy());
    ASSERT_TRUE(copyR && copyV);
    EXPECT_EQ(copyR->genericValue, shared) << "the same object";
    copyV->genericValue.push_back(3);
    EXPECT_EQ(byValue.genericValue, (std::vector<int>{1, 2}));
    EXPECT_EQ(copyV->keyEquivalent(), "v");
}

TEST(MenuItems, CheckmarkAndSubmenuItems) {
    NSMenuItem item("x", Selector("x:"), "");
    // Starting from Mixed shows that false really writes Off and doesn't just leave the state
    // alone.
    item.setState(NSControlStateValueMixed);
    setCheckmark(item, false);
    EXPECT_EQ(item.state(), NSControlStateValueOff);
    setCheckmark(item, true);
    EXPECT_EQ(item.state(), NSControlStateValueOn);
    // The repeated call shows that the state is set, not toggled.
    setCheckmark(item, true);
    EXPECT_EQ(item.state(), NSControlStateValueOn);
    auto window = std::make_shared<NSMenu>("Window");
    auto sub = menuItemWithSubmenu(window);
    EXPECT_EQ(sub->title(), "Window");
    EXPECT_EQ(sub->submenu(), window);
}

TEST(MenuItemsDeathTest, GenericItemsHaveNoArchive) {
    auto root = std::make_shared<const CodingValue>();
    Decoder decoder(root, root.get(), {}, std::make_shared<const DecodingOptions>());
    // The braces matter: with parentheses the statement would declare a variable named decoder.
    // The parentheses of the message are escaped because the expected text is a regular
    // expression.
    EXPECT_DEATH(NSMenuItem_Generic<int>{decoder}, "init\\(coder:\\) has not been implemented");
}

} // namespace
} // namespace tzmac
