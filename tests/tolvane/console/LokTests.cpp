/*
 * Checks the logging helpers around Lok and the two small loggers, one writing to the console and
 * one to the log. Most tests keep a LogCapture alive while they call the code, then compare the
 * level and text of the recorded entries in order. Where privacy matters, HiddenPrivateValues is
 * in force, so an entry's message shows "<private>" while its revealed text still holds the value.
 * Console output is read through the printed helper instead.
 */
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/Lok.hpp"
#include "tolvane/console/MiniLogger.hpp"

#include "platform/log/Logger.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::LogLevel;

const plat::Logger logger("com.floxwyn.tests", "lok");

std::string printed(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    // The flush comes before the capture ends, or buffered text could be missing from the result.
    tz::flushStandardOutput();
    return testing::internal::GetCapturedStdout();
}

// One log entry cut down to what the tests compare: message is the text with privacy applied,
// revealed the same text with private values readable.
struct Line {
    LogLevel level;
    std::string message;
    std::string revealed;
};

std::vector<Line> linesOf(const plat::LogCapture& capture) {
    std::vector<Line> lines;
    for (const auto& e : capture.entries())
        lines.push_back({e.level, e.message, e.revealedMessage});
    return lines;
}

TEST(LokDemo, TheDemonstrationWritesEveryLevelAndPrivacyOptionInOrder) {
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    tz::tzDemoOutput(logger);
    const auto lines = linesOf(capture);
    // Order matters, because entries are compared by position. Seventeen are expected: nine
    // greetings, one for each level name, then the formatting and privacy samples. Trace is
    // recorded as debug, log as notice, warning as error and critical as fault.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::debug, "Moin .trace"},
        {LogLevel::debug, "Moin .debug"},
        {LogLevel::info, "Moin .info"},
        {LogLevel::notice, "Moin .notice"},
        {LogLevel::notice, "Moin .log"},
        {LogLevel::error, "Moin .warning"},
        {LogLevel::error, "Moin .error"},
        {LogLevel::fault, "Moin .fault"},
        {LogLevel::fault, "Moin .critical"},
        {LogLevel::notice, "Number is 00256"},
        {LogLevel::debug, "msg >>Aligned Text        <<! 3.14"},
        {LogLevel::error, "Password .public : sample"},
        {LogLevel::error, "Password .private: <private>"},
        {LogLevel::error, "Password .auto   : <private>"},
        {LogLevel::info, "The UUID is <private>"},
        {LogLevel::info, "Start transaction for account <private>"},
        {LogLevel::notice, "logging at <private>"},
    };
    // Stops the test on a wrong count, since the loop and the fixed positions after it index into
    // the entries.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].first) << i;
        // The suffix part is private too ("%s" without marker); empty, it shows as the marker.
        if (i < 9)
            EXPECT_EQ(lines[i].revealed, expected[i].second) << i;
        else
            EXPECT_EQ(lines[i].message, expected[i].second) << i;
    }
    // These entries hide their value in the message, so the revealed text is checked separately.
    EXPECT_EQ(lines[13].revealed, "Password .auto   : sample");
    EXPECT_EQ(lines[15].revealed, "Start transaction for account 0000000000");
    EXPECT_EQ(lines[16].revealed, "logging at tzDemoOutput(_:)");
    // The identifier itself is not compared, only its length: the 12 characters of the label plus
    // 36 for a UUID in text form.
    EXPECT_EQ(lines[14].revealed.size(), std::string("The UUID is ").size() + 36);

    // Without clearing, position 0 would still be the first entry of the earlier run.
    capture.clear();
    tz::tzDemoOutput(logger, "abc");
    EXPECT_EQ(capture.entries().at(0).revealedMessage, "Moin abc .trace");
    // The blank before the suffix belongs to the private part, so it disappears along with "abc"
    // and the marker follows "Moin" directly.
    EXPECT_EQ(capture.entries().at(0).message, "Moin<private> .trace");
}

TEST(LokDemo, TheDebugOutputEndsWithASeparator) {
    plat::LogCapture capture;
    tz::tzDebugOutput(logger, "x");
    const auto lines = linesOf(capture);
    // Ten entries: the level messages from trace at 0 to critical at 8, then the separator at 9.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].revealed, "Trace message x");
    EXPECT_EQ(lines[8].revealed, "Critical message x");
    EXPECT_EQ(lines[8].level, LogLevel::fault);
    EXPECT_EQ(lines[9].message, std::string(69, '-'));
}

