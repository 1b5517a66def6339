#include "platform/dispatch/ThreadPool.hpp"

#include <chrono>
#include <cstdlib>
#include <exception>

namespace plat::detail {

ThreadPool& ThreadPool::shared() {
    // Never destroyed: a thread left behind at exit may still use it.
    static ThreadPool* pool = [] {
        auto* made = new ThreadPool();
        std::atexit([] { shared().shutdown(); });
        return made;
    }();
    return *pool;
}

void ThreadPool::submit(DispatchBlock task) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    tasks_.push_back(std::move(task));
    if (tasks_.size() > idle_ && threads_.size() < maximumThreads) {
        try {
            threads_.emplace_back([this] { work(); });
            ++running_;
            return;
        } catch (const std::exception&) {
            // Short of memory or threads: the threads there are take the task in turn. Without
            // any, the caller learns that nothing will run it.
            if (threads_.empty()) {
                tasks_.pop_back();
                throw;
            }
        }
    }
    wakeUp_.notify_one();
}

void ThreadPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wakeUp_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        --idle_;
        if (stopping_)
            break;
        DispatchBlock task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
    --running_;
    exited_.notify_all();
}

void ThreadPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wakeUp_.notify_all();
        // A pool thread that calls exit() itself never gets back to the loop.
        std::size_t self = 0;
        for (const auto& thread : threads_)
            if (thread.get_id() == std::this_thread::get_id())
                self = 1;
        exited_.wait_for(lock, std::chrono::seconds(2), [&] { return running_ <= self; });
        threads = std::move(threads_);
        bool allExited = running_ <= self;
        for (auto& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id() || !allExited)
                thread.detach();
        }
    }
    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();
}

} // namespace plat::detail
