/*
 * Checks the dispatch queues through their public calls: ordering and exclusion, values and
 * exceptions from sync, delays, groups, concurrentPerform, and the misuse that ends the process.
 * Blocks mostly capture the test's locals by reference, so a test waits on a semaphore, sync, join
 * or loop run before it reads them or returns. Work sent to the main queue runs only while the
 * test drives RunLoop::main(), whereas async work on the other queues proceeds without it. Death
 * tests build their queues inside the macro, because that code runs in a child process.
 */
#include "VirtualClockFixture.hpp"

#include "platform/dispatch/DispatchGroup.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "support/AllowedCpus.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using floxwyn::testing::allowedCpus;
using plat::DispatchGroup;
using plat::DispatchQueue;
using plat::DispatchSemaphore;
using plat::RunLoop;
using namespace std::chrono_literals;

// Upper limit for waits that should end much sooner. A passing run returns on the signal, so the
// size costs time only when something fails.
constexpr double generous = 30.0;

TEST(DispatchQueueTest, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = DispatchQueue::make("test.serial");
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            // The count passes 1 only if a second block enters before the first has left. The
            // vector has no lock and relies on the same exclusion.
            if (++inside > 1)
                overlapped = true;
            order.push_back(i);
            --inside;
        });
    }
    // An empty sync works as a fence: it runs after the 200 blocks queued before it, so order is
    // complete and can be read without a lock.
    queue->sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(DispatchQueueTest, SyncReturnsTheValueAndRethrows) {
    auto queue = DispatchQueue::make("test.sync");
    EXPECT_EQ(queue->sync([] { return std::string("forty-two"); }), "forty-two");
    EXPECT_EQ(DispatchQueue::global()->sync([] { return 6 * 7; }), 42);
    EXPECT_THROW(queue->sync([]() -> int { throw std::out_of_range("no such row"); }),
                 std::out_of_range);
    // The queue goes on after a block threw.
    EXPECT_EQ(queue->sync([] { return 1; }), 1);
    int stored = 5;
    // The explicit return type is needed: without it the lambda would return an int by value,
    // which could not bind to same.
    int& same = queue->sync([&]() -> int& { return stored; });
    EXPECT_EQ(&same, &stored);
}

TEST(DispatchQueueTest, SyncRunsOnTheCallerAfterTheBlocksBeforeIt) {
    auto queue = DispatchQueue::make("test.sync-order");
    DispatchSemaphore release(0);
    std::vector<std::string> order;
    queue->async([&] {
        release.wait();
        order.push_back("async");
    });
    auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread releaser([&] {
        std::this_thread::sleep_for(10ms);
        release.signal();
    });
    // The earlier block is held by the semaphore, so sync has to wait for it and then run this
    // block on the calling thread.
    queue->sync([&] {
        ranOn = std::this_thread::get_id();
        order.push_back("sync");
    });
    releaser.join();
    EXPECT_EQ(ranOn, caller);
    EXPECT_EQ(order, (std::vector<std::string>{"async", "sync"}));
}

TEST(DispatchQueueTest, BarrierWaitsForTheBlocksBeforeItAndHoldsBackTheOnesAfter) {
    auto queue = DispatchQueue::make("test.concurrent", plat::QualityOfService::utility,
                                     DispatchQueue::Attributes::concurrent);
    std::mutex mutex;
    std::vector<std::string> events;
    auto log = [&](std::string what) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(what));
    };
    // Both blocks before the barrier must be running at once: each waits for the other.
    DispatchSemaphore firstStarted(0), secondStarted(0);
    // Each block signals before it waits; the other way round, both would wait until the timeout.
    // A queue running one block at a time would fail the first wait.
    queue->async([&] {
        firstStarted.signal();
        ASSERT_TRUE(secondStarted.wait(generous));
        std::this_thread::sleep_for(20ms);
        log("before-1");
    });
    queue->async([&] {
        secondStarted.signal();
        ASSERT_TRUE(firstStarted.wait(generous));
        std::this_thread::sleep_for(20ms);
        log("before-2");
    });
    queue->asyncBarrier([&] { log("barrier"); });
    queue->async([&] { log("after"); });
    // A plain sync could run beside the "after" block on a concurrent queue and return too early.
    // The barrier waits for it, so events can be read without the lock.
    queue->syncBarrier([] {});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "barrier");
    EXPECT_EQ(events[3], "after");
}

