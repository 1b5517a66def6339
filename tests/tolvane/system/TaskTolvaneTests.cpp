/*
 * Checks task helpers: asynchronous transforms and filters, sleeps, repeating loops, a task array
 * and a queue. Most tests use a fixture whose virtual clock starts at 1000 and moves when a test
 * drives it, so times can be compared almost exactly and an unmoved clock proves that nobody
 * waited. Work runs on other threads, hence the mutexes and atomics around recorded results. The
 * usual course is to start a task, let it settle in a known state, cancel it or move the clock,
 * then wait for its end and read what was recorded. A few tests use real time instead.
 */
#include "tolvane/system/AsyncTolvane.hpp"
#include "tolvane/system/TaskArray.hpp"
#include "tolvane/system/TaskTolvane.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/log/Logger.hpp"
#include "platform/tasks/TaskTesting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace plat;

namespace {

double now() {
    return ContinuousClock::now().seconds;
}

// Replaces the clock and records the log for one test. The clock must be declared before scope,
// which is initialised from it.
struct TaskTimings : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(1000);
    ScopedClockOverride scope{clock};
    LogCapture capture;

    // Moves virtual time forward until the condition holds. The result tells whether it ever did,
    // so callers assert it before they block on a task.
    bool runUntil(const std::function<bool()>& done) {
        return tasks_testing::runVirtualTimeUntil(*clock, done);
    }
    template <class T>
    bool runUntilDone(const Task<T>& task) {
        return runUntil([&] { return task.isDone(); });
    }
    // Waits in real time until no job runs, the clock standing still.
    void settle() {
        // One reading of zero is not enough, since a job may be queued just after it. Three rounds
        // with a short real pause give such followers time to run; virtual sleeps stay pending
        // throughout.
        for (int i = 0; i < 3; ++i) {
            while (tasks_testing::runningJobs() != 0)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Texts are private in the log's shown form: the revealed one counts.
    bool logged(const std::string& message) const {
        auto all = capture.entries();
        return std::any_of(all.begin(), all.end(),
                           [&](const LogEntry& e) { return e.revealedMessage == message; });
    }
};

// Elements one after another, failing after `failAfter` of them when set.
struct Numbers {
    std::vector<std::optional<int>> items;
    std::optional<std::size_t> failAfter;
    std::size_t position = 0;
    // The outer optional says whether there is a further element, the inner one whether that
    // element has a value, so an empty element does not end the sequence.
    Async<std::optional<std::optional<int>>> next() {
        // Tested before the end of the items: with failAfter 2 the elements at 0 and 1 are
        // delivered and the third call throws.
        if (failAfter && position == *failAfter)
            throw std::runtime_error("sequence failed");
        if (position == items.size())
            co_return std::nullopt;
        co_return items[position++];
    }
};

// Runs a coroutine lambda as a task and waits for it on the test's thread, handing back its
// result. An exception from the task comes out here, which the failing sequence below relies on.
template <class F>
auto blocking(F f) {
    Task t(std::move(f));
    return t.waitBlocking();
}

} // namespace

TEST(AsyncOptional, TransformsRunOnlyForAValue) {
    std::atomic<int> calls{0};
    auto twice = [&](int x) -> Async<int> {
        ++calls;
        co_return 2 * x;
    };
    auto none = [&](int) -> Async<std::optional<std::string>> {
        ++calls;
        co_return std::nullopt;
    };
    auto [a, b, c, d] = blocking(
        [&]()
            -> Async<std::tuple<std::optional<int>, std::optional<int>, std::optional<std::string>,
                                std::optional<std::optional<std::string>>>> {
            auto op1 = tz::map_async(std::optional<int>(), twice);
            auto r1 = co_await op1;
            auto op2 = tz::map_async(std::optional<int>(4), twice);
            auto r2 = co_await op2;
            // compactMap_async folds the transform's empty result into a single empty optional,
            // while map_async below keeps both layers.
            auto op3 = tz::compactMap_async(std::optional<int>(4), none);
            auto r3 = co_await op3;
            // A transform whose result is itself an empty optional: wrapped once more.
            auto op4 = tz::map_async(std::optional<int>(1), none);
            auto r4 = co_await op4;
            co_return std::tuple{r1, r2, r3, r4};
        });
    EXPECT_EQ(a, std::nullopt);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c, std::nullopt);
    // The outer layer says that the transform ran, the inner one that it gave nothing.
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, std::nullopt);
    // Three calls for four operations: the first had no value to transform, so twice was not
    // called for it.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(tz::wrapped(std::optional<int>(3)), 3);
}

