/*
 * Checks a set that its filter splits into passing elements, inElements, and the rest,
 * outElements, and that reports its changes to registered observers. The helpers at the top turn
 * both parts and each closure call into text, so a test can compare the content and the exact
 * order of calls. One table runs every kind of change with two observers, and another repeats
 * changes while the first observer destroys the set. The remaining tests cover refused insertions,
 * lookups, iteration, random choice, observers shared between copies, and the stop when an
 * observer changes the set during a call.
 */
#include "tolvane/observable/FilterSet.hpp"

#include "ObservableTestSupport.hpp"

#include "platform/runtime/Random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using observable_test::Item;
using observable_test::Log;
using observable_test::makeLog;
using Items = tz::FilterSet<Item>;
using Ints = tz::FilterSet<int>;
using Lines = std::vector<std::string>;

// Rank decides the part and the name decides identity, so an update such as a(2) to a(3) moves the
// same element to the other part.
const Items::FilterBlock evenRank = [](const Item& e) { return e.rank % 2 == 0; };
const Ints::FilterBlock aboveTen = [](int v) { return v > 10; };

// The parts have no fixed order, so the descriptions are sorted before joining. Two elements give
// "{a(1) b(2)}" and an empty part gives "{}". A rank of 0 is not printed, which is why some
// expected lines show a bare name.
template <class Part>
std::string sortedNames(const Part& part) {
    std::vector<std::string> out;
    for (const Item& e : part)
        out.push_back(e.description());
    std::sort(out.begin(), out.end());
    std::string joined;
    for (const auto& n : out)
        joined += (joined.empty() ? "" : " ") + n;
    return "{" + joined + "}";
}

std::string parts(const Items& set) {
    return "in " + sortedNames(set.inElements()) + " out " + sortedNames(set.outElements());
}

// Every closure of the observer, made by `whole` (those told of the set) or `one` (those told
// of an element too) from its name.
template <class Whole, class One>
void observeEvery(tz::FilterSetObserver<Item>& o, const Whole& whole, const One& one) {
    // All twelve closures are filled in, so a call that a test does not expect shows up in the log
    // instead of passing unnoticed.
    o.filterBlockChanged = whole("filterBlockChanged");
    o.replacedContent = whole("replacedContent");
    o.removedAll = whole("removedAll");
    o.inserted = one("inserted");
    o.updated = one("updated");
    o.removed = one("removed");
    o.inSetInserted = one("inSetInserted");
    o.inSetUpdated = one("inSetUpdated");
    o.inSetRemoved = one("inSetRemoved");
    o.outSetInserted = one("outSetInserted");
    o.outSetUpdated = one("outSetUpdated");
    o.outSetRemoved = one("outSetRemoved");
}

// Every closure call as "<observer> <closure> <element>".
std::shared_ptr<Log> record(Items& set, std::shared_ptr<Log> log, std::string name) {
    // The closures keep a plain pointer, so the log must outlive every change to the set. The
    // tests ensure this by holding the shared pointer themselves.
    Log* l = log.get();
    set.observers.createNew(log, [l, name](tz::FilterSetObserver<Item>& o) {
        // Given a closure's name, this returns the closure that logs it. The name is kept as a
        // pointer, which is fine for the string literals passed in.
        const auto whole = [l, name](const char* what) {
            return [l, name, what](const Items&) { l->add(name + " " + what); };
        };
        const auto one = [l, name](const char* what) {
            return [l, name, what](const Items&, const Item& e) {
                l->add(name + " " + what + " " + e.description());
            };
        };
        observeEvery(o, whole, one);
    });
    return log;
}

// Order and repeated names are kept, so a test can pass duplicates and see which one the set
// retains.
std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

