#pragma once
// The clock that timers, delayed work and DispatchTime read: monotonic seconds as a double.
//
// The process has one current clock, the system's monotonic clock unless a test installs
// another with ScopedClockOverride. A VirtualClock stands still until it is moved: a test moves
// it by hand, and a run loop that would sleep on it until a deadline moves it there instead, so
// simulated minutes pass at once. Deadlines belong to the clock they were taken on.
// Blocking waits with a time-out (semaphores, groups, work items) always use real time.

#include <memory>
#include <mutex>

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic scale; only differences and comparisons matter.
    virtual double now() const = 0;
    // Whether the clock moves only when told to (see skipTo).
    virtual bool isManual() const { return false; }
    // Moves a manual clock forward to the given time; a real clock ignores it.
    virtual void skipTo(double) {}
};

// The system's monotonic clock (steady_clock, in seconds).
class SystemClock final : public Clock {
public:
    double now() const override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 0)
        : now_(start) {}
    double now() const override;
    bool isManual() const override { return true; }
    void skipTo(double time) override;

    // Moves the clock forward; a negative or non-finite step stops the program.
    void advance(double seconds);

private:
    mutable std::mutex mutex_;
    double now_;
};

// The current clock of the process.
std::shared_ptr<Clock> currentClock();

// Installs a clock for the whole process for the lifetime of the object; nests.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(std::shared_ptr<Clock> clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    std::shared_ptr<Clock> previous_;
};

namespace detail {
// Called whenever the current clock changes or a manual clock moves, so that everything
// waiting for a deadline looks at the time again.
void clockDidChange();
} // namespace detail

} // namespace plat
