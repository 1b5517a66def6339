/*
 * Tests the logger in layers: how a format and its arguments become a message, what captures and
 * the standard error filter see, how repeats are folded into counts, and how environment variables
 * set the level and privacy. The minimum level, the privacy flag and the folding clock belong to
 * the whole process, so tests that change them restore them through a guard or the fixture.
 * Captures record lines even when the filter hides them, which lets tests keep standard error
 * quiet and still check messages. Cases that end the process or need a fresh environment run in a
 * child process.
 */
#include "platform/log/Logger.hpp"

#include "platform/runtime/Fatal.hpp"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::LogArgument;
using plat::LogLevel;

// Has nothing but a description method, to show that %@ can take its text from a caller's own
// type.
struct Thing {
    std::string description() const { return "<Thing 7>"; }
};

// Restores the global filter and privacy flag a test changes.
class LogSettingsGuard {
public:
    // Reads the settings when it is made, so it has to be declared before the test changes them.
    LogSettingsGuard()
        : level_(plat::logMinimumLevel())
        , reveal_(plat::logRevealsPrivateValues()) {}
    // Runs also when a failed ASSERT leaves the test early, so one failure does not change the
    // settings for later tests.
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

// The false keeps private values hidden, which the rows expecting "<private>" depend on.
std::string render(const FormatCase& c) {
    return plat::renderLogMessage(c.format, c.arguments, false);
}

// Texts and objects are private unless marked public, and numbers are public unless marked
// private. So "%d %f" shows its values while "%s" gives "<private>", even for an empty text.
TEST(LogFormatTest, RendersTheTable) {
    // Widths and precisions count characters as a reader sees them, not bytes. The accented
    // three-letter word takes five bytes, yet a width of 6 adds three spaces, and a precision of 1
    // keeps an "e" together with its combining accent. A star takes its width from the argument
    // before the value, and a negative one pads on the right: -4 with "ab" gives "ab" and two
    // spaces.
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
    // Integers remember the size of their type, so -1 in 4 bytes prints as 4294967295 under %u and
    // -1 in 2 bytes as ffff under %x. An absent argument becomes "<missing>", one of the wrong
    // kind "<mismatch>", a surplus one is ignored, and an unknown or unfinished conversion is
    // copied through as it stands.
    for (const auto& c : cases)
        EXPECT_EQ(render(c), c.expected) << "format: " << c.format;
}

TEST(LogFormatTest, HugeWidthFromAnArgumentIsBounded) {
    // Taken literally, this width would ask for more padding than memory can hold.
    std::vector<LogArgument> args = {
        LogArgument::signedInteger(std::numeric_limits<std::int64_t>::max()),
        LogArgument::text("x")};
    std::string out = plat::renderLogMessage("%{public}*s", args, false);
    EXPECT_LE(out.size(), 4096u);
    // The padding comes first, so an "x" at the end shows that the bound shortened the padding and
    // not the text.
    EXPECT_EQ(out.back(), 'x');
    // A width written in the format is bounded too; this one would otherwise make almost a
    // gigabyte.
    EXPECT_LE(plat::renderLogMessage("%999999999d", false, 1).size(), 4096u);
}

TEST(LogFormatTest, RevealingShowsPrivateValues) {
    // One value is private by default and the other by its mark; revealing has to show both.
    std::vector<LogArgument> args = {LogArgument::text("secret"), LogArgument::signedInteger(4)};
    EXPECT_EQ(plat::renderLogMessage("%s %{private}d", args, true), "secret 4");
}

TEST(LogFormatTest, TypedArgumentsConvert) {
    // A null C string has to print as "(null)" instead of being read.
    const char* nothing = nullptr;
    std::string_view view = "view";
    EXPECT_EQ(plat::renderLogMessage("%{public}s|%{public}s|%{public}s|%{public}s|%{public}@",
                                     false, std::string("str"), "lit", view, nothing, Thing{}),
              "str|lit|view|(null)|<Thing 7>");
    // 0.25 is exact in binary and lies halfway between two results of one decimal; the tie goes to
    // the even digit, giving 0.2.
    EXPECT_EQ(plat::renderLogMessage("%d %u %ld %{bool}d %c %.1f", false, short{-2},
                                     std::uint8_t{200}, 7L, true, 'z', 0.25f),
              "-2 200 7 true z 0.2");
    EXPECT_EQ(plat::renderLogMessage("%{public}@ %{public}@", false, std::optional<int>(3),
                                     std::vector<std::string>{"a", "b"}),
              "Optional(3) [\"a\", \"b\"]");
    // Widened to double, 0.1f is about 0.100000001, so "0.1" comes out only if a float is printed
    // to its own precision.
    EXPECT_EQ(plat::renderLogMessage("%{public}@", false, 0.1f), "0.1");
}

TEST(LoggerTest, CaptureKeepsLevelNamesAndBothForms) {
    LogSettingsGuard guard;
    // Set explicitly because the flag may start as true, and the hidden form below depends on it.
    plat::setLogRevealsPrivateValues(false);
    plat::LogCapture capture;
    plat::Logger logger("org.floxwyn.test", "Brain");
    logger.error("Cannot get description for %{public}s, user %s, %ld tries", "\"Nyan\"", "alice",
                 3L);
    auto entries = capture.entries();
    // An assertion rather than an expectation, since the lines below index the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_EQ(entries[0].subsystem, "org.floxwyn.test");
    EXPECT_EQ(entries[0].category, "Brain");
    EXPECT_EQ(entries[0].message, "Cannot get description for \"Nyan\", user <private>, 3 tries");
    // Each entry keeps the revealed form beside the hidden one, even while the flag hides private
    // values.
    EXPECT_EQ(entries[0].revealedMessage,
              "Cannot get description for \"Nyan\", user alice, 3 tries");
}

TEST(LoggerTest, EveryLevelMethodLogsAtItsLevel) {
    LogSettingsGuard guard;
    // Keeps most of these lines off standard error; the capture still receives them.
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
    // Several methods share a level: trace is logged as debug, log as notice, warning as error and
    // critical as fault. The last entry comes from the call that names its level.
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
    // Raising the level changes the answers of a logger that already exists, so the filter is
    // looked up at each question and not fixed at construction.
    plat::setLogMinimumLevel(LogLevel::error);
    EXPECT_FALSE(logger.isEnabled(LogLevel::notice));
    EXPECT_TRUE(logger.isEnabled(LogLevel::error));

    plat::LogCapture capture;
    // From here standard error goes to a buffer until GetCapturedStderr, which has to be called
    // before the next capture starts.
    testing::internal::CaptureStderr();
    logger.info("hidden %d", 1);
    logger.error("shown %d", 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"hidden 1", "shown 2"}));
    EXPECT_THAT(err, testing::Not(testing::HasSubstr("hidden")));
    // MatchesRegex must match the whole output, so this also shows that nothing but the one line
    // was written.
    EXPECT_THAT(err, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                                           "\\.[0-9]{3} error s:c shown 2\n"));
}

