/*
 * Checks three multicast delegate classes by letting them call small listeners that write into a
 * journal, and then comparing the journal with the expected lines. The listeners are held through
 * shared pointers in the tests, so resetting such a pointer shows whether a multicast delegate or
 * a pending item still keeps its target alive. Passes run in the caller, on a dispatch queue or on
 * the main run loop. For the queue cases a semaphore blocks the queue first, the test looks at the
 * state before delivery, and then it signals and drains the queue before reading the journal.
 */
#include "tolvane/observable/MulticastDelegate.hpp"
#include "tolvane/observable/MulticastDelegate2.hpp"
#include "tolvane/observable/MulticastDelegate3.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The delegate interface.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void heard(const std::string& what) = 0;
};

// Writes "<name>:<what>" into a shared journal.
class Recorder final : public Listener {
public:
    Recorder(std::string name, std::shared_ptr<std::vector<std::string>> journal)
        : name_(std::move(name))
        , journal_(std::move(journal)) {}
    void heard(const std::string& what) override {
        const std::lock_guard lock(mutex_);
        journal_->push_back(name_ + ":" + what);
    }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> journal_;
    // One mutex for all recorders, since several of them push into the same vector and a mutex per
    // recorder would not keep them apart. The tests read the journal without taking it, so a read
    // belongs where no pass can be running.
    static inline std::mutex mutex_;
};

using Journal = std::shared_ptr<std::vector<std::string>>;
using Lines = std::vector<std::string>;

Journal makeJournal() {
    return std::make_shared<std::vector<std::string>>();
}

std::shared_ptr<Listener> recorder(std::string name, const Journal& journal) {
    return std::make_shared<Recorder>(std::move(name), journal);
}

// Delivers what waits on the main run loop. Without this call, lines from delegates added with
// addDelegate_mt do not appear in the journal.
void runMainQueue() {
    plat::RunLoop::main()->runUntilIdle();
}

// MulticastDelegate3 --------------------------------------------------------------------------

TEST(MulticastDelegate3Test, CallsInTheOrderOfAddingAndKeepsDeadBoxes) {
    auto journal = makeJournal();
    auto multicast = tz::MulticastDelegate3<Listener>::make();
    auto a = recorder("A", journal);
    auto b = recorder("B", journal);
    multicast->invokeDelegates([](Listener& l) { l.heard("never"); }); // nobody yet
    multicast->addDelegate(a);
    multicast->addDelegate(b);
    // A second add of the same delegate is kept as an entry of its own, so A is called twice and B
    // stands between the two calls.
    multicast->addDelegate(a);
    multicast->invokeDelegates([](Listener& l) { l.heard("1"); });
    EXPECT_EQ(*journal, (Lines{"A:1", "B:1", "A:1"}));

    EXPECT_TRUE(multicast->containsDelegate(b));
    // Drops the last strong reference to B. Its entry stays in the list, which is why the count
    // below is still 3 although the pass makes two calls.
    b.reset();
    journal->clear();
    multicast->invokeDelegates([](Listener& l) { l.heard("2"); });
    EXPECT_EQ(*journal, (Lines{"A:2", "A:2"}));
    EXPECT_EQ(multicast->delegates().count(), 3);
    // The list holds a dead entry at this point; it must not pass for a live delegate that was
    // never added.
    EXPECT_FALSE(multicast->containsDelegate(recorder("other", journal)));

    // One removal takes out both entries of A and the dead entry of B as well, so the list goes
    // from 3 to 0.
    multicast->removeDelegate(a);
    EXPECT_TRUE(multicast->delegates().isEmpty());
    EXPECT_FALSE(multicast->containsDelegate(a));
}

TEST(MulticastDelegate3Test, RemoveAllDuringAPassLeavesThatPassItsSnapshot) {
    auto journal = makeJournal();
    auto multicast = tz::MulticastDelegate3<Listener>::make();
    auto a = recorder("A", journal);
    auto b = recorder("B", journal);
    auto c = recorder("C", journal);
    // The braced list copies the three pointers but lives just as long as the loop, so c.reset()
    // further down really drops the last strong reference to C.
    for (const auto& d : {a, b, c})
        multicast->addDelegate(d);
    multicast->invokeDelegates([&](Listener& l) {
        l.heard("1");
        // A comes first, so this runs before B and C have had their turn. The pass goes on with
        // the entries it started with: B is called although it was removed, C is skipped because
        // it is dead, and the newly added A is not called again. The next pass sees the new list,
        // which holds A alone.
        if (&l == a.get()) {
            multicast->removeAll();
            multicast->addDelegate(a);
            c.reset(); // destroyed meanwhile: skipped
        }
    });
    EXPECT_EQ(*journal, (Lines{"A:1", "B:1"}));
    journal->clear();
    multicast->invokeDelegates([](Listener& l) { l.heard("2"); });
    EXPECT_EQ(*journal, Lines{"A:2"});
}

