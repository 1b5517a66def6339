/*
 * Measures time from construction and from the latest lap, and prints the results as lines unless
 * it is quiet. The start is fixed in the constructor, laps move a second mark forward and are
 * added to a list, and stopping records the end time that duration reads. Stopping freezes
 * nothing: laps can still be taken, and a later stop overwrites the end time.
 */
#include "tolvane/coding/TolvaneStopwatch2.hpp"

#include "tolvane/console/ConsolePrint.hpp"

namespace tz {

namespace {
constexpr const char* prefix = "TolvaneStopWatch \u23F1 ";
} // namespace

TolvaneStopwatch2::TolvaneStopwatch2(std::optional<std::string> name, bool quiet)
    : startTime_(stopwatchNow())
    , lapStartTime_(startTime_)
    , quiet_(quiet)
    , name_(std::move(name)) {}

double TolvaneStopwatch2::stop() {
    const double now = stopwatchNow();
    endTime_ = now;
    return now - startTime_;
}

LapDurations TolvaneStopwatch2::lap2() {
    const double now = stopwatchNow();
    const double lap = now - lapStartTime_;
    // Moving the mark makes the next lap start here. With a start at 10, laps at 12 and 15 last 2
    // and 3, with totals of 2 and 5.
    lapStartTime_ = now;
    lapTimes_.push_back({"Lap " + std::to_string(lapTimes_.size() + 1), lap});
    return {now - startTime_, lap};
}

double TolvaneStopwatch2::lapAndDebugPrint(const std::optional<std::string>& lapName) {
    // The clock is read once, before any printing, so the time spent printing counts towards the
    // next lap.
    const double now = stopwatchNow();
    const double total = now - startTime_;
    const double lap = now - lapStartTime_;
    if (!quiet_) {
        const std::string times = formatTime(lap) + " (total " + formatTime(total) + ")";
        if (const auto label = detail::lapLabel(name_, lapName))
            printLine(prefix + ("\"" + *label + "\" took " + times));
        else
            printLine(prefix + ("lap took " + times));
    }
    lapStartTime_ = now;
    // Default names count named laps too: after one called "parse" comes "Lap 2".
    lapTimes_.push_back({lapName.value_or("Lap " + std::to_string(lapTimes_.size() + 1)), lap});
    return total;
}

double TolvaneStopwatch2::stopAndDebugPrint(double threshold) {
    const double now = stopwatchNow();
    endTime_ = now;
    const double elapsed = now - startTime_;
    if (!quiet_) {
        // The threshold changes only the printed figure; the true elapsed time is returned.
        const std::string shown = formatTime(elapsed < threshold ? 0.0 : elapsed);
        if (name_)
            printLine(prefix + ("\"" + *name_ + "\" took " + shown));
        else
            printLine(prefix + ("took " + shown));
    }
    return elapsed;
}

std::optional<double> TolvaneStopwatch2::duration() const {
    if (!endTime_)
        return std::nullopt;
    return *endTime_ - startTime_;
}

double TolvaneStopwatch2::elapsedTime() const {
    return stopwatchNow() - startTime_;
}

double TolvaneStopwatch2::measureExecutionTime(const std::string& label, double threshold,
                                               const std::function<void()>& block) {
    const double start = stopwatchNow();
    block();
    const double elapsed = stopwatchNow() - start;
    // Here the returned value is zeroed as well. If the block throws, nothing is printed.
    const double value = elapsed < threshold ? 0.0 : elapsed;
    printLine(label + ": " + formatStopwatchTime(value));
    return value;
}

} // namespace tz