TEST(DispatchQueueTest, CurrentQueueLabelNamesTheRunningQueue) {
    EXPECT_EQ(DispatchQueue::currentQueueLabel(), std::nullopt);
    auto outer = DispatchQueue::make("test.outer");
    auto inner = DispatchQueue::make("test.inner");
    // The inner label is taken first, so the second lookup also shows that the outer label is back
    // once the nested sync has returned.
    auto labels = outer->sync([&] {
        auto innerLabel = inner->sync([] { return DispatchQueue::currentQueueLabel(); });
        return std::make_pair(DispatchQueue::currentQueueLabel(), innerLabel);
    });
    EXPECT_EQ(labels.first, "test.outer");
    EXPECT_EQ(labels.second, "test.inner");
    EXPECT_EQ(
        DispatchQueue::make("test.async")->sync([] { return DispatchQueue::currentQueueLabel(); }),
        "test.async");
    EXPECT_EQ(DispatchQueue::currentQueueLabel(), std::nullopt);
}

TEST(DispatchQueueTest, MainQueueRunsOnTheMainLoopAfterTheCurrentWork) {
    std::vector<std::string> order;
    bool onMain = false;
    std::optional<std::string> label;
    // The async is issued while a block is already running on the main loop. Getting "current"
    // first shows that it queues the block and does not run it inline.
    RunLoop::main()->perform([&] {
        DispatchQueue::main()->async([&] {
            onMain = plat::isMainThread();
            label = DispatchQueue::currentQueueLabel();
            order.push_back("queued");
        });
        order.push_back("current");
    });
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"current", "queued"}));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(label, "main");
}

TEST(DispatchQueueTest, WorkFromAnotherThreadReachesTheMainQueue) {
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread worker([&] {
        // This blocks the worker until the main thread runs the block, which happens only inside
        // runUntil below. Joining the worker before that call would deadlock.
        answer = DispatchQueue::main()->sync([] { return plat::isMainThread() ? 1 : -1; });
        DispatchQueue::main()->async([&] { done = true; });
    });
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return done.load(); }, generous));
    worker.join();
    EXPECT_EQ(answer, 1);
}

TEST(DispatchQueueTest, DelayedBlockOnAGlobalQueueWaitsItsDelay) {
    DispatchSemaphore ran(0);
    // Taken before the delay is requested, so the measured span can only be too long, never too
    // short. No upper bound is checked, as a busy machine may run the block late.
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ranAt;
    DispatchQueue::global(plat::QualityOfService::background)->asyncAfter(0.05, [&] {
        ranAt = std::chrono::steady_clock::now();
        ran.signal();
    });
    ASSERT_TRUE(ran.wait(generous));
    EXPECT_GE(ranAt - start, 50ms);
}

TEST(DispatchQueueTest, AGroupWaitsForItsBlocksAndNotifies) {
    auto group = std::make_shared<DispatchGroup>();
    std::atomic<int> finished{0};
    auto queue = DispatchQueue::make("test.group", plat::QualityOfService::unspecified,
                                     DispatchQueue::Attributes::concurrent);
    for (int i = 0; i < 8; ++i)
        queue->async(group, [&] {
            std::this_thread::sleep_for(5ms);
            ++finished;
        });
    DispatchSemaphore notified(0);
    int seenByNotify = -1;
    // The queue is concurrent, so its order alone would not hold this block back; seeing 8 here
    // depends on the group. It needs its own semaphore because the group's wait does not cover it.
    group->notify(queue, [&] {
        seenByNotify = finished;
        notified.signal();
    });
    EXPECT_TRUE(group->wait(generous));
    EXPECT_EQ(finished, 8);
    ASSERT_TRUE(notified.wait(generous));
    EXPECT_EQ(seenByNotify, 8);
}

TEST(DispatchQueueTest, AQueueCanBeDroppedWhileIdleAndItsWorkStillRuns) {
    DispatchSemaphore ran(0);
    std::weak_ptr<DispatchQueue> watch;
    {
        // The test's only strong reference ends with this scope, perhaps before the block has
        // started, so the pending work must keep the queue alive.
        auto queue = DispatchQueue::make("test.dropped");
        watch = queue;
        queue->async([&] { ran.signal(); });
    }
    ASSERT_TRUE(ran.wait(generous));
    // The last block's task lets the queue go once it has returned.
    for (int i = 0; i < 3000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watch.expired());
}

