/*
 * Runs short sleeps and empty stretches through two named stopwatches and a bare timer, then
 * checks the numbers they return and the text they report. One stopwatch writes to standard output
 * unless told to be quiet; the other writes to the log, read back here through LogCapture, and
 * prints as well on request. Real times differ from run to run, so the tests use tolerances,
 * patterns or a threshold of 1000 seconds, under which the report reads 0.000. Each CaptureStdout
 * call is paired with a GetCapturedStdout before the next capture starts, because the test library
 * allows one capture at a time.
 */
#include "tolvane/coding/LokStopwatch.hpp"
#include "tolvane/coding/TolvaneStopwatch2.hpp"
#include "tolvane/coding/TolvaneTimer.hpp"

#include "platform/log/Logger.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Entries of other categories are dropped, so unrelated log lines can't upset the counts. The text
// comes from revealedMessage because message may show <private> in its place.
std::vector<std::string> revealed(const plat::LogCapture& capture) {
    std::vector<std::string> out;
    for (const auto& entry : capture.entries()) {
        if (entry.category == "LokStopwatch") {
            EXPECT_EQ(entry.level, plat::LogLevel::info);
            out.push_back(entry.revealedMessage);
        }
    }
    return out;
}

std::vector<std::string> names(const std::vector<tz::LapTime>& laps) {
    std::vector<std::string> out;
    for (const auto& lap : laps)
        out.push_back(lap.name);
    return out;
}

} // namespace

TEST(StopwatchTest, MeasuresASleepWithinTolerance) {
    tz::TolvaneStopwatch2 watch("sleep", true);
    tz::TolvaneTimer timer;
    EXPECT_FALSE(watch.duration());
    EXPECT_FALSE(watch.hasStopped());
    EXPECT_FALSE(timer.duration());
    sleepSeconds(0.05);
    const double stopped = watch.stop();
    const double timed = timer.stop();
    EXPECT_NEAR(stopped, 0.05, 0.04);
    // EXPECT_NEAR accepts 0.01 to 0.09, which leaves room for a late wake-up. A sleep may overrun
    // but not end early, so the lower bound can be much tighter.
    EXPECT_GE(stopped, 0.049);
    EXPECT_NEAR(timed, 0.05, 0.04);
    // This has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(watch.duration());
    EXPECT_DOUBLE_EQ(*watch.duration(), *watch.endTime() - watch.startTime());
    EXPECT_TRUE(watch.hasStopped());
    EXPECT_TRUE(timer.hasStopped());
    sleepSeconds(0.002);
    EXPECT_GT(watch.elapsedTime(), *watch.duration()); // stopping freezes nothing
    EXPECT_GT(timer.elapsedTime(), *timer.duration());
    // Clearing the end time makes the timer count as running again.
    timer.setEndTime(std::nullopt);
    EXPECT_FALSE(timer.hasStopped());
}

TEST(StopwatchTest, LapsAreNamedAndCounted) {
    plat::LogCapture capture;
    tz::LokStopwatch watch("fonts");
    watch.lap2();
    const auto second = watch.lap2();
    // Unnamed laps are numbered by their place among all laps, so this third one becomes "Lap 3"
    // although its report does not show that name.
    watch.lapAndLok(std::nullopt);
    watch.lapAndLok("parse");
    EXPECT_EQ(names(watch.lapTimes()),
              (std::vector<std::string>{"Lap 1", "Lap 2", "Lap 3", "parse"}));
    EXPECT_GE(second.totalDuration, second.lapDuration);
    // Each lap starts where the one before it ended, so the start time plus all lap durations
    // gives the start of the current lap. The comparison allows for the rounding of the repeated
    // additions.
    EXPECT_DOUBLE_EQ(
        watch.lapStartTime(), watch.startTime() + [&] {
            double sum = 0;
            for (const auto& lap : watch.lapTimes())
                sum += lap.duration;
            return sum;
        }());
    const auto lines = revealed(capture);
    ASSERT_EQ(lines.size(), 2u); // lap2 reports nothing
    EXPECT_THAT(lines[0], testing::MatchesRegex("LokStopWatch ⏱ \"fonts\" took [0-9]+\\.[0-9]{3} "
                                                "\\(total [0-9]+\\.[0-9]{3}\\)"));
    EXPECT_THAT(lines[1], testing::StartsWith("LokStopWatch ⏱ \"fonts->parse\" took "));
}

