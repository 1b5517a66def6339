/*
 * Keeps delayed actions in a map sorted by deadline and runs them one after another on a single
 * thread. schedule() adds an entry and wakes the thread, which looks at the earliest entry, then
 * runs it or sleeps until its time, a clock change or a new entry. The thread starts on the first
 * call of shared(), and an exit handler stops it, leaving pending actions unrun.
 */
#include "platform/dispatch/DelayScheduler.hpp"

#include "platform/dispatch/Clock.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace plat::detail {

namespace {

std::atomic<DelayScheduler*> started{nullptr};

} // namespace

DelayScheduler& DelayScheduler::shared() {
    // Never destroyed; its thread is joined at exit.
    static DelayScheduler* scheduler = [] {
        auto* made = new DelayScheduler();
        started.store(made, std::memory_order_release);
        std::atexit([] { shared().shutdown(); });
        return made;
    }();
    return *scheduler;
}

// thread_ is the last member declared, so the mutex, the map and the flags exist before loop()
// uses them.
DelayScheduler::DelayScheduler()
    : thread_([this] { loop(); }) {}

void DelayScheduler::wakeIfStarted() {
    if (auto* scheduler = started.load(std::memory_order_acquire))
        scheduler->wake();
}

void DelayScheduler::wake() {
    // Under the lock, so that a thread about to wait cannot miss it.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void DelayScheduler::schedule(double deadline, DispatchBlock action) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    pending_.emplace(std::make_pair(deadline, nextSequence_++), std::move(action));
    changed_.notify_all();
}

void DelayScheduler::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // Read afresh on every pass, since the current clock may have been replaced during the
        // wait.
        auto clock = currentClock();
        double now = clock->now();
        auto first = pending_.begin();
        double deadline = first->first.first;
        if (deadline <= now) {
            DispatchBlock action = std::move(first->second);
            pending_.erase(first);
            // Actions run unlocked so that they can call schedule() themselves. Clearing the
            // action before relocking also keeps the destructors of its captures outside the lock.
            lock.unlock();
            action();
            action = nullptr;
            lock.lock();
        } else if (clock->isManual()) {
            // No real time-out would help here: only a clock change, a new entry or shutdown can
            // alter the outcome.
            changed_.wait(lock);
        } else {
            // Bounded, so that a far deadline does not overflow the wait.
            double seconds = std::min(deadline - now, 86400.0);
            changed_.wait_for(lock, std::chrono::duration<double>(seconds));
        }
    }
}

void DelayScheduler::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // A thread cannot join itself, which would happen if an action called exit().
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace plat::detail
