#pragma once
// Wall-clock stopwatches (seconds since 2001-01-01 as the platform's absolute time; not
// monotonic). The clock is read once per operation, before any formatting or output.
//
// LokStopwatch reports laps and stops at info level to the log (category "LokStopwatch"),
// and also to standard output when printPlease is set:
//   LokStopWatch ⏱ "fonts->parse" took 0.120 (total 0.500)   or   LokStopWatch ⏱ lap took ...
//   LokStopWatch ⏱ "fonts" took 0.500                         or   LokStopWatch ⏱ took 0.500
// A stop below its threshold reports 0.000 but returns the real elapsed time. Stopping does
// not freeze anything: elapsedTime keeps counting and a later stop moves the end time.

#include "platform/log/Logger.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tz {

struct LapTime {
    std::string name;
    double duration = 0;
    friend bool operator==(const LapTime&, const LapTime&) = default;
};

struct LapDurations {
    double totalDuration = 0;
    double lapDuration = 0;
};

// "%.3f" of the seconds, no unit.
std::string formatStopwatchTime(double seconds);
// The absolute time now, in seconds.
double stopwatchNow();

class LokStopwatch {
public:
    explicit LokStopwatch(std::optional<std::string> name, bool printPlease = false);
    virtual ~LokStopwatch() = default;

    double startTime() const { return startTime_; }
    const std::optional<std::string>& name() const { return name_; }
    virtual std::optional<double> endTime() const { return endTime_; }
    virtual double lapStartTime() const { return lapStartTime_; }
    virtual const std::vector<LapTime>& lapTimes() const { return lapTimes_; }
    virtual bool printPlease() const { return printPlease_; }
    virtual void setPrintPlease(bool value) { printPlease_ = value; }

    // Returns the time since the start.
    virtual double stop();
    // Ends the current lap as "Lap <n>" without a report.
    virtual LapDurations lap2();
    // Ends the current lap with a report; returns the total time.
    virtual double lapAndLok(const std::optional<std::string>& lapName);
    // Stops with a report; returns the elapsed time, also when it reports 0.
    virtual double stopAndLok(double threshold);
    virtual std::optional<double> duration() const;
    virtual double elapsedTime() const;
    virtual bool hasStopped() const { return endTime_.has_value(); }
    virtual std::string formatTime(double seconds) const { return formatStopwatchTime(seconds); }

    // Times one run of the block and logs "<label>: <seconds>"; returns 0 below the threshold.
    static double measureExecutionTime(const std::string& label, double threshold,
                                       const std::function<void()>& block);

    static const plat::Logger& logger();

private:
    void report(const std::string& line) const;

    double startTime_;
    std::optional<double> endTime_;
    double lapStartTime_;
    std::vector<LapTime> lapTimes_;
    bool printPlease_;
    std::optional<std::string> name_;
};

namespace detail {
// The label of a lap report: the parts present joined by "->"; nothing when none is.
std::optional<std::string> lapLabel(const std::optional<std::string>& name,
                                    const std::optional<std::string>& lapName);
} // namespace detail

} // namespace tz