TEST(StopwatchTest, LokStopwatchLogsAlwaysAndPrintsOnlyWhenAsked) {
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    CaptureStdout();
    tz::LokStopwatch silent(std::nullopt, false);
    silent.lapAndLok(std::nullopt);
    // The run is far shorter than 1000 seconds, so the report is 0.000 on any machine.
    const double elapsed = silent.stopAndLok(1000);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_GT(elapsed, 0.0); // the real time, though it reports 0
    EXPECT_THAT(revealed(capture),
                testing::ElementsAre(testing::MatchesRegex("LokStopWatch ⏱ lap took [0-9.]+ "
                                                           "\\(total [0-9.]+\\)"),
                                     "LokStopWatch ⏱ took 0.000"));
    // Text values are private, as the log's texts are by default.
    EXPECT_EQ(capture.entries().back().message, "LokStopWatch ⏱ took <private>");

    capture.clear();
    CaptureStdout();
    tz::LokStopwatch loud("📟", true);
    loud.stopAndLok(1000);
    // The printed line ends in a newline, while the logged text has none.
    EXPECT_EQ(GetCapturedStdout(), "LokStopWatch ⏱ \"📟\" took 0.000\n");
    EXPECT_THAT(revealed(capture), testing::ElementsAre("LokStopWatch ⏱ \"📟\" took 0.000"));
}

TEST(StopwatchTest, ShortRunBelowTheThresholdReportsZeroButReturnsTheTime) {
    CaptureStdout();
    tz::TolvaneStopwatch2 watch(std::nullopt, false);
    const double elapsed = watch.stopAndDebugPrint(0.0001);
    const std::string out = GetCapturedStdout();
    // The run may fall on either side of 0.1 ms, so the expected text is chosen by the returned
    // time.
    if (elapsed < 0.0001) {
        EXPECT_EQ(out, "TolvaneStopWatch ⏱ took 0.000\n");
    } else { // a slow machine: the real time is shown
        EXPECT_EQ(out, "TolvaneStopWatch ⏱ took " + watch.formatTime(elapsed) + "\n");
    }
    EXPECT_EQ(*watch.duration(), elapsed);
}

TEST(StopwatchTest, TolvaneStopwatchPrintsUnlessQuiet) {
    CaptureStdout();
    // The flag has the opposite sense in the two classes: true silences this one but makes
    // LokStopwatch print.
    tz::TolvaneStopwatch2 quiet("brand", true);
    quiet.lapAndDebugPrint("parse");
    quiet.stopAndDebugPrint(0);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(names(quiet.lapTimes()), std::vector<std::string>{"parse"});
    EXPECT_TRUE(quiet.hasStopped());

    CaptureStdout();
    tz::TolvaneStopwatch2 loud("brand", false);
    loud.lapAndDebugPrint("parse");
    loud.lapAndDebugPrint(std::nullopt);
    // No flag is passed here and the lap is still printed, so printing is the default.
    tz::TolvaneStopwatch2 unnamed(std::nullopt);
    unnamed.lapAndDebugPrint(std::nullopt);
    loud.stopAndDebugPrint(1000);
    const std::string out = GetCapturedStdout();
    EXPECT_THAT(out, testing::MatchesRegex(
                         "TolvaneStopWatch ⏱ \"brand->parse\" took [0-9.]+ \\(total [0-9.]+\\)\n"
                         "TolvaneStopWatch ⏱ \"brand\" took [0-9.]+ \\(total [0-9.]+\\)\n"
                         "TolvaneStopWatch ⏱ lap took [0-9.]+ \\(total [0-9.]+\\)\n"
                         "TolvaneStopWatch ⏱ \"brand\" took 0.000\n"));
    EXPECT_EQ(names(loud.lapTimes()), (std::vector<std::string>{"parse", "Lap 2"}));
}

TEST(StopwatchTest, MeasuringABlock) {
    plat::LogCapture capture;
    int runs = 0;
    CaptureStdout();
    // Below the threshold this returns 0.0, unlike stopAndLok and stopAndDebugPrint, which return
    // the real time.
    EXPECT_EQ(tz::LokStopwatch::measureExecutionTime("quick", 1000, [&] { ++runs; }), 0.0);
    EXPECT_EQ(tz::TolvaneStopwatch2::measureExecutionTime("quick", 1000, [&] { ++runs; }), 0.0);
    const double slow =
        tz::TolvaneStopwatch2::measureExecutionTime("slow", 0, [] { sleepSeconds(0.01); });
    // "quick" appears once although it ran twice, because the LokStopwatch run went to the log
    // alone.
    EXPECT_EQ(GetCapturedStdout(), "quick: 0.000\nslow: " + tz::formatStopwatchTime(slow) + "\n");
    EXPECT_EQ(runs, 2);
    EXPECT_GE(slow, 0.0095);
    EXPECT_THAT(revealed(capture), testing::ElementsAre("quick: 0.000"));
}

TEST(StopwatchTest, TimesHaveThreeDecimals) {
    // Times are rounded, not cut: 1.23456 gives 1.235, while 0.00005 is under half a thousandth
    // and gives 0.000.
    for (const auto& [seconds, text] : std::vector<std::pair<double, std::string>>{
             {1.23456, "1.235"}, {2, "2.000"}, {0.00005, "0.000"}, {-0.5, "-0.500"}})
        EXPECT_EQ(tz::formatStopwatchTime(seconds), text);
}
