/*
 * Checks delayed blocks, a trigger that fires by hand or after a delay, blocks that run once per
 * token, the shared queues and the blocking sleeps. The delay tests replace the clock with a
 * virtual one that starts at 100 seconds. They advance it and then drain the main run loop, where
 * the main queue's blocks run, so no real time passes. The once and sleep tests use real threads
 * and real time.
 */
#include "tolvane/system/DispatchTolvane.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace tz;

class TzDispatchTest : public ::testing::Test {
protected:
    void SetUp() override { override_.emplace(clock); }
    void TearDown() override {
        // Makes blocks that are still pending due and runs them before the clock override goes, so
        // that they do not reach the next test. The test body has returned by now, so a test must
        // not leave behind a block that refers to its local variables.
        clock->advance(1e9);
        plat::RunLoop::main()->runUntilIdle();
        override_.reset();
    }
    std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>(100.0);

private:
    std::optional<plat::ScopedClockOverride> override_;
};

TEST_F(TzDispatchTest, AsyncAfterRunsOnceAfterTheDelayOnTheVirtualClock) {
    std::vector<double> ranAt;
    asyncAfter(dqm(), 5.0, [&] { ranAt.push_back(clock->now()); });
    clock->advance(4.9);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(ranAt.empty());
    clock->advance(0.1);
    plat::RunLoop::main()->runUntilIdle();
    // The block was due at 105: nothing ran at 104.9, and it ran at 105.0. Ten more seconds show
    // that it does not repeat.
    clock->advance(10);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(ranAt, std::vector<double>{105.0});
}

TEST_F(TzDispatchTest, MainQueueBlocksNeverRunInsideTheCall) {
    std::vector<int> order;
    // No delay still means queued, not run at once: the 1 pushed further down comes first, and the
    // 2 waits for the run loop.
    dqm(std::nullopt, [&] { order.push_back(2); });
    dqm(1.0, [&] { order.push_back(3); });
    order.push_back(1);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    clock->advance(1.0);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TzDispatchTest, TriggerNeverFiredRunsOnceWithFalseAfterTheDelay) {
    std::vector<bool> calls;
    auto trigger = qdispatch::onMainQueueDelayedOrManual(2.0, [&](bool b) { calls.push_back(b); });
    clock->advance(1.0);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(calls.empty());
    clock->advance(1.0);
    plat::RunLoop::main()->runUntilIdle();
    clock->advance(5.0);
    plat::RunLoop::main()->runUntilIdle();
    // The argument tells the two ways apart: the delayed run passes false, a manual firing passes
    // whatever the caller gives.
    EXPECT_EQ(calls, std::vector<bool>{false});
    // A firing after the delayed run still runs the closure.
    trigger(true);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

TEST_F(TzDispatchTest, TriggerFiredEarlyRunsOnceAndDisarmsTheDelayedRun) {
    std::vector<bool> calls;
    auto trigger = qdispatch::onMainQueueDelayedOrManual(2.0, [&](bool b) { calls.push_back(b); });
    trigger(true);
    // A manual firing runs the closure inside the call, so no draining is needed before this
    // check.
    EXPECT_EQ(calls, std::vector<bool>{true});
    clock->advance(3.0);
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(calls, std::vector<bool>{true});
    // Firing disarms only the delayed run; further manual firings still run the closure.
    trigger(false);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST(TzDispatchDeathTest, TriggerDelaysThatCannotBeCountedStop) {
    // 1e10 is a finite number, yet it is refused with the same message in either sign, as too
    // large to count.
    for (double delay : {__builtin_inf(), __builtin_nan(""), 1e10, -1e10})
        EXPECT_DEATH(qdispatch::onMainQueueDelayedOrManual(delay, [](bool) {}),
                     "delay must be finite");
}

TEST(TzDispatchOnce, SameTokenRunsOnceAndAnotherLineIsAnotherToken) {
    int runs = 0;
    // A used token stays used for the rest of the process, so each test needs token texts of its
    // own.
    for (int i = 0; i < 3; ++i)
        once("TzDispatchOnce.token", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    for (int i = 0; i < 2; ++i) {
        once("file.cpp", "f()", 10, [&] { ++runs; });
        once("file.cpp", "f()", 11, [&] { ++runs; });
    }
    EXPECT_EQ(runs, 3);
    // The token form of the place is file:function:line.
    once("file.cpp:f():10", [&] { ++runs; });
    EXPECT_EQ(runs, 3);
}

TEST(TzDispatchOnce, ManyThreadsRunTheBlockOnceAndDoNotWaitForIt) {
    std::atomic<int> runs{0};
    plat::DispatchSemaphore release(0);
    std::thread first([&] {
        once("TzDispatchOnce.threads", [&] {
            ++runs;
            release.wait();
        });
    });
    // The others may start only when the first block is known to be running, since otherwise one
    // of them could win the token. That block then stays inside until the semaphore is signalled.
    // If later callers waited for it, the joins below would never return.
    while (runs.load() == 0)
        std::this_thread::yield();
    std::vector<std::thread> others;
    for (int i = 0; i < 8; ++i)
        others.emplace_back([&] { once("TzDispatchOnce.threads", [&] { ++runs; }); });
    for (auto& t : others)
        t.join(); // they return while the first block still runs
    release.signal();
    first.join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(TzDispatchQueues, SharedConcurrentQueue) {
    EXPECT_EQ(tzc(), tzc());
    EXPECT_EQ(tzc()->label(), "com.floxwyn.tolvane.concurrent");
    EXPECT_TRUE(tzc()->isConcurrent());
    EXPECT_EQ(tzc()->qos(), plat::QualityOfService::userInitiated);
    EXPECT_EQ(dqm(), plat::DispatchQueue::main());
}

TEST(TzSleeps, SleepForTheirTime) {
    auto start = std::chrono::steady_clock::now();
    // The unit is a tenth of a second, not a second: 100 ms here and 50 ms from the next call make
    // the 150 ms expected below. The tiny negative value is less than a microsecond and is
    // accepted as no sleep.
    qsleep(1);
    qsleepSeconds(0.05);
    qsleepSeconds(-0.0000005);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(150));
}

TEST(TzSleepsDeathTest, OutOfRangeSleepsStop) {
    // The limits fit a 32-bit count of microseconds: 42950 tenths are 4,295,000,000, above
    // 4,294,967,295, and 4294.967296 seconds are exactly one too many.
    EXPECT_DEATH(qsleep(42950), "at most 42949");
    EXPECT_DEATH(qsleepSeconds(-1.0), "qsleepSeconds");
    EXPECT_DEATH(qsleepSeconds(4294.967296), "qsleepSeconds");
    EXPECT_DEATH(qsleepSeconds(__builtin_nan("")), "qsleepSeconds");
}

} // namespace