TEST(Lok, DqSilencesWhateverLoggerItIsReadFrom) {
    plat::LogCapture capture;
    // The logger handed in is a working one, so an empty capture shows that the result is silent
    // regardless of its source.
    tz::dq(logger).error("gone");
    tz::dq_(plat::Logger("a", "b")).fault("gone");
    tz::Logger_disabled("a", "b").error("gone");
    EXPECT_TRUE(capture.entries().empty());
}

TEST(Lok, QKeepsTheSubsystemOfItsFirstUse) {
    const std::string before = tz::Lok::subsystem();
    // Calling q() here makes sure its first use lies before the change below. Its subsystem is not
    // compared with the current one, because an earlier caller may have fixed it already. The
    // factory, in contrast, picks up the changed value.
    const std::string qSubsystem = tz::Lok::q().subsystem();
    tz::Lok::setSubsystem("com.floxwyn.changed");
    EXPECT_EQ(tz::Lok::q().subsystem(), qSubsystem);
    const plat::Logger made = tz::Lok::factory("cat");
    EXPECT_EQ(made.subsystem(), "com.floxwyn.changed");
    EXPECT_EQ(made.category(), "cat");
    // The subsystem is shared by the whole process, so it is put back for the tests that run
    // later.
    tz::Lok::setSubsystem(before);
}

TEST(Lok, PogFlowWritesTheFunctionAndLineAndTheValueWhenThereIsOne) {
    plat::LogCapture capture;
    tz::pogFlow(logger, [] { return std::optional<int>(); });
    tz::pogFlow(logger, [] { return std::optional<int>(42); });
    tz::pogFlow(logger);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.level, LogLevel::info);
        // A reverse search limited to position 0 succeeds only if the text starts with the marker.
        EXPECT_EQ(e.revealedMessage.rfind("🏷 🏷 🏷 ", 0), 0u) << e.revealedMessage;
        // The tests are methods named TestBody, which is the function name the entry reports for
        // its caller.
        EXPECT_NE(e.revealedMessage.find("TestBody"), std::string::npos) << e.revealedMessage;
    }
    // An empty optional writes no value part, just like the call without a function; with 42 the
    // entry ends in the four characters ": 42".
    EXPECT_EQ(entries[0].revealedMessage.find(": "), std::string::npos);
    EXPECT_EQ(entries[1].revealedMessage.substr(entries[1].revealedMessage.size() - 4), ": 42");
    EXPECT_EQ(entries[2].revealedMessage.find(": "), std::string::npos);
}

TEST(MiniLoggers, TheConsoleLoggerPrintsEachKindWithItsMarker) {
    tz::MiniLogger mini("net");
    EXPECT_EQ(printed([&] { mini.plai("up"); }), "net: up\n");
    EXPECT_EQ(printed([&] { mini.erro("m"); }), "🟥 net Erro: m\n");
    EXPECT_EQ(printed([&] { mini.warn("m"); }), "🟨 net Warn: m\n");
    EXPECT_EQ(printed([&] { mini.succ("m"); }), "🟩 net Succ: m\n");
    EXPECT_EQ(printed([&] { mini.debu("m"); }), "\u2B1B\uFE0F net Debu: m\n");
    EXPECT_EQ(printed([&] { mini.info("m"); }), "🟦 net Info: m\n");
    // Built from a type, the logger takes the bare class name without its namespace.
    EXPECT_EQ(tz::MiniLogger(typeid(tz::MiniOsLogger)).name(), "MiniOsLogger");
}

TEST(MiniLoggers, TheLogLoggerWritesUnderItsNameAndPrintsNothing) {
    tz::MiniOsLogger mini("x");
    EXPECT_EQ(mini.l().subsystem(), "x");
    EXPECT_EQ(mini.l().category(), "gnrl");
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    EXPECT_EQ(printed([&] {
                  mini.erro("e");
                  mini.warn("w");
                  mini.succ("s");
                  mini.debu("d");
                  mini.info("i");
                  mini.plai("p");
              }),
              "");
    const auto lines = linesOf(capture);
    ASSERT_EQ(lines.size(), 6u);
    // Five kinds show name and text openly even while private values are hidden; plai hides the
    // name but not the text. Succ and plai are both recorded as notice, warn as error.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::error, "🟥 x Erro: e"},  {LogLevel::error, "🟨 x Warn: w"},
        {LogLevel::notice, "🟩 x Succ: s"}, {LogLevel::debug, "\u2B1B\uFE0F x Debu: d"},
        {LogLevel::info, "🟦 x Info: i"},   {LogLevel::notice, "<private>: p"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].first) << i;
        EXPECT_EQ(lines[i].message, expected[i].second) << i;
    }
}

} // namespace
