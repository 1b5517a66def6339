/*
 * Checks the dispatch primitives: semaphores, run-once blocks and work items, with queues and
 * threads to create contention. Blocks capture the tests' locals by reference, so a test joins its
 * threads or waits for its queued work before those locals go away. Short sleeps only make an
 * interleaving likely, while semaphores are used where the order must hold.
 */
#include "platform/dispatch/DispatchOnce.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/DispatchWorkItem.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using plat::DispatchQueue;
using plat::DispatchSemaphore;
using plat::DispatchWorkItem;
using namespace std::chrono_literals;

// In seconds. Bounds waits that should succeed, so a slow machine still passes and a lost wake-up
// fails instead of hanging.
constexpr double generous = 30.0;

TEST(DispatchSemaphoreTest, TryWaitOnATakenSemaphoreFailsAtOnce) {
    DispatchSemaphore semaphore(1);
    EXPECT_TRUE(semaphore.tryWait());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.wait(0.0));
    // Zero and negative time-outs only poll, so together the three attempts must stay far below a
    // second.
    EXPECT_FALSE(semaphore.wait(-1.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    semaphore.signal();
    EXPECT_TRUE(semaphore.tryWait());
}

TEST(DispatchSemaphoreTest, WaitWithTimeoutTimesOut) {
    DispatchSemaphore semaphore(0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.wait(0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    // A time-out took nothing: one signal still makes one unit.
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0.05));
    EXPECT_FALSE(semaphore.tryWait());
}

TEST(DispatchSemaphoreTest, SignalWakesAWaitingThread) {
    DispatchSemaphore semaphore(0);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.wait();
        woke = true;
    });
    // Gives the waiter time to block. If it is late the check still holds, since a count of 0
    // can't let it through.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke);
    semaphore.signal();
    waiter.join();
    EXPECT_TRUE(woke);
    // The waiter took the unit; a signal nobody waits for wakes nobody.
    EXPECT_FALSE(semaphore.tryWait());
    // False says that no thread was woken, yet the unit is kept, as the next tryWait shows.
    EXPECT_FALSE(semaphore.signal());
    EXPECT_TRUE(semaphore.tryWait());
}

TEST(DispatchSemaphoreTest, CountsUnitsAcrossThreads) {
    DispatchSemaphore slots(3);
    std::atomic<int> inside{0}, most{0};
    auto queue = DispatchQueue::make("test.slots", plat::QualityOfService::unspecified,
                                     DispatchQueue::Attributes::concurrent);
    for (int i = 0; i < 12; ++i) {
        queue->async([&] {
            slots.wait();
            int now = ++inside;
            // Raises most to now unless another thread has stored more; a failed exchange reloads
            // seen and the test is repeated.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
                ;
            std::this_thread::sleep_for(2ms);
            --inside;
            slots.signal();
        });
    }
    // The barrier returns after the twelve blocks queued before it, which still use slots, inside
    // and most.
    queue->syncBarrier([] {});
    EXPECT_LE(most, 3);
    EXPECT_GE(most, 1);
}

TEST(DispatchOnceTest, RunsTheFirstBlockOnlyEvenUnderContention) {
    plat::DispatchOnce once;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            once.perform([&] {
                // Keeps the first block running while the other threads arrive, so they have to
                // wait for it.
                std::this_thread::sleep_for(5ms);
                ++runs;
            });
            // Every caller returns only after the block has finished.
            EXPECT_TRUE(once.hasRun());
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(runs, 1);
}

TEST(DispatchOnceTest, ABlockThatThrowsDoesNotCount) {
    plat::DispatchOnce once;
    EXPECT_THROW(once.perform([] { throw std::runtime_error("not yet"); }), std::runtime_error);
    // The exception leaves the object unspent, so the next perform runs its block and the one
    // after that doesn't.
    EXPECT_FALSE(once.hasRun());
    int runs = 0;
    once.perform([&] { ++runs; });
    once.perform([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(DispatchWorkItemTest, CancelledBeforeItStartsItIsSkippedButFinishes) {
    auto queue = DispatchQueue::make("test.items");
    DispatchSemaphore hold(0);
    // Occupies the queue until hold is signalled, so the item can't start before it is cancelled.
    queue->async([&] { hold.wait(); });
    bool ran = false;
    auto item = std::make_shared<DispatchWorkItem>([&] { ran = true; });
    DispatchSemaphore notified(0);
    item->notify(queue, [&] { notified.signal(); });
    queue->async(item);
    item->cancel();
    EXPECT_TRUE(item->isCancelled());
    // Cancelling doesn't finish the item; that happens when the queue reaches it and skips its
    // block.
    EXPECT_FALSE(item->wait(0.01));
    hold.signal();
    EXPECT_TRUE(item->wait(generous));
    ASSERT_TRUE(notified.wait(generous));
    EXPECT_FALSE(ran);
}

TEST(DispatchWorkItemTest, PerformRunsOnTheCallerAndNotifiesAfterwards) {
    int runs = 0;
    DispatchWorkItem item([&] { ++runs; });
    item.perform();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(item.wait(0.0));
    DispatchSemaphore notified(0);
    // A notification added after the item has finished must still be delivered.
    item.notify(DispatchQueue::global(), [&] { notified.signal(); });
    EXPECT_TRUE(notified.wait(generous));
}

TEST(DispatchSemaphoreDeathTest, ANegativeCountStops) {
    // The statement runs in a child process, whose error output must contain this text.
    EXPECT_DEATH(DispatchSemaphore(-1), "a semaphore starts with a count of at least 0");
}

} // namespace
