#pragma once
// A wall-clock stopwatch that reports to standard output only, unless it is quiet:
//   TolvaneStopWatch ⏱ "brand->parse" took 0.120 (total 0.500)   TolvaneStopWatch ⏱ took 0.500
// Otherwise as LokStopwatch. A quiet stopwatch writes nothing and builds no report text, yet
// records its laps and end time.

#include "tolvane/coding/LokStopwatch.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tz {

class TolvaneStopwatch2 {
public:
    explicit TolvaneStopwatch2(std::optional<std::string> name, bool quiet = false);
    virtual ~TolvaneStopwatch2() = default;

    double startTime() const { return startTime_; }
    const std::optional<std::string>& name() const { return name_; }
    virtual std::optional<double> endTime() const { return endTime_; }
    virtual double lapStartTime() const { return lapStartTime_; }
    virtual const std::vector<LapTime>& lapTimes() const { return lapTimes_; }
    virtual bool quiet() const { return quiet_; }
    virtual void setQuiet(bool value) { quiet_ = value; }

    virtual double stop();
    virtual LapDurations lap2();
    virtual double lapAndDebugPrint(const std::optional<std::string>& lapName);
    virtual double stopAndDebugPrint(double threshold);
    virtual std::optional<double> duration() const;
    virtual double elapsedTime() const;
    virtual bool hasStopped() const { return endTime_.has_value(); }
    virtual std::string formatTime(double seconds) const { return formatStopwatchTime(seconds); }

    // Times one run of the block and prints "<label>: <seconds>"; returns 0 below the threshold.
    static double measureExecutionTime(const std::string& label, double threshold,
                                       const std::function<void()>& block);

private:
    double startTime_;
    std::optional<double> endTime_;
    double lapStartTime_;
    std::vector<LapTime> lapTimes_;
    bool quiet_;
    std::optional<std::string> name_;
};

} // namespace tz
