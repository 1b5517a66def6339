/*
 * Subtracts clock readings taken at construction and at stop; duration is empty until an end time
 * is set, while elapsedTime reads the clock anew even after a stop.
 */
#include "tolvane/coding/TolvaneTimer.hpp"

#include "tolvane/coding/LokStopwatch.hpp"

namespace tz {

TolvaneTimer::TolvaneTimer()
    : startTime_(stopwatchNow()) {}

double TolvaneTimer::stop() {
    const double now = stopwatchNow();
    endTime_ = now;
    return now - startTime_;
}

std::optional<double> TolvaneTimer::duration() const {
    if (!endTime_)
        return std::nullopt;
    return *endTime_ - startTime_;
}

double TolvaneTimer::elapsedTime() const {
    return stopwatchNow() - startTime_;
}

} // namespace tz