TEST(LoggerTest, DisabledLoggerDiscardsEverything) {
    LogSettingsGuard guard;
    // With the lowest level set, the filter cannot be what silences the disabled logger.
    plat::setLogMinimumLevel(LogLevel::debug);
    plat::LogCapture capture;
    EXPECT_FALSE(plat::Logger::disabled().isEnabled(LogLevel::fault));
    // A line below the minimum level still reaches a capture; one from the disabled logger does
    // not.
    plat::Logger::disabled().fault("gone %d", 1);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(LoggerTest, CapturesNestAndStopWhenDestroyed) {
    plat::Logger logger("s", "c");
    plat::LogCapture outer;
    logger.info("one");
    {
        // Both captures are active inside this block, so "two" reaches each of them.
        plat::LogCapture inner;
        logger.info("two");
        EXPECT_EQ(inner.messages(), std::vector<std::string>{"two"});
        // Empties the inner capture only; the outer one still has "two" at the end.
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
    // The name of notice is "default", so that is the word the parser accepts for this level.
    EXPECT_EQ(plat::logLevelName(LogLevel::notice), "default");
    // An unknown or empty name gives no value; choosing a fallback is left to the caller.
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
            // The category carries the thread's number, so each captured entry can be traced back
            // to the thread that wrote it.
            plat::Logger logger("s", "thread" + std::to_string(t));
            for (int i = 0; i < perThread; ++i)
                logger.info("%{public}s %d %d", std::string(50, 'a' + t), t, i);
        });
    for (auto& w : workers)
        w.join();
    auto entries = capture.entries();
    // 8 threads with 200 lines each make 1600 entries; fewer would mean lost lines.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(threads * perThread));
    // Lines of different threads may mix in any order, but those of one thread must arrive in the
    // order written. This holds the next index expected from each.
    std::vector<int> nextIndex(threads, 0);
    for (const auto& e : entries) {
        // "thread" has six letters, so the rest of the category is the number.
        int t = std::stoi(e.category.substr(6));
        std::string expected = std::string(50, static_cast<char>('a' + t)) + " " +
                               std::to_string(t) + " " + std::to_string(nextIndex[t]++);
        // A line torn or mixed with another thread's would differ from the text rebuilt here.
        EXPECT_EQ(e.message, expected);
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(nextIndex[t], perThread);
}

// The clock of the folding, moved by the tests.
std::chrono::steady_clock::time_point foldingNow{};
// Given to the logger as its clock. The time it returns is a plain variable, so a test must not
// move it while other threads log.
std::chrono::steady_clock::time_point foldingClock() {
    return foldingNow;
}

// Standard error's folding of repeats, on a clock the test moves, from 0 s.
class LogFoldingTest : public ::testing::Test {
protected:
    // The time goes back to zero before the clock is installed. The info level lets the lines
    // through to standard error, where the folding happens.
    void SetUp() override {
        foldingNow = {};
        plat::setLogClockForTesting(foldingClock);
        plat::setLogMinimumLevel(LogLevel::info);
    }
    // A null clock takes the test's clock out again, so later tests do not run on a time that
    // stands still.
    void TearDown() override { plat::setLogClockForTesting(nullptr); }

    // Sets the time counted from zero rather than advancing it, so calls can be read as a
    // timeline.
    static void at(int milliseconds) {
        foldingNow =
            std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(milliseconds);
    }

    // Standard error's lines without their time stamps ("2024-05-01 12:00:00.123 ").
    static std::vector<std::string> lines(const std::string& err) {
        // The stamp is 24 characters: 10 for the date, a space, 12 for the time and a space. A
        // line no longer than that is kept whole, so odd output still shows in a failure.
        std::vector<std::string> out;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            out.push_back(line.size() > 24 ? line.substr(24) : line);
        return out;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it restores the level
    // from before the fixture changed it.
    LogSettingsGuard guard;
};

TEST_F(LogFoldingTest, AFloodShowsItsFirstLineThenOneCountAnInterval) {
    plat::LogCapture capture;
    plat::Logger logger("org.floxwyn.test", "Flood");
    testing::internal::CaptureStderr();
    long frame = 0;
    // Ten seconds of frames at 10 a second, then the one at 10.0 s.
    for (; frame <= 100; ++frame) {
        // Frame 0 is shown at once. Frames 1 to 100 are its repeats, from 0.1 s to 10.0 s, so the
        // count written at 10.0 s says 100 times in 9.9 s.
        at(static_cast<int>(frame) * 100);
        logger.log("Skipping frame #%ld", frame);
    }
    // On to 19.9 s, then one at 20.5 s.
    for (; frame < 200; ++frame) {
        at(static_cast<int>(frame) * 100);
        logger.log("Skipping frame #%ld", frame);
    }
    // Frames 101 to 199 and this one make 100 more repeats, from 10.1 s to 20.5 s, which gives the
    // span of 10.4 s.
    at(20'500);
    logger.log("Skipping frame #%ld", 205L);
    // Quiet for the interval: the next one is a first again, with nothing to count.
    at(40'000);
    logger.log("Skipping frame #%ld", 400L);
    // A count written later spans its repeats, not the wait for the writing.
    at(40'200);
    logger.log("Skipping frame #%ld", 401L);
    at(40'300);
    logger.log("Skipping frame #%ld", 402L);
    at(49'000);
    // Written at 49.0 s, but the two pending repeats came at 40.2 s and 40.3 s, so the span is 0.1
    // s.
    plat::flushLogRepeats();
    EXPECT_EQ(
        lines(testing::internal::GetCapturedStderr()),
        (std::vector<std::string>{
            "default org.floxwyn.test:Flood Skipping frame #0",
            "default org.floxwyn.test:Flood Skipping frame #100 (repeated 100 times in 9.9 s)",
            "default org.floxwyn.test:Flood Skipping frame #205 (repeated 100 times in 10.4 s)",
            "default org.floxwyn.test:Flood Skipping frame #400",
            "default org.floxwyn.test:Flood Skipping frame #402 (repeated 2 times in 0.1 s)",
        }));
    // The captures, the log store, keep every line.
    const auto messages = capture.messages();
    // Frames 0 to 199 and the four single ones make 204. The first 200 have no gap, so entry 150
    // is frame 150.
    ASSERT_EQ(messages.size(), 204u);
    EXPECT_EQ(messages[150], "Skipping frame #150");
}

TEST_F(LogFoldingTest, ADifferentLineComesAtOnceAfterThePendingCounts) {
    plat::Logger easel("org.floxwyn.test", "Pending");
    plat::Logger host("org.floxwyn.test", "PendingHost");
    testing::internal::CaptureStderr();
    at(0);
    easel.log("Skipping frame #%ld", 0L);
    at(500);
    host.error("Frame %d took %.1f ms", 1, 50.0);
    at(1'000);
    // Only the numbers differ from the line before, so this is a repeat and stays pending.
    host.error("Frame %d took %.1f ms", 2, 70.0);
    at(2'000);
    easel.log("Skipping frame #%ld", 2L);
    at(3'000);
    easel.log("Skipping frame #%ld", 3L);
    // Both counts, the one whose latest line is older first, then the new line.
    at(3'500);
    host.notice("Next up saver %{public}s", "Speckle");
    // The counts reset the interval: these fold again, and the end of the run writes them.
    at(4'000);
    easel.log("Skipping frame #%ld", 4L);
    at(4'200);
    plat::flushLogRepeats();
    // The host's repeat dates from 1.0 s and the easel's latest from 3.0 s, so the host's count
    // comes first. A single repeat has no span to give, which is why its count ends at "1 time".
    EXPECT_EQ(lines(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{
                  "default org.floxwyn.test:Pending Skipping frame #0",
                  "error org.floxwyn.test:PendingHost Frame 1 took 50.0 ms",
                  "error org.floxwyn.test:PendingHost Frame 2 took 70.0 ms (repeated 1 time)",
                  "default org.floxwyn.test:Pending Skipping frame #3 (repeated 2 times in 1.0 s)",
                  "default org.floxwyn.test:PendingHost Next up saver Speckle",
                  "default org.floxwyn.test:Pending Skipping frame #4 (repeated 1 time)",
              }));
}

// What makes a second line half a second after the first a repeat of it (folded) or another
// line (shown): the logger, the level, the format and its texts; not its numbers, nor the
// numbers inside its texts.
TEST_F(LogFoldingTest, TheSamePlaceIsTheLoggerLevelFormatAndTexts) {
    using Log = void (*)(const plat::Logger&);
    // The lambdas capture nothing and so convert to plain function pointers. With otherCategory
    // set, the second line goes through a logger of another category.
    struct Case {
        const char* what;
        Log first;
        Log second;
        bool otherCategory;
        bool folded;
    };
    const Case cases[] = {
        {"another number", [](const plat::Logger& l) { l.log("Frame #%ld", 1L); },
         [](const plat::Logger& l) { l.log("Frame #%ld", 2L); }, false, true},
        {"another real and Boolean",
         [](const plat::Logger& l) { l.info("Took %.2f s, done %{bool}d", 0.5, true); },
         [](const plat::Logger& l) { l.info("Took %.2f s, done %{bool}d", 0.7, false); }, false,
         true},
        {"the same text", [](const plat::Logger& l) { l.error("Bad %{public}s", "ssld_a"); },
         [](const plat::Logger& l) { l.error("Bad %{public}s", "ssld_a"); }, false, true},
        {"another text", [](const plat::Logger& l) { l.info("Sacks for %{public}s", "NotoEmoji"); },
         [](const plat::Logger& l) { l.info("Sacks for %{public}s", "Twemoji"); }, false, false},
        {"other numbers inside a text",
         [](const plat::Logger& l) {
             // The digits inside the text change in value and in length between these two lines,
             // yet they still count as the same text.
             l.info("matrix is full: range=%{public}s, i=%ld", "4..<27", 4L);
         },
         [](const plat::Logger& l) {
             l.info("matrix is full: range=%{public}s, i=%ld", "12..<3", 12L);
         },
         false, true},
        {"a number for a word inside a text",
         [](const plat::Logger& l) { l.info("Sacks for %{public}s", "Noto"); },
         [](const plat::Logger& l) { l.info("Sacks for %{public}s", "No10"); }, false, false},
        {"another private text", [](const plat::Logger& l) { l.info("Path %s", "/a"); },
         [](const plat::Logger& l) { l.info("Path %s", "/b"); }, false, false},
        {"another format", [](const plat::Logger& l) { l.log("Frame #%ld", 1L); },
         [](const plat::Logger& l) { l.log("Frame %ld", 1L); }, false, false},
        {"another level", [](const plat::Logger& l) { l.log("Frame #%ld", 1L); },
         [](const plat::Logger& l) { l.error("Frame #%ld", 1L); }, false, false},
        {"another logger", [](const plat::Logger& l) { l.log("Frame #%ld", 1L); },
         [](const plat::Logger& l) { l.log("Frame #%ld", 1L); }, true, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A category of its own for each case keeps the lines of one from being repeats of
        // another's.
        const std::string category = "Place" + std::to_string(index++);
        const plat::Logger logger("org.floxwyn.test", category);
        const plat::Logger other("org.floxwyn.test", category + "b");
        testing::internal::CaptureStderr();
        // The index has already been raised, so the first case starts at 100 s. Cases lie 100 s
        // apart, while the two lines of a case are only half a second apart.
        at(index * 100'000);
        c.first(logger);
        at(index * 100'000 + 500);
        c.second(c.otherCategory ? other : logger);
        const auto shown = lines(testing::internal::GetCapturedStderr());
        // The first line is always shown, so one line means the second was folded and two mean it
        // was not.
        EXPECT_EQ(shown.size(), c.folded ? 1u : 2u)
            << c.what << ": " << testing::PrintToString(shown);
        // The pending count is captured apart from the lines themselves, and writing it leaves
        // nothing over for the next case.
        testing::internal::CaptureStderr();
        plat::flushLogRepeats();
        const auto counted = lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(counted.size(), c.folded ? 1u : 0u) << c.what;
        // The size is checked again because a failed EXPECT does not stop the test, and indexing
        // an empty vector would.
        if (c.folded && counted.size() == 1) {
            EXPECT_THAT(counted[0], testing::EndsWith(" (repeated 1 time)")) << c.what;
        }
    }
}

TEST_F(LogFoldingTest, RepeatsFromManyThreadsAreAllCounted) {
    plat::Logger logger("org.floxwyn.test", "Threads");
    testing::internal::CaptureStderr();
    constexpr int threads = 8;
    constexpr int perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&logger, t] {
            // The clock stays at zero throughout, so no interval can pass and write a count early.
            for (int i = 0; i < perThread; ++i)
                logger.log("Skipping frame #%d", t * perThread + i);
        });
    // All threads must be done before the flush, or repeats logged after it would be missing from
    // the count.
    for (auto& w : workers)
        w.join();
    plat::flushLogRepeats();
    const auto shown = lines(testing::internal::GetCapturedStderr());
    // Of 8 times 500 lines one is shown and 3999 are counted. Which thread comes first is open, so
    // only the end of the second line is checked.
    ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
    EXPECT_THAT(shown[1], testing::EndsWith(" (repeated 3999 times in 0.0 s)"));
}

// The count still pending when the program ends comes out: at a normal exit, and before the
// line of a stop (a want of memory, a fatal error).
TEST_F(LogFoldingTest, TheProgramsEndWritesThePendingCount) {
    using End = void (*)();
    // The pattern is searched for in the child's standard error, and the status tells a normal
    // exit from death by a signal.
    struct Case {
        const char* what;
        End end;
        std::function<bool(int)> status;
        const char* pattern;
    };
    // The patterns put the count directly before the line of the stop, so a count written after it
    // would not match.
    const Case cases[] = {
        {"exit", [] { std::exit(0); }, testing::ExitedWithCode(0),
         "Skipping frame #2 \\(repeated 2 times in 0\\.1 s\\)\n"},
        {"resource stop", [] { plat::resourceStop("out of memory in a test"); },
         testing::ExitedWithCode(1),
         "Skipping frame #2 \\(repeated 2 times in 0\\.1 s\\)\n[^\n]*: out of memory in a test; "
         "the program ends\n$"},
        {"fatal error", [] { plat::fatalError("a test's end"); }, testing::KilledBySignal(SIGABRT),
         "Skipping frame #2 \\(repeated 2 times in 0\\.1 s\\)\n[^\n]*Fatal error: a test's end"},
    };
    for (const auto& c : cases) {
        // The statement runs in a child process, so ending it leaves this process and its log
        // state alone.
        EXPECT_EXIT(
            {
                plat::Logger logger("org.floxwyn.test", "End");
                for (int frame = 0; frame < 3; ++frame) {
                    // Frames at 0, 0.1 and 0.2 s: the first is shown, and the other two are
                    // pending with a span of 0.1 s when the end comes. Nothing here flushes them.
                    at(frame * 100);
                    logger.log("Skipping frame #%d", frame);
                }
                c.end();
            },
            c.status, c.pattern)
            << c.what;
    }
}

} // namespace

namespace {

// The environment is read once per process, so each case runs in a child process. A null value
// unsets the variable.
class ScopedEnvironment {
public:
    // Keeps the earlier value and then sets or unsets the variable, for as long as the object
    // lives.
    ScopedEnvironment(const char* name, const char* value)
        : name_(name) {
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // below.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset before is unset again and not left empty, since the two are
    // different states.
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// GoogleTest runs suites whose names end in DeathTest ahead of the others. That matters here,
// because a setting this process had already read would be carried into a forked child.
TEST(LoggerEnvironmentDeathTest, LevelAndPrivacyComeFromTheEnvironment) {
    struct Case {
        const char* level;
        const char* reveal;
        LogLevel expectedLevel;
        bool expectedReveal;
        const char* stderrPattern;
    };
    // An unknown level falls back to info and an unknown privacy value to showing, each with a
    // warning. An empty privacy value also shows private values, but without one.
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
        // Set in the parent just before the child starts, so the child inherits both; they are put
        // back at the end of each round.
        ScopedEnvironment level("FLOXWYN_LOG_LEVEL", c.level);
        ScopedEnvironment reveal("FLOXWYN_LOG_PRIVATE", c.reveal);
        // The child reports through its exit code, 0 when both settings are as expected. The
        // pattern "^$" also demands that valid values cause no output.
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
