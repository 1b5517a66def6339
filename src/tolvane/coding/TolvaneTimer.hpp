#pragma once
// A wall-clock span from creation to stop, in seconds; it reports nothing.

#include <optional>

namespace tz {

// Measures a start-to-stop span; reports nothing.
class TolvaneTimer {
public:
    TolvaneTimer();
    virtual ~TolvaneTimer() = default;

    double startTime() const { return startTime_; }
    virtual std::optional<double> endTime() const { return endTime_; }
    virtual void setEndTime(std::optional<double> value) { endTime_ = value; }

    virtual double stop();
    virtual std::optional<double> duration() const;
    virtual double elapsedTime() const;
    virtual bool hasStopped() const { return endTime_.has_value(); }

private:
    double startTime_;
    std::optional<double> endTime_;
};

} // namespace tz
