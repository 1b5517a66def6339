/*
 * Tests the console helpers: verbosity levels, the Printer that they gate, colour and modifier
 * escapes, and the crint and warning lines. Output tests capture standard output and compare it
 * byte by byte, escape sequences included. Printer remembers whether the last progress line was
 * left by a newline, so the order of its calls decides what is written. Colours and modifiers meet
 * in cc, which wraps a text in one escape and a reset.
 */
#include "tolvane/console/Conso.hpp"
#include "tolvane/console/ConsoleColor.hpp"
#include "tolvane/console/ConsoleModifier.hpp"
#include "tolvane/console/Printer.hpp"
#include "tolvane/console/StringConsoleColor.hpp"
#include "tolvane/console/Verbosity.hpp"

#include "tolvane/system/ErrorTypes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using tz::ConsoleColor;
using tz::ConsoleModifier;

TEST(VerbosityTest, FlagsByLevel) {
    struct Case {
        std::int64_t level;
        bool not_, exists, l2, l3, l4, l6;
    };
    // A flag for level n holds from n upwards, so level 3 sets l2 and l3 but not l4. Zero alone
    // sets not_, and a negative level sets neither not_ nor exists.
    const std::vector<Case> cases = {
        {0, true, false, false, false, false, false},
        {1, false, true, false, false, false, false},
        {3, false, true, true, true, false, false},
        {6, false, true, true, true, true, true},
        {-2, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const tz::Verbosity v(c.level);
        EXPECT_EQ(v.not_(), c.not_) << c.level;
        EXPECT_EQ(v.exists(), c.exists) << c.level;
        EXPECT_EQ(v.verbose(), c.exists) << c.level;
        EXPECT_EQ(v.l1(), c.exists) << c.level;
        EXPECT_EQ(v.verbose2(), c.l2) << c.level;
        EXPECT_EQ(v.l3(), c.l3) << c.level;
        EXPECT_EQ(v.verbose4(), c.l4) << c.level;
        // The table has no column for level 5, so the expected flag is derived: it holds at 5
        // itself and wherever level 6 does.
        EXPECT_EQ(v.l5(), c.l6 || c.level == 5) << c.level;
        EXPECT_EQ(v.verbose6(), c.l6) << c.level;
    }
    EXPECT_EQ(tz::Verbosity::none.level, 0);
}

TEST(PrinterTest, VerbosityAndProgressGateTheOutput) {
    CaptureStdout();
    // Level 2 with progress off: verbose3 and above are silent, and so is progress, while say and
    // warning pass whatever the level.
    tz::Printer printer(tz::Printer::Config(2, false));
    printer.say("s");
    printer.verbose("v1");
    printer.verbose2("v2");
    printer.verbose3("v3");
    printer.verbose4("v4");
    printer.verbose5("v5");
    printer.verbose6("v6");
    printer.progress("p");
    printer.warning("w");
    EXPECT_EQ(GetCapturedStdout(), "s\nv1\nv2\n🚨🚨 w 🚨🚨\n");

    CaptureStdout();
    // The level can also be given as a Verbosity instead of a plain number.
    tz::Printer chatty(tz::Printer::Config(tz::Verbosity(6), true));
    chatty.verbose6("v6");
    chatty.progress("p");
    EXPECT_EQ(GetCapturedStdout(), "v6\np\n");
}

TEST(PrinterTest, ProgressLinesAreRewrittenAndLeftOnce) {
    CaptureStdout();
    tz::Printer printer(tz::Printer::Config(0, false));
    // A new printer counts as standing on a fresh line, so a first say_ensure would add no
    // newline.
    EXPECT_TRUE(printer.flag_didOutputMoveToNextLine());
    // say_crf erases the line, writes the text and returns the cursor to its start without a
    // newline, so that the next call overwrites it.
    printer.say_crf("10%");
    printer.say_crf("20%");
    EXPECT_FALSE(printer.flag_didOutputMoveToNextLine());
    // The flag is false after "20%", so a newline comes first and the flag turns true. The second
    // say_ensure and the ensure call after it therefore add no newline of their own.
    printer.say_ensure("done");
    printer.say_ensure("again");
    printer.ensureNextLineAfterCarriageReturn();
    EXPECT_EQ(GetCapturedStdout(), "\x1b[2K10%\r\x1b[2K20%\r\ndone\nagain\n");

    CaptureStdout();
    printer.say_crf("30%");
    printer.say("over"); // plain say neither tests nor moves the flag
    // The flag is still false from "30%", so this writes one newline although "over" has ended its
    // line already. The repeated call finds the flag true and writes nothing.
    printer.ensureNextLineAfterCarriageReturn();
    printer.ensureNextLineAfterCarriageReturn();
    EXPECT_EQ(GetCapturedStdout(), "\x1b[2K30%\rover\n\n");
}

TEST(ConsoleColorTest, RawValuesAndLookup) {
    // Asserted rather than expected, because the loop below indexes sixteen entries.
    ASSERT_EQ(tz::ConsoleColors::all.size(), 16u);
    const std::vector<std::string> expected = {"30", "31", "32", "33", "34", "35", "36", "37",
                                               "90", "91", "92", "93", "94", "95", "96", "97"};
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(tz::rawValue(tz::ConsoleColors::all[i]), expected[i]);
        EXPECT_EQ(tz::consoleColorFromRawValue(expected[i]), tz::ConsoleColors::all[i]);
    }
    EXPECT_EQ(tz::consoleColorFromRawValue("90"), ConsoleColor::darkGray);
    EXPECT_EQ(tz::ConsoleColors::all.front(), ConsoleColor::black);
    EXPECT_EQ(tz::ConsoleColors::all[7], ConsoleColor::lightGray);
    EXPECT_EQ(tz::ConsoleColors::all.back(), ConsoleColor::white);
    // The lookup needs the exact text: neighbouring codes, a leading zero, a lone digit, the empty
    // text and a trailing blank all find no colour.
    for (const char* raw : {"38", "98", "031", "3", "", "30 "})
        EXPECT_FALSE(tz::consoleColorFromRawValue(raw)) << raw;
    EXPECT_EQ(tz::ConsoleColors::ESCAPE, "\x1b[");
    EXPECT_EQ(tz::ConsoleColors::RESET, "\x1b[0m");
}