TEST(AsyncSequenceHelpers, CollectAndCompactAndCollect) {
    struct Case {
        std::vector<std::optional<int>> items;
        std::optional<std::size_t> failAfter;
        std::vector<int> compacted;
        bool fails;
    };
    const Case cases[] = {
        {{}, std::nullopt, {}, false},
        {{1, std::nullopt, 3}, std::nullopt, {1, 3}, false},
        {{1, 2, 3}, 2, {}, true},
    };
    for (const auto& c : cases) {
        auto run = [&]() -> Async<std::pair<std::size_t, std::vector<int>>> {
            // Each helper gets a sequence of its own, because next() moves the position and a used
            // one would have nothing left to give.
            Numbers all{c.items, c.failAfter};
            auto op = tz::collect(all);
            auto collected = co_await op;
            Numbers some{c.items, c.failAfter};
            auto op2 = tz::compactAndCollect(some);
            auto compacted = co_await op2;
            co_return std::pair{collected.size(), compacted};
        };
        if (c.fails) {
            EXPECT_THROW(blocking(run), std::runtime_error);
        } else {
            auto [count, compacted] = blocking(run);
            // collect keeps empty elements: for 1, empty, 3 it counts three, while the compacted
            // list is 1, 3.
            EXPECT_EQ(count, c.items.size());
            EXPECT_EQ(compacted, c.compacted);
        }
    }
}

TEST_F(TaskTimings, AsyncfilterGivesTheAcceptedInFinishingOrder) {
    std::atomic<int> started{0};
    Task t([&]() -> Async<std::vector<int>> {
        auto empty = tz::asyncfilter(std::vector<int>{}, [&](int) -> Async<bool> {
            ++started;
            co_return true;
        });
        auto none = co_await empty;
        EXPECT_TRUE(none.empty());
        auto op = tz::asyncfilter(std::vector<int>{1, 2, 3, 4, 5, 6}, [](int x) -> Async<bool> {
            // The sleeps shrink as x grows: 6 ends after about 1.67 seconds, 4 after 2.5 and 2
            // after 5. The accepted numbers therefore come out as 6, 4, 2, the reverse of their
            // input order.
            auto s = tz::Task_sleep(10.0 / x);
            co_await s;
            co_return x % 2 == 0;
        });
        co_return co_await op;
    });
    ASSERT_TRUE(runUntilDone(t));
    EXPECT_EQ(t.waitBlocking(), (std::vector<int>{6, 4, 2}));
    // Belongs to the empty input above, for which the predicate must not be called.
    EXPECT_EQ(started, 0);
}

TEST_F(TaskTimings, AsyncfilterFailsOnlyOnceEveryChildHasFinished) {
    std::atomic<int> ended{0};
    // Starts at -1, so that a failure which never arrives cannot be mistaken for a count.
    std::atomic<int> endedAtFailure{-1};
    Task t([&]() -> Async<void> {
        auto op = tz::asyncfilter(std::vector<int>{1, 2, 3, 4}, [&](int x) -> Async<bool> {
            // Child 2 fails after one second while the others still have 100, 300 and 400 seconds
            // to go.
            if (x == 2) {
                auto s = tz::Task_sleep(1);
                co_await s;
                throw std::runtime_error("predicate failed");
            }
            // Swallows the cancellation, so these end at once when cancelled.
            auto s = tz::q::ration(100.0 * x);
            co_await s;
            ++ended;
            co_return true;
        });
        try {
            co_await op;
        } catch (const std::runtime_error&) {
            // Read at the moment the exception arrives: 3 means the other children had already
            // ended by then. Had it come earlier, they could still be using the variables captured
            // by reference.
            endedAtFailure = ended.load();
        }
    });
    ASSERT_TRUE(runUntilDone(t));
    t.waitBlocking();
    EXPECT_EQ(endedAtFailure, 3);
    // Child 1 would have ended by itself at 1100, so an earlier time shows that the others were
    // cancelled and not waited out.
    EXPECT_LT(now(), 1100);
}

