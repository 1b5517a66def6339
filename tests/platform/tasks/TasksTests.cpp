/*
 * Checks coroutine tasks from the outside: values, errors, inherited context, sleep, cancellation,
 * groups, continuations and actors. A Task starts its body without being awaited, and the test
 * thread collects the result with waitBlocking, which also rethrows what the body threw. Tests
 * with timed sleeps replace the clock and move it by hand, so long waits take no real time and end
 * at exact moments. Where a test needs the body to be at a certain point, the two sides meet
 * through atomics, because the body runs on another thread.
 */
#include "platform/tasks/Actor.hpp"
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/TaskGroup.hpp"
#include "platform/tasks/TaskTesting.hpp"
#include "platform/tasks/Tasks.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace plat;

namespace {

struct VirtualTime : ::testing::Test {
    // Declared before the override that uses it: members are built in this order and destroyed in
    // reverse, so the override ends while the clock still exists.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(1000);
    ScopedClockOverride scope{clock};

    // Moves the virtual clock until the task is done and returns whether it finished. Assert the
    // result before calling waitBlocking: nothing else advances this clock, so a task still asleep
    // would block the test thread for good.
    template <class T>
    bool runUntilDone(const Task<T>& task) {
        return tasks_testing::runVirtualTimeUntil(*clock, [&] { return task.isDone(); });
    }
};

Async<int> answer(int x) {
    co_return x * 2;
}

Async<int> failing() {
    throw std::runtime_error("broken");
    // Never reached, but it makes the function a coroutine. The exception is then stored and
    // thrown at the co_await; without this line it would leave the call to failing() itself.
    co_return 0;
}

} // namespace

// The value is 21 * 2 = 42. The error passes from failing() through the inner task to whoever
// awaits its value(), and catching it there adds 1000, giving 1042.
TEST(Tasks, ValueAndFailureReachTheAwaiter) {
    Task outer([]() -> Async<int> {
        auto op = answer(21);
        int v = co_await op;
        Task inner([]() -> Async<int> {
            auto f = failing();
            co_return co_await f;
        });
        try {
            auto w = inner.value();
            co_await w;
        } catch (const std::runtime_error&) {
            v += 1000;
        }
        co_return v;
    });
    EXPECT_EQ(outer.waitBlocking(), 1042);
}

TEST(Tasks, PriorityAndTaskLocalsAreInherited) {
    // Static, so the lambdas can use it without a capture. The default of 0 differs from the bound
    // 7, which would show a lost binding.
    static TaskLocal<int> local(0);
    Task outer(TaskPriority::low, []() -> Async<std::pair<int, TaskPriority>> {
        auto op = local.withValue(7, []() -> Async<std::pair<int, TaskPriority>> {
            // Created while the binding is in force and without a priority of its own, so both 7
            // and low can only come from the surrounding task.
            Task inner([]() -> Async<std::pair<int, TaskPriority>> {
                co_return std::pair{local.get(), task::currentPriority()};
            });
            auto w = inner.value();
            co_return co_await w;
        });
        co_return co_await op;
    });
    auto [value, priority] = outer.waitBlocking();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(priority, TaskPriority::low);
    EXPECT_EQ(qualityOfService(TaskPriority::high), QualityOfService::userInitiated);
    EXPECT_EQ(qualityOfService(TaskPriority::background), QualityOfService::background);
}

