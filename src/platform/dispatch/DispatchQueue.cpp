/*
 * Orders blocks per queue and decides when each may start. Main-queue work goes to the main run
 * loop; for the other queues submit() and runSync() append to pending_, startReadyItems() releases
 * what the queue's rules allow, and finished() frees the place and looks again. Released
 * asynchronous blocks go to the shared pool, while a released sync block runs on the thread that
 * waits for it. A thread-local stack records which queues the thread is working for, which gives
 * the current label and exposes syncs that would deadlock.
 */
#include "platform/dispatch/DispatchQueue.hpp"

#include "platform/dispatch/DelayScheduler.hpp"
#include "platform/dispatch/DispatchGroup.hpp"
#include "platform/dispatch/DispatchWorkItem.hpp"
#include "platform/dispatch/InvokeOrStop.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/ThreadPool.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/runtime/Fatal.hpp"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <thread>
#include <vector>

namespace plat {

namespace {

// barrier is true when the block has its queue to itself, which includes each block of a serial
// queue run through the pool or by sync.
struct CurrentEntry {
    const DispatchQueue* queue;
    bool barrier;
};

// The queues whose blocks this thread is running, innermost last (sync nests them).
std::vector<CurrentEntry>& currentStack() {
    thread_local std::vector<CurrentEntry> stack;
    return stack;
}

// Pops in the destructor, so the stack stays right when a block throws.
class CurrentQueueScope {
public:
    CurrentQueueScope(const DispatchQueue* queue, bool barrier) {
        currentStack().push_back({queue, barrier});
    }
    ~CurrentQueueScope() { currentStack().pop_back(); }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

const char* qosName(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::background:
        return "background";
    case QualityOfService::utility:
        return "utility";
    case QualityOfService::default_:
        return "default";
    case QualityOfService::userInitiated:
        return "user-initiated";
    case QualityOfService::userInteractive:
        return "user-interactive";
    case QualityOfService::unspecified:
        break;
    }
    return "unspecified";
}

std::string where(const DispatchQueue& queue) {
    return "a block on queue \"" + queue.label() + "\"";
}

} // namespace

// Hand-over between a sync caller and whoever lets it go on. mayRun is the signal on ordinary
// queues, where the caller then runs the block itself; done is the signal on the main queue, where
// the main thread has run it.
struct DispatchQueue::Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    bool mayRun = false;
    bool done = false;
};

DispatchQueue::DispatchQueue(PassKey, std::string label, QualityOfService qos, Kind kind)
    : label_(std::move(label))
    , qos_(qos)
    , kind_(kind) {}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    // Never destroyed, like the main run loop.
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<DispatchQueue>(
        PassKey{}, "main", QualityOfService::userInteractive, Kind::main));
    return *queue;
}