TEST_F(TaskTimings, ForeverLoopPeriodIsRunningTimePlusEvery) {
    std::mutex m;
    std::vector<std::pair<std::int64_t, double>> calls;
    auto loop = tz::Task_delayed(std::nullopt, Duration{1}, std::nullopt,
                                 [&](std::int64_t round) -> Async<void> {
                                     {
                                         std::lock_guard lock(m);
                                         calls.emplace_back(round, now());
                                     }
                                     // Two seconds of work and one second of pause make a period
                                     // of three, so the rounds begin at 1000, 1003 and 1006.
                                     auto work = tz::q::ration(2.0);
                                     co_await work;
                                 });
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(m);
        return calls.size() == 3;
    }));
    // Lets the third round reach its sleep before the cancellation, with the clock standing still.
    settle();
    loop.cancel();
    ASSERT_TRUE(runUntilDone(loop));
    std::lock_guard lock(m);
    ASSERT_GE(calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].first, static_cast<std::int64_t>(i));
        EXPECT_DOUBLE_EQ(calls[i].second, 1000 + 3.0 * static_cast<double>(i));
    }
    // The number logged is the count of rounds begun, here one more than the last index passed to
    // the operation.
    EXPECT_TRUE(
        logged("Cancelled forever loop taske at round " + std::to_string(calls.size()) + "."));
}

TEST_F(TaskTimings, ForeverLoopCancelledInItsDelayOperationOrPause) {
    enum class When { delay, operation, pause };
    struct Case {
        When when;
        std::optional<Duration> delayed;
        int calls;
    };
    // A first delay of ten seconds keeps the operation from running at all, hence round 0. The
    // other two cases have begun one round when they are cancelled.
    for (const auto& c :
         {Case{When::delay, Duration{10}, 0}, Case{When::operation, std::nullopt, 1},
          Case{When::pause, std::nullopt, 1}}) {
        capture.clear();
        std::atomic<int> calls{0};
        std::atomic<int> finished{0};
        auto loop = tz::Task_delayed(c.delayed, Duration{10}, std::nullopt,
                                     [&](std::int64_t) -> Async<void> {
                                         ++calls;
                                         auto work = tz::q::ration(5.0);
                                         co_await work;
                                         ++finished;
                                     });
        if (c.when == When::pause) {
            // Moves the clock just past the five seconds of work; the settling below then takes
            // the loop into its pause of ten.
            ASSERT_TRUE(runUntil([&] { return finished == 1; }));
        }
        settle();
        if (c.when == When::operation) {
            ASSERT_EQ(calls, 1);
        }
        const double before = clock->now();
        loop.cancel();
        ASSERT_TRUE(runUntilDone(loop));
        EXPECT_EQ(calls, c.calls);
        // The operation's sleep returns quietly on cancellation, so a round that has begun also
        // runs to its end.
        EXPECT_EQ(finished, c.calls);
        // The clock has not moved: the loop ended at once and did not sit out its delay, work or
        // pause.
        EXPECT_EQ(clock->now(), before);
        EXPECT_TRUE(
            logged("Cancelled forever loop taske at round " + std::to_string(c.calls) + "."));
    }
}

TEST_F(TaskTimings, SleepsInACancelledTask) {
    Task t([]() -> Async<std::vector<std::string>> {
        // Holds the task until the cancellation has arrived, so that each sleep below starts in a
        // task already cancelled.
        while (!task::isCancelled())
            std::this_thread::yield();
        std::vector<std::string> outcomes;
        auto r = tz::q::ration(10.0);
        co_await r;
        outcomes.push_back("ration returned");
        // Even lengths of zero and less report the cancellation, so it is looked at before the
        // length can cut the sleep short.
        for (double seconds : {10.0, 0.0, -1.0}) {
            auto s = tz::Task_sleep(seconds);
            try {
                co_await s;
                outcomes.push_back("slept");
            } catch (const CancellationError&) {
                outcomes.push_back("cancelled");
            }
        }
        auto m = tz::Task_sleep_milliTolerance(10.0);
        try {
            co_await m;
        } catch (const CancellationError&) {
            outcomes.push_back("cancelled");
        }
        co_return outcomes;
    });
    t.cancel();
    EXPECT_EQ(t.waitBlocking(), (std::vector<std::string>{"ration returned", "cancelled",
                                                          "cancelled", "cancelled", "cancelled"}));
    EXPECT_EQ(clock->now(), 1000);
}

