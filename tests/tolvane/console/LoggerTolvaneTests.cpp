/*
 * Checks the printers that send one text both to a logger and to standard output. Each check runs
 * a printer inside the printed helper, which returns what reached standard output, while a
 * LogCapture alive at the same time records the log entries. The death tests cover behaviour that
 * needs a process of its own: a setting read once per process, and a call that ends the program.
 */
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/LoggerTolvane.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using plat::LogLevel;

const plat::Logger logger("com.floxwyn.tests", "printers");

std::string printed(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    // Flushed while the capture is still active, so that text waiting in a buffer is part of the
    // result.
    tz::flushStandardOutput();
    return testing::internal::GetCapturedStdout();
}

TEST(LoggerPrint, EachPrinterLogsAtItsLevelAndPrintsTheText) {
    using Printer = void (*)(const plat::Logger&, std::string_view);
    struct Case {
        const char* name;
        Printer print;
        LogLevel level;
    };
    // Several printers share a level: trace logs as debug, warning as error and critical as fault.
    // The cast picks the log_print overload without a level argument; the other one is checked
    // after the loop.
    const Case cases[] = {
        {"trace", tz::trace_print, LogLevel::debug},
        {"debug", tz::debug_print, LogLevel::debug},
        {"info", tz::info_print, LogLevel::info},
        {"notice", tz::notice_print, LogLevel::notice},
        {"log", static_cast<Printer>(tz::log_print), LogLevel::notice},
        {"warning", tz::warning_print, LogLevel::error},
        {"error", tz::error_print, LogLevel::error},
        {"critical", tz::critical_print, LogLevel::fault},
        {"fault", tz::fault_print, LogLevel::fault},
    };
    plat::testing::HiddenPrivateValues hidden;
    for (const Case& c : cases) {
        plat::LogCapture capture;
        // The percent sign shows that the text is passed on as it is and not read as a format.
        const std::string text = std::string("gone 100% ") + c.name;
        EXPECT_EQ(printed([&] { c.print(logger, text); }), text + "\n") << c.name;
        const auto entries = capture.entries();
        // An assertion, not an expectation, because the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].level, c.level) << c.name;
        EXPECT_EQ(entries[0].category, "printers");
        // "%s" without a marker: the log keeps the text private.
        EXPECT_EQ(entries[0].message, "<private>") << c.name;
        EXPECT_EQ(entries[0].revealedMessage, text) << c.name;
    }
    plat::LogCapture capture;
    EXPECT_EQ(printed([] { tz::log_print(logger, LogLevel::info, "lvl"); }), "lvl\n");
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::info);
}

TEST(LoggerPrint, ADisabledLoggerStillPrints) {
    plat::LogCapture capture;
    EXPECT_EQ(printed([] { tz::error_print(plat::Logger::disabled(), "x"); }), "x\n");
    EXPECT_TRUE(capture.entries().empty());
}

// The development-environment variable is read once per process, so each run is a child
// started anew, not a copy of this process.
TEST(LoggerPrintDeathTest, StartedFromTheDevelopmentEnvironmentOnlyLogs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(""), std::optional<std::string>("/x"),
          std::optional<std::string>()}) {
        // The variable is set inside the child, before its first print. The child reports through
        // its exit code: 0 when there is one log entry and the output is empty for a set variable,
        // or holds the line for an unset one. The empty pattern accepts whatever the child writes
        // to standard error.
        EXPECT_EXIT(
            {
                plat::testing::ScopedEnvironment env("__XCODE_BUILT_PRODUCTS_DIR_PATHS", value);
                plat::LogCapture capture;
                const std::string out = printed([] { tz::error_print(logger, "only logged"); });
                const bool logged = capture.entries().size() == 1;
                std::exit(logged && out == (value ? "" : "only logged\n") ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << (value ? "set to \"" + *value + "\"" : std::string("unset"));
    }
}

TEST(LoggerPrintDeathTest, FaultFatalLogsAndStops) {
    // The text must show up on the standard error of the dying child, since that is where the
    // pattern is looked for.
    EXPECT_DEATH(tz::fault_fatal(logger, "the end"), "the end");
}

} // namespace
