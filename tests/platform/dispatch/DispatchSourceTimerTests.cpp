/*
 * Checks timer sources on virtual and on real time. On the virtual clock the handlers go to the
 * main queue and run only while the test drives RunLoop::main(), so firing times and counts can be
 * compared exactly; the expected times start from 100. On real time they run on a global or
 * concurrent queue, and the test waits on semaphores before it reads the results.
 */
#include "VirtualClockFixture.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/DispatchSourceTimer.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using plat::DispatchQueue;
using plat::DispatchSemaphore;
using plat::DispatchSourceTimer;
using plat::DispatchTime;
using plat::RunLoop;

using DispatchSourceTimerTest = VirtualClockTest;

TEST_F(DispatchSourceTimerTest, StartsInactiveThenFiresOnItsPeriod) {
    std::vector<double> firedAt;
    auto source = DispatchSourceTimer::make(DispatchQueue::main());
    source->schedule(DispatchTime::now() + 1.0, 2.0);
    source->setEventHandler([&] { firedAt.push_back(clock->now()); });
    RunLoop::main()->run(2.0);
    EXPECT_TRUE(firedAt.empty());
    source->resume();
    // The first deadline passed while inactive: it fires at once, then keeps the grid.
    RunLoop::main()->run(4.5);
    // The grid is 101, 103, 105. The source is resumed at 102 and fires the overdue deadline
    // there, then goes on at 103 and not at 104. The run ends at 106.5, before 107.
    EXPECT_EQ(firedAt, (std::vector<double>{102.0, 103.0, 105.0}));
    source->cancel();
}

TEST_F(DispatchSourceTimerTest, SuspendHoldsAndCancelEndsWithTheCancelHandler) {
    int fired = 0;
    bool cancelHandlerRan = false;
    auto source = DispatchSourceTimer::make(DispatchQueue::main());
    source->schedule(DispatchTime::now() + 1.0, 1.0);
    source->setEventHandler([&] { ++fired; });
    source->setCancelHandler([&] { cancelHandlerRan = true; });
    source->activate();
    source->activate(); // once is enough
    RunLoop::main()->run(1.5);
    EXPECT_EQ(fired, 1);
    source->suspend();
    // Moves the clock from 101.5 to 106.5, so the five deadlines from 102 to 106 pass while the
    // source is suspended.
    RunLoop::main()->run(5);
    EXPECT_EQ(fired, 1);
    source->resume();
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 2); // the missed deadlines give one firing
    source->cancel();
    EXPECT_TRUE(source->isCancelled());
    RunLoop::main()->run(5);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(cancelHandlerRan);
}

TEST_F(DispatchSourceTimerTest, OneShotFiresOnceAndRescheduleReplaces) {
    int fired = 0;
    auto source = DispatchSourceTimer::make(DispatchQueue::main());
    source->setEventHandler([&] { ++fired; });
    source->schedule(DispatchTime::now() + 1.0);
    source->resume();
    // Replaces the deadline at 101 with one at 103, so nothing has fired by 102. The run to 112
    // fires once, as no period was given.
    source->schedule(DispatchTime::now() + 3.0);
    RunLoop::main()->run(2.0);
    EXPECT_EQ(fired, 0);
    RunLoop::main()->run(10.0);
    EXPECT_EQ(fired, 1);
    source->cancel();
}

TEST_F(DispatchSourceTimerTest, DroppingTheLastReferenceEndsIt) {
    int fired = 0;
    {
        auto source = DispatchSourceTimer::make(DispatchQueue::main());
        source->setEventHandler([&] { ++fired; });
        source->schedule(DispatchTime::now() + 1.0, 1.0);
        source->resume();
    }
    // The source was armed and resumed but never cancelled. Deadlines from 101 to 105 pass, and
    // the handler must stay silent because its owner is gone.
    RunLoop::main()->run(5.0);
    EXPECT_EQ(fired, 0);
}

TEST(DispatchSourceTimerRealTimeTest, FiresOnAGlobalQueue) {
    DispatchSemaphore fired(0);
    std::optional<std::string> label;
    auto source = DispatchSourceTimer::make();
    source->setEventHandler([&] {
        // Stored before the signal, so the test can read label once its wait has returned.
        label = DispatchQueue::currentQueueLabel();
        fired.signal();
    });
    source->schedule(DispatchTime::now() + 0.01);
    source->resume();
    ASSERT_TRUE(fired.wait(30));
    EXPECT_EQ(label, "global.default");
    source->cancel();
}

TEST(DispatchSourceTimerRealTimeTest, HandlerRunsDoNotOverlap) {
    // This queue would allow blocks to overlap, so the exclusion checked here has to come from the
    // source.
    auto queue = DispatchQueue::make("test.source", plat::QualityOfService::unspecified,
                                     DispatchQueue::Attributes::concurrent);
    std::atomic<int> inside{0}, runs{0};
    std::atomic<bool> overlapped{false};
    DispatchSemaphore enough(0);
    auto source = DispatchSourceTimer::make(queue);
    source->setEventHandler([&] {
        if (++inside > 1)
            overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
        // Equality makes the signal come once, although the timer may go on firing until it is
        // cancelled.
        if (++runs == 5)
            enough.signal();
    });
    DispatchSemaphore cancelled(0);
    source->setCancelHandler([&] {
        // Never beside a running event handler.
        if (inside != 0)
            overlapped = true;
        cancelled.signal();
    });
    // The period of 1 ms is shorter than the 5 ms handler, so new deadlines fall due while a run
    // is still going on.
    source->schedule(DispatchTime::now(), 0.001);
    source->resume();
    ASSERT_TRUE(enough.wait(30));
    source->cancel();
    ASSERT_TRUE(cancelled.wait(30));
    EXPECT_FALSE(overlapped);
}

TEST(DispatchSourceTimerDeathTest, OverResumeStops) {
    EXPECT_DEATH(
        {
            auto source = DispatchSourceTimer::make();
            source->resume();
            source->resume();
        },
        "resumed more often than suspended");
}

} // namespace
