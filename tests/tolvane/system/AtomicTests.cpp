/*
 * Checks a locked value box, a state holder that permits named transitions, and helpers that keep
 * objects alive. The box is tested with several threads, with exceptions thrown while it is held,
 * and with integer and boolean operations. The state tests compare accepted, ignored and fatal
 * transitions. The retainer tests follow an object through a weak pointer to see exactly when it
 * is let go.
 */
#include "tolvane/system/AtomicState.hpp"
#include "tolvane/system/Retainers.hpp"
#include "tolvane/system/TzAtomic.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tz_atomic_tests {

enum class Phase : std::int32_t { idle = 0, running = 1, done = 2 };

// Supplies the names that descriptions and failure messages show, such as ".done". It stands in
// the namespace of the enum, where a lookup by argument type finds it.
std::string tzCaseName(Phase p) {
    switch (p) {
    case Phase::idle:
        return "idle";
    case Phase::running:
        return "running";
    case Phase::done:
        return "done";
    }
    // Reached for a number that matches no case.
    return "?";
}

// Has no naming function, so its description falls back to the number, ".8" for b.
enum class Bare : std::int32_t { a = 7, b = 8 };

} // namespace tz_atomic_tests

namespace {

using namespace tz;
using tz_atomic_tests::Bare;
using tz_atomic_tests::Phase;

TEST(TzAtomic, ModifyLosesNoUpdateUnderManyThreads) {
    TzAtomic<long> counter(0);
    TzAtomic<std::vector<int>> list({});
    // Gives 8 * 5000 = 40000 rounds in all.
    constexpr int threads = 8, perThread = 5000;
    std::vector<std::thread> workers;
    // The thread number is captured by value, because the loop changes it while the threads run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                counter.modify([](long& v) { ++v; });
                // True for 50 of the 5000 rounds, so the list gets 8 * 50 = 400 entries.
                if (i % 100 == 0)
                    list.modify([t](std::vector<int>& v) { v.push_back(t); });
                counter.increase();
            }
        });
    // The threads use the local boxes by reference, so they must all have ended before the totals
    // are read and the boxes destroyed.
    for (auto& w : workers)
        w.join();
    // Each round adds one through modify and one through increase, hence 80000. An update lost
    // between the two ways would show as a smaller number.
    EXPECT_EQ(counter.get(), 2L * threads * perThread);
    EXPECT_EQ(list.get().size(), static_cast<std::size_t>(threads * perThread / 100));
}

TEST(TzAtomic, ModifyReturnsTheResultAndLetsGoOnException) {
    TzAtomic<int> box(5);
    EXPECT_EQ(box.modify([](int& v) { return v *= 2; }), 10);
    EXPECT_THROW(box.modify([](int& v) -> int {
        // Assigned before the throw, to show that a failed change is not rolled back.
        v = 11;
        throw std::runtime_error("x");
    }),
                 std::runtime_error);
    // The box is free again and kept the change made before the failure.
    EXPECT_EQ(box.get(), 11);
    EXPECT_THROW(box.withValue([](const int&) -> int { throw std::runtime_error("y"); }),
                 std::runtime_error);
    EXPECT_EQ(box.withValue([](const int& v) { return v + 1; }), 12);
    // Returns the value it replaces, 11, and leaves 3 in the box.
    EXPECT_EQ(box.swap(3), 11);
    EXPECT_EQ(box.value(), 3);
    box.set(4);
    EXPECT_EQ(box.get(), 4);
}

// A flip returns whether it changed the flag. Given a message, it throws that message instead of
// returning false.
TEST(TzAtomic, BooleanFlips) {
    TzAtomic<bool> flag(false);
    EXPECT_TRUE(flag.flipToTrue());
    EXPECT_FALSE(flag.flipToTrue());
    EXPECT_TRUE(flag.get());
    EXPECT_TRUE(flag.flipToFalse());
    EXPECT_FALSE(flag.flipToFalse());
    try {
        flag.flipToFalse("already paused");
        FAIL() << "no error";
    } catch (const SimpleError& e) {
        EXPECT_EQ(e.message(), "already paused");
    }
    EXPECT_FALSE(flag.get());
    // The flag is false here, so the version with a message succeeds, and the same call fails two
    // lines later.
    flag.flipToTrue("already running");
    EXPECT_TRUE(flag.get());
    EXPECT_THROW(flag.flipToTrue("already running"), SimpleError);
}

