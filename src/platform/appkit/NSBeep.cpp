/*
 * Counts each beep atomically, then calls the shared hook or, without one, logs a line.
 */
#include "platform/appkit/NSBeep.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/log/Logger.hpp"

namespace plat {

namespace {

std::atomic<std::size_t> beeps{0};

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}

const Logger& beepLog() {
    static const Logger log("plat.appkit", "NSBeep");
    return log;
}

} // namespace

void NSBeep() {
    beeps.fetch_add(1);
    std::function<void()> h;
    {
        // Only the copy is made under the lock; a hook that calls setBeepHook while the mutex was
        // held would deadlock.
        std::lock_guard lock(hookMutex());
        h = hook();
    }
    if (h) {
        h();
    } else {
        beepLog().info("NSBeep");
    }
}

std::size_t beepCount() {
    return beeps.load();
}

std::function<void()> setBeepHook(std::function<void()> newHook) {
    std::lock_guard lock(hookMutex());
    return std::exchange(hook(), std::move(newHook));
}

} // namespace plat