TEST(ConsoleColorTest, TextsWrappedInEscapes) {
    EXPECT_EQ(tz::cc("hi", ConsoleColor::yellow), "\x1b[0;93mhi\x1b[0m");
    // Without a colour, or with false as the third argument, the text comes back with no escapes,
    // not even the reset.
    EXPECT_EQ(tz::cc("hi", std::optional<ConsoleColor>()), "hi");
    EXPECT_EQ(tz::cc("hi", std::optional<ConsoleColor>(ConsoleColor::red)), "\x1b[0;31mhi\x1b[0m");
    EXPECT_EQ(tz::cc("hi", ConsoleColor::red, false), "hi");
    EXPECT_EQ(tz::cc("hi", ConsoleColor::red, true), "\x1b[0;31mhi\x1b[0m");
    // The codes follow a fixed order, not the order given: bold 1, blinking 5, inversed 7,
    // underscored 4, and the colour last.
    EXPECT_EQ(tz::cc("hi", ConsoleColor::red,
                     ConsoleModifier{ConsoleModifier::underscored, ConsoleModifier::bold}),
              "\x1b[1;4;31mhi\x1b[0m");
    EXPECT_EQ(tz::cc("hi", ConsoleColor::white,
                     ConsoleModifier{ConsoleModifier::inversed, ConsoleModifier::blinking,
                                     ConsoleModifier::underscored, ConsoleModifier::bold}),
              "\x1b[1;5;7;4;97mhi\x1b[0m");
    // An empty modifier set writes no modifier code, so the leading 0 of the form without
    // modifiers is missing here.
    EXPECT_EQ(tz::cc("hi", ConsoleColor::blue, ConsoleModifier{}), "\x1b[34mhi\x1b[0m");
}

TEST(ConsoleModifierTest, SetOperationsOnBits) {
    ConsoleModifier set{ConsoleModifier::bold};
    // insert tells whether the modifier was new to the set, as the repeated bold shows.
    EXPECT_TRUE(set.insert(ConsoleModifier::inversed));
    EXPECT_FALSE(set.insert(ConsoleModifier::bold));
    EXPECT_EQ(set.rawValue, 5);
    EXPECT_EQ(set.remove(ConsoleModifier::blinking), std::nullopt);
    // Only the part that was really in the set is removed and returned: blinking was absent, so
    // bold alone comes back.
    EXPECT_EQ(set.remove(ConsoleModifier{ConsoleModifier::bold, ConsoleModifier::blinking}),
              ConsoleModifier::bold);
    EXPECT_EQ(set, ConsoleModifier::inversed);
    const ConsoleModifier ab{ConsoleModifier::bold, ConsoleModifier::blinking};
    const ConsoleModifier bc{ConsoleModifier::blinking, ConsoleModifier::inversed};
    EXPECT_EQ(ab.unionWith(bc).rawValue, 7);
    EXPECT_EQ(ab.intersection(bc), ConsoleModifier::blinking);
    // blinking is in both sets and cancels out, so the union's 7 shrinks to 5, the value of bold
    // and inversed together.
    EXPECT_EQ(ab.symmetricDifference(bc).rawValue, 5);
    EXPECT_EQ(ab.subtracting(bc), ConsoleModifier::bold);
    EXPECT_TRUE(ConsoleModifier::bold.isSubset(ab));
    EXPECT_TRUE(ab.isSuperset(ConsoleModifier::bold));
    EXPECT_TRUE(ab.isDisjoint(ConsoleModifier::underscored));
    EXPECT_TRUE(ConsoleModifier{}.isEmpty());
}

TEST(ConsoTest, LinesOfItemsErrorsAndWarnings) {
    CaptureStdout();
    tz::crint(std::string("text"), 42, true);
    tz::crint();
    // A filled optional is printed with its wrapper, as Optional(3), not as the bare value.
    tz::Conso::crint(1.5, std::optional<int>(3));
    tz::Conso::crintList(std::vector<std::string>{"a", "b"});
    // An error as last argument changes the form of the line: the mark comes first, then the text,
    // a colon and the error's proper description.
    tz::crint("loading", tz::EasyError::message("gone"));
    tz::Conso::crint("again", tz::SimpleError::error("boom"));
    tz::Conso::warning("Found duplicate types: [\"a\"]");
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "text 42 true\n"
                   "\n"
                   "1.5 Optional(3)\n"
                   "a b\n"
                   "📮 loading: " +
                       tz::properDescription(tz::EasyError::message("gone")) +
                       "\n"
                       "📮 again: " +
                       tz::properDescription(tz::SimpleError::error("boom")) +
                       "\n"
                       "\u2622\uFE0F Warning: Found duplicate types: [\"a\"]\n");
}