TEST(TzAtomicDeathTest, IntegerOverflowStops) {
    // Signed overflow is undefined in C++, so the box must stop before the addition is carried
    // out.
    TzAtomic<int> high(INT_MAX);
    EXPECT_DEATH(high.increase(), "overflow");
    TzAtomic<int> low(INT_MIN);
    EXPECT_DEATH(low.decrease(), "overflow");
    TzAtomic<int> fine(0);
    EXPECT_EQ(fine.decrease(), -1);
}

TEST(TzAtomicState, ChangesAreSeenByTheNextReadOfTheSameThread) {
    AtomicState<Phase> state(Phase::idle);
    state.progressStateIfFromIs(Phase::running, Phase::done); // not from running: ignored
    EXPECT_TRUE(state.is(Phase::idle));
    state.progressStateIfFromIs(Phase::idle, Phase::running);
    EXPECT_TRUE(state.is(Phase::running));
    // One matching state in the list is enough; the state is running at this point.
    state.progressStateFrom({Phase::idle, Phase::running}, Phase::done);
    EXPECT_EQ(state.value(), Phase::done);
    // On success the check returns the state that it found.
    EXPECT_EQ(state.assertState({Phase::done}), Phase::done);
    EXPECT_EQ(state.description(), "AtomiState<Phase>(.done)");
    AtomicState<Bare> bare(Bare::b);
    EXPECT_EQ(bare.description(), "AtomiState<Bare>(.8)");
}

TEST(TzAtomicStateDeathTest, ForbiddenChangesStop) {
    // The state is read after the forbidden change, so the change must have been carried out
    // before the statement can end. The message names the permitted states, the target and the
    // current state.
    EXPECT_DEATH(
        {
            AtomicState<Phase> state(Phase::done);
            state.progressStateFrom({Phase::idle, Phase::running}, Phase::running);
            state.value();
        },
        "failed to progress state from \\[\\.idle, \\.running\\] to \\.running\\. Current state "
        "\\.done");
    EXPECT_DEATH(
        {
            AtomicState<Phase> state(Phase::idle);
            state.assertState({Phase::done});
        },
        "State is \\.idle\\. Asserting \\[\\.done\\]\\.");
}

TEST(TzRetainers, ObjectsLiveAsLongAsTheyAreHeld) {
    std::weak_ptr<int> watch;
    RetainCycleHelper helper;
    {
        // The inner scope ends the test's own reference, which leaves the helper as the sole
        // owner.
        auto object = std::make_shared<int>(1);
        watch = object;
        helper.retain(object);
    }
    EXPECT_FALSE(watch.expired());
    // The helper holds one object at a time, so retaining another releases the first.
    helper.retain(std::make_shared<int>(2));
    EXPECT_TRUE(watch.expired());
    helper.release();
    EXPECT_EQ(helper.retainedObject(), nullptr);

    auto container = RetainContainer::make();
    auto object = std::make_shared<int>(3);
    watch = object;
    // The reference is moved in, so the container is the sole owner and the release below destroys
    // the object.
    const auto token = container->register_(std::move(object));
    EXPECT_FALSE(watch.expired());
    container->release(token);
    EXPECT_TRUE(watch.expired());
    container->release(token); // a second release does nothing
    EXPECT_EQ(container->count(), 0u);

    // Returns an object to dispose of in place of a token; disposing removes the entry.
    auto disposable = container->register2(std::make_shared<int>(4));
    EXPECT_EQ(container->count(), 1u);
    disposable->dispose();
    EXPECT_EQ(container->count(), 0u);
    container->register2(std::make_shared<int>(5)); // dropped undisposed: stays registered
    EXPECT_EQ(container->count(), 1u);

    auto kept = std::make_shared<int>(6);
    watch = kept;
    // Hands back the same object and keeps a reference elsewhere, so the object survives the reset
    // of the local one.
    EXPECT_EQ(feskRetain(kept), kept);
    kept.reset();
    EXPECT_FALSE(watch.expired());
    // Two calls give the same container, so what is registered there is shared by its users.
    EXPECT_EQ(RetainContainer::si(), RetainContainer::si());
}

} // namespace
