// Progress observation: who is told, with what, on which thread, and the stops for misuse.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Progress.hpp"

namespace plat {
namespace {

// Only the addresses matter: each is a context pointer of its own, to show that an observer gets
// back the one it registered with.
int contextA = 0;
int contextB = 0;

// Writes down each change it is told of, with the thread it came on, for the test to check
// afterwards.
struct Recorder final : NSKeyValueObserver {
    struct Call {
        std::string keyPath;
        std::shared_ptr<NSObject> object;
        double value;
        void* context;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    void observeValue(const std::optional<std::string>& keyPath,
                      const std::shared_ptr<NSObject>& object, const NSKeyValueChange& change,
                      void* context) override {
        // Guards calls while changes arrive. The tests read calls without the lock, after the
        // changes have ended.
        std::lock_guard lock(mutex);
        // A change may carry no new value, or one that is no number; it is recorded as -1, which
        // no expected fraction equals.
        const auto* number = change.newValue ? change.newValue->number() : nullptr;
        calls.push_back({keyPath.value_or(""), object, number ? number->doubleValue() : -1, context,
                         std::this_thread::get_id()});
    }
};

TEST(ProgressObservation, UnitChangesTellTheObserversWithTheNewFraction) {
    auto progress = Progress::make(4);
    auto a = std::make_shared<Recorder>();
    auto b = std::make_shared<Recorder>();
    progress->addObserver(a, Progress::fractionCompletedKeyPath, &contextA);
    progress->addObserver(b, Progress::fractionCompletedKeyPath, &contextB);
    progress->setCompletedUnitCount(1);
    // The total counts as well: 1 of 4 gives 0.25, then 1 of 2 gives 0.5 though the completed
    // count has not moved.
    progress->setTotalUnitCount(2);
    ASSERT_EQ(a->calls.size(), 2u);
    EXPECT_EQ(a->calls[0].keyPath, "fractionCompleted");
    EXPECT_EQ(a->calls[0].object, progress);
    EXPECT_DOUBLE_EQ(a->calls[0].value, 0.25);
    EXPECT_DOUBLE_EQ(a->calls[1].value, 0.5);
    EXPECT_EQ(a->calls[0].context, &contextA);
    ASSERT_EQ(b->calls.size(), 2u);
    EXPECT_EQ(b->calls[0].context, &contextB);

    progress->removeObserver(a.get(), Progress::fractionCompletedKeyPath);
    progress->setCompletedUnitCount(2);
    // The removed observer stays at two calls while the other gets its third, for 2 of 2.
    EXPECT_EQ(a->calls.size(), 2u);
    EXPECT_EQ(b->calls.size(), 3u);
    EXPECT_DOUBLE_EQ(b->calls[2].value, 1.0);
}

TEST(ProgressObservation, ObserversAreToldOnTheThreadThatChangesTheProgress) {
    auto progress = Progress::make(100);
    auto recorder = std::make_shared<Recorder>();
    progress->addObserver(recorder, Progress::fractionCompletedKeyPath, &contextA);
    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i) {
            progress->setCompletedUnitCount(i);
        }
    });
    // Taken before join(), after which the thread object no longer has the worker's id.
    const auto workerId = worker.get_id();
    worker.join();
    // One call for each of the 100 changes, none merged or dropped.
    ASSERT_EQ(recorder->calls.size(), 100u);
    for (const auto& call : recorder->calls) {
        EXPECT_EQ(call.thread, workerId);
    }
    EXPECT_DOUBLE_EQ(recorder->calls.back().value, 1.0);
}

TEST(ProgressObservation, AnObserverThatIsGoneIsNotTold) {
    auto progress = Progress::make(2);
    auto recorder = std::make_shared<Recorder>();
    progress->addObserver(recorder, Progress::fractionCompletedKeyPath, &contextA);
    // Frees the recorder while it is still registered; the progress has to notice that before it
    // calls.
    recorder.reset();
    progress->setCompletedUnitCount(1); // no call into freed memory
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 0.5);
}

TEST(ProgressObservation, UserInfoKeepsValuesByKey) {
    auto progress = Progress::make(1);
    progress->setUserInfoObject(AnyObject(std::string("Copying")), "title");
    progress->setUserInfoObject(AnyObject(3), "step");
    ASSERT_NE(progress->userInfo().at("title").string(), nullptr);
    EXPECT_EQ(*progress->userInfo().at("title").string(), "Copying");
    // Setting no object removes the key and leaves the others.
    progress->setUserInfoObject(std::nullopt, "title");
    EXPECT_EQ(progress->userInfo().count("title"), 0u);
    EXPECT_EQ(progress->userInfo().count("step"), 1u);
}

TEST(ProgressObservationDeathTest, MisuseStops) {
    auto progress = Progress::make(1);
    auto recorder = std::make_shared<Recorder>();
    // A death test runs its statement in a child process, so nothing done there changes the
    // objects here: the recorder is still unregistered for the check that follows.
    EXPECT_DEATH(progress->addObserver(recorder, "completedUnitCount", &contextA),
                 "cannot be observed for \"completedUnitCount\"");
    EXPECT_DEATH(progress->removeObserver(recorder.get(), Progress::fractionCompletedKeyPath),
                 "not registered");
    // The base observer handles no key, so a change that reaches it stops the process.
    NSKeyValueObserver plain;
    EXPECT_DEATH(plain.observeValue(std::string("fractionCompleted"), progress, {}, nullptr),
                 "was received but not handled");
}

} // namespace
} // namespace plat
