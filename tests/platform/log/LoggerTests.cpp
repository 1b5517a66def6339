#include "platform/log/Logger.hpp"

#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::LogArgument;
using plat::LogLevel;

struct Thing {
    std::string description() const { return "<Thing 7>"; }
};

// Restores the global filter and privacy flag a test changes.
class LogSettingsGuard {
public:
    LogSettingsGuard()
        : level_(plat::logMinimumLevel())
        , reveal_(plat::logRevealsPrivateValues()) {}
    ~LogSettingsGuard() {
        plat::setLogMinimumLevel(level_);
        plat::setLogRevealsPrivateValues(reveal_);
    }

private:
    LogLevel level_;
    bool reveal_;
};

struct FormatCase {
    const char* format;
    std::vector<LogArgument> arguments;
    const char* expected;
};

std::string render(const FormatCase& c) {
    return plat::renderLogMessage(c.format, c.arguments, false);
}

TEST(LogFormatTest, RendersTheTable) {
    const std::vector<FormatCase> cases = {
        // privacy
        {"%{public}s has %ld items",
         {LogArgument::text("Box"), LogArgument::signedInteger(3)},
         "Box has 3 items"},
        {"%{private}s", {LogArgument::text("secret")}, "<private>"},
        {"%s", {LogArgument::text("dynamic")}, "<private>"},
        {"%@", {LogArgument::text("object")}, "<private>"},
        {"%{public}@", {LogArgument::text("object")}, "object"},
        {"%{ public , bool }d", {LogArgument::boolean(true)}, "true"},
        {"%{private}d", {LogArgument::signedInteger(42)}, "<private>"},
        {"%{private}f", {LogArgument::floating(1.5)}, "<private>"},
        {"%d %f", {LogArgument::signedInteger(42), LogArgument::floating(1.5)}, "42 1.500000"},
        // Booleans
        {"%{bool}d", {LogArgument::boolean(true)}, "true"},
        {"%{bool}d", {LogArgument::boolean(false)}, "false"},
        {"%{bool}d", {LogArgument::signedInteger(2)}, "true"},
        {"%{bool}d", {LogArgument::signedInteger(0)}, "false"},
        {"%d", {LogArgument::boolean(true)}, "1"},
        // width
        {"[%{public}-*s]",
         {LogArgument::signedInteger(8), LogArgument::text("deinit")},
         "[deinit  ]"},
        {"[%-*s]", {LogArgument::signedInteger(3), LogArgument::text("x")}, "[<private>]"},
        {"[%{public}*s]", {LogArgument::signedInteger(4), LogArgument::text("ab")}, "[  ab]"},
        {"[%{public}*s]", {LogArgument::signedInteger(-4), LogArgument::text("ab")}, "[ab  ]"},
        {"[%{public}-6s]", {LogArgument::text("\xC3\xA9t\xC3\xA9")}, "[\xC3\xA9t\xC3\xA9   ]"},
        {"[%{public}-3s]", {LogArgument::text("longer")}, "[longer]"},
        // a family emoji is one character, whatever its bytes
        {"[%{public}-3s]",
         {LogArgument::text("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
         "[\U0001F468\u200D\U0001F469\u200D\U0001F467  ]"},
        {"[%{public}.1s]", {LogArgument::text("e\u0301x")}, "[e\u0301]"},
        {"[%{public}.2s]", {LogArgument::text("\xC3\xA9t\xC3\xA9")}, "[\xC3\xA9t]"},
        {"[%5d|%-5d|%05d]",
         {LogArgument::signedInteger(42), LogArgument::signedInteger(42),
          LogArgument::signedInteger(42)},
         "[   42|42   |00042]"},
        {"[%*d]", {LogArgument::signedInteger(4), LogArgument::signedInteger(7)}, "[   7]"},
        {"[%{bool}-6d]", {LogArgument::boolean(true)}, "[true  ]"},
        // numbers
        {"%d %i", {LogArgument::signedInteger(-5), LogArgument::signedInteger(6)}, "-5 6"},
        {"%ld %lld",
         {LogArgument::signedInteger(std::numeric_limits<std::int64_t>::min()),
          LogArgument::signedInteger(std::numeric_limits<std::int64_t>::max())},
         "-9223372036854775808 9223372036854775807"},
        {"%lu %llu",
         {LogArgument::unsignedInteger(7),
          LogArgument::unsignedInteger(std::numeric_limits<std::uint64_t>::max())},
         "7 18446744073709551615"},
        {"%u", {LogArgument::signedInteger(-1, 4)}, "4294967295"},
        {"%x %X %#x",
         {LogArgument::unsignedInteger(255), LogArgument::unsignedInteger(255),
          LogArgument::unsignedInteger(255)},
         "ff FF 0xff"},
        {"%x", {LogArgument::signedInteger(-1, 2)}, "ffff"},
        {"%d",
         {LogArgument::unsignedInteger(std::numeric_limits<std::uint64_t>::max())},
         "18446744073709551615"},
        {"%f %.3f %.0f",
         {LogArgument::floating(3.14159), LogArgument::floating(2.0 / 3),
          LogArgument::floating(2.5)},
         "3.141590 0.667 2"},
        {"%e %g %g",
         {LogArgument::floating(12345.678), LogArgument::floating(0.0001),
          LogArgument::floating(1e20)},
         "1.234568e+04 0.0001 1e+20"},
        {"%+.1f %8.2f",
         {LogArgument::floating(1.25), LogArgument::floating(-3.14159)},
         "+1.2    -3.14"},
        {"%c%c",
         {LogArgument::character('O'), LogArgument::signedInteger(0x1F600)},
         "O\xF0\x9F\x98\x80"},
        {"100%% of %{public}s", {LogArgument::text("it")}, "100% of it"},
        {"%{public}@ %{public}@ %{public}@",
         {LogArgument::signedInteger(5), LogArgument::floating(50.0), LogArgument::boolean(false)},
         "5 50.0 false"},
        // faults of the caller never stop the program
        {"%{public}s and %{public}s", {LogArgument::text("one")}, "one and <missing>"},
        {"%d", {LogArgument::text("text")}, "<mismatch>"},
        {"%{public}s", {LogArgument::signedInteger(1)}, "<mismatch>"},
        {"%f", {LogArgument::signedInteger(1)}, "<mismatch>"},
        {"%c", {LogArgument::signedInteger(0xD800)}, "<mismatch>"},
        {"[%-*s]", {LogArgument::text("w"), LogArgument::text("x")}, "[<mismatch>]"},
        {"[%*s]", {}, "[<missing>]"},
        {"%d", {LogArgument::signedInteger(1), LogArgument::signedInteger(2)}, "1"},
        {"%k and %", {}, "%k and %"},
        {"%{public", {LogArgument::text("x")}, "%{public"},
        {"no conversions", {}, "no conversions"},
        {"%s", {LogArgument::text("")}, "<private>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(c), c.expected) << "format: " << c.format;
}

TEST(LogFormatTest, HugeWidthFromAnArgumentIsBounded) {
    std::vector<LogArgument> args = {
        LogArgument::signedInteger(std::numeric_limits<std::int64_t>::max()),
        LogArgument::text("x")};
    std::string out = plat::renderLogMessage("%{public}*s", args, false);
    EXPECT_LE(out.size(), 4096u);
    EXPECT_EQ(out.back(), 'x');
    EXPECT_LE(plat::renderLogMessage("%999999999d", false, 1).size(), 4096u);
}

TEST(LogFormatTest, RevealingShowsPrivateValues) {
    std::vector<LogArgument> args = {LogArgument::text("secret"), LogArgument::signedInteger(4)};
    EXPECT_EQ(plat::renderLogMessage("%s %{private}d", args, true), "secret 4");
}

TEST(LogFormatTest, TypedArgumentsConvert) {
    const char* nothing = nullptr;
    std::string_view view = "view";
    EXPECT_EQ(plat::renderLogMessage("%{public}s|%{public}s|%{public}s|%{public}s|%{public}@",
                                     false, std::string("str"), "lit", view, nothing, Thing{}),
              "str|lit|view|(null)|<Thing 7>");
    EXPECT_EQ(plat::renderLogMessage("%d %u %ld %{bool}d %c %.1f", false, short{-2},
                                     std::uint8_t{200}, 7L, true, 'z', 0.25f),
              "-2 200 7 true z 0.2");
    EXPECT_EQ(plat::renderLogMessage("%{public}@ %{public}@", false, std::optional<int>(3),
                                     std::vector<std::string>{"a", "b"}),
              "Optional(3) [\"a\", \"b\"]");
    EXPECT_EQ(plat::renderLogMessage("%{public}@", false, 0.1f), "0.1");
}

TEST(LoggerTest, CaptureKeepsLevelNamesAndBothForms) {
    LogSettingsGuard guard;
    plat::setLogRevealsPrivateValues(false);
    plat::LogCapture capture;
    plat::Logger logger("org.floxwyn.test", "Brain");
    logger.error("Cannot get description for %{public}s, user %s, %ld tries", "\"Nyan\"", "alice",
                 3L);
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_EQ(entries[0].subsystem, "org.floxwyn.test");
    EXPECT_EQ(entries[0].category, "Brain");
    EXPECT_EQ(entries[0].message, "Cannot get description for \"Nyan\", user <private>, 3 tries");
    EXPECT_EQ(entries[0].revealedMessage,
              "Cannot get description for \"Nyan\", user alice, 3 tries");
}

TEST(LoggerTest, EveryLevelMethodLogsAtItsLevel) {
    LogSettingsGuard guard;
    plat::setLogMinimumLevel(LogLevel::fault);
    plat::LogCapture capture;
    plat::Logger logger("s", "c");
    logger.trace("trace");
    logger.debug("debug");
    logger.info("info");
    logger.notice("notice");
    logger.log("log");
    logger.warning("warning");
    logger.error("error");
    logger.critical("critical");
    logger.fault("fault");
    logger.log(LogLevel::info, "explicit %d", 1);
    std::vector<LogLevel> levels;
    for (const auto& e : capture.entries())
        levels.push_back(e.level);
    EXPECT_EQ(levels, (std::vector<LogLevel>{LogLevel::debug, LogLevel::debug, LogLevel::info,
                                             LogLevel::notice, LogLevel::notice, LogLevel::error,
                                             LogLevel::error, LogLevel::fault, LogLevel::fault,
                                             LogLevel::info}));
    EXPECT_EQ(capture.messages().back(), "explicit 1");
}

TEST(LoggerTest, FilterDecidesEnabledButCaptureSeesEverything) {
    LogSettingsGuard guard;
    plat::Logger logger("s", "c");
    plat::setLogMinimumLevel(LogLevel::info);
    EXPECT_FALSE(logger.isEnabled(LogLevel::debug));
    EXPECT_TRUE(logger.isEnabled(LogLevel::info));
    EXPECT_TRUE(logger.isEnabled(LogLevel::fault));
    plat::setLogMinimumLevel(LogLevel::error);
    EXPECT_FALSE(logger.isEnabled(LogLevel::notice));
    EXPECT_TRUE(logger.isEnabled(LogLevel::error));

    plat::LogCapture capture;
    testing::internal::CaptureStderr();
    logger.info("hidden %d", 1);
    logger.error("shown %d", 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"hidden 1", "shown 2"}));
    EXPECT_THAT(err, testing::Not(testing::HasSubstr("hidden")));
    EXPECT_THAT(err, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                                           "\\.[0-9]{3} error s:c shown 2\n"));
}

TEST(LoggerTest, DisabledLoggerDiscardsEverything) {
    LogSettingsGuard guard;
    plat::setLogMinimumLevel(LogLevel::debug);
    plat::LogCapture capture;
    EXPECT_FALSE(plat::Logger::disabled().isEnabled(LogLevel::fault));
    plat::Logger::disabled().fault("gone %d", 1);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(LoggerTest, CapturesNestAndStopWhenDestroyed) {
    plat::Logger logger("s", "c");
    plat::LogCapture outer;
    logger.info("one");
    {
        plat::LogCapture inner;
        logger.info("two");
        EXPECT_EQ(inner.messages(), std::vector<std::string>{"two"});
        inner.clear();
        EXPECT_TRUE(inner.entries().empty());
    }
    logger.info("three");
    EXPECT_EQ(outer.messages(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(LoggerTest, LevelNamesRoundTrip) {
    for (LogLevel level :
         {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
        EXPECT_EQ(plat::parseLogLevel(plat::logLevelName(level)), level);
    EXPECT_EQ(plat::logLevelName(LogLevel::notice), "default");
    EXPECT_EQ(plat::parseLogLevel("verbose"), std::nullopt);
    EXPECT_EQ(plat::parseLogLevel(""), std::nullopt);
}

TEST(LoggerTest, ConcurrentLinesArriveWholeAndComplete) {
    LogSettingsGuard guard;
    plat::setLogMinimumLevel(LogLevel::fault); // keep standard error quiet
    plat::LogCapture capture;
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            plat::Logger logger("s", "thread" + std::to_string(t));
            for (int i = 0; i < perThread; ++i)
                logger.info("%{public}s %d %d", std::string(50, 'a' + t), t, i);
        });
    for (auto& w : workers)
        w.join();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(threads * perThread));
    std::vector<int> nextIndex(threads, 0);
    for (const auto& e : entries) {
        int t = std::stoi(e.category.substr(6));
        std::string expected = std::string(50, static_cast<char>('a' + t)) + " " +
                               std::to_string(t) + " " + std::to_string(nextIndex[t]++);
        EXPECT_EQ(e.message, expected);
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(nextIndex[t], perThread);
}

} // namespace

namespace {

// The environment is read once per process, so each case runs in a child process. A null value
// unsets the variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LoggerEnvironmentDeathTest, LevelAndPrivacyComeFromTheEnvironment) {
    struct Case {
        const char* level;
        const char* reveal;
        LogLevel expectedLevel;
        bool expectedReveal;
        const char* stderrPattern;
    };
    const Case cases[] = {
        // Private values are shown unless FLOXWYN_LOG_PRIVATE is 0.
        {"debug", "0", LogLevel::debug, false, "^$"},
        {"default", "1", LogLevel::notice, true, "^$"},
        {"fault", "", LogLevel::fault, true, "^$"},
        {"error", nullptr, LogLevel::error, true, "^$"},
        {"loud", "yes", LogLevel::info, true,
         "FLOXWYN_LOG_LEVEL \"loud\" is not one of.*FLOXWYN_LOG_PRIVATE \"yes\" is neither 0 "
         "nor 1; private values are shown"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment level("FLOXWYN_LOG_LEVEL", c.level);
        ScopedEnvironment reveal("FLOXWYN_LOG_PRIVATE", c.reveal);
        EXPECT_EXIT(
            {
                bool ok = plat::logMinimumLevel() == c.expectedLevel &&
                          plat::logRevealsPrivateValues() == c.expectedReveal;
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), c.stderrPattern)
            << "FLOXWYN_LOG_LEVEL=" << c.level
            << " FLOXWYN_LOG_PRIVATE=" << (c.reveal ? c.reveal : "(unset)");
    }
}

} // namespace
