/*
 * Pins down how a shortcut is written as text and read back, and how key codes and key names
 * translate into each other. A shortcut's display text gets its key part from ShortcutHelper,
 * which answers from a fixed table first and otherwise asks HotKeyHelper what the current keyboard
 * layout types. That layout is state shared by the whole process, so tests that depend on it hold
 * a Layout guard and assert its ok flag before trusting a letter. The stored form needs no layout,
 * since it carries the key code itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/carbon/KeyboardLayouts.hpp"
#include "platform/foundation/RegularExpression.hpp"
#include "tolvane_macos/keys/HotKeyHelper.hpp"
#include "tolvane_macos/keys/Shortcut.hpp"

namespace tzmac {
namespace {

using F = ModifierFlags;

// A layout of known names for the test; the server's or the environment's afterwards.
struct Layout {
    explicit Layout(const std::string& name) { ok = plat::setKeyboardLayoutByName(name); }
    ~Layout() { plat::setKeyboardLayoutByName(""); }
    bool ok;
};

TEST(Shortcut, TextForms) {
    const Shortcut space(49, {F::command});
    EXPECT_EQ(space.asStringSymbols(), "\u2318SPACE");
    EXPECT_EQ(space.asStringMedium(), "cmd-SPACE");
    EXPECT_EQ(space.asStringLong(), "Command-SPACE");
    EXPECT_EQ(space.rawString(), "cmd,49");
    EXPECT_EQ(space.description(), "Shortcut(\u2318SPACE, keyCode=49)");
    // Without modifiers the comma stays, so the stored form has two fields in every case.
    EXPECT_EQ(Shortcut(53, {}).rawString(), ",53");
    // A key nothing names: the modifier part alone, and "<>".
    const Shortcut nameless(10000, {F::control});
    EXPECT_EQ(nameless.asStringSymbols(), "\u2303");
    EXPECT_EQ(nameless.asStringMedium(), "ctrl-");
    EXPECT_EQ(nameless.description(), "Shortcut(\u2303<>, keyCode=10000)");
}

TEST(Shortcut, StoredForms) {
    struct Case {
        std::string text;
        std::optional<Shortcut> expected;
    };
    // The text must split into exactly two comma-separated fields. Spaces around a field are
    // ignored and an unknown modifier name is dropped, so "foo,49" reads as key 49 without
    // modifiers. The key field must be a whole number to its last character: "49x" and an empty
    // field give nullopt.
    const std::vector<Case> cases{
        {"cmd,49", Shortcut(49, {F::command})},
        {"  cmd ,  49 ", Shortcut(49, {F::command})},
        {"foo,49", Shortcut(49, {})},
        {",53", Shortcut(53, {})},
        {"ctrl-shft-cmd,0", Shortcut(0, {F::control | F::shift | F::command})},
        {"cmd;49", std::nullopt},
        {"cmd,49,1", std::nullopt},
        {"cmd,x", std::nullopt},
        {"cmd,49x", std::nullopt},
        {"cmd,", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shortcut::fromRawString(c.text), c.expected) << "'" << c.text << "'";
    // Every shortcut of the standard four survives its stored form.
    for (std::uint64_t bits = 0; bits < 16; ++bits) {
        // Each value of bits picks one subset of four neighbouring flag bits: 9 gives key code 63
        // with flag bits 17 and 20 set.
        const Shortcut s(bits * 7, {bits << 17});
        EXPECT_EQ(Shortcut::fromRawString(s.rawString()), s) << s.rawString();
    }
}

TEST(Shortcut, EqualityUsesAllFlagsHashingOnlyTheStandardFour) {
    const Shortcut plain(0, {F::command});
    const Shortcut locked(0, {F::command | F::capsLock});
    EXPECT_NE(plain, locked);
    // Equal hashes for unequal shortcuts are allowed; the set then falls back on equality. It
    // keeps plain and locked apart and drops only the second plain, hence size 2.
    EXPECT_EQ(std::hash<Shortcut>{}(plain), std::hash<Shortcut>{}(locked));
    std::unordered_set<Shortcut> set{plain, locked, plain};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ShortcutHelper, KeyCodeTable) {
    struct Case {
        std::int64_t code;
        std::string symbol, name;
    };
    // The symbol is what a user sees, the name tells physical keys apart: keypad 9 shows "9" but
    // is named "ANSI_Keypad9".
    const std::vector<Case> cases{
        {78, "\u2013", "ANSI_KeypadMinus"},
        {36, "\u21A9", "ReturnR2L"},
        {49, "Space", "Space"},
        {111, "F12", "F12"},
        {115, "\u2196", "NorthwestArrow|Home"},
        {92, "9", "ANSI_Keypad9"},
        {126, "\u2191", "UpArrow"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutHelper::symbolsStringForKeyCode(c.code), c.symbol) << c.code;
        EXPECT_EQ(ShortcutHelper::stringForKeyCode(c.code), c.name) << c.code;
    }
    // The not-found code gives an empty string, which differs from the nullopt that the layout
    // lookup gives for a bad code.
    EXPECT_EQ(ShortcutHelper::symbolsStringForKeyCode(static_cast<std::int64_t>(plat::NSNotFound)),
              "");
    EXPECT_EQ(rawValue(SpecialGlyphs::escape), "\u238B");
    EXPECT_EQ(specialGlyphFromRawValue("\u21DE"), SpecialGlyphs::pageUp);
    EXPECT_EQ(specialGlyphFromRawValue("x"), std::nullopt);
}

TEST(ShortcutHelper, KeysOutsideTheTableComeFromTheLayout) {
    Layout us("us");
    ASSERT_TRUE(us.ok);
    EXPECT_EQ(ShortcutHelper::symbolsStringForKeyCode(0), "a");
    // The "-KEY" ending marks a name taken from the layout. Letters arrive in lower case, and it
    // is Shortcut that raises them, so "a" becomes "A" in the symbols below.
    EXPECT_EQ(ShortcutHelper::stringForKeyCode(0), "a-KEY");
    EXPECT_EQ(Shortcut(0, {F::control | F::shift | F::command}).asStringSymbols(),
              "\u2303\u21E7\u2318A");
    // F20 has no table entry: what the layout says (here, nothing).
    EXPECT_EQ(ShortcutHelper::symbolsStringForKeyCode(90), HotKeyHelper::lookupKeyCode(90));
    EXPECT_EQ(HotKeyHelper::lookupKeyCode(56), std::nullopt) << "shift types nothing";
    EXPECT_EQ(HotKeyHelper::lookupKeyCode(-1), std::nullopt);
    EXPECT_EQ(HotKeyHelper::lookupKeyCode(70000), std::nullopt);
    EXPECT_EQ(ShortcutHelper::keyCodeForString("F12"), 111);
    // Names are matched without regard to case, so "SPACE" also finds the table's "Space".
    EXPECT_EQ(ShortcutHelper::keyCodeForString("f12"), 111);
    EXPECT_EQ(ShortcutHelper::keyCodeForString("SPACE"), 49);
    EXPECT_EQ(ShortcutHelper::keyCodeForString("nothing"), std::nullopt);
}

// A key code names a position on the keyboard, so code 6 types z on one layout and y on the other.
// The reverse lookup has to follow the layout in force; an answer kept from the US layout would
// return 6 for "z" where 16 is right.
TEST(ShortcutHelper, ZAndYSwapBetweenUSAndGermanLayouts) {
    {
        Layout us("us");
        ASSERT_TRUE(us.ok);
        EXPECT_EQ(HotKeyHelper::lookupKeyCode(6), "z");
        EXPECT_EQ(HotKeyHelper::lookupKeyCode(16), "y");
        EXPECT_EQ(ShortcutHelper::keyCodeForString("Z"), 6);
        EXPECT_EQ(ShortcutHelper::keyCodeForString("y"), 16);
    }
    Layout de("de");
    ASSERT_TRUE(de.ok);
    EXPECT_EQ(HotKeyHelper::lookupKeyCode(6), "y");
    EXPECT_EQ(HotKeyHelper::lookupKeyCode(16), "z");
    EXPECT_EQ(ShortcutHelper::keyCodeForString("z"), 16);
    // F12 comes from the table, so a layout change leaves it alone.
    EXPECT_EQ(ShortcutHelper::keyCodeForString("F12"), 111);
    EXPECT_EQ(Shortcut(6, {F::command}).asStringSymbols(), "\u2318Y");
    testing::internal::CaptureStdout();
    HotKeyHelper::debug_printAllKeyboardInputSources();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 val = German\n");
}

TEST(ShortcutHelper, ConstantsPrintout) {
    testing::internal::CaptureStdout();
    ShortcutHelper::debug_printConstants();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 112);
    EXPECT_EQ(out.substr(0, 15), "0 = kVK_ANSI_A\n");
    // The leading newline ties the match to the start of a line, so a number that merely ends in
    // 53 cannot satisfy it.
    EXPECT_NE(out.find("\n53 = kVK_Escape\n"), std::string::npos);
    EXPECT_EQ(out.find("\n54 = "), std::string::npos) << "no right command key";
    EXPECT_NE(out.find("\n126 = kVK_UpArrow\n"), std::string::npos);
}

} // namespace
} // namespace tzmac