TEST(MulticastDelegate3Test, WithAQueueThePassRunsLaterAndReadsTheDelegatesThen) {
    auto journal = makeJournal();
    auto queue = plat::DispatchQueue::make("multicast");
    auto multicast = tz::MulticastDelegate3<Listener>::make(queue);
    auto a = recorder("A", journal);
    auto b = recorder("B", journal);
    multicast->addDelegate(a);

    // The queue is held up until the call has returned; then, on the queue's thread and
    // before the pass's item runs, B is added: that pass calls it.
    auto gate = std::make_shared<plat::DispatchSemaphore>(0);
    // A raw pointer is captured because a shared one would itself keep the object alive and make
    // the check of watched meaningless. It stays valid here since the pass's item, queued behind
    // this one, holds the multicast delegate.
    queue->async([gate, m = multicast.get(), b] {
        gate->wait();
        m->addDelegate(b);
    });
    std::atomic<bool> called = false;
    // The block refers to the local called, so the test must not return before the pass has run;
    // the sync below sees to that.
    multicast->invokeDelegates([&called](Listener& l) {
        called = true;
        l.heard("1");
    });
    EXPECT_FALSE(called);
    std::weak_ptr<tz::MulticastDelegate3<Listener>> watched = multicast;
    multicast.reset();
    EXPECT_FALSE(watched.expired()); // the item keeps it alive
    gate->signal();
    // An empty item used as a barrier: when it returns, the items queued before it have run and
    // the journal can be read without the lock.
    queue->sync([] {});
    EXPECT_EQ(*journal, (Lines{"A:1", "B:1"}));
}

