/*
 * Pins down how a notification centre delivers: at once, on the posting thread, in registration
 * order, and filtered by name and object. Several cases register lambdas that append to a local
 * vector, post, and compare the whole vector, so a wrong, missing or extra call shows in one
 * comparison. The lambdas capture locals by reference, so an observer must be gone, or its centre
 * silent, once those locals die. The rest cover removal, weakly held member-function observers,
 * posts from several threads and the shared centre.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::Notification;
using plat::NotificationCenter;

TEST(NotificationCenterTest, DeliversInRegistrationOrderBeforePostReturns) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("Changed", nullptr, [&](const Notification&) { calls.push_back("first"); });
    center.addObserver("Other", nullptr, [&](const Notification&) { calls.push_back("other"); });
    // No name means every name: this observer gets "Changed" too and takes its turn between the
    // two named ones.
    center.addObserver(std::nullopt, nullptr,
                       [&](const Notification& n) { calls.push_back("any:" + n.name); });
    center.addObserver("Changed", nullptr, [&](const Notification&) { calls.push_back("third"); });
    center.post("Changed");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "any:Changed", "third"}));
}

TEST(NotificationCenterTest, CarriesObjectAndUserInfoAndFiltersByObject) {
    NotificationCenter center;
    auto sender = std::make_shared<std::string>("settings");
    auto stranger = std::make_shared<std::string>("stranger");
    std::vector<std::string> seen;
    // The filter is a raw pointer to the sender. The observer reads userInfo with at(), which
    // throws on a missing key, so the post without object or info would also fail loudly if it got
    // through.
    center.addObserver("Changed", sender.get(), [&](const Notification& n) {
        seen.push_back(*std::static_pointer_cast<std::string>(n.object) + " " +
                       std::get<std::string>(n.userInfo.at("code")) + " " +
                       std::to_string(std::get<std::int64_t>(n.userInfo.at("count"))));
    });
    center.post("Changed", stranger, {{"code", std::string("Rain")}, {"count", std::int64_t{1}}});
    center.post("Changed", nullptr);
    center.post("Changed", sender, {{"code", std::string("Nyan")}, {"count", std::int64_t{2}}});
    EXPECT_EQ(seen, std::vector<std::string>{"settings Nyan 2"});
}

TEST(NotificationCenterTest, RemovedObserversAreNotCalled) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    center.post("N");
    center.removeObserver(token);
    center.removeObserver(token); // twice is harmless
    // A default-made token names no registration; removing it must simply return.
    center.removeObserver(plat::NotificationObserverToken{});
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, ObserversRemoveThemselvesAndOthersDuringDelivery) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // Declared before the observers that use them: the lambdas capture the variables by reference
    // and read a token only during delivery, after it has been assigned.
    plat::NotificationObserverToken self, later;
    self = center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("self");
        center.removeObserver(self);
    });
    center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("remover");
        center.removeObserver(later);
        // An observer added during a post waits for the next one. The second post calls this one
        // and registers another, which again has to wait, so "added" appears once and not twice.
        center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("added"); });
    });
    later =
        center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("later"); });
    // "later" is removed while its turn is still to come and must be skipped in this same post.
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(NotificationCenterTest, ObserverMayPostWhileBeingDelivered) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("Outer", nullptr, [&](const Notification&) {
        calls.push_back("outer");
        // The inner post completes inside the outer callback. A centre that held a non-recursive
        // lock while calling its observers would hang here.
        center.post("Inner");
        calls.push_back("outer done");
    });
    center.addObserver("Inner", nullptr, [&](const Notification&) { calls.push_back("inner"); });
    center.post("Outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

TEST(NotificationCenterTest, PostFromAnotherThreadDeliversOnThatThread) {
    NotificationCenter center;
    std::thread::id deliveredOn;
    center.addObserver("N", nullptr,
                       [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center.post("N");
        EXPECT_EQ(deliveredOn, poster); // before post returned
    });
    // join() orders the worker's writes before the reads below, so the two ids need no lock.
    worker.join();
    EXPECT_EQ(deliveredOn, poster);
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
}

struct Brain {
    std::vector<std::string> received;
    void settingsDidChange(const Notification& n) { received.push_back(n.name); }
    // A Notification converts to the optional parameter, so a handler may take either type; a
    // delivery gives "some".
    void maybe(std::optional<Notification> n) { received.push_back(n ? "some" : "none"); }
};

TEST(NotificationCenterTest, MemberFunctionObserversAreHeldWeakly) {
    NotificationCenter center;
    auto brain = std::make_shared<Brain>();
    center.addObserver(brain, &Brain::settingsDidChange, "Changed", nullptr);
    center.addObserver(brain, &Brain::maybe, "Changed", nullptr);
    std::weak_ptr<Brain> watch = brain;
    center.post("Changed");
    EXPECT_EQ(brain->received, (std::vector<std::string>{"Changed", "some"}));
    brain.reset();
    EXPECT_TRUE(watch.expired()); // the centre does not keep it alive
    center.post("Changed");       // skips the dead observer
}

TEST(NotificationCenterTest, RemovingAnObserverRemovesAllItsRegistrations) {
    NotificationCenter center;
    auto brain = std::make_shared<Brain>();
    auto other = std::make_shared<Brain>();
    center.addObserver(brain, &Brain::settingsDidChange, "A", nullptr);
    center.addObserver(brain, &Brain::settingsDidChange, "B", nullptr);
    center.addObserver(other, &Brain::settingsDidChange, "A", nullptr);
    // Removal goes by the object's address and covers both names. The other object is registered
    // for "A" with the same member function and must stay.
    center.removeObserver(brain.get());
    center.post("A");
    center.post("B");
    EXPECT_TRUE(brain->received.empty());
    EXPECT_EQ(other->received, std::vector<std::string>{"A"});
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrationsAreSafe) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    center.addObserver("N", nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Comes and goes in each round while other threads post. A post of "M" may also
                // reach another thread's observer, so only "N", whose observer stays throughout,
                // is counted: 4 threads times 200 posts give 800.
                auto token = center.addObserver("M", nullptr, [](const Notification&) {});
                center.post("N");
                center.post("M");
                center.removeObserver(token);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(delivered.load(), 800);
}

TEST(NotificationCenterTest, DefaultCenterIsShared) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    // The shared centre outlives the test, so the name belongs to this test alone and the observer
    // is removed below; left in place it would keep a reference to the dead local calls.
    auto token = NotificationCenter::defaultCenter().addObserver(
        "NotificationCenterTest.Default", nullptr, [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("NotificationCenterTest.Default");
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(calls, 1);
}

} // namespace