using MainQueueTimeTest = VirtualClockTest;

TEST_F(MainQueueTimeTest, AsyncAfterOnTheMainQueueFollowsTheVirtualClock) {
    std::vector<double> ranAt;
    DispatchQueue::main()->asyncAfter(2.0, [&] { ranAt.push_back(clock->now()); });
    DispatchQueue::main()->asyncAfter(plat::DispatchTime::now() + 1.0,
                                      [&] { ranAt.push_back(clock->now()); });
    DispatchQueue::main()->asyncAfter(plat::DispatchTime::distantFuture(),
                                      [&] { ranAt.push_back(-1); });
    // By the expected values the clock starts at 100, so this moves it to 100.5, short of both
    // deadlines. The run of 3.0 then passes 101 and 102, in deadline order although the later one
    // was queued first.
    clock->advance(0.5);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(ranAt.empty());
    RunLoop::main()->run(3.0);
    EXPECT_EQ(ranAt, (std::vector<double>{101.0, 102.0}));
}

TEST(DispatchTimeTest, DelaysThatNeverComeGiveTheDistantFuture) {
    auto now = plat::DispatchTime::now();
    EXPECT_TRUE((now + __builtin_inf()).isDistantFuture());
    EXPECT_TRUE((now + __builtin_nan("")).isDistantFuture());
    EXPECT_TRUE((now + 1e308 + 1e308).isDistantFuture());
    EXPECT_DOUBLE_EQ((now + 1.5) - now, 1.5);
    EXPECT_LT(now, now + 0.001);
}

TEST(DispatchQueueTest, ConcurrentPerformRunsEveryIterationOnceOnAtMostItsWidth) {
    struct Case {
        std::size_t width;
        std::size_t iterations;
    };
    // Width 1 must stay on the calling thread, 3 must show real overlap, 8 has more width than its
    // 5 iterations can use, and 4 with 0 iterations must run nothing.
    for (const Case c : {Case{1, 50}, Case{3, 200}, Case{8, 5}, Case{4, 0}}) {
        plat::DispatchQueue::setConcurrentPerformWidth(c.width);
        EXPECT_EQ(plat::DispatchQueue::concurrentPerformWidth(), c.width);
        std::vector<std::atomic<int>> runs(c.iterations);
        std::atomic<std::size_t> inside{0}, most{0};
        std::mutex mutex;
        std::unordered_set<std::thread::id> threads;
        plat::DispatchQueue::concurrentPerform(c.iterations, [&](std::size_t i) {
            const std::size_t now = ++inside;
            // Raises most to now without losing a larger value from another thread: a failed
            // exchange reloads seen, and the loop ends once seen is at least now.
            for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            ++runs[i];
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            --inside;
        });
        for (std::size_t i = 0; i < c.iterations; ++i)
            EXPECT_EQ(runs[i], 1) << "width " << c.width << ", iteration " << i;
        EXPECT_LE(most.load(), c.width);
        EXPECT_LE(threads.size(), std::min(c.width, c.iterations));
        if (c.width == 1 && c.iterations > 0) {
            EXPECT_EQ(threads, std::unordered_set<std::thread::id>{std::this_thread::get_id()});
        }
        if (c.width == 3) {
            EXPECT_GT(most.load(), 1u) << "200 sleeping iterations never overlapped";
        }
    }
    // Zero drops the explicit width and goes back to the default. The width is set by a static
    // function, not on one queue, so it is restored for later tests.
    plat::DispatchQueue::setConcurrentPerformWidth(0);
    EXPECT_EQ(plat::DispatchQueue::concurrentPerformWidth(), allowedCpus().size());
}