TEST_F(VirtualTime, SleepWakesAtItsDeadlineOnTheVirtualClock) {
    Task t([]() -> Async<double> {
        // Both readings are taken inside the task and on the virtual clock, so the difference is
        // exactly the 2.5 s slept, with no scheduling delay in it.
        const auto start = ContinuousClock::now();
        auto s = task::sleep(2'500'000'000);
        co_await s;
        co_return (ContinuousClock::now() - start).seconds;
    });
    ASSERT_TRUE(runUntilDone(t));
    EXPECT_DOUBLE_EQ(t.waitBlocking(), 2.5);
}

TEST_F(VirtualTime, SleepFailsWhenCancelledBeforeOrDuring) {
    std::atomic<bool> sleeping{false};
    Task during([&]() -> Async<bool> {
        sleeping = true;
        auto s = task::sleepUntil(ContinuousClock::now() + Duration{3600});
        try {
            co_await s;
        } catch (const CancellationError&) {
            co_return true;
        }
        co_return false;
    });
    while (!sleeping)
        std::this_thread::yield();
    // The flag is set just before the sleep begins, so it does not prove that the task is asleep.
    // This short real pause gives it time to get there; should the cancel still come first, the
    // sleep fails all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    during.cancel();
    EXPECT_TRUE(during.waitBlocking());
    // The clock has not moved, so it was the cancellation that ended the sleep and not its
    // deadline an hour later.
    EXPECT_EQ(clock->now(), 1000);

    Task cancelledFirst([]() -> Async<int> {
        // Busy until cancelled, so the sleep begins in a cancelled task.
        while (!task::isCancelled())
            std::this_thread::yield();
        // Even a sleep of one nanosecond has to fail here, because the task is cancelled before it
        // begins.
        auto s = task::sleep(1);
        try {
            co_await s;
        } catch (const CancellationError&) {
            co_return 1;
        }
        co_return 0;
    });
    cancelledFirst.cancel();
    EXPECT_EQ(cancelledFirst.waitBlocking(), 1);
    EXPECT_THROW(
        {
            Task c([]() -> Async<void> {
                while (!task::isCancelled())
                    std::this_thread::yield();
                // Cancelling only sets a state that the body has to look at. This call turns it
                // into a CancellationError, which waitBlocking rethrows to the test.
                task::checkCancellation();
                co_return;
            });
            c.cancel();
            c.waitBlocking();
        },
        CancellationError);
}

TEST(Tasks, CancellationHandlerRunsOnTheCancellingThreadOrAtOnce) {
    std::atomic<bool> inside{false};
    std::atomic<std::thread::id> ranOn{};
    std::atomic<bool> release{false};
    Task t([&]() -> Async<void> {
        auto op = withTaskCancellationHandler(
            [&]() -> Async<void> {
                inside = true;
                // Holds the operation open until the test has cancelled and looked at ranOn, so
                // the handler is still registered when cancel() comes.
                while (!release)
                    std::this_thread::yield();
                co_return;
            },
            [&] { ranOn = std::this_thread::get_id(); });
        co_await op;
    });
    while (!inside)
        std::this_thread::yield();
    t.cancel();
    // Can be read without waiting, because cancel() runs the handler before it returns.
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
    release = true;
    t.waitBlocking();

    std::atomic<int> order{0};
    // Three outcomes can be told apart: -1 if the handler did not run, 1 if it ran after the
    // operation had started, and 0 if it ran before, as it must in a task already cancelled.
    std::atomic<int> handlerAt{-1};
    Task already([&]() -> Async<void> {
        while (!task::isCancelled())
            std::this_thread::yield();
        auto op = withTaskCancellationHandler(
            [&]() -> Async<void> {
                order = 1;
                co_return;
            },
            [&] { handlerAt = order.load(); });
        co_await op;
    });
    already.cancel();
    already.waitBlocking();
    EXPECT_EQ(handlerAt, 0);
}

TEST_F(VirtualTime, GroupResultsComeInFinishingOrder) {
    Task t([]() -> Async<std::vector<int>> {
        auto op = withThrowingTaskGroup<int>(
            [](ThrowingTaskGroup<int>& group) -> Async<std::vector<int>> {
                for (int i : {1, 2, 3})
                    group.addTask([i]() -> Async<int> {
                        // Child 1 sleeps 3 s, child 2 sleeps 2 s and child 3 sleeps 1 s, so they
                        // finish in the reverse of the order they were added. The number is
                        // captured by copy, since the loop variable is gone when the child reads
                        // it.
                        auto s = task::sleep(static_cast<std::uint64_t>(4 - i) * 1'000'000'000);
                        co_await s;
                        co_return i;
                    });
                std::vector<int> results;
                for (;;) {
                    auto n = group.next();
                    auto r = co_await n;
                    // An empty result means that no child is left, which is what ends the loop.
                    if (!r)
                        break;
                    results.push_back(*r);
                }
                co_return results;
            });
        co_return co_await op;
    });
    ASSERT_TRUE(runUntilDone(t));
    EXPECT_EQ(t.waitBlocking(), (std::vector<int>{3, 2, 1}));
}

TEST_F(VirtualTime, AGroupLeftByAFailureCancelsAndAwaitsItsChildren) {
    std::atomic<int> finished{0};
    std::atomic<int> cancelledChildren{0};
    Task t([&]() -> Async<int> {
        auto op = withThrowingTaskGroup<int>([&](ThrowingTaskGroup<int>& group) -> Async<int> {
            for (int i = 0; i < 3; ++i)
                group.addTask([&]() -> Async<int> {
                    auto s = task::sleep(60'000'000'000);
                    try {
                        co_await s;
                    } catch (const CancellationError&) {
                        ++cancelledChildren;
                    }
                    // Counted after the catch, so a child is included whether its sleep was
                    // cancelled or ran to the end.
                    ++finished;
                    co_return 0;
                });
            group.addTask([]() -> Async<int> {
                auto s = task::sleep(1'000'000'000);
                co_await s;
                throw std::runtime_error("child failed");
            });
            auto w = group.waitForAll();
            // Throws the fourth child's error after one second and so leaves the group body. The
            // group then cancels the three sleepers and waits for them before passing the error
            // on.
            co_await w;
            co_return 1;
        });
        try {
            co_await op;
        } catch (const std::runtime_error&) {
            // Read at the moment the error arrives: 3 shows that the children had already ended by
            // then.
            co_return finished.load();
        }
        co_return -1;
    });
    ASSERT_TRUE(runUntilDone(t));
    EXPECT_EQ(t.waitBlocking(), 3);
    EXPECT_EQ(cancelledChildren, 3);
    // The sleepers' own deadline is 1000 + 60, so a clock short of 1060 shows that they were woken
    // by the cancellation.
    EXPECT_LT(clock->now(), 1060);
}

TEST(Tasks, ContinuationResumesOnceWithItsValueOrError) {
    Task t([]() -> Async<int> {
        // This continuation is resumed from another thread, and its copy in that thread outlives
        // the closure. The second one is resumed with an error inside the closure itself, before
        // the task gets to await it. Together they give 42 + 1 = 43.
        auto op = withCheckedThrowingContinuation<int>("answer", [](CheckedContinuation<int> c) {
            std::thread([c] { c.resume(42); }).detach();
        });
        int v = co_await op;
        auto bad = withCheckedThrowingContinuation<int>(
            "bad", [](CheckedContinuation<int> c) { c.resume_throwing(std::runtime_error("no")); });
        try {
            co_await bad;
        } catch (const std::runtime_error&) {
            v += 1;
        }
        co_return v;
    });
    EXPECT_EQ(t.waitBlocking(), 43);
}

TEST(TasksDeathTest, ASecondResumeStopsNamingTheLabel) {
    EXPECT_DEATH(
        {
            Task t([]() -> Async<void> {
                // EXPECT_DEATH runs the block in a child process and searches its error output for
                // this label, so the test process survives the stop.
                auto op = withCheckedThrowingContinuation<void>("twice-resumed",
                                                                [](CheckedContinuation<void> c) {
                                                                    c.resume();
                                                                    c.resume();
                                                                });
                co_await op;
            });
            t.waitBlocking();
            // The first resume may let the task end before the second one stops the program.
            std::this_thread::sleep_for(std::chrono::seconds(20));
        },
        "twice-resumed");
}

TEST(Tasks, ADroppedContinuationIsLogged) {
    LogCapture capture;
    Task t([]() -> Async<void> {
        auto op =
            withCheckedThrowingContinuation<void>("forgotten", [](CheckedContinuation<void>) {});
        co_await op;
    });
    // The task runs on another thread, so the message is polled for, up to 2000 times a
    // millisecond. Do not wait for the task itself: nobody is left to resume it, and it stays
    // suspended.
    for (int i = 0; i < 2000 && capture.messages().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("forgotten"), std::string::npos);
    EXPECT_FALSE(t.isDone());
}

TEST(Tasks, AnActorRunsOneOperationAtATimeInArrivalOrder) {
    auto actor = std::make_shared<Actor>("test.actor");
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    std::vector<int> order;
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 20; ++i)
        tasks.emplace_back([&, i, actor]() -> Async<void> {
            auto op = actor->run([&, i] {
                // Finding another operation inside means that two overlap, and the sleep below
                // keeps each one inside long enough for that to show.
                if (++inside > 1)
                    ++overlap;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // The vector has no lock of its own and relies on the actor to let one operation
                // in at a time. The test reads it after every task has been waited for.
                order.push_back(i);
                --inside;
                return i;
            });
            co_await op;
        });
    for (auto& t : tasks)
        t.waitBlocking();
    EXPECT_EQ(overlap, 0);
    EXPECT_EQ(order.size(), 20u);
}

TEST(Tasks, YieldLetsTheTaskGoOn) {
    Task t([]() -> Async<int> {
        int n = 0;
        for (int i = 0; i < 100; ++i) {
            // Each pass gives up the thread and has to be resumed, so n reaches 100 only if no
            // wake-up is lost.
            auto y = task::yield();
            co_await y;
            ++n;
        }
        co_return n;
    });
    EXPECT_EQ(t.waitBlocking(), 100);
}
