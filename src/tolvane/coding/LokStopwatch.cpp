/*
 * Measures time as differences between readings of stopwatchNow. The constructor sets the start of
 * the watch and of its first lap. lap2 and lapAndLok then move lapStartTime_ and append to
 * lapTimes_, while stop and stopAndLok set only endTime_, which duration reads. Text for reports
 * is built on formatTime and goes to the logger, then through report to the console.
 */
#include "tolvane/coding/LokStopwatch.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/runtime/Date.hpp"
#include "platform/runtime/TextForms.hpp"

namespace tz {

std::string formatStopwatchTime(double seconds) {
    return plat::format("%.3f", seconds);
}

double stopwatchNow() {
    return plat::Date::now().timeIntervalSinceReferenceDate;
}

namespace detail {
std::optional<std::string> lapLabel(const std::optional<std::string>& name,
                                    const std::optional<std::string>& lapName) {
    // An empty text counts as present: an empty name with the lap "parse" gives "->parse".
    if (name && lapName)
        return *name + "->" + *lapName;
    if (name)
        return name;
    return lapName;
}
} // namespace detail

namespace {
constexpr const char* prefix = "LokStopWatch \u23F1 ";
} // namespace

// startTime_ is declared before lapStartTime_ and so is set first; the copy makes the first lap
// begin exactly at the start, without a second reading.
LokStopwatch::LokStopwatch(std::optional<std::string> name, bool printPlease)
    : startTime_(stopwatchNow())
    , lapStartTime_(startTime_)
    , printPlease_(printPlease)
    , name_(std::move(name)) {}

const plat::Logger& LokStopwatch::logger() {
    static const plat::Logger logger = tolvaneLogger("LokStopwatch");
    return logger;
}

void LokStopwatch::report(const std::string& line) const {
    if (printPlease_)
        printLine(line);
}

double LokStopwatch::stop() {
    const double now = stopwatchNow();
    endTime_ = now;
    return now - startTime_;
}

// With a start at 10, calls at 12 and 15 return totals 2 and 5 and laps 2 and 3.
LapDurations LokStopwatch::lap2() {
    const double now = stopwatchNow();
    const double lap = now - lapStartTime_;
    lapStartTime_ = now;
    lapTimes_.push_back({"Lap " + std::to_string(lapTimes_.size() + 1), lap});
    return {now - startTime_, lap};
}

double LokStopwatch::lapAndLok(const std::optional<std::string>& lapName) {
    const double now = stopwatchNow();
    const double total = now - startTime_;
    const double lap = now - lapStartTime_;
    const std::string lapText = formatTime(lap);
    const std::string totalText = formatTime(total);
    if (const auto label = detail::lapLabel(name_, lapName)) {
        logger().info("LokStopWatch \u23F1 \"%s\" took %s (total %s)", *label, lapText, totalText);
        // report checks the flag too; testing it here saves building the line when nothing is
        // printed.
        if (printPlease_)
            report(prefix + ("\"" + *label + "\" took " + lapText + " (total " + totalText + ")"));
    } else {
        logger().info("LokStopWatch \u23F1 lap took %s (total %s)", lapText, totalText);
        if (printPlease_)
            report(prefix + ("lap took " + lapText + " (total " + totalText + ")"));
    }
    lapStartTime_ = now;
    // The lap is stored under lapName alone, without the name of the watch. The number comes from
    // the size before the append, so an unnamed lap after two others is "Lap 3".
    lapTimes_.push_back({lapName.value_or("Lap " + std::to_string(lapTimes_.size() + 1)), lap});
    return total;
}

double LokStopwatch::stopAndLok(double threshold) {
    const double now = stopwatchNow();
    endTime_ = now;
    const double elapsed = now - startTime_;
    // With a threshold of 0.5, an elapsed 0.4 is shown as 0.000 and 0.5 as 0.500.
    const std::string shown = formatTime(elapsed < threshold ? 0.0 : elapsed);
    if (name_) {
        logger().info("LokStopWatch \u23F1 \"%s\" took %s", *name_, shown);
        if (printPlease_)
            report(prefix + ("\"" + *name_ + "\" took " + shown));
    } else {
        logger().info("LokStopWatch \u23F1 took %s", shown);
        if (printPlease_)
            report(prefix + ("took " + shown));
    }
    return elapsed;
}

std::optional<double> LokStopwatch::duration() const {
    if (!endTime_)
        return std::nullopt;
    return *endTime_ - startTime_;
}

double LokStopwatch::elapsedTime() const {
    return stopwatchNow() - startTime_;
}

double LokStopwatch::measureExecutionTime(const std::string& label, double threshold,
                                          const std::function<void()>& block) {
    const double start = stopwatchNow();
    // If the block throws, the exception passes through and nothing is logged.
    block();
    const double elapsed = stopwatchNow() - start;
    const double value = elapsed < threshold ? 0.0 : elapsed;
    logger().info("%s: %s", label, formatStopwatchTime(value));
    return value;
}

} // namespace tz