TEST(FilterSetTest, EachChangeTellsEachObserverItsClosuresInOrder) {
    struct Case {
        const char* what;
        std::vector<Item> start;
        std::function<std::string(Items&)> change;
        std::string result;
        std::string parts;
        Lines lines; // for observer 1; observer 2 hears the same right after
    };
    // Turns the former element returned by update and remove into text, with "nil" when there was
    // none.
    const auto member = [](const std::optional<Item>& e) {
        return e ? e->description() : std::string("nil");
    };
    const Case cases[] = {
        {"insert, passes",
         {},
         [](Items& s) {
             // The comma expression runs the insertion and then yields the empty string expected
             // as the result. In the expected lines the closure for the part comes before the
             // general one.
             return (s.insert(Item{"a", 2}), "");
         },
         "",
         "in {a(2)} out {}",
         {"inSetInserted a(2)", "inserted a(2)"}},
        {"insert, fails",
         {},
         [](Items& s) {
             return (s.insert(Item{"a", 1}), "");
         },
         "",
         "in {} out {a(1)}",
         {"outSetInserted a(1)", "inserted a(1)"}},
        {"update within inElements",
         ranked({{"a", 2}}),
         [&](Items& s) {
             return member(s.update({"a", 4}));
         },
         "a(2)",
         "in {a(4)} out {}",
         {"inSetUpdated a(4)", "updated a(4)"}},
        {"update from inElements out",
         ranked({{"a", 2}}),
         [&](Items& s) {
             // A move across the parts is told as a removal and an insertion, and then as one
             // update. Even inSetRemoved receives the new value a(3); the old a(2) is only
             // returned.
             return member(s.update({"a", 3}));
         },
         "a(2)",
         "in {} out {a(3)}",
         {"inSetRemoved a(3)", "outSetInserted a(3)", "updated a(3)"}},
        {"update from outElements in",
         ranked({{"a", 1}}),
         [&](Items& s) {
             return member(s.update({"a", 6}));
         },
         "a(1)",
         "in {a(6)} out {}",
         {"outSetRemoved a(6)", "inSetInserted a(6)", "updated a(6)"}},
        {"update within outElements",
         ranked({{"a", 1}}),
         [&](Items& s) {
             return member(s.update({"a", 5}));
         },
         "a(1)",
         "in {} out {a(5)}",
         {"outSetUpdated a(5)", "updated a(5)"}},
        {"update of a non-member inserts it",
         {},
         [&](Items& s) {
             // Without a member to replace, the update acts as an insertion: it returns nothing
             // and calls inserted, not updated.
             return member(s.update({"n", 1}));
         },
         "nil",
         "in {} out {n(1)}",
         {"outSetInserted n(1)", "inserted n(1)"}},
        {"remove from inElements",
         ranked({{"a", 2}}),
         [&](Items& s) {
             // Only the name matters for finding the element, so an odd rank of 9 still removes
             // a(2) from the passing part. The closures are given the argument a(9), while the
             // caller gets the stored a(2).
             return member(s.remove({"a", 9}));
         },
         "a(2)",
         "in {} out {}",
         {"inSetRemoved a(9)", "removed a(9)"}},
        {"remove from outElements",
         ranked({{"a", 1}}),
         [&](Items& s) {
             return member(s.remove({"a", 0}));
         },
         "a(1)",
         "in {} out {}",
         {"outSetRemoved a", "removed a"}},
        {"remove of a non-member",
         ranked({{"a", 1}}),
         [&](Items& s) {
             // Nothing changes and no closure is called. The set prints a warning, which the loop
             // below captures.
             return member(s.remove({"q", 0}));
         },
         "nil",
         "in {} out {a(1)}",
         {}},
        {"replaceContent",
         ranked({{"a", 1}}),
         [](Items& s) {
             // Of two equal elements the first one stays, so b(2) is kept and b(5) dropped. The
             // whole replacement is told once, without calls for single elements.
             return (s.replaceContent(ranked({{"b", 2}, {"c", 3}, {"b", 5}})), "");
         },
         "",
         "in {b(2)} out {c(3)}",
         {"replacedContent"}},
        {"removeAll of an empty set",
         {},
         [](Items& s) { return (s.removeAll(), ""); },
         "",
         "in {} out {}",
         {"removedAll"}},
        {"the filter written",
         ranked({{"a", 1}, {"b", 2}}),
         [](Items& s) {
             // A new filter sorts the existing elements again and neither adds nor drops any.
             s.setFilterBlock([](const Item& e) { return e.rank > 1; });
             return "";
         },
         "",
         "in {b(2)} out {a(1)}",
         {"filterBlockChanged"}},
        {"the filter removed",
         ranked({{"a", 1}, {"b", 2}}),
         [](Items& s) { return (s.setFilterBlock(nullptr), ""); },
         "",
         "in {a(1) b(2)} out {}",
         {"filterBlockChanged"}},
    };
    for (const auto& c : cases) {
        // Each case starts with a fresh set, filled before the observers are registered, so the
        // starting content never reaches the log.
        Items set(c.start, evenRank);
        auto log = makeLog();
        record(set, log, "1");
        record(set, log, "2");
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.change(set), c.result) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(parts(set), c.parts) << c.what;
        // Observer 1 must hear all closures of a change before observer 2 hears the first, so the
        // expected lines are grouped by observer and not by closure.
        Lines expected;
        for (const char* observer : {"1 ", "2 "})
            for (const auto& line : c.lines)
                expected.push_back(observer + line);
        EXPECT_EQ(log->take(), expected) << c.what;
    }
}

