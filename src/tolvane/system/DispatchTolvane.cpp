/*
 * Helpers for queueing blocks, running a block once and sleeping. Delays count from the moment of
 * the call. once keeps its tokens in one process-wide set, so equal tokens used in different
 * places share a single run. onMainQueueDelayedOrManual shares an optional callback between a
 * timer block and the trigger it returns, so a manual call before the delay ends leaves the timer
 * nothing to do.
 */
#include "tolvane/system/DispatchTolvane.hpp"

#include "platform/dispatch/DispatchTime.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <cmath>
#include <mutex>
#include <set>
#include <unistd.h>

namespace tz {

void asyncAfter(const std::shared_ptr<plat::DispatchQueue>& queue, double delay,
                plat::DispatchBlock block) {
    queue->asyncAfter(plat::DispatchTime::now() + delay, std::move(block));
}

const std::shared_ptr<plat::DispatchQueue>& dqm() {
    static const std::shared_ptr<plat::DispatchQueue> main = plat::DispatchQueue::main();
    return main;
}

void dqm(std::optional<double> delay, plat::DispatchBlock block) {
    if (delay)
        asyncAfter(dqm(), *delay, std::move(block));
    else
        dqm()->async(std::move(block));
}

const std::shared_ptr<plat::DispatchQueue>& tzc() {
    static const std::shared_ptr<plat::DispatchQueue> queue = plat::DispatchQueue::make(
        std::string(tolvaneLogSubsystem) + ".concurrent", plat::QualityOfService::userInitiated,
        plat::DispatchQueue::Attributes::concurrent);
    return queue;
}

void once(const std::string& token, const std::function<void()>& block) {
    static std::mutex lock;
    static std::set<std::string> seen;
    {
        std::lock_guard guard(lock);
        // The token is recorded before the block runs and the lock is released first, so the block
        // may call once itself. A second caller can return while the first block is still running.
        if (!seen.insert(token).second)
            return;
    }
    block();
}

void once(std::string_view file, std::string_view function, unsigned line,
          const std::function<void()>& block) {
    once(std::string(file) + ":" + std::string(function) + ":" + std::to_string(line), block);
}

std::function<void(bool)> qdispatch::onMainQueueDelayedOrManual(double delay,
                                                                std::function<void(bool)> closure) {
    const double nanoseconds = delay * 1e9;
    // 2^63 is the first value too large for the cast to std::int64_t below, while -2^63 still
    // fits; casting a value outside that range is undefined.
    if (!std::isfinite(nanoseconds) || nanoseconds >= 9223372036854775808.0 ||
        nanoseconds < -9223372036854775808.0)
        plat::fatalError("onMainQueueDelayedOrManual: the delay must be finite and fit 64-bit "
                         "nanoseconds");
    using Cell = std::optional<std::function<void(bool)>>;
    auto cell = std::make_shared<Cell>();
    std::weak_ptr<Cell> weakCell = cell;
    // The trigger holds the cell weakly, so the cell and its trigger hold no cycle.
    std::function<void(bool)> trigger = [weakCell, closure = std::move(closure)](bool value) {
        if (auto held = weakCell.lock())
            held->reset();
        closure(value);
    };
    *cell = trigger;
    const double seconds = static_cast<double>(static_cast<std::int64_t>(nanoseconds)) / 1e9;
    dqm()->asyncAfter(plat::DispatchTime::now() + seconds, [cell] {
        // Empty when the trigger was called before the delay ran out.
        if (!*cell)
            return;
        // Moved out before the call, because the trigger resets the cell: left in there, the
        // function would destroy itself while running.
        auto pending = std::move(**cell);
        cell->reset();
        pending(false);
    });
    return trigger;
}

void qsleepSeconds(double seconds) {
    const double microseconds = seconds * 1e6;
    // Fractions of a microsecond are cut, so 0.25 sleeps 250000 microseconds and -0.0000005 sleeps
    // 0.
    if (!std::isfinite(microseconds) || microseconds <= -1.0 || microseconds >= 4294967296.0)
        plat::fatalError("qsleepSeconds: the sleep must be finite, above -1 microsecond and "
                         "below 2^32 microseconds");
    ::usleep(static_cast<useconds_t>(std::max(0.0, std::trunc(microseconds))));
}

void qsleep(std::uint32_t count) {
    // 42949 * 100000 = 4294900000 still fits 32 bits, while 42950 would pass 2^32 - 1 and wrap to
    // a short sleep.
    if (count > 42949)
        plat::fatalError("qsleep: at most 42949 tenths of a second");
    ::usleep(static_cast<useconds_t>(count) * 100000u);
}

} // namespace tz
