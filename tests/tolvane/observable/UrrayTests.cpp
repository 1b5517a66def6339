/*
 * Checks an ordered set of elements that tells registered observers about its changes. The table
 * tests build a value, attach a log through record, make one change, and then compare the returned
 * text, the elements as joined shows them and the logged lines. The log is also the owner of its
 * observer, so a test must hold it for as long as it expects lines. Other tests cover copies,
 * iteration across a change, repeated elements and a value destroyed from inside a notification.
 * The death tests run statements that must stop the process.
 */
#include "tolvane/observable/Urray.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using observable_test::Log;
using observable_test::makeLog;
using Urray = tz::Urray<std::string>;
using Strings = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The separator depends on the text so far being empty, so "a" and "b" give "a b" and an empty set
// gives "". An empty string as the first element would get no space after it, and the tests use
// none.
std::string joined(const Urray& u) {
    std::string out;
    for (const auto& e : u)
        out += (out.empty() ? "" : " ") + e;
    return out;
}

// Every call as a line, with the content of the value it was given.
std::shared_ptr<Log> record(Urray& urray, std::shared_ptr<Log> log, std::string name = "") {
    // The closures capture a plain pointer. A shared_ptr captured here would make the observer
    // keep its own owner alive, and releasing the log could no longer end the observation.
    Log* l = log.get();
    // The space belongs to the prefix, so an unnamed log writes "removed 0 a | b" and one named
    // "later" writes "later removed 0 a | b".
    const std::string p = name.empty() ? "" : name + " ";
    // The closures outlive this call, so they take the pointer and the prefix by value.
    urray.observers.createNew(log, [l, p](tz::UrrayObserver<std::string>& o) {
        o.replacedContent = [l, p](const Urray& u) {
            l->add(p + "replacedContent | " + joined(u));
        };
        // joined runs at the time of the call, so a line shows the content as the observer finds
        // it, after the change.
        o.removedAll = [l, p](const Urray& u) { l->add(p + "removedAll | " + joined(u)); };
        o.inserted = [l, p](const Urray& u, std::int64_t i, const std::string& e) {
            l->add(p + "inserted " + std::to_string(i) + " " + e + " | " + joined(u));
        };
        o.removed = [l, p](const Urray& u, std::int64_t i, const std::string& e) {
            l->add(p + "removed " + std::to_string(i) + " " + e + " | " + joined(u));
        };
        o.updated = [l, p](const Urray& u, std::int64_t i, const std::string& e) {
            l->add(p + "updated " + std::to_string(i) + " " + e + " | " + joined(u));
        };
        o.moved = [l, p](const Urray& u, std::int64_t from, std::int64_t to, const std::string& e) {
            l->add(p + "moved " + std::to_string(from) + " " + std::to_string(to) + " " + e +
                   " | " + joined(u));
        };
    });
    // Handing the log back lets a caller create it in the argument. A caller that drops it and
    // holds no other reference ends the observation at once.
    return log;
}

// The text "nil" stands for no element, so a case must not use an element of that name.
std::string optionalText(const std::optional<std::string>& e) {
    return e ? *e : "nil";
}

