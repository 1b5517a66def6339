/*
 * Checks the run loop together with its timers and descriptor sources. On the virtual clock a test
 * either advances the time and drains the loop with runUntilIdle(), which does not move the clock,
 * or calls run(), which moves it from deadline to deadline; the expected times start from 100.
 * Posted blocks and due timers run inside such a call, on the loop's own thread. Other threads may
 * post work or stop the loop, but running it from there ends the process.
 */
#include "VirtualClockFixture.hpp"

#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using plat::RunLoop;
using plat::Timer;

using RunLoopTest = VirtualClockTest;

TEST_F(RunLoopTest, PostedBlocksRunInOrderOnlyWhenTheLoopRuns) {
    std::vector<int> ran;
    auto loop = RunLoop::main();
    loop->perform([&] {
        ran.push_back(1);
        // Posted while running: after the blocks already waiting.
        loop->perform([&] { ran.push_back(3); });
    });
    loop->perform([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    // Two blocks wait at the start, but the one posted during the run is counted as well, which
    // gives 3.
    EXPECT_EQ(loop->runUntilIdle(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, NestedRunKeepsThePostingOrder) {
    std::vector<int> ran;
    auto loop = RunLoop::main();
    loop->perform([&] {
        loop->perform([&] { ran.push_back(3); });
        // Block 2 was waiting before 3 was posted, so the nested run takes 2 and then 3. Only
        // after that does the outer block go on and add 1.
        loop->runUntilIdle();
        ran.push_back(1);
    });
    loop->perform([&] { ran.push_back(2); });
    loop->runUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{2, 3, 1}));
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAtItsDeadline) {
    std::vector<double> firedAt;
    auto timer = Timer::scheduledTimer(5, false, [&](Timer&) { firedAt.push_back(clock->now()); });
    EXPECT_DOUBLE_EQ(timer->fireDate(), 105.0);
    // Stops at 104.999, just short of the deadline at 105, to show that draining the loop does not
    // fire a timer early.
    clock->advance(4.999);
    RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(firedAt.empty());
    clock->advance(0.001);
    RunLoop::main()->runUntilIdle();
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_DOUBLE_EQ(firedAt[0], 105.0);
    EXPECT_FALSE(timer->isValid());
    clock->advance(100);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(firedAt.size(), 1u);
}

TEST_F(RunLoopTest, RunningForAWhileMovesTheVirtualClockFromDeadlineToDeadline) {
    std::vector<double> firedAt;
    auto timer = Timer::scheduledTimer(1.5, true, [&](Timer&) { firedAt.push_back(clock->now()); });
    // The deadlines 101.5, 103 and 104.5 lie within the span and 106 does not. The clock still
    // moves on from the last firing to the end, 105.
    RunLoop::main()->run(5.0);
    timer->invalidate();
    EXPECT_EQ(firedAt, (std::vector<double>{101.5, 103.0, 104.5}));
    EXPECT_DOUBLE_EQ(clock->now(), 105.0);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsPeriodAndSkipsMissedFirings) {
    std::vector<double> firedAt;
    auto timer = Timer::scheduledTimer(1, true, [&](Timer&) { firedAt.push_back(clock->now()); });
    struct Step {
        double advance;
        double nextFireDate;
    };
    // Late by a quarter: the next deadline stays on the grid. Late by two and a half periods:
    // one firing, the missed ones are skipped.
    const Step steps[] = {{1.0, 102.0}, {1.25, 103.0}, {0.75, 104.0}, {3.5, 107.0}};
    // The clock reaches 101, 102.25, 103 and 106.5. The last step passes 104, 105 and 106, fires
    // once and sets the next date to 107.
    for (const auto& step : steps) {
        clock->advance(step.advance);
        RunLoop::main()->runUntilIdle();
        EXPECT_DOUBLE_EQ(timer->fireDate(), step.nextFireDate) << "after " << clock->now();
    }
    EXPECT_EQ(firedAt, (std::vector<double>{101.0, 102.25, 103.0, 106.5}));
    timer->invalidate();
}

TEST_F(RunLoopTest, DueTimersFireInDeadlineOrderThenInTheOrderAdded) {
    std::string order;
    auto late = Timer::scheduledTimer(3, false, [&](Timer&) { order += "c"; });
    auto early = Timer::scheduledTimer(1, false, [&](Timer&) { order += "a"; });
    auto alsoEarly = Timer::scheduledTimer(1, false, [&](Timer&) { order += "b"; });
    // At 110 all three are overdue at once. The first one added is due at 103 and fires last; the
    // other two share 101 and keep their order.
    clock->advance(10);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(order, "abc");
}

TEST_F(RunLoopTest, UnscheduledTimerFiresOnlyOnceAddedAndInvalidateReleasesItsBlock) {
    int fired = 0;
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owner;
    auto timer = Timer::make(2, true, [&fired, owner](Timer&) { ++fired; });
    // From here the block holds the only strong reference, so watch tells whether the block still
    // exists.
    owner.reset();
    clock->advance(5);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 0);
    RunLoop::main()->add(timer);
    RunLoop::main()->add(timer); // twice is once
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 1); // its fire date passed while it waited
    EXPECT_FALSE(watch.expired());
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    // The timer object is still held here, so the block must have been released by invalidate()
    // and not by the timer's end.
    EXPECT_TRUE(watch.expired());
    clock->advance(10);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, FireRunsTheBlockNowAndKeepsARepeatingSchedule) {
    int repeating = 0, once = 0;
    auto every = Timer::scheduledTimer(10, true, [&](Timer&) { ++repeating; });
    auto single = Timer::scheduledTimer(10, false, [&](Timer&) { ++once; });
    // The clock has not moved, so the block runs inside this call. The repeating timer keeps its
    // date of 110, while a one-shot is used up and ignores a second fire().
    every->fire();
    single->fire();
    EXPECT_EQ(repeating, 1);
    EXPECT_EQ(once, 1);
    EXPECT_DOUBLE_EQ(every->fireDate(), 110.0);
    EXPECT_FALSE(single->isValid());
    single->fire();
    EXPECT_EQ(once, 1);
    every->invalidate();
}

