#pragma once
// A run-loop timer, one-shot or repeating. Fire dates are on the current clock's scale
// (Clock.hpp). A timer is made unscheduled with make() and added to a loop later, or made and
// added to the current thread's loop at once with scheduledTimer(). An interval that is not
// positive becomes 0.1 ms; tolerance is kept but ignored.
//
// A repeating timer keeps its period: after firing for deadline d it is due at d + interval, or,
// when the loop was late by more than that, at the first d + k * interval after now (missed
// firings are skipped, not made up). A one-shot timer is invalidated after its block returns.
// Invalidating releases the block, so a timer whose block holds its owner breaks the cycle.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

class RunLoop;

class Timer final : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Not scheduled; the fire date is now plus the interval.
    static std::shared_ptr<Timer> make(double interval, bool repeats, Block block);
    // Made and added to RunLoop::current().
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    // Runs the block now. A one-shot timer is then invalidated; a repeating one keeps its
    // schedule. Does nothing on an invalid timer.
    void fire();
    void invalidate();
    bool isValid() const;

    double fireDate() const;
    void setFireDate(double date);
    // The period of a repeating timer; 0 for a one-shot timer.
    double timeInterval() const;
    bool repeats() const { return repeats_; }
    double tolerance() const;
    void setTolerance(double tolerance);

private:
    friend class RunLoop;
    struct PassKey {};

public:
    Timer(PassKey, double interval, bool repeats, Block block);

private:
    // Fires for the loop when due; returns whether the block ran.
    bool fireIfDue(double now);
    void runBlock(bool fromLoop);

    const double interval_;
    const bool repeats_;

    mutable std::mutex mutex_;
    double fireDate_;
    double tolerance_ = 0;
    std::shared_ptr<const Block> block_;
    bool firing_ = false;
    std::weak_ptr<RunLoop> loop_;
    bool scheduled_ = false;
    std::atomic<bool> valid_{true};
};

} // namespace plat