// One row is one change made to a fresh value. A row without lines asserts silence: a refused or
// fruitless change must not be reported.
TEST(UrrayTest, ChangesAndWhatTheyReport) {
    struct Case {
        const char* what;
        Strings start;
        // Returns the outcome as text, so that changes that throw, return an optional or return
        // nothing fit one table.
        std::function<std::string(Urray&)> change;
        std::string result;
        std::string content;
        Lines lines;
    };
    // Turns a refusal into its text and success into "". An exception of another type passes
    // through and fails the test.
    const auto thrown = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const tz::OrderedSetErrors& e) {
            return tz::textualForm(e);
        }
        return "";
    };
    const Case cases[] = {
        {"insert into an empty set",
         {},
         [&](Urray& u) { return thrown([&] { u.insert("a", 0); }); },
         "",
         "a",
         {"inserted 0 a | a"}},
        {"append",
         {"a", "b", "c"},
         [&](Urray& u) { return thrown([&] { u.append("d"); }); },
         "",
         "a b c d",
         {"inserted 3 d | a b c d"}},
        {"insert a member",
         {"a", "b"},
         [&](Urray& u) { return thrown([&] { u.insert("b", 0); }); },
         "elementAlreadyPresent(\"b\")",
         "a b",
         {}},
        {"insert a list with a member",
         {"x", "b"},
         [&](Urray& u) { return thrown([&] {
                             // The list goes in one element at a time. The "a" lands at 1, then
                             // "b" is found to be a member and the error ends the call, so "c" is
                             // not tried. The "a" already inserted stays and has been reported.
                             u.insert(Strings{"a", "b", "c"}, 1);
                         }); },
         "elementAlreadyPresent(\"b\")",
         "x a b",
         {"inserted 1 a | x a b"}},
        {"insert a list",
         {"x"},
         [&](Urray& u) { return thrown([&] {
                             // The position advances with each insertion, 0 for "a" and 1 for "b",
                             // which keeps the list's order. The first report shows "a x", before
                             // "b" is in.
                             u.insert(Strings{"a", "b"}, 0);
                         }); },
         "",
         "a b x",
         {"inserted 0 a | a x", "inserted 1 b | a b x"}},
        {"update a member",
         {"a", "b"},
         [](Urray& u) { return optionalText(u.update("b")); },
         "b",
         "a b",
         {"updated 1 b | a b"}},
        {"update a non-member",
         {"a"},
         [](Urray& u) { return optionalText(u.update("q")); },
         "nil",
         "a",
         {}},
        {"move to the end",
         {"a", "b", "c"},
         [](Urray& u) {
             // The target counts positions after the element has been taken out: "a b c" without
             // "a" is "b c", and index 2 then puts it at the end.
             u.move(0, 2);
             return std::string();
         },
         "",
         "b c a",
         {"moved 0 2 a | b c a"}},
        {"move to the same place",
         {"a", "b", "c"},
         [](Urray& u) {
             // A move that changes no order is still reported.
             u.move(1, 1);
             return std::string();
         },
         "",
         "a b c",
         {"moved 1 1 b | a b c"}},
        {"remove at the end",
         {"a", "b"},
         [](Urray& u) { return optionalText(u.removeElementAtIndex(2)); },
         "nil",
         "a b",
         {}},
        {"remove at a position",
         {"a", "b"},
         [](Urray& u) { return optionalText(u.removeElementAtIndex(0)); },
         "a",
         "b",
         {"removed 0 a | b"}},
        {"remove a non-member",
         {"a"},
         [](Urray& u) { return optionalText(u.remove("q")); },
         "nil",
         "a",
         {}},
        {"remove a member",
         {"a", "b", "c"},
         [](Urray& u) { return optionalText(u.remove("b")); },
         "b",
         "a c",
         {"removed 1 b | a c"}},
        {"removeAll of an empty set",
         {},
         [](Urray& u) {
             // Clearing is reported even when there was nothing to clear. The line ends in a space
             // because joined gives "".
             u.removeAll();
             return std::string();
         },
         "",
         "",
         {"removedAll | "}},
        {"replaceContent with the same elements",
         {"a", "b"},
         [](Urray& u) {
             // The new content is not compared with the old, so equal content is still reported as
             // a replacement.
             u.replaceContent(Strings{"a", "b"});
             return std::string();
         },
         "",
         "a b",
         {"replacedContent | a b"}},
    };
    for (const auto& c : cases) {
        Urray urray(c.start);
        // The log is attached after construction, so the starting elements produce no lines. It is
        // kept in a variable because a dead owner would silence the observer.
        auto log = record(urray, makeLog());
        // The change must run before the content and the log are examined.
        EXPECT_EQ(c.change(urray), c.result) << c.what;
        EXPECT_EQ(joined(urray), c.content) << c.what;
        EXPECT_EQ(log->take(), c.lines) << c.what;
        // Whether a starting element was kept or removed, the membership test and the position
        // search must agree on it.
        for (const auto& e : c.start)
            EXPECT_EQ(urray.contains(e), urray.indexOf(e).has_value()) << c.what << ": " << e;
    }
}