TEST_F(RunLoopTest, ATimerMayInvalidateItselfOrMoveItsFireDate) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(1, true, [&](Timer& self) {
        if (++fired == 2)
            self.invalidate();
        else
            self.setFireDate(clock->now() + 5);
    });
    clock->advance(1);
    RunLoop::main()->runUntilIdle();
    // The block set 101 + 5 = 106 while the timer was firing, and that has to win over the regular
    // next date of 102.
    EXPECT_DOUBLE_EQ(timer->fireDate(), 106.0);
    clock->advance(5);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, NonPositiveIntervalsBecomeATenthOfAMillisecond) {
    // Only the repeating timer gets the smallest interval in place of -3. A one-shot has no
    // period, so it reports 0 even though 2 was given.
    auto timer = Timer::make(-3, true, [](Timer&) {});
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.0001);
    EXPECT_DOUBLE_EQ(Timer::make(2, false, [](Timer&) {})->timeInterval(), 0.0);
}

TEST(RunLoopRealTimeTest, WorkPostedFromAnotherThreadWakesAndRunsOnTheMainLoop) {
    std::atomic<bool> ranOnMain{false};
    std::thread poster([&] {
        EXPECT_FALSE(plat::isMainThread());
        RunLoop::main()->perform([&] { ranOnMain = plat::isMainThread(); });
    });
    // The main thread may already be asleep in the loop when the block is posted, so posting has
    // to wake it. The limit of 30 ends the wait if it does not.
    EXPECT_TRUE(RunLoop::main()->runUntil([&] { return ranOnMain.load(); }, 30));
    poster.join();
}

TEST(RunLoopRealTimeTest, StopFromAnotherThreadEndsRun) {
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RunLoop::main()->stop();
    });
    auto start = std::chrono::steady_clock::now();
    RunLoop::main()->run(60);
    // Half of the 60 seconds asked for is enough to tell a stopped run from one that reached its
    // end, without depending on exact timing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    stopper.join();
}

TEST(RunLoopRealTimeTest, RunForSleepsUntilTheEnd) {
    auto start = std::chrono::steady_clock::now();
    RunLoop::main()->run(0.05);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(RunLoopRealTimeTest, ReadableDescriptorCallsItsHandlerUntilRemoved) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    auto loop = RunLoop::main();
    auto id = loop->addFileDescriptorSource(fds[0], [&] {
        char buffer[16];
        auto n = read(fds[0], buffer, sizeof buffer);
        // Leaves out end of file and errors; a result of -1 would turn into a huge length in the
        // cast.
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    loop->runUntilIdle();
    EXPECT_EQ(received, "");
    std::thread writer([&] { ASSERT_EQ(write(fds[1], "abc", 3), 3); });
    EXPECT_TRUE(loop->runUntil([&] { return received == "abc"; }, 30));
    writer.join();
    loop->removeFileDescriptorSource(id);
    // This byte stays unread in the pipe. The descriptor is readable again, but with its source
    // removed the handler must not run and add to received.
    ASSERT_EQ(write(fds[1], "z", 1), 1);
    loop->runUntilIdle();
    EXPECT_EQ(received, "abc");
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoopRealTimeTest, EachThreadHasItsOwnLoop) {
    auto mainLoop = RunLoop::current();
    EXPECT_EQ(mainLoop, RunLoop::main());
    std::thread other([&] {
        auto loop = RunLoop::current();
        EXPECT_NE(loop, RunLoop::main());
        EXPECT_EQ(loop, RunLoop::current());
        int fired = 0;
        // The timer goes to the calling thread's loop, which is why this thread can drive it. The
        // main loop could not fire it, as the main thread is waiting in join.
        auto timer = Timer::scheduledTimer(0.001, false, [&](Timer&) { ++fired; });
        EXPECT_TRUE(loop->runUntil([&] { return fired == 1; }, 30));
    });
    other.join();
}

TEST(RunLoopDeathTest, RunningAnotherThreadsLoopStops) {
    EXPECT_DEATH(
        {
            std::thread other([] { RunLoop::main()->runUntilIdle(); });
            other.join();
        },
        "RunLoop::runUntilIdle called off the loop's own thread");
}

TEST(RunLoopDeathTest, AnExceptionEscapingABlockStops) {
    // Unlike sync on a queue, the loop does not pass the exception on to its caller; the process
    // ends with the message.
    EXPECT_DEATH(
        {
            RunLoop::main()->perform([] { throw std::runtime_error("boom"); });
            RunLoop::main()->runUntilIdle();
        },
        "uncaught exception in a block on a run loop: boom");
}

TEST(RunLoopDeathTest, ATimerBelongsToOneLoop) {
    // scheduledTimer has already added the timer to the main thread's loop. Adding it there again
    // would be harmless, but the other thread's loop is a different one.
    EXPECT_DEATH(
        {
            auto timer = Timer::scheduledTimer(1, false, [](Timer&) {});
            std::thread other([&] { RunLoop::current()->add(timer); });
            other.join();
        },
        "a timer can be added to one run loop only");
}

} // namespace