// The enumerator's value is the array index, so the array size, the loop bound and the six values
// of QualityOfService have to stay in step.
std::shared_ptr<DispatchQueue> DispatchQueue::global(QualityOfService qos) {
    static auto* queues = [] {
        auto* made = new std::array<std::shared_ptr<DispatchQueue>, 6>();
        for (int i = 0; i < 6; ++i) {
            auto level = static_cast<QualityOfService>(i);
            (*made)[i] = std::make_shared<DispatchQueue>(
                PassKey{}, std::string("global.") + qosName(level), level, Kind::global);
        }
        return made;
    }();
    return (*queues)[static_cast<std::size_t>(qos)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::make(std::string label, QualityOfService qos,
                                                   Attributes attributes) {
    return std::make_shared<DispatchQueue>(PassKey{}, std::move(label), qos,
                                           attributes == Attributes::concurrent ? Kind::concurrent
                                                                                : Kind::serial);
}

std::optional<std::string> DispatchQueue::currentQueueLabel() {
    const auto& stack = currentStack();
    if (stack.empty())
        return std::nullopt;
    return stack.back().queue->label();
}

void DispatchQueue::async(DispatchBlock block) {
    precondition(block != nullptr, "DispatchQueue::async needs a block");
    submit(Item{std::move(block), false, nullptr});
}

void DispatchQueue::asyncBarrier(DispatchBlock block) {
    precondition(block != nullptr, "DispatchQueue::asyncBarrier needs a block");
    submit(Item{std::move(block), true, nullptr});
}

void DispatchQueue::async(const std::shared_ptr<DispatchGroup>& group, DispatchBlock block) {
    precondition(group != nullptr && block != nullptr, "DispatchQueue::async needs a group");
    // Entered before submission; if the block entered by itself, a wait() or notify() in between
    // could find the group empty.
    group->enter();
    async([group, block = std::move(block)] {
        // Left also when the block throws: that stops the program anyway, but not with a hang.
        struct Leave {
            DispatchGroup& group;
            ~Leave() { group.leave(); }
        } leave{*group};
        block();
    });
}

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) {
    precondition(item != nullptr, "DispatchQueue::async needs a work item");
    async([item] { item->performForQueue(); });
}

void DispatchQueue::asyncAfter(DispatchTime deadline, DispatchBlock block) {
    precondition(block != nullptr, "DispatchQueue::asyncAfter needs a block");
    if (kind_ == Kind::main) {
        auto timer = Timer::make(0, false, [block = std::move(block)](Timer&) {
            CurrentQueueScope scope(main().get(), false);
            detail::invokeOrStop("a block on the main queue", block);
        });
        timer->setFireDate(deadline.seconds);
        RunLoop::main()->add(timer);
        return;
    }
    // The entry holds the queue alive until the deadline. When it comes, the block is only
    // submitted, so it still takes its turn behind work already pending.
    detail::DelayScheduler::shared().schedule(
        deadline.seconds,
        [self = shared_from_this(), block = std::move(block)] { self->async(block); });
}

void DispatchQueue::asyncAfter(double seconds, DispatchBlock block) {
    asyncAfter(DispatchTime::now() + seconds, std::move(block));
}

void DispatchQueue::asyncAfter(DispatchTime deadline,
                               const std::shared_ptr<DispatchWorkItem>& item) {
    precondition(item != nullptr, "DispatchQueue::asyncAfter needs a work item");
    asyncAfter(deadline, [item] { item->performForQueue(); });
}

void DispatchQueue::submit(Item item) {
    if (kind_ == Kind::main) {
        RunLoop::main()->perform([block = std::move(item.block)] {
            CurrentQueueScope scope(main().get(), false);
            detail::invokeOrStop("a block on the main queue", block);
        });
        return;
    }
    std::unique_lock lock(mutex_);
    pending_.push_back(std::move(item));
    startReadyItems(lock);
}

// Takes items from the front while the rules allow. The caller passes the queue's lock held and
// gets it back released. Nothing overtakes a blocked front item: with A, B, barrier C and D
// pending on a concurrent queue, A and B start and running_ is 2, C stops the loop; after both
// finish C starts alone, and D waits for finished(true).
void DispatchQueue::startReadyItems(std::unique_lock<std::mutex>& lock) {
    std::vector<Item> ready;
    while (!pending_.empty() && !barrierRunning_) {
        Item& front = pending_.front();
        // On a serial queue every item counts as exclusive, and on a global queue none does,
        // whatever was asked for.
        bool exclusive = (front.barrier && kind_ == Kind::concurrent) || kind_ == Kind::serial;
        if (exclusive && running_ > 0)
            break;
        ++running_;
        if (exclusive)
            barrierRunning_ = true;
        // Stores the effective value, because finished() must clear barrierRunning_ exactly when
        // it was set here.
        front.barrier = exclusive;
        ready.push_back(std::move(front));
        pending_.pop_front();
    }
    // The places are already booked in running_, so the pool and the waiters can be called without
    // the queue's lock.
    lock.unlock();
    for (auto& item : ready) {
        if (item.waiter) {
            // The waiting thread runs a sync block itself.
            std::lock_guard waiterLock(item.waiter->mutex);
            item.waiter->mayRun = true;
            item.waiter->changed.notify_all();
            continue;
        }
        detail::ThreadPool::shared().submit(
            [self = shared_from_this(), block = std::move(item.block), barrier = item.barrier] {
                {
                    CurrentQueueScope scope(self.get(), barrier);
                    detail::invokeOrStop(where(*self), block);
                }
                // Reported only after the scope has closed, so the queue is off this thread's
                // stack before its next block can start. The captured self keeps the queue alive
                // until then.
                self->finished(barrier);
            });
    }
}

// Every started item must come through here once, or running_ never falls and the next exclusive
// item waits forever.
void DispatchQueue::finished(bool barrier) {
    std::unique_lock lock(mutex_);
    --running_;
    if (barrier)
        barrierRunning_ = false;
    startReadyItems(lock);
}

// Blocks the caller until the block has run. The block must not throw out of this function:
// syncWith() catches the exception and rethrows it afterwards, because an escape would skip
// finished() or the done signal.
void DispatchQueue::runSync(const std::function<void()>& block, bool barrier) {
    if (kind_ == Kind::main) {
        if (isMainThread())
            fatalError("DispatchQueue::sync on the main queue from the main thread would deadlock");
        auto waiter = std::make_shared<Waiter>();
        // Capturing the block by reference works because this function does not return before done
        // is set; the waiter is shared, so it outlives whichever side lets go first.
        RunLoop::main()->perform([&block, waiter] {
            {
                CurrentQueueScope scope(main().get(), false);
                block();
            }
            std::lock_guard lock(waiter->mutex);
            waiter->done = true;
            waiter->changed.notify_all();
        });
        std::unique_lock lock(waiter->mutex);
        waiter->changed.wait(lock, [&] { return waiter->done; });
        return;
    }
    if (kind_ != Kind::global) {
        // Searches the whole stack, not just its top: if a block of serial queue A syncs to B and
        // that block syncs back to A, A is found beneath B. Global queues skip this, as no item is
        // exclusive there.
        for (const auto& entry : currentStack()) {
            if (entry.queue == this && (kind_ == Kind::serial || barrier || entry.barrier))
                fatalError("DispatchQueue::sync on queue \"" + label_ +
                           "\" from its own block would deadlock");
        }
    }
    auto waiter = std::make_shared<Waiter>();
    // Has to follow the same rule as startReadyItems(), whose result for this item stays in the
    // moved Item and is not seen here.
    bool exclusive = (barrier && kind_ == Kind::concurrent) || kind_ == Kind::serial;
    {
        std::unique_lock lock(mutex_);
        // The empty block is never called; the waiter marks this as a sync item. If the queue is
        // free, startReadyItems() sets mayRun at once and the wait below returns immediately.
        pending_.push_back(Item{nullptr, barrier, waiter});
        startReadyItems(lock);
    }
    {
        std::unique_lock lock(waiter->mutex);
        waiter->changed.wait(lock, [&] { return waiter->mayRun; });
    }
    {
        CurrentQueueScope scope(this, exclusive);
        block();
    }
    finished(exclusive);
}

namespace {
std::atomic<std::size_t> concurrentPerformWidthSetting{0};

// The CPUs the calling thread may run on: under taskset or in a cpuset that can be far fewer
// than the machine has. The set grows for machines past the default set's 1,024 CPUs.
std::size_t allowedCpus() {
    // The kernel answers EINVAL when the set is too small for its CPU mask, so the size doubles,
    // from 1,024 to 2,048 and so on up to 1,048,576. Any other failure, or an empty set, leaves
    // the loop for the fallback.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int got = ::sched_getaffinity(0, size, set);
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0 && count > 0)
            return static_cast<std::size_t>(count);
        if (got == 0 || error != EINVAL)
            break;
    }
    // hardware_concurrency() may return 0 when the count is unknown; callers rely on at least 1,
    // as concurrentPerform subtracts one from the width.
    return std::max(1u, std::thread::hardware_concurrency());
}
} // namespace