// A program started under taskset, or in a cpuset, gets a worker per CPU it may use, not one
// per CPU of the machine; an explicit width still wins.
TEST(DispatchQueueTest, TheDefaultWidthIsTheCpusTheCallerMayRunOn) {
    const auto allowed = allowedCpus();
    ASSERT_FALSE(allowed.empty());
    // Avoids trying a count twice: 8 allowed CPUs give 1, 2 and 8, two give 1 and 2, and one gives
    // only 1.
    std::vector<std::size_t> counts{1};
    if (allowed.size() > 2)
        counts.push_back(2);
    if (allowed.size() > 1)
        counts.push_back(allowed.size());
    for (const std::size_t n : counts) {
        // A thread of its own: the affinity set is the thread's, and ends with it.
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < n; ++i)
                CPU_SET(allowed[i], &set);
            // The 0 means the calling thread. A failed ASSERT leaves only this lambda, so the
            // outer loop still goes on to the next count.
            ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
            EXPECT_EQ(DispatchQueue::concurrentPerformWidth(), n);
            std::mutex mutex;
            std::unordered_set<std::thread::id> threads;
            DispatchQueue::concurrentPerform(40, [&](std::size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            });
            EXPECT_LE(threads.size(), n);
            if (n == 1) {
                EXPECT_EQ(threads, std::unordered_set<std::thread::id>{std::this_thread::get_id()});
            }
            // Two more than the affinity set allows, which shows that an explicit width is not cut
            // down to the CPUs. Zero then brings back n.
            DispatchQueue::setConcurrentPerformWidth(n + 2);
            EXPECT_EQ(DispatchQueue::concurrentPerformWidth(), n + 2);
            DispatchQueue::setConcurrentPerformWidth(0);
            EXPECT_EQ(DispatchQueue::concurrentPerformWidth(), n) << "on " << n << " CPUs";
        }).join();
    }
}

TEST(DispatchQueueDeathTest, SyncThatCouldNeverStartStops) {
    EXPECT_DEATH(DispatchQueue::main()->sync([] {}),
                 "sync on the main queue from the main thread would deadlock");
    EXPECT_DEATH(
        {
            auto queue = DispatchQueue::make("test.self");
            queue->sync([&] { queue->sync([] {}); });
        },
        "sync on queue \"test.self\" from its own block would deadlock");
    // Even on a concurrent queue a barrier must wait for the blocks already running, and here the
    // calling block is one of them.
    EXPECT_DEATH(
        {
            auto queue =
                DispatchQueue::make("test.barrier-self", plat::QualityOfService::unspecified,
                                    DispatchQueue::Attributes::concurrent);
            queue->sync([&] { queue->syncBarrier([] {}); });
        },
        "from its own block would deadlock");
}

TEST(DispatchQueueDeathTest, AnExceptionEscapingAnAsyncBlockStops) {
    // The sync and the sleep keep the child alive until the exception on another thread ends it.
    // Without them the statement could finish before the message is written.
    EXPECT_DEATH(
        {
            auto queue = DispatchQueue::make("test.throws");
            queue->async([] { throw std::runtime_error("bad frame"); });
            queue->sync([] {});
            std::this_thread::sleep_for(5s);
        },
        "uncaught exception in a block on queue \"test.throws\": bad frame");
}

// A block short of memory is no programming error: one line, status 1, no abort.
TEST(DispatchQueueDeathTest, AnAllocationFailingInABlockEndsWithOneLineAndStatusOne) {
    // The predicate needs a normal exit with status 1, so a process killed by the signal from an
    // abort would fail here even with the right text.
    EXPECT_EXIT(
        {
            auto queue = DispatchQueue::make("test.memory");
            queue->async([] { throw std::bad_alloc(); });
            queue->sync([] {});
            std::this_thread::sleep_for(5s);
        },
        ::testing::ExitedWithCode(1),
        "out of memory in a block on queue \"test.memory\"; the program ends");
    EXPECT_EXIT(DispatchQueue::concurrentPerform(4,
                                                 [](std::size_t i) {
                                                     if (i == 3)
                                                         throw std::bad_alloc();
                                                 }),
                ::testing::ExitedWithCode(1),
                "out of memory in DispatchQueue::concurrentPerform; the program ends");
}

TEST(DispatchQueueDeathTest, LeavingAGroupNotEnteredStops) {
    // Nothing has entered a new group, so the first leave is already one too many. The parentheses
    // are escaped because the pattern is a regular expression.
    EXPECT_DEATH(DispatchGroup().leave(), "leave\\(\\) without a matching enter\\(\\)");
}

TEST(DispatchQueueDeathTest, ProcessExitDoesNotWaitForeverForABusyPool) {
    // A block that never returns must not keep the process from ending.
    EXPECT_EXIT(
        {
            auto forever = std::make_shared<DispatchSemaphore>(0);
            auto started = std::make_shared<DispatchSemaphore>(0);
            DispatchQueue::global()->async([forever, started] {
                started->signal();
                // Nothing signals this semaphore, so the thread is still blocked when std::exit
                // runs. Waiting for started makes sure the block has begun and is not merely
                // queued.
                forever->wait();
            });
            started->wait();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