TEST_F(TaskTimings, SleepLengths) {
    struct Case {
        double seconds;
        double slept;
    };
    // Lengths are cut to whole nanoseconds, 1.5 to 1. Zero, negative and NaN lengths do not sleep
    // at all.
    for (const auto& c : {Case{0.0000000015, 1e-9}, Case{2.5, 2.5}, Case{0, 0}, Case{-3, 0},
                          Case{std::nan(""), 0}}) {
        Task t([&]() -> Async<double> {
            const double start = now();
            auto s = tz::Task_sleep(c.seconds);
            co_await s;
            co_return now() - start;
        });
        ASSERT_TRUE(runUntilDone(t));
        // Near 1000, neighbouring doubles lie about 1.1e-13 apart, so the difference of two clock
        // readings can still tell 1 ns from 1.5 ns within this tolerance.
        EXPECT_NEAR(t.waitBlocking(), c.slept, 1e-11) << c.seconds;
    }
    Task tolerant([]() -> Async<double> {
        const double start = now();
        auto s = tz::Task_sleep_milliTolerance(0.25);
        co_await s;
        auto r = tz::q::ration(Duration{0.5});
        co_await r;
        co_return now() - start;
    });
    ASSERT_TRUE(runUntilDone(tolerant));
    EXPECT_NEAR(tolerant.waitBlocking(), 0.75, 1e-9);
}

TEST_F(TaskTimings, InfiniteSleepsLastUntilCancelled) {
    Task t([]() -> Async<bool> {
        // Far beyond what a 64-bit count of nanoseconds can hold. It must act as a sleep without
        // end and not wrap round to a short one.
        auto s = tz::Task_sleep(1e300);
        try {
            co_await s;
        } catch (const CancellationError&) {
            co_return true;
        }
        co_return false;
    });
    settle();
    EXPECT_FALSE(t.isDone());
    t.cancel();
    EXPECT_TRUE(t.waitBlocking());
}