TEST(FilterSetTest, Refusals) {
    Ints numbers(std::vector<int>{}, aboveTen);
    numbers.insert(5);
    EXPECT_EQ(numbers.outElements().count(5), 1u);
    try {
        // The second 5 must throw; the line after it is reached only if it does not.
        numbers.insert(5);
        ADD_FAILURE() << "no error";
    } catch (const tz::FilterSetLrror& e) {
        EXPECT_EQ(tz::textualForm(e), "elementAlreadyPresent(\"5\")");
    }

    // Without a filter every element passes.
    Ints list(std::vector<int>{2}, nullptr);
    try {
        // The batch goes in element by element: 1 is inserted, 2 is already there and throws, and
        // 3 is never reached. What went in before the error stays, so the set ends up as 1 and 2.
        list.insert(std::vector<int>{1, 2, 3});
        ADD_FAILURE() << "no error";
    } catch (const tz::FilterSetLrror& e) {
        EXPECT_EQ(e.text(), "2");
    }
    EXPECT_EQ(list.inElements(), (std::unordered_set<int>{1, 2}));

    // Equal to an element of the other part: the set holds an element once.
    Items items(ranked({{"a", 1}}), evenRank);
    // The new a(2) would pass the filter while the stored a(1) does not, yet the two are equal, so
    // the insertion is refused.
    EXPECT_THROW(items.insert(Item{"a", 2}), tz::FilterSetLrror);
    EXPECT_EQ(items.count(), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(numbers.remove(7), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING! Element to remove not present: 7\n");
}

TEST(FilterSetTest, QueriesIterationAndDescription) {
    const Ints empty;
    EXPECT_EQ(empty.description(), "FilterSet(in 0, out 0)");
    EXPECT_TRUE(empty.isEmpty());
    Ints numbers(std::vector<int>{11, 12, 13, 1, 2}, aboveTen);
    EXPECT_EQ(numbers.description(), "FilterSet(in 3, out 2)");
    EXPECT_EQ(numbers.count(), 5);
    // Lookup searches both parts: 12 passes the filter, 2 does not, and 7 is in neither.
    EXPECT_EQ(numbers[12], 12);
    EXPECT_EQ(numbers[2], 2);
    EXPECT_EQ(numbers[7], std::nullopt);

    // The iterator is taken before the set is emptied and must still walk all five old elements,
    // so it cannot depend on the set's current content.
    auto it = numbers.begin();
    numbers.removeAll();
    std::vector<int> seen;
    for (; !(it == numbers.end()); ++it)
        seen.push_back(*it);
    // This has to stop the test on failure, because the ranges below step three elements into the
    // vector.
    ASSERT_EQ(seen.size(), 5u);
    // inElements first, then outElements.
    EXPECT_EQ(std::set<int>(seen.begin(), seen.begin() + 3), (std::set<int>{11, 12, 13}));
    EXPECT_EQ(std::set<int>(seen.begin() + 3, seen.end()), (std::set<int>{1, 2}));
}

TEST(FilterSetTest, RandomInElementDrawsFromThePassingElementsOnly) {
    // A fixed seed makes the draws the same on each run, and the override ends with the test.
    plat::SeededRandomNumberGenerator generator(7);
    const plat::ScopedRandomOverride seeded(generator);
    Ints numbers(std::vector<int>{1, 2, 3}, aboveTen);
    // Three elements are present but none exceeds 10, so there is nothing to draw.
    EXPECT_EQ(numbers.randomInElement(), std::nullopt);
    EXPECT_EQ(numbers.count(), 3);
    numbers.insert(std::vector<int>{20, 30});
    std::set<int> drawn;
    // Enough draws for both 20 and 30 to turn up, while 1, 2 and 3 must never appear.
    for (int k = 0; k < 50; ++k)
        drawn.insert(numbers.randomInElement().value());
    EXPECT_EQ(drawn, (std::set<int>{20, 30}));
}

TEST(FilterSetTest, CopiesShareTheObserversRegisteredBeforeThem) {
    Ints first(std::vector<int>{}, aboveTen);
    auto log = makeLog();
    Log* l = log.get();
    auto early = makeLog();
    first.observers.createNew(early, [l](tz::FilterSetObserver<int>& o) {
        o.inserted = [l](const Ints& s, const int& v) {
            l->add("early " + std::to_string(v) + " " + s.description());
        };
    });
    // This copy is made between the two registrations, so it carries only the early observer; the
    // copy made later carries both.
    Ints before = first;
    auto late = makeLog();
    first.observers.createNew(late, [l](tz::FilterSetObserver<int>& o) {
        o.inserted = [l](const Ints& s, const int& v) {
            l->add("late " + std::to_string(v) + " " + s.description());
        };
    });
    Ints after = first;
    // The description in each line shows which value changed: both observers report the later copy
    // with one passing element, then the early one alone reports the first copy. The original
    // stays empty throughout.
    after.insert(20);
    before.insert(1);
    EXPECT_EQ(log->take(),
              (Lines{"early 20 FilterSet(in 1, out 0)", "late 20 FilterSet(in 1, out 0)",
                     "early 1 FilterSet(in 0, out 1)"}));
    EXPECT_TRUE(first.isEmpty());
}

TEST(FilterSetTest, AnObserverMayDestroyTheValueItIsToldAbout) {
    struct Case {
        const char* what;
        std::function<void(Items&)> change;
        Lines heard; // by the observer after the one that destroys the value, with its parts
    };
    const Case cases[] = {
        {"insert",
         [](Items& s) {
             s.insert({"c", 4});
         },
         {"inSetInserted c(4) | in {a(2) c(4)} out {b(1)}",
          "inserted c(4) | in {a(2) c(4)} out {b(1)}"}},
        // The rest of a batch is not inserted into a value that is gone.
        {"insert of several",
         [](Items& s) {
             s.insert(ranked({{"c", 3}, {"d", 4}}));
         },
         {"outSetInserted c(3) | in {a(2)} out {b(1) c(3)}",
          "inserted c(3) | in {a(2)} out {b(1) c(3)}"}},
        {"update across the parts",
         [](Items& s) {
             // The former element must still be returned correctly, with rank 2, although the set
             // is destroyed during the call.
             EXPECT_EQ(s.update({"a", 3})->rank, 2);
         },
         {"inSetRemoved a(3) | in {} out {a(3) b(1)}",
          "outSetInserted a(3) | in {} out {a(3) b(1)}", "updated a(3) | in {} out {a(3) b(1)}"}},
        {"remove",
         [](Items& s) {
             EXPECT_EQ(s.remove({"b", 0})->rank, 1);
         },
         {"outSetRemoved b | in {a(2)} out {}", "removed b | in {a(2)} out {}"}},
        {"filter",
         [](Items& s) { s.setFilterBlock(nullptr); },
         {"filterBlockChanged | in {a(2) b(1)} out {}"}},
        {"replace",
         [](Items& s) {
             s.replaceContent(ranked({{"z", 1}}));
         },
         {"replacedContent | in {} out {z(1)}"}},
        {"remove all", [](Items& s) { s.removeAll(); }, {"removedAll | in {} out {}"}},
    };
    for (const Case& c : cases) {
        // The set lives in a unique pointer so that an observer can destroy it. That observer is
        // registered first, which means the second one is told only after the owner has let go of
        // the set.
        auto holder = std::make_unique<Items>(ranked({{"a", 2}, {"b", 1}}), evenRank);
        auto destroyer = makeLog();
        holder->observers.createNew(destroyer, [&holder](tz::FilterSetObserver<Item>& o) {
            // The extra parameters let one closure serve both signatures. A change can call it
            // more than once, and resetting an empty pointer does nothing.
            const auto destroy = [&holder](const Items&, auto&&...) { holder.reset(); };
            o.filterBlockChanged = destroy;
            o.replacedContent = destroy;
            o.removedAll = destroy;
            o.inserted = destroy;
            o.updated = destroy;
            o.removed = destroy;
            o.inSetInserted = destroy;
            o.inSetUpdated = destroy;
            o.inSetRemoved = destroy;
            o.outSetInserted = destroy;
            o.outSetUpdated = destroy;
            o.outSetRemoved = destroy;
        });
        auto later = makeLog();
        Log* l = later.get();
        holder->observers.createNew(later, [l](tz::FilterSetObserver<Item>& o) {
            const auto whole = [l](const char* what) {
                // Logging the parts with each call shows the state that observers see: the change
                // is already complete at the first closure, so inSetRemoved a(3) finds a(3) in the
                // other part.
                return [l, what](const Items& s) { l->add(std::string(what) + " | " + parts(s)); };
            };
            const auto one = [l](const char* what) {
                return [l, what](const Items& s, const Item& e) {
                    l->add(std::string(what) + " " + e.description() + " | " + parts(s));
                };
            };
            observeEvery(o, whole, one);
        });
        c.change(*holder);
        // Confirms that the first observer really ran; otherwise the lines below would prove
        // nothing about a destroyed set.
        EXPECT_FALSE(holder) << c.what;
        EXPECT_EQ(later->take(), c.heard) << c.what;
    }
}

using FilterSetDeathTest = ::testing::Test;

TEST_F(FilterSetDeathTest, ChangingItFromItsOwnObserverStops) {
    Ints numbers;
    auto owner = makeLog();
    Ints* self = &numbers;
    numbers.observers.createNew(owner, [self](tz::FilterSetObserver<int>& o) {
        // Destroying the set from a closure is allowed, but changing it is not: removing 3 while
        // its insertion is still being told stops the process.
        o.inSetInserted = [self](const Ints&, const int& v) { self->remove(v); };
    });
    EXPECT_DEATH(numbers.insert(3), "Simultaneous accesses to a FilterSet");
}

} // namespace