TEST(MulticastDelegate3Test, AnEmptyPassOnAQueueStillRuns) {
    auto queue = plat::DispatchQueue::make("multicast-empty");
    // The queue is held up until the pass has been submitted and looked at.
    auto gate = std::make_shared<plat::DispatchSemaphore>(0);
    queue->async([gate] { gate->wait(); });
    auto multicast = tz::MulticastDelegate3<Listener>::make(queue);
    const std::weak_ptr<tz::MulticastDelegate3<Listener>> multicastAlive = multicast;
    // A probe for the block's lifetime: the block captures a copy, so once the local pointer is
    // reset, blockAlive expires when the block is destroyed.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> blockAlive = token;
    std::atomic<int> calls = 0;
    multicast->invokeDelegates([token, &calls](Listener&) { ++calls; });
    token.reset();
    multicast.reset();
    // One item waits on the queue, holding the block and the multicast delegate.
    EXPECT_FALSE(blockAlive.expired());
    EXPECT_FALSE(multicastAlive.expired());
    gate->signal();
    // Returning from sync shows that the item ran, not that its captures are gone, so the loop
    // below polls for up to 500 times 10 ms, about 5 seconds.
    queue->sync([] {});
    // It ran, called nobody, and let both go (the pool drops it just after it ran).
    for (int i = 0; i < 500 && !(blockAlive.expired() && multicastAlive.expired()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(blockAlive.expired());
    EXPECT_TRUE(multicastAlive.expired());
    EXPECT_EQ(calls, 0);
}

TEST(MulticastDelegate3Test, ChangesOnOneThreadWhilePassesRunOnAnother) {
    auto multicast = tz::MulticastDelegate3<Listener>::make();
    auto journal = makeJournal();
    auto steady = recorder("S", journal);
    multicast->addDelegate(steady);
    std::atomic<bool> done = false;
    std::thread changer([&] {
        for (int k = 0; k < 2000; ++k) {
            // Dies at the end of the iteration. One in three is removed explicitly, and the others
            // leave dead entries for the passes to cope with.
            auto d = recorder("T", journal);
            multicast->addDelegate(d);
            if (k % 3 == 0)
                multicast->removeDelegate(d);
            // Happens 20 times in 2000 rounds. Reading the list and writing it back are two steps,
            // but no add is lost between them because no other thread changes the list meanwhile.
            if (k % 100 == 0)
                multicast->setDelegates(multicast->delegates());
        }
        done = true;
    });
    int passes = 0;
    std::atomic<int> calls = 0;
    // The second condition guarantees ten passes even when the changer finishes before this loop
    // gets going.
    while (!done || passes < 10) {
        multicast->invokeDelegates([&calls](Listener&) { ++calls; });
        ++passes;
    }
    changer.join();
    EXPECT_GE(calls, passes); // the steady delegate at least, every pass
    multicast->removeDelegate(steady);
    EXPECT_TRUE(multicast->delegates().isEmpty()); // every other one has died
}

// MulticastDelegate ----------------------------------------------------------------------------

TEST(MulticastDelegateTest, HoldsEachDelegateOnceAndWeakly) {
    auto journal = makeJournal();
    auto multicast = tz::MulticastDelegate<Listener>::make();
    auto a = recorder("A", journal);
    multicast->addDelegate(a);
    multicast->addDelegate(a);
    // The temporary dies with this statement, so the pass below must not produce a line "gone:1".
    multicast->addDelegate(recorder("gone", journal));
    multicast->invokeDelegates([](Listener& l) { l.heard("1"); });
    EXPECT_EQ(*journal, Lines{"A:1"});
    EXPECT_TRUE(multicast->containsDelegate(a));
    multicast->removeDelegate(a);
    // Removing a delegate that is no longer there has to be harmless.
    multicast->removeDelegate(a);
    EXPECT_FALSE(multicast->containsDelegate(a));
}

TEST(MulticastDelegateTest, WithAQueueOneItemPerCall) {
    auto journal = makeJournal();
    auto queue = plat::DispatchQueue::make("multicast-1");
    auto multicast = tz::MulticastDelegate<Listener>::make(queue);
    auto a = recorder("A", journal);
    auto b = recorder("B", journal);
    multicast->addDelegate(a);
    multicast->addDelegate(b);
    auto gate = std::make_shared<plat::DispatchSemaphore>(0);
    queue->async([gate] { gate->wait(); });
    multicast->invokeDelegates([](Listener& l) { l.heard("1"); });
    multicast->invokeDelegates([](Listener& l) { l.heard("2"); });
    // The gate still blocks the queue, so neither call may have delivered anything yet. Once it
    // opens, the first pass reaches both delegates before the second pass starts.
    EXPECT_TRUE(journal->empty());
    gate->signal();
    queue->sync([] {});
    EXPECT_EQ(*journal, (Lines{"A:1", "B:1", "A:2", "B:2"}));
}

// MulticastDelegate2 ---------------------------------------------------------------------------

TEST(MulticastDelegate2Test, MainThreadDelegatesAreCalledLaterAndKeptAliveUntilThen) {
    auto journal = makeJournal();
    auto multicast = tz::MulticastDelegate2<Listener>::make();
    auto here = recorder("here", journal);
    auto main = recorder("main", journal);
    // Registered both ways, so one pass calls it twice: at once in the caller, and later from the
    // main run loop.
    auto both = recorder("both", journal);
    multicast->addDelegate(here);
    multicast->addDelegate(both);
    multicast->addDelegate_mt(main);
    multicast->addDelegate_mt(both);
    EXPECT_TRUE(multicast->containsDelegate(main));

    std::weak_ptr<Listener> watched = main;
    multicast->invokeDelegates([](Listener& l) { l.heard("1"); });
    main.reset(); // the pending item holds it
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(*journal, (Lines{"here:1", "both:1"}));
    runMainQueue();
    EXPECT_EQ(*journal, (Lines{"here:1", "both:1", "main:1", "both:1"}));
    // The pending item held the last strong reference to this listener, and it was released when
    // the item had run.
    EXPECT_TRUE(watched.expired());

    // A single removal cancels both registrations. The listener called main has died by now, so
    // the next pass reaches just the first one.
    multicast->removeDelegate(both);
    EXPECT_FALSE(multicast->containsDelegate(both));
    journal->clear();
    multicast->invokeDelegates([](Listener& l) { l.heard("2"); });
    runMainQueue();
    EXPECT_EQ(*journal, Lines{"here:2"});
}

} // namespace
