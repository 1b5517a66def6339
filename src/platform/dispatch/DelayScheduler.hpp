#pragma once
// One thread that starts delayed work of the queues other than the main one when its deadline
// on the current clock comes; on a manual clock it waits until the clock is moved. Actions are
// meant to be short (they hand the real work to a queue). Joined at process exit.

#include "platform/dispatch/DispatchBlock.hpp"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace plat::detail {

class DelayScheduler {
public:
    static DelayScheduler& shared();
    // Wakes the thread so that it reads the clock again; does not start it.
    static void wakeIfStarted();

    void schedule(double deadline, DispatchBlock action);

    DelayScheduler(const DelayScheduler&) = delete;
    DelayScheduler& operator=(const DelayScheduler&) = delete;

private:
    DelayScheduler();
    ~DelayScheduler() = default;
    void loop();
    void shutdown();
    void wake();

    std::mutex mutex_;
    std::condition_variable changed_;
    // By deadline, then by the order of scheduling.
    std::map<std::pair<double, std::uint64_t>, DispatchBlock> pending_;
    std::uint64_t nextSequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace plat::detail
