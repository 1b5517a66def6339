/*
 * Checks how operations run from start to a single finish, and how queues order and limit them. An
 * operation collects errors until it ends, then hands them to its finished hook and its callbacks;
 * later calls change nothing. Work often finishes on another thread, so the tests wait for the
 * queue, join, or poll before they read results or let go of locals captured by reference. Console
 * output is captured to check messages or keep them out of the test log.
 */
#include "tolvane/system/TzOperation.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tz::OperationErrors;
using tz::TzOperation;

// Waits up to five seconds for the predicate.
bool eventually(const std::function<bool()>& predicate) {
    // The steady clock is unaffected by changes to the system time. The predicate runs on the
    // calling thread again and again, so whatever it reads from other threads must be atomic or
    // locked.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Rethrowing is the standard way to look inside an exception_ptr. The pointer must not be null,
// and an exception not derived from std::exception passes straight through.
std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::vector<std::string> messages(const OperationErrors& errors) {
    std::vector<std::string> texts;
    for (const auto& e : errors)
        texts.push_back(messageOf(e));
    return texts;
}

// Counts every announcement by key.
struct Announcements {
    // Guards the keys, since a state change may be announced from another thread.
    std::mutex mutex;
    std::vector<std::string> keys;
    void watch(plat::Operation& op) {
        // The observer keeps a pointer to this object, which must therefore outlive any
        // announcement from the operation.
        op.addObserver([this](plat::Operation&, std::string_view key, bool prior) {
            // Drops the notice given ahead of a change, so each change is counted once.
            if (!prior) {
                std::lock_guard lock(mutex);
                keys.emplace_back(key);
            }
        });
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return keys.size();
    }
};

// Counts calls to execute() but does not finish in it, so the operation stays executing until the
// test ends it. Each call of the finished hook adds one entry, which exposes a second finish.
class Recording final : public TzOperation {
public:
    std::vector<std::vector<std::string>> hooks;
    int executed = 0;
    void execute() override { ++executed; }
    void finished(const OperationErrors& errors) override { hooks.push_back(messages(errors)); }
};

// Keeps the inherited execute() so that its fallback can be tested.
class Forgetful final : public TzOperation {};

TEST(TzOperation, FinishesOnceWithTheCollectedErrorsFirst) {
    auto op = std::make_shared<Recording>();
    std::vector<std::vector<std::string>> heard;
    op->addOnFinishedBlock(
        [&](TzOperation&, const OperationErrors& e) { heard.push_back(messages(e)); });
    op->addOnFinishedBlock([&](TzOperation&, const OperationErrors& e) {
        heard.push_back({"second"});
        EXPECT_FALSE(op->isFinished()); // still finishing
        (void)e;
    });
    op->start();
    EXPECT_TRUE(op->isExecuting());
    EXPECT_EQ(op->executed, 1);
    // Cancelling a running operation with an error does not end it here. "e" is kept and placed
    // ahead of the "f" passed to finish(), and a null error adds nothing.
    op->cancelWithError(std::make_exception_ptr(std::runtime_error("e")));
    op->cancelWithError(nullptr);
    op->finish({std::make_exception_ptr(std::runtime_error("f"))});
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isCancelled());
    // Callbacks run in the order they were added, each once.
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"e", "f"}, {"second"}}));
    EXPECT_EQ(op->hooks, (std::vector<std::vector<std::string>>{{"e", "f"}}));

    Announcements a;
    // Watching starts only after the finish, so any key recorded from here on would be a change to
    // a finished operation.
    a.watch(*op);
    op->finish({});
    op->finishWithErrorOptional(nullptr);
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(heard.size(), 2u);
    // Finished is final: a later cancel records nothing visible and keeps the state.
    op->cancel();
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isCancelled());
    EXPECT_EQ(a.count(), 0u);
}

TEST(TzOperation, ACancelledOperationThatIsStartedFinishesWithoutExecuting) {
    auto op = std::make_shared<Recording>();
    op->cancelWithError(std::make_exception_ptr(std::runtime_error("e")));
    EXPECT_TRUE(op->isCancelled());
    // Cancelling alone did not finish the operation; start() does, skipping execute() but still
    // passing "e" to the hook.
    op->start();
    EXPECT_EQ(op->executed, 0);
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(op->hooks, (std::vector<std::vector<std::string>>{{"e"}}));
}

TEST(TzOperation, StateChangesAnnounceTheFlagsThatMove) {
    auto op = std::make_shared<Recording>();
    Announcements a;
    a.watch(*op);
    op->start();
    op->start(); // already executing: nothing announced, execute runs again
    EXPECT_EQ(op->executed, 2);
    op->finishWithErrorOptional(nullptr);
    // isExecuting appears twice because it turns on and then off again. isFinished moves only in
    // the last step, which is why callbacks run during finishing still see it as false.
    EXPECT_EQ(a.keys, (std::vector<std::string>{"state", "isExecuting", // executing
                                                "state", "isExecuting", // finishing
                                                "state", "isFinished"}));
}