TEST(UrrayTest, QueriesAndDescription) {
    // The value is const, so this also shows that the queries need no mutable access.
    const Urray letters(Strings{"a", "b", "c"});
    EXPECT_EQ(letters.count(), 3);
    EXPECT_TRUE(letters.contains("b"));
    EXPECT_FALSE(letters.contains("q"));
    EXPECT_EQ(letters.indexOf("c"), 2);
    EXPECT_EQ(letters.indexOf("q"), std::nullopt);
    EXPECT_EQ(letters[2], "c");
    // The subscript gives an optional and answers the index just past the end with nothing. The
    // death test below shows that at stops there instead.
    EXPECT_EQ(letters[3], std::nullopt);
    EXPECT_EQ(letters.at(1), "b");

    struct Case {
        std::vector<int> elements;
        const char* description;
    };
    // Five elements are the limit: five are listed in full, and a sixth is replaced by "..." while
    // the count still says 6.
    const Case cases[] = {
        {{}, "OrderedSet(count: 0, elements: <none>)"},
        {{1, 2, 3}, "OrderedSet(count: 3, elements: 1, 2, 3)"},
        {{1, 2, 3, 4, 5}, "OrderedSet(count: 5, elements: 1, 2, 3, 4, 5)"},
        {{1, 2, 3, 4, 5, 6}, "OrderedSet(count: 6, elements: 1, 2, 3, 4, 5, ...)"},
        {{1, 2, 3, 4, 5, 6, 7}, "OrderedSet(count: 7, elements: 1, 2, 3, 4, 5, ...)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::Urray<int>(c.elements).description(), c.description);
}

// Has the equality and, below, the hash that the set needs, but no conversion to text.
struct NoText {
    int id = 0;
    friend bool operator==(const NoText&, const NoText&) = default;
};

} // namespace

// A specialization of std::hash cannot be declared inside the unnamed namespace, so that is closed
// here and reopened below. It must also come before the first use of the set with this type.
template <>
struct std::hash<NoText> {
    // Equal values have equal ids and therefore equal hashes, as a hashed lookup requires.
    std::size_t operator()(const NoText& e) const { return std::hash<int>{}(e.id); }
};

namespace {

TEST(UrrayTest, ElementsWithoutATextForm) {
    tz::Urray<NoText> urray(std::vector<NoText>{{1}});
    EXPECT_EQ(urray.description(), "OrderedSet(count: 1, elements: <not CustomStringConvertible>)");
    try {
        // An element with id 1 is already present, so this must throw. The error has to describe
        // an element that has no text.
        urray.append({1});
        // Reached when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const tz::OrderedSetErrors& e) {
        EXPECT_EQ(e.text(), "<not CustomStringConvertible>");
    }
}

// Copying takes along the observers listed at that moment, while content and later registrations
// stay separate.
TEST(UrrayTest, CopiesShareTheObserversRegisteredBeforeThem) {
    Urray first(Strings{"a"});
    auto log = record(first, makeLog(), "early");
    Urray before = first; // made before the second registration
    auto late = record(first, makeLog(), "late");
    Urray after = first;

    // The changes are made in another order than the copies, so the order of the lines shows which
    // value reported.
    after.append("x");
    before.append("y");
    first.append("z");
    // Each copy passes itself: its own content after its own change.
    EXPECT_EQ(log->take(), (Lines{"early inserted 1 x | a x", "early inserted 1 y | a y",
                                  "early inserted 1 z | a z"}));
    // The line for "y" is absent because that copy was made before this observer was registered.
    EXPECT_EQ(late->take(), (Lines{"late inserted 1 x | a x", "late inserted 1 z | a z"}));
}

TEST(UrrayTest, IteratingWalksTheElementsAsTheyWere) {
    Urray urray(Strings{"a", "b"});
    // The iterator must be taken before the insertion, since the test is about what it holds from
    // then on.
    auto it = urray.begin();
    urray.insert("c", 0);
    Strings seen;
    // The end comes from the changed value, which now holds "c a b", yet the walk must stop after
    // the two old elements.
    for (; !(it == urray.end()); ++it)
        seen.push_back(*it);
    EXPECT_EQ(seen, (Strings{"a", "b"}));
}

TEST(UrrayTest, OnlyLiveObserversWithTheirClosureAreCalled) {
    Urray urray;
    auto owner = makeLog();
    // Sets just one of the closures, so the append below must pass over this observer without
    // calling an empty function.
    urray.observers.createNew(owner, [l = owner.get()](tz::UrrayObserver<std::string>& o) {
        o.removed = [l](const Urray&, std::int64_t, const std::string& e) {
            l->add("removed " + e);
        };
    });
    auto gone = makeLog();
    record(urray, gone);
    // This was the last reference to the log. The closures still hold its address, so a call to
    // them now would use a destroyed object.
    gone.reset();
    urray.append("a");
    urray.remove("a");
    EXPECT_EQ(owner->take(), Lines{"removed a"});
}

// Creation accepts a list with repeats, although insert refuses a member. Removing "a" takes the
// first one and leaves "b a", so "a" must stay a member until the second is gone too.
TEST(UrrayTest, RepeatedElementsFromCreationStayKnownWhileListed) {
    Urray urray(Strings{"a", "b", "a"});
    EXPECT_EQ(urray.count(), 3);
    EXPECT_EQ(urray.remove("a"), "a");
    EXPECT_TRUE(urray.contains("a"));
    EXPECT_EQ(joined(urray), "b a");
    EXPECT_EQ(urray.remove("a"), "a");
    EXPECT_FALSE(urray.contains("a"));
}

// The observer registered first destroys the value, and the one after it must still be told and be
// able to read the content.
TEST(UrrayTest, AnObserverMayDestroyTheValueItIsToldAbout) {
    struct Case {
        const char* what;
        std::function<void(Urray&)> change;
        Lines heard; // by the observer after the one that destroys the value
    };
    const Case cases[] = {
        {"insert", [](Urray& u) { u.insert("x", 0); }, {"later inserted 0 x | x a b"}},
        // The rest of a batch is not inserted into a value that is gone.
        {"insert of several",
         [](Urray& u) {
             u.insert(Strings{"x", "y"}, 1);
         },
         {"later inserted 1 x | a x b"}},
        {"append", [](Urray& u) { u.append("x"); }, {"later inserted 2 x | a b x"}},
        {"update", [](Urray& u) { EXPECT_EQ(u.update("b"), "b"); }, {"later updated 1 b | a b"}},
        {"move", [](Urray& u) { u.move(0, 1); }, {"later moved 0 1 a | b a"}},
        {"replace",
         [](Urray& u) { u.replaceContent(Strings{"z"}); },
         {"later replacedContent | z"}},
        {"remove all", [](Urray& u) { u.removeAll(); }, {"later removedAll | "}},
        {"remove", [](Urray& u) { EXPECT_EQ(u.remove("a"), "a"); }, {"later removed 0 a | b"}},
        {"remove at",
         [](Urray& u) { EXPECT_EQ(u.removeElementAtIndex(1), "b"); },
         {"later removed 1 b | a"}},
    };
    for (const Case& c : cases) {
        auto holder = std::make_unique<Urray>(Strings{"a", "b"});
        auto destroyer = makeLog();
        holder->observers.createNew(destroyer, [&holder](tz::UrrayObserver<std::string>& o) {
            // The generic parameter pack lets one closure fit all six signatures. It captures the
            // holder by reference because it must empty the variable that the loop checks
            // afterwards.
            const auto destroy = [&holder](const Urray&, auto&&...) { holder.reset(); };
            o.replacedContent = destroy;
            o.removedAll = destroy;
            o.inserted = destroy;
            o.removed = destroy;
            o.updated = destroy;
            o.moved = destroy;
        });
        // Registered after the destroyer, so it is called when the holder is already empty.
        auto later = record(*holder, makeLog(), "later");
        // The argument refers to a value that is destroyed during the call, so a change must not
        // use it again after its one operation.
        c.change(*holder);
        EXPECT_FALSE(holder) << c.what;
        EXPECT_EQ(later->take(), c.heard) << c.what;
    }
}

using UrrayDeathTest = ::testing::Test;

// A death test runs its statement in a child process, so the value here keeps its three elements
// from one check to the next.
TEST_F(UrrayDeathTest, CallerErrorsStop) {
    Urray urray(Strings{"a", "b", "c"});
    EXPECT_DEATH(urray.move(3, 0), "from index 3 out of bounds\\.");
    EXPECT_DEATH(urray.move(0, 3), "to index 3 out of bounds\\.");
    // Index 3 would be a valid insertion at the end, so 4 is the first position refused.
    EXPECT_DEATH(urray.insert("d", 4), "insertion index 4 out of bounds\\.");
    EXPECT_DEATH(urray.insert("d", -1), "insertion index -1 out of bounds\\.");
    EXPECT_DEATH((void)urray[-1], "Index -1 out of range");
    EXPECT_DEATH((void)urray.at(3), "Index 3 out of range for 3 elements");
    // Removal at the index just past the end returns nothing, as the table above shows, but a
    // negative index stops.
    EXPECT_DEATH(urray.removeElementAtIndex(-1), "Index -1 out of range");
}

TEST_F(UrrayDeathTest, ChangingItFromItsOwnObserverStops) {
    Urray urray(Strings{"a"});
    auto owner = makeLog();
    // The observer is given a const reference, so changing the value from inside needs this
    // separate pointer.
    Urray* self = &urray;
    urray.observers.createNew(owner, [self](tz::UrrayObserver<std::string>& o) {
        // The removal starts while the append that caused this call is still in progress.
        o.inserted = [self](const Urray&, std::int64_t, const std::string&) { self->removeAll(); };
    });
    EXPECT_DEATH(urray.append("b"), "Simultaneous accesses to an Urray");
}

} // namespace