std::size_t DispatchQueue::concurrentPerformWidth() {
    if (const std::size_t width = concurrentPerformWidthSetting.load(); width > 0)
        return width;
    return allowedCpus();
}

void DispatchQueue::setConcurrentPerformWidth(std::size_t width) {
    concurrentPerformWidthSetting.store(width);
}

// The caller and its helpers draw indices from one shared counter until it passes iterations, so a
// slow iteration does not hold up the rest. The caller can finish everything alone if the pool
// starts no helper in time, which also lets nested calls complete on a full pool.
void DispatchQueue::concurrentPerform(std::size_t iterations,
                                      const std::function<void(std::size_t)>& work) {
    if (iterations == 0)
        return;
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::condition_variable idle;
        std::size_t active = 0;
        bool closed = false;
    };
    // A helper the pool starts late finds the call closed and leaves work alone; so the caller
    // waits only for helpers that did start, never for a busy pool.
    auto shared = std::make_shared<Shared>();
    // Holds work by reference, which is valid only while the caller is still inside this function;
    // the closed flag keeps late helpers from using it.
    const auto run = [&work, iterations](Shared& state) {
        for (std::size_t i = state.next++; i < iterations; i = state.next++)
            detail::invokeOrStop("DispatchQueue::concurrentPerform", [&] { work(i); });
    };
    // The caller is one of the workers: a width of 8 with 3 iterations gives min(8, 3) - 1 = 2
    // helpers.
    const std::size_t helpers = std::min(concurrentPerformWidth(), iterations) - 1;
    for (std::size_t h = 0; h < helpers; ++h)
        detail::ThreadPool::shared().submit([shared, run] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->closed)
                    return;
                // Counted under the lock before the first index is drawn, so the caller cannot
                // miss a helper that holds an iteration.
                ++shared->active;
            }
            run(*shared);
            std::lock_guard lock(shared->mutex);
            if (--shared->active == 0)
                shared->idle.notify_all();
        });
    run(*shared);
    std::unique_lock lock(shared->mutex);
    // By now every index has been drawn, and those still running belong to helpers counted in
    // active. Closing and checking active under the same lock leaves no gap in which another
    // helper could join.
    shared->closed = true;
    shared->idle.wait(lock, [&] { return shared->active == 0; });
}

} // namespace plat
