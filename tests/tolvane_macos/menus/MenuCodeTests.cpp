// The listing and the generated C++ of menus; the generated text of the fixture tree is
// GeneratedFixtureMenu.inc, compiled here into a function that rebuilds the tree.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tolvane_macos/menus/MenuFixture.hpp"
#include "tolvane_macos/menus/MenuItemTolvane.hpp"
#include "tolvane_macos/menus/MenuTolvane.hpp"

namespace tzmac {
namespace {

using namespace plat;

// Redirects the process's stdout while print runs and returns what was written. Captures don't
// nest, so print must not start one of its own.
std::string captured(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

// The include pastes the generated statements into this body, so the action class and the menu
// constants become locals. The generated text must therefore stay valid inside a function.
plat::NSMenuRef rebuiltFixture() {
#include "tolvane_macos/menus/GeneratedFixtureMenu.inc"
    // The name is the one the generator derives from "File & Edit": the space, the ampersand and
    // the second space each become an underscore, which gives three in a row.
    return menu_File___Edit;
}

// The fields the generator writes, of the whole tree.
std::string outline(const NSMenu& menu, int depth = 0) {
    // A menu's title line is indented by its depth and its items by one more. A submenu's title at
    // depth + 1 thus lines up with the item that holds it.
    std::string text =
        std::string(static_cast<std::size_t>(depth), ' ') + "[" + menu.title() + "]\n";
    for (const auto& item : menu.items()) {
        text += std::string(static_cast<std::size_t>(depth) + 1, ' ');
        // A separator is reduced to a marker, since its title, action and key carry nothing to
        // compare.
        if (item->isSeparatorItem()) {
            text += "---\n";
            continue;
        }
        // The modifier mask goes in as its raw number, so a lost or extra flag changes the text
        // even when the key is the same.
        text += item->title() + " " + item->action().name() + " " + item->keyEquivalent() + " " +
                std::to_string(item->keyEquivalentModifierMask().rawValue) + " " +
                std::to_string(item->tag()) + (item->isAlternate() ? " alt" : "") + "\n";
        if (item->hasSubmenu())
            text += outline(*item->submenu(), depth + 1);
    }
    return text;
}

TEST(MenuListing, ThreeLevelsAndEmpty) {
    // The number of # signs is the nesting level, and a menu closes with as many carets. The count
    // of 6 includes the separator and the item supplied by the system. Quotes inside a title are
    // printed unescaped, and an item without an action shows nil.
    EXPECT_EQ(captured([] { debug_PrintMenu(*fixture::threeLevelTree()); }),
              "#ItemArray with = 6 elements:\n"
              "# \"Open\" Selector(\"openDocument:\")\n"
              "# \"Save As\u2026\" Selector(\"saveDocumentAs:\")\n"
              "#--------------------------------\n"
              "# \"Recent \"Files\"\"\n"
              "##ItemArray with = 2 elements:\n"
              "## \"Clear\" Selector(\"clearRecent:\")\n"
              "## \"More\"\n"
              "###ItemArray with = 1 elements:\n"
              "### \"Details\" nil\n"
              "###^^^\n"
              "##^^\n"
              "\n"
              "# \"Quit\" Selector(\"terminate:\")\n"
              "# \"Emoji & Symbols\" Selector(\"orderFrontCharacterPalette:\")\n"
              "#^\n");
    EXPECT_EQ(captured([] { debug_PrintMenu(*std::make_shared<NSMenu>("Empty")); }),
              "#ItemArray with = 0 elements:\n#^\n");
}

TEST(MenuCode, TheFixturesTextIsTheCompiledFile) {
    std::string name;
    // The action class is printed before the menus because their selectors take the addresses of
    // its methods, and C++ needs the class declared first.
    const std::string text = captured([&] {
        auto tree = fixture::threeLevelTree();
        debug_printCreateMenuCode_MenuActionClass(*tree);
        name = debug_printCreateMenuCode(*tree);
    });
    EXPECT_EQ(name, "menu_File___Edit");
    // The comparison is exact, so a change to the generator's output needs the same change in the
    // .inc file. If the file can't be opened, expected stays empty and the test fails.
    std::ifstream file(FLOXWYN_TESTS_SOURCE_DIR "/tolvane_macos/menus/GeneratedFixtureMenu.inc");
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(text, expected.str());
    // A submenu's constant has to exist before the lambda of the parent menu refers to it.
    EXPECT_LT(text.find("menu_More = "), text.find("menu_Recent__Files_ = ")) << "innermost first";
    EXPECT_LT(text.find("menu_Recent__Files_ = "), text.find("menu_File___Edit = "));
}

TEST(MenuCode, TheCompiledTextRebuildsAnEqualTree) {
    auto original = fixture::threeLevelTree();
    // The system's own item is left out of the rebuilding text.
    original->removeItem(original->numberOfItems() - 1);
    // The two trees share no menu objects, so their outlines are compared instead of pointers.
    // Targets are not part of the outline.
    EXPECT_EQ(outline(*rebuiltFixture()), outline(*original));
}

TEST(MenuCode, EmptyMenusNamesAndTargets) {
    std::string name;
    EXPECT_EQ(
        captured([&] { name = debug_printCreateMenuCode(*std::make_shared<NSMenu>("Empty")); }),
        "const plat::NSMenuRef menu_Empty = [&] {\n"
        "\tauto m = std::make_shared<plat::NSMenu>(\"Empty\");\n"
        "\treturn m;\n"
        "}();\n");
    EXPECT_EQ(name, "menu_Empty");

    // Names stay identifiers, and two menus of one title get two constants.
    auto top = std::make_shared<NSMenu>("A-B \u00e9");
    // Both submenus have the title "Same", which would give one identifier twice. The second
    // constant gets the suffix _2, and the parent must then add the suffixed one.
    addSubMenuItem(*top, std::make_shared<NSMenu>("Same"));
    addSubMenuItem(*top, std::make_shared<NSMenu>("Same"));
    auto target = std::make_shared<NSObject>();
    // This target is neither the application nor a window, so no code can name it. The generator
    // prints a note about the item in place of an addItem line.
    tzSetTarget(top->addItem("Aimed", Selector("aim:"), ""), target);
    top->addItem("Plain", Selector("plain:"), "p");
    const std::string text = captured([&] { name = debug_printCreateMenuCode(*top); });
    // The hyphen, the space and the é each turn into one underscore. The é takes two bytes in
    // UTF-8 but still counts as one character.
    EXPECT_EQ(name, "menu_A_B__");
    EXPECT_NE(text.find("const plat::NSMenuRef menu_Same = "), std::string::npos);
    EXPECT_NE(text.find("const plat::NSMenuRef menu_Same_2 = "), std::string::npos);
    EXPECT_NE(text.find("tzmac::addSubMenuItem(*m, menu_Same_2);\n\n"), std::string::npos);
    EXPECT_NE(text.find("target is "), std::string::npos);
    EXPECT_NE(text.find("Target for Aimed is not NSApp and not a NSWindow\n"), std::string::npos);
    EXPECT_EQ(text.find("\"Aimed\""), std::string::npos) << "the targeted item is left out";
    EXPECT_NE(text.find("\tm->addItem(\"Plain\", plat::Selector(\"plain:\", "
                        "&MenuActionsClass::plain), \"p\");\n"),
              std::string::npos)
        << "command alone: no chained call";

    // One method per action, even when several items send it.
    auto twice = std::make_shared<NSMenu>("Twice");
    twice->addItem("One", Selector("same:"), "");
    twice->addItem("Two", Selector("same:"), "");
    twice->addItem("None", Selector(), "");
    // "same:" is sent by two items but yields one method, named without the colon. The item with
    // an empty selector yields none.
    EXPECT_EQ(captured([&] { debug_printCreateMenuCode_MenuActionClass(*twice); }),
              "class MenuActionsClass final : public plat::NSObject {\npublic:\n"
              "\tvoid same([[maybe_unused]] const std::shared_ptr<plat::NSMenuItem>& sender) {}\n"
              "};\n");
}

} // namespace
} // namespace tzmac
