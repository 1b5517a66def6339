/*
 * Checks the conversions of modifier flags to and from text, Carbon bits and fixed-width labels.
 * Most of them work on the standard four, control, option, shift and command, and drop every other
 * bit, so a round trip returns the reduced flags and not the original ones. The debug description
 * is the exception and names the other flags too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane_macos/keys/ModifierFlags.hpp"

namespace tzmac {
namespace {

using F = ModifierFlags;

TEST(ModifierFlags, TheThreeTextFormsListTheStandardFourInOneOrder) {
    struct Case {
        std::uint64_t flags;
        std::string symbols, medium, longText;
    };
    // The output order does not depend on how the flags are combined: command with option still
    // gives "alt-cmd". Caps Lock and function have no text in these forms and disappear.
    const std::vector<Case> cases{
        {0, "", "", ""},
        {F::control | F::shift | F::command, "\u2303\u21E7\u2318", "ctrl-shft-cmd",
         "Control-Shift-Command"},
        {F::command | F::option, "\u2325\u2318", "alt-cmd", "Option-Command"},
        {F::capsLock | F::function | F::shift, "\u21E7", "shft", "Shift"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its medium text, since the checks below are the same for each
        // row.
        SCOPED_TRACE(c.medium);
        EXPECT_EQ(asSymbolsString({c.flags}), c.symbols);
        EXPECT_EQ(asMediumString({c.flags}), c.medium);
        EXPECT_EQ(asLongString({c.flags}), c.longText);
        // Every form parses back to the standard four.
        const auto standard = reduceToStandardFour({c.flags});
        EXPECT_EQ(modifierFlagsFromString(c.symbols), standard);
        EXPECT_EQ(modifierFlagsFromString(c.medium), standard);
        EXPECT_EQ(modifierFlagsFromString(c.longText), standard);
    }
}

TEST(ModifierFlags, ParsingWordsAndSymbols) {
    // Words are matched without regard to case and may be mixed from different forms, such as
    // "opt" and "alternate" for option. Unknown words are ignored and do not make the text
    // invalid, so "foo" gives no flags at all.
    const std::vector<std::pair<std::string, std::uint64_t>> cases{
        {"CMD-Shift", F::command | F::shift},
        {"\u2318\u21E7", F::command | F::shift},
        {"foo", 0},
        {"", 0},
        {"cmd-foo", F::command},
        // Symbols count only when the whole text is symbols.
        {"cmd-\u2325", F::command},
        {"opt-alternate-CONTROL", F::option | F::control},
        {"\u2303x", F::control},
    };
    for (const auto& [text, flags] : cases)
        EXPECT_EQ(modifierFlagsFromString(text).rawValue, flags) << text;
}

TEST(ModifierFlags, CarbonConversions) {
    // In Carbon 0x100 is command, 0x200 shift, 0x800 option and 0x1000 control, so 0x0300 is
    // command with shift. 0x400 and 0x2000 lie outside these four and are dropped. 6912 is 4096 +
    // 2048 + 512 + 256, all four together.
    const std::vector<std::pair<std::uint32_t, std::uint64_t>> fromCarbon{
        {0x0300, F::command | F::shift},
        {0x1800, F::control | F::option},
        {0x400, 0},
        {0x2000, 0},
        {6912, F::command | F::shift | F::option | F::control},
    };
    for (const auto& [carbon, flags] : fromCarbon)
        EXPECT_EQ(fromCarbonInt(carbon).rawValue, flags) << carbon;
    EXPECT_EQ(carbonInt({F::capsLock | F::function}), 0u);
    EXPECT_EQ(carbonInt(controlOptionShiftCommandFlags), 6912u);
    // The low bits 0xFF must go as well as the named extra flags; otherwise equal shortcuts could
    // compare as different.
    EXPECT_EQ(reduceToStandardFour(
                  {F::capsLock | F::numericPad | F::help | F::function | 0xFF | F::command})
                  .rawValue,
              F::command);
}

TEST(ModifierFlags, DescriptionAndPrintout) {
    EXPECT_EQ(tzDescription({}), "[]");
    EXPECT_EQ(tzDescription({F::shift | F::command}), "[.ShiftKeyMask, .CommandKeyMask]");
    // With all the upper 16 bits set, each named flag is contained, and so is the mask that covers
    // them all. That makes nine names.
    EXPECT_EQ(tzDescription({0xFFFF0000}),
              "[.CapsLock, .ShiftKeyMask, .ControlKeyMask, .Option, .CommandKeyMask, "
              ".NumericPadKeyMask, .HelpKeyMask, .FunctionKeyMask, .DeviceIndependentFlagsMask]");
    testing::internal::CaptureStdout();
    debug_PrintValues();
    const std::string out = testing::internal::GetCapturedStdout();
    // Caps Lock is 65536, of which the 34 characters compared here take in the first digit.
    EXPECT_EQ(out.substr(0, 34), "NSEvent.ModifierFlags.CapsLock = 6");
    EXPECT_NE(out.find("NSEvent.ModifierFlags.DeviceIndependentFlagsMask = 4294901760\n"),
              std::string::npos);
    // One line for each of the nine named flags.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 9);
}

TEST(TolvaneModifierKey, LabelsHaveFixedColumns) {
    using K = TolvaneModifierKey;
    // Each key has a column as wide as its label, 7, 5, 8, 7 and 8 characters, and an absent key
    // leaves it blank. Labels of different combinations therefore line up.
    EXPECT_EQ(tolvaneModifierKeyString(std::vector<K>{}),
              std::string(7, ' ') + "-" + std::string(5, ' ') + "-" + std::string(8, ' ') + "-" +
                  std::string(7, ' ') + "-" + std::string(8, ' '));
    EXPECT_EQ(tolvaneModifierKeyString(std::vector<K>{}).size(), 39u) << "35 blanks, four -";
    // The order of the list does not matter: function comes first in it but last in the text. The
    // blanks stand for shift (5) and control (7).
    EXPECT_EQ(tolvaneModifierKeyString(std::vector<K>{K::function, K::command, K::alternate}),
              "Command-     -Altenate-       -Function");
    EXPECT_EQ(tolvaneModifierKeysFromNSEventModifierFlags({F::option | F::function}),
              (TolvaneModifierKeys{K::alternate, K::function}));
    // A raw value without a key gives an empty optional, not an enum value that no case handles.
    EXPECT_EQ(tolvaneModifierKeyFromRawValue(5), std::nullopt);
    EXPECT_EQ(tolvaneModifierKeyFromRawValue(3), K::control);
}

} // namespace
} // namespace tzmac