TEST(TzOperation, ASubclassWithoutExecuteSaysSoAndFinishes) {
    auto op = std::make_shared<Forgetful>();
    testing::internal::CaptureStdout();
    op->start();
    tz::flushStandardOutput();
    // The fallback names the class and finishes the operation, so a forgotten override cannot keep
    // a queue waiting.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "🍰🍰🍰 Forgetful must override `execute()`. 🍰🍰🍰\n");
    EXPECT_TRUE(op->isFinished());
}

TEST(TzOperation, ACancelRacingAFinishGivesExactlyOneEnd) {
    // One round seldom hits the narrow moment where the two threads collide, so it is repeated
    // with a fresh operation each time.
    for (int i = 0; i < 1000; ++i) {
        auto op = std::make_shared<Recording>();
        std::atomic<int> ends{0};
        op->setOnFinished([&](TzOperation&, const OperationErrors&) { ++ends; });
        op->start();
        std::atomic<bool> go{false};
        std::thread canceller([&] {
            // Spins instead of sleeping, so that cancel() starts as close as possible to the
            // finish() on the other thread.
            while (!go.load()) {
            }
            op->cancel();
            // Both threads call finish(), so the operation gets finished whichever way the race
            // goes, and the loser's call must have no effect.
            op->finish({});
        });
        go = true;
        op->finish({});
        // The thread uses locals by reference, so it must end before they are checked and go out
        // of scope.
        canceller.join();
        ASSERT_EQ(ends.load(), 1) << i;
        ASSERT_TRUE(op->isFinished()) << i;
    }
}

TEST(OperationQueue, BlockOperationsThatFinishLeaveTheQueue) {
    auto queue = tz::makeOperationQueue(2);
    std::atomic<int> completions{0};
    std::vector<std::shared_ptr<tz::TzBlockOperation>> ops;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        auto op = tz::tzAddBlockOperation(*queue, [](tz::FinishCallback finish) {
            // The block returns at once and the callback comes about 2 ms later, so the operation
            // has to stay unfinished until finish() is called. The callback is copied into the
            // thread because the block's parameter is gone by then.
            std::thread([finish] {
                std::this_thread::sleep_for(2ms);
                finish();
            }).detach();
        });
        tz::addCompletionBlock(*op, [&] { ++completions; });
        ops.push_back(op);
    }
    // An operation without a block has nobody to call finish(), yet it must end by itself or the
    // wait below would never return.
    auto blockless = tz::TzBlockOperation::make(std::nullopt);
    queue->addOperation(blockless);
    queue->waitUntilAllOperationsAreFinished();
    tz::flushStandardOutput();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(queue->operationCount(), 0u);
    // Polled, because completion blocks may still be running when the queue reports that its
    // operations are finished.
    EXPECT_TRUE(eventually([&] { return completions.load() == 5; }));
    for (const auto& op : ops)
        EXPECT_TRUE(op->isFinished());
    // The message carries the operation's address as a decimal number.
    EXPECT_NE(out.find("TZBlockOp execute " +
                       std::to_string(reinterpret_cast<std::uintptr_t>(blockless.get()))),
              std::string::npos);
}

