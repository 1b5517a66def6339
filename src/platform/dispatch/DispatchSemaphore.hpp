#pragma once
// A counting semaphore. wait() takes one unit, waiting while there is none; wait(timeout) gives
// up after that many real seconds and answers false; tryWait() never waits. signal() gives one
// unit back and answers whether it woke a waiting thread. Time-outs are real time, whatever
// clock is installed.

#include <condition_variable>
#include <mutex>

namespace plat {

class DispatchSemaphore final {
public:
    // A negative count stops the program.
    explicit DispatchSemaphore(long count);
    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

    void wait();
    // A negative or NaN time-out tries once; an infinite one waits as long as it takes.
    bool wait(double timeoutSeconds);
    bool tryWait();
    bool signal();

private:
    std::mutex mutex_;
    std::condition_variable available_;
    long count_;
    long waiting_ = 0;
};

} // namespace plat