TEST_F(TaskTimings, DispatchedSleepIgnoresCancellationAndLeavesNoTimer) {
    Task t([]() -> Async<double> {
        const double start = now();
        auto s = tz::Task_sleep_dispatched(DispatchTimeInterval::milliseconds(200));
        co_await s;
        co_return now() - start;
    });
    // Cancelled at the start, yet the task has to stay asleep for its full 200 milliseconds of
    // virtual time.
    t.cancel();
    // The count is read through an asynchronous call, so each reading runs in a small task of its
    // own.
    auto count = [] {
        Task c([]() -> Async<std::size_t> {
            auto op = tz::detail::retainedTimerCount();
            co_return co_await op;
        });
        return c.waitBlocking();
    };
    // The timer is registered on another thread, so this polls in real time, up to 5000 times,
    // before the count is asserted.
    for (int i = 0; i < 5000 && count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(count(), 1u);
    settle();
    EXPECT_FALSE(t.isDone());
    // Stops one millisecond short of the deadline to show that the sleep does not end early.
    clock->advance(0.199);
    settle();
    EXPECT_FALSE(t.isDone());
    // A little past, so that rounding of the sums cannot leave the clock short of the deadline.
    clock->advance(0.001 + 1e-9);
    EXPECT_NEAR(t.waitBlocking(), 0.2, 1e-6);
    // The timer may be let go shortly after the sleeper wakes, so its removal is polled for as
    // well.
    for (int i = 0; i < 5000 && count() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(count(), 0u);
}

// An interval of never has no deadline to wait for, so the process stops instead of sleeping
// without end. The wait inside the block keeps it alive until the task gets that far.
TEST(TaskTolvaneDeathTest, DispatchedSleepWithNeverStops) {
    EXPECT_DEATH(
        {
            Task t([]() -> Async<void> {
                auto s = tz::Task_sleep_dispatched(DispatchTimeInterval::never());
                co_await s;
            });
            t.waitBlocking();
        },
        "never");
}

TEST(TaskTolvane, HardYieldingSleepsZentelSteps) {
    // Each step lasts at least 100 real milliseconds, so 3 gives 300 or more. Zero and negative
    // counts return without sleeping.
    for (std::int64_t zentel : {0, -2, 3}) {
        const auto start = std::chrono::steady_clock::now();
        Task t([zentel]() -> Async<void> {
            auto s = tz::Task_sleep_hard_yielding(zentel);
            co_await s;
        });
        // The cancellation must not shorten the sleep; the lower bound below would otherwise fail
        // for 3.
        t.cancel();
        t.waitBlocking();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (zentel > 0)
            EXPECT_GE(ms, 100 * zentel);
        else
            EXPECT_LT(ms, 100);
    }
}

TEST_F(TaskTimings, CancelAndGetValueWaitsForTheEnd) {
    std::atomic<bool> ended{false};
    Task worker([&]() -> Async<void> {
        auto s = tz::q::ration(30.0);
        co_await s;
        // A second wait after the cancelled one: ended is set only once the worker has run on past
        // both, so a helper that returned right after cancelling could read false.
        auto more = tz::q::ration(0.0);
        co_await more;
        ended = true;
    });
    settle();
    Task stopper([&]() -> Async<bool> {
        auto op = tz::cancelAndGetValue(worker);
        co_await op;
        // Already finished: returns at once.
        auto again = tz::cancelAndGetValue(worker);
        co_await again;
        co_return ended.load();
    });
    ASSERT_TRUE(runUntilDone(stopper));
    EXPECT_TRUE(stopper.waitBlocking());
    // The thirty seconds were not waited out; the cancellation cut the sleep short.
    EXPECT_EQ(clock->now(), 1000);
}

TEST(TaskTolvane, ForeverLoopOnTheRealClock) {
    std::mutex m;
    std::vector<double> starts;
    auto loop = tz::Task_delayed(std::nullopt, Duration{0.05}, TaskPriority::high,
                                 [&](std::int64_t) -> Async<void> {
                                     std::lock_guard lock(m);
                                     starts.push_back(now());
                                     // Makes the lambda a coroutine; without a co_ keyword in it
                                     // the body would be a plain function with no Async to return.
                                     co_return;
                                 });
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard lock(m);
            if (starts.size() >= 3)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Waits until the loop has really ended. It uses m and starts by reference, and both go out of
    // scope with this test.
    Task stop([&]() -> Async<void> {
        auto op = tz::cancelAndGetValue(loop);
        co_await op;
    });
    stop.waitBlocking();
    std::lock_guard lock(m);
    ASSERT_GE(starts.size(), 3u);
    // Only a lower bound holds on the real clock, since a busy machine may start a round late.
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 0.05);
}

TEST_F(TaskTimings, OngoingTaskInfoCountsAndTimesLaps) {
    tz::OngoingTaskInfo named("sync");
    tz::OngoingTaskInfo unnamed;
    // 3725 seconds are 1:02:05; the two seconds below make it 1:02:07. advance() returns the time
    // since the previous lap and counts the round, while desc() shows the time since the object
    // was made.
    clock->advance(3725);
    EXPECT_EQ(named.advance().seconds, 3725);
    clock->advance(2);
    EXPECT_EQ(named.advance().seconds, 2);
    EXPECT_EQ(named.runde, 2);
    EXPECT_EQ(named.desc(), "ogi.sync(1:02:07, round 2)");
    EXPECT_EQ(unnamed.desc(), "ogi(1:02:07, round 0)");
    // The total is now 103727 seconds, which is 28 hours, 48 minutes and 47 seconds: hours go past
    // 24 and do not turn into days.
    clock->advance(100000);
    EXPECT_EQ(unnamed.desc(), "ogi(28:48:47, round 0)");
}

TEST_F(TaskTimings, TaskArrayForeverLoopHandsOutRoundsAndLaps) {
    tz::TaskArray array("loops");
    std::mutex m;
    std::vector<tz::OngoingTaskInfo> seen;
    array.append(std::nullopt, Duration{1}, std::nullopt, std::string("tick"),
                 [&](tz::OngoingTaskInfo info) -> Async<void> {
                     {
                         std::lock_guard lock(m);
                         seen.push_back(info);
                     }
                     auto work = tz::q::ration(2.0);
                     co_await work;
                 });
    EXPECT_TRUE(logged("Appending forever loop operation 'tick'."));
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(m);
        return seen.size() == 2;
    }));
    settle();
    // The loop has no end of its own, so without this the wait for all tasks below would not
    // finish.
    array.cancelAll();
    Task wait([&]() -> Async<void> {
        auto op = array.waitForAll();
        co_await op;
    });
    ASSERT_TRUE(runUntilDone(wait));
    std::lock_guard lock(m);
    // Rounds are counted from 1 here, whereas Task_delayed passes an index that starts at 0.
    EXPECT_EQ(seen[0].runde, 1);
    EXPECT_EQ(seen[1].runde, 2);
    // Two seconds of work and one of pause, measured from one round's start to the next.
    EXPECT_DOUBLE_EQ(seen[1].lapDuration.seconds, 3);
    EXPECT_TRUE(logged("Cancelled forever loop operation 'tick' at round " +
                       std::to_string(seen.size()) + "."));
    // A finished task stays in the array; ending does not remove it.
    EXPECT_EQ(array.tasks().size(), 1u);
}