TEST(OperationQueue, NeverRunsMoreThanItsLimitAtOnce) {
    for (const int limit : {1, 2, 4}) {
        auto queue = tz::makeOperationQueue(limit);
        std::atomic<int> running{0};
        std::atomic<int> most{0};
        testing::internal::CaptureStdout();
        for (int i = 0; i < 12; ++i) {
            tz::tzAddBlockOperation(*queue, [&, limit](tz::FinishCallback finish) {
                const int now = ++running;
                int seen = most.load();
                // Raises the recorded maximum without a lock. A failed exchange reloads seen: with
                // now at 3 and seen at 2, another thread storing 4 makes seen 4 and ends the loop,
                // so the maximum never drops.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // Each holds its slot until the limit has been reached once (or a while has
                // passed), so a slow machine still fills every slot.
                std::thread([&running, &most, limit, finish] {
                    // The time limit keeps the test from hanging if the queue never fills its
                    // slots; the final check then reports the shortfall.
                    const auto deadline = std::chrono::steady_clock::now() + 2s;
                    while (most.load() < limit && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(1ms);
                    std::this_thread::sleep_for(2ms);
                    // Must come before finish(), which frees the slot. Otherwise the next
                    // operation could start while this one is still counted, and the maximum would
                    // exceed the limit.
                    --running;
                    finish();
                }).detach();
            });
        }
        queue->waitUntilAllOperationsAreFinished();
        testing::internal::GetCapturedStdout();
        // Equality checks both directions: the limit is never exceeded, and it is actually
        // reached.
        EXPECT_EQ(most.load(), limit) << limit;
    }
}

TEST(OperationQueue, StartsByPriorityThenInOrderOfAdding) {
    // With a single slot, operations run one after another, so the recorded order is the order of
    // starting.
    auto queue = tz::makeOperationQueue(1);
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::string> order;
    // The first holds the only slot until the others are queued.
    auto gate = tz::addAsyncOperation(*queue, [&](tz::FinishCallback finish) {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, so the test thread can take it to set the flag.
        cv.wait(lock, [&] { return release; });
        finish();
    });
    using P = plat::Operation::QueuePriority;
    for (const auto& [name, priority] : std::vector<std::pair<std::string, P>>{
             {"low", P::low}, {"normal1", P::normal}, {"high", P::high}, {"normal2", P::normal}}) {
        // The name is copied into the block, because the loop variable is gone by the time the
        // block runs.
        tz::tzAddOperationWithTzAsyncBlock(*queue, priority,
                                           [&, name = name](tz::FinishCallback finish) {
                                               {
                                                   // The inner scope releases the lock before finish()
                                                   // is called.
                                                   std::lock_guard lock(mutex);
                                                   order.push_back(name);
                                               }
                                               finish();
                                               finish(); // acts once
                                           });
    }
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the gate's check
        // and its sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(gate->isFinished());
    EXPECT_FALSE(gate->isExecuting());
    // "low" was added first but starts last, and the two normal ones keep their order of adding.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "normal1", "normal2", "low"}));
}

TEST(TzDelayOperation, FinishesAfterItsIntervalOrAtOnceWhenCancelled) {
    auto queue = tz::makeOperationQueue(-1);
    // Taken before the delay is added, so time spent in the queue can only lengthen the measured
    // interval.
    const auto started = std::chrono::steady_clock::now();
    auto delay = tz::tzAddDelay(*queue, 0.15);
    EXPECT_TRUE(eventually([&] { return delay->isFinished(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);

    // Zero, negative and NaN intervals and a date in the past leave nothing to wait for, so
    // start() itself finishes them.
    for (auto op : {tz::TzDelayOperation::make(0), tz::TzDelayOperation::make(-1),
                    tz::TzDelayOperation::make(std::nan("")),
                    tz::TzDelayOperation::makeUntil(plat::Date::now().addingTimeInterval(-5))}) {
        op->start();
        EXPECT_TRUE(op->isFinished());
    }
    // 1e300 and infinity are beyond what a clock duration can hold, yet they must wait like the 30
    // seconds and not overflow into an immediate finish.
    for (const double seconds : {30.0, 1e300, HUGE_VAL}) {
        auto waiting = tz::tzAddDelay(*queue, seconds);
        // Cancelling before this point would take the path of an operation that has not started,
        // not that of a running delay.
        EXPECT_TRUE(eventually([&] { return waiting->isExecuting(); })) << seconds;
        const auto before = std::chrono::steady_clock::now();
        waiting->cancel();
        // Checked without polling: cancel() has finished the delay by the time it returns.
        EXPECT_TRUE(waiting->isFinished()) << seconds;
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    }
    queue->waitUntilAllOperationsAreFinished();
}

TEST(TzAsynchronousBlockOperation, RunsOnAThreadOfItsOwnAndCanBeCancelledBeforeStarting) {
    std::atomic<bool> ran{false};
    auto cancelled =
        tz::TzAsynchronousBlockOperation::make([&](tz::FinishCallback) { ran = true; });
    cancelled->cancel();
    // A cancelled operation still has to be started to become finished; its block is not run.
    cancelled->start();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(cancelled->isExecuting());

    std::thread::id jobThread;
    auto op = tz::TzAsynchronousBlockOperation::make([&](tz::FinishCallback finish) {
        jobThread = std::this_thread::get_id();
        finish();
    });
    EXPECT_TRUE(op->isAsynchronous());
    op->start();
    // The block runs on another thread, so start() may return before the operation has finished.
    EXPECT_TRUE(eventually([&] { return op->isFinished(); }));
    EXPECT_FALSE(op->isExecuting());
    EXPECT_NE(jobThread, std::this_thread::get_id());
    // Checked last, which leaves time for a wrongly started block to show itself.
    EXPECT_FALSE(ran.load());
}

TEST(TzBlockOperation, TheMainQueueFormRunsItsCallbackOnTheMainThread) {
    auto queue = tz::makeOperationQueue(-1);
    std::atomic<bool> onMain{false};
    auto op = tz::TzBlockOperation::makeMainQueueBlock(
        [&] { onMain = plat::RunLoop::main()->isCurrentThreadOwner(); });
    testing::internal::CaptureStdout();
    queue->addOperation(op);
    // The callback needs the main thread, so this thread runs its own loop while it waits.
    // Blocking on the queue instead would hold up the very thread the operation depends on.
    plat::RunLoop::main()->runUntil([&] { return op->isFinished(); }, 5);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(op->isFinished());
    EXPECT_TRUE(onMain.load());
}

} // namespace
