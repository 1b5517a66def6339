/*
 * Checks the life of an operation, started by hand or by a queue: the order of its key-change
 * announcements, cancellation, and a completion block that runs once.
 */
#include "platform/foundation/Operation.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

class Counting final : public plat::Operation {
public:
    // Atomic because a queue may run main() on another thread.
    std::atomic<int> ran{0};
    void main() override { ++ran; }
};

TEST(Operation, StartRunsMainBetweenExecutingAndFinishedThenTheCompletionBlockOnce) {
    auto op = std::make_shared<Counting>();
    std::vector<std::string> changes;
    op->addObserver([&](plat::Operation&, std::string_view key, bool prior) {
        changes.push_back(std::string(prior ? "will " : "did ") + std::string(key));
    });
    int completions = 0;
    op->setCompletionBlock([&] {
        ++completions;
        EXPECT_TRUE(op->isFinished());
    });
    op->start();
    EXPECT_EQ(op->ran.load(), 1);
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isExecuting());
    EXPECT_EQ(completions, 1);
    op->didChangeValueForKey("isFinished"); // a repeated announcement runs nothing again
    EXPECT_EQ(completions, 1);
    // Finishing announces isExecuting inside the pair for isFinished. The last entry comes from
    // the repeated didChangeValueForKey above, which still reaches observers though not the
    // completion block.
    EXPECT_EQ(changes,
              (std::vector<std::string>{"will isExecuting", "did isExecuting", "will isFinished",
                                        "will isExecuting", "did isExecuting", "did isFinished",
                                        "did isFinished"}));
}

TEST(Operation, ACancelledOperationFinishesWithoutRunningMain) {
    auto op = std::make_shared<Counting>();
    op->cancel();
    EXPECT_TRUE(op->isCancelled());
    // Starting a cancelled operation skips main() but still marks it finished.
    op->start();
    EXPECT_EQ(op->ran.load(), 0);
    EXPECT_TRUE(op->isFinished());
}

TEST(OperationQueue, RunsEveryOperationOnceAndForgetsThem) {
    auto queue = plat::OperationQueue::make(3);
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 3);
    std::vector<std::shared_ptr<Counting>> ops;
    std::atomic<int> completions{0};
    for (int i = 0; i < 50; ++i) {
        auto op = std::make_shared<Counting>();
        op->setCompletionBlock([&] { ++completions; });
        ops.push_back(op);
        queue->addOperation(op);
    }
    // The completions are counted right after this, so the wait must cover the blocks as well as
    // main().
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(completions.load(), 50);
    for (const auto& op : ops) {
        EXPECT_EQ(op->ran.load(), 1);
        EXPECT_TRUE(op->isFinished());
    }
}

TEST(OperationQueueDeathTest, AnOperationIsAddedOnce) {
    // Forking a process that has threads is unreliable; this style runs the statement in a freshly
    // started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto op = std::make_shared<Counting>();
    op->start();
    auto queue = plat::OperationQueue::make();
    EXPECT_DEATH(queue->addOperation(op), "already run");
}

} // namespace