TEST_F(TaskTimings, CancellingAWaitForAllCancelsTheArray) {
    tz::TaskArray array("workers");
    array.append(Duration{5}, Duration{1}, std::nullopt, std::nullopt,
                 [](tz::OngoingTaskInfo) -> Async<void> { co_return; });
    // Waiting for an array without tasks must return by itself: nobody moves the clock here.
    Task emptyWait([]() -> Async<void> {
        tz::TaskArray none("none");
        auto op = none.waitForAll();
        co_await op;
    });
    emptyWait.waitBlocking();

    Task wait([&]() -> Async<void> {
        auto op = array.waitForAll();
        co_await op;
    });
    // Twenty virtual seconds pass and the wait still holds, as the loop runs until it is
    // cancelled.
    ASSERT_TRUE(runUntil([&] { return clock->now() > 1020; }));
    EXPECT_FALSE(wait.isDone());
    // Cancelling the waiting task passes on to the array and its loops, which is what lets the
    // wait end.
    wait.cancel();
    ASSERT_TRUE(runUntilDone(wait));
    EXPECT_TRUE(logged("Cancelled task array 'workers'."));
    EXPECT_TRUE(array.tasks()[0].isDone());
    auto all = capture.entries();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const LogEntry& e) {
        // The round reached depends on how far the clock had run, so the text is compared up to
        // the number.
        return e.revealedMessage.starts_with(
            "Cancelled forever loop operation <unnamed> at round ");
    }));
}

TEST_F(TaskTimings, TaskQueueRunsBlocksInOrderWhateverTheyDo) {
    std::mutex m;
    std::vector<std::string> events;
    auto note = [&](std::string e) {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
    };
    Task first([&]() -> Async<void> {
        auto s = tz::q::ration(1.0);
        co_await s;
        note("previous");
    });
    // The queue starts behind an existing task: A may not begin before first has ended.
    auto queue = std::make_shared<tz::TaskQueue>(first);
    Task appender([&]() -> Async<void> {
        auto a = queue->append([&]() -> Async<void> {
            note("A starts");
            auto s = tz::q::ration(10.0);
            co_await s;
            note("A ends");
        });
        co_await a;
        auto b = queue->append([&]() -> Async<void> {
            note("B");
            // The failure is logged and goes no further, so C still gets its turn.
            throw std::runtime_error("B broke");
            // Never reached, but it makes the lambda a coroutine, so that the exception is thrown
            // when the block runs and not while it is being called.
            co_return;
        });
        co_await b;
        auto c = queue->append([&]() -> Async<void> {
            note("C");
            co_return;
        });
        co_await c;
    });
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(m);
        // One event from the first task, two from A and one each from B and C.
        return events.size() == 5;
    }));
    std::lock_guard lock(m);
    EXPECT_EQ(events, (std::vector<std::string>{"previous", "A starts", "A ends", "B", "C"}));
    auto entries = capture.entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const LogEntry& e) {
        return e.level == LogLevel::error && e.message.starts_with("TaskQueue block failed: ") &&
               e.message.find("B broke") != std::string::npos;
    }));
}
