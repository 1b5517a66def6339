#pragma once
// Conveniences over dispatch queues: delayed blocks, the main queue, a shared concurrent queue,
// a delayed-or-manual trigger, run-once blocks and sleeps.

#include "platform/dispatch/DispatchBlock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

// Schedules the block once on the queue, delay seconds from now; returns at once.
void asyncAfter(const std::shared_ptr<plat::DispatchQueue>& queue, double delay,
                plat::DispatchBlock block);

// The main queue.
const std::shared_ptr<plat::DispatchQueue>& dqm();
// On the main queue, never synchronously: now, or after the delay.
void dqm(std::optional<double> delay, plat::DispatchBlock block);

// The library's shared concurrent queue ("com.floxwyn.tolvane.concurrent", user-initiated).
const std::shared_ptr<plat::DispatchQueue>& tzc();

// Runs the block only the first time the token is seen in the process; another caller with the
// same token returns at once, even while the first block still runs.
void once(const std::string& token, const std::function<void()>& block);
// The token is file + ":" + function + ":" + line.
void once(std::string_view file, std::string_view function, unsigned line,
          const std::function<void()>& block);

struct qdispatch {
    qdispatch() = delete;
    // The closure runs with false after the delay unless the returned trigger was fired first;
    // every firing runs it with the value given. Fire it on the main thread only. A delay that
    // is not finite or whose nanoseconds do not fit 64 bits stops the program.
    static std::function<void(bool)> onMainQueueDelayedOrManual(double delay,
                                                                std::function<void(bool)> closure);
};

struct qassert {
    qassert() = delete;
    // Marks for code that expects the main thread or another one; they check nothing.
    static void mainThread() {}
    static void notMainThread() {}
};

// Whole microseconds; seconds * 1e6 must be finite, above -1 and below 2^32, or the program stops.
void qsleepSeconds(double seconds);
// Tenths of a second; a count above 42949 stops the program.
void qsleep(std::uint32_t count);

} // namespace tz
