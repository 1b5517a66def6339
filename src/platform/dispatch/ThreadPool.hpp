#pragma once
// The threads behind every queue but the main one. A thread is added when work arrives and no
// thread is idle, up to a limit, so that blocks which wait for each other do not starve the
// pool; threads are kept once made. When no thread can be added (the system short of memory or
// threads), the work waits for one of the threads there are; only a pool without any throws.
// At process exit the pool stops taking work, lets running blocks finish and joins its threads;
// a thread still busy after two seconds is left behind so that the exit never hangs. Work not
// yet started then is dropped.

#include "platform/dispatch/DispatchBlock.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::detail {

class ThreadPool {
public:
    static constexpr std::size_t maximumThreads = 64;

    static ThreadPool& shared();
    void submit(DispatchBlock task);

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

private:
    ThreadPool() = default;
    ~ThreadPool() = default;
    void work();
    void shutdown();

    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::condition_variable exited_;
    std::deque<DispatchBlock> tasks_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t running_ = 0;
    bool stopping_ = false;
};

} // namespace plat::detail
