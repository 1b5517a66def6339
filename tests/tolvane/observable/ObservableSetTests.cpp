/*
 * Checks what an observable set stores, returns, throws and prints for each kind of change, and
 * which observer closures it calls in what order. Most tests attach observers that turn their
 * calls into text lines in a log, make a change, and compare the log with the expected lines.
 * Elements carry a name that decides membership and a rank that does not, so the rank shows
 * whether a stored element or the caller's version was kept, returned or reported. The later tests
 * cover trace output, iteration over a changed set, changes made from inside a callback and the
 * release of the set during one.
 */
#include "tolvane/observable/ObservableSet.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Set = tz::ObservableSet<Item>;
using Observer = tz::ObservableSetObserver<Item>;
using Lines = std::vector<std::string>;

std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

// Members sorted by name, so that a line does not depend on hash order.
template <class Range>
std::string members(const Range& elements) {
    // A copy is sorted because the source may be the set's own content, which comes in as const
    // and has no order to rearrange.
    std::vector<Item> sorted;
    for (const Item& e : elements)
        sorted.push_back(e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return "{" + names(sorted) + "}";
}

std::string optionalItem(const std::optional<Item>& e) {
    return e ? e->description() : "nil";
}

// Every call as a line, prefixed with the observer's name when it has one.
std::shared_ptr<Log> record(Set& set, std::shared_ptr<Log> log, std::string name = "") {
    // The closures take a raw pointer because a captured shared pointer would make the observer
    // keep its own owner alive. The log therefore has to outlive the calls, and callers hold on to
    // the pointer they pass in or get back.
    Log* l = log.get();
    const std::string p = name.empty() ? "" : name + " ";
    set.observers.createNew(log, [l, p](Observer& o) {
        // Prints the set as it stands during the call, so the line also shows that the new content
        // is already in place when observers hear of it.
        o.replacedContent = [l, p](Set& s) { l->add(p + "replacedContent " + members(s)); };
        o.replacedContentOldContent = [l, p](Set&, const Set::Set& old) {
            l->add(p + "replacedContentOldContent " + members(old));
        };
        o.removedAll = [l, p](Set&) { l->add(p + "removedAll"); };
        o.inserted = [l, p](Set&, const Item& e) { l->add(p + "inserted " + e.description()); };
        // Inserted elements arrive as a vector and are printed in their given order. The updated,
        // removed and old elements arrive as sets and go through members(), which sorts them.
        o.insertedMultiple = [l, p](Set&, const std::vector<Item>& es) {
            l->add(p + "insertedMultiple " + list(es));
        };
        o.updated = [l, p](Set&, const Item& e) { l->add(p + "updated " + e.description()); };
        o.updatedMultiple = [l, p](Set&, const Set::Set& es) {
            l->add(p + "updatedMultiple " + members(es));
        };
        o.removed = [l, p](Set&, const Item& e) { l->add(p + "removed " + e.description()); };
        o.removedMultiple = [l, p](Set&, const Set::Set& es) {
            l->add(p + "removedMultiple " + members(es));
        };
    });
    return log;
}

TEST(ObservableSetTest, ChangesAndWhatTheyReport) {
    struct Case {
        const char* what;
        std::vector<Item> start;
        // Returns what the operation returned or threw.
        std::function<std::string(Set&)> change;
        // Empty when the operation is expected neither to throw nor to return anything worth
        // checking.
        std::string result;
        std::string content;
        Lines lines;
        // Expected standard output, warnings included; an empty text means that the change must
        // print nothing.
        std::string output;
    };
    // Turns the set's own error into text and gives an empty text when nothing was thrown. Other
    // exceptions pass through and fail the test.
    const auto thrown = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const tz::ObservableSetLrror& e) {
            return tz::textualForm(e);
        }
        return "";
    };
    const Case cases[] = {
        {"insert",
         ranked({{"a", 1}}),
         [&](Set& s) { return thrown([&] {
                           s.insert({"b", 2});
                       }); },
         "",
         "{a(1) b(2)}",
         {"inserted b(2)"},
         ""},
        {"insert a member",
         ranked({{"a", 1}}),
         [&](Set& s) { return thrown([&] {
                           // The stored a(1) stays as it is and no observer is called; the error
                           // names the caller's a(9).
                           s.insert({"a", 9});
                       }); },
         "elementAlreadyPresent(\"a(9)\")",
         "{a(1)}",
         {},
         ""},
        {"insertMultiple with a member",
         ranked({{"a", 1}}),
         [&](Set& s) { return thrown([&] {
                           // The error does not undo the insertion: b(3) goes in and is reported,
                           // a(1) keeps its rank, and the call throws as well. Callers that catch
                           // the error must expect a changed set.
                           s.insertMultiple(ranked({{"a", 2}, {"b", 3}}));
                       }); },
         "elementsAlreadyPresent(\"a(2)\")",
         "{a(1) b(3)}",
         {"insertedMultiple [b(3)]"},
         ""},
        {"insertMultiple of one element twice",
         {},
         [&](Set& s) { return thrown([&] {
                           // The first c is inserted and the second then counts as already
                           // present, so the call both reports c and throws for it.
                           s.insertMultiple(items({"c", "c"}));
                       }); },
         "elementsAlreadyPresent(\"c\")",
         "{c}",
         {"insertedMultiple [c]"},
         ""},
        {"insertMultiple of members only",
         items({"a", "b"}),
         [&](Set& s) { return thrown([&] {
                           // Nothing is inserted, yet observers still get a call with an empty
                           // list. The error lists the elements in the caller's order, b before a.
                           s.insertMultiple(items({"b", "a"}));
                       }); },
         "elementsAlreadyPresent(\"b,a\")",
         "{a b}",
         {"insertedMultiple []"},
         ""},
        {"insertMultiple of nothing",
         items({"a"}),
         [&](Set& s) { return thrown([&] { s.insertMultiple(std::vector<Item>{}); }); },
         "",
         "{a}",
         {"insertedMultiple []"},
         ""},
        {"update of a non-member inserts it",
         items({"a"}),
         [](Set& s) {
             return optionalItem(s.update({"y", 1}));
         },
         "nil",
         "{a y(1)}",
         {"inserted y(1)"},
         ""},
        {"update of a member keeps the new version",
         ranked({{"a", 1}}),
         [](Set& s) {
             // Returns the version that was replaced, a(1), while the observer is given the new
             // one, a(5).
             return optionalItem(s.update({"a", 5}));
         },
         "a(1)",
         "{a(5)}",
         {"updated a(5)"},
         ""},
        {"updateMultiple with one non-member",
         ranked({{"x", 1}}),
         [](Set& s) {
             // The result has one entry per given element in the same order, with nil where there
             // was no member to replace. Here y is inserted and told on its own first, and then
             // shows up again in the updatedMultiple call together with x.
             const auto replaced = s.updateMultiple(ranked({{"x", 2}, {"y", 3}}));
             std::string out;
             for (const auto& r : replaced)
                 out += optionalItem(r) + " ";
             return out;
         },
         "x(1) nil ",
         "{x(2) y(3)}",
         {"inserted y(3)", "updatedMultiple {x(2) y(3)}"},
         "warning: could not find old element\n"},
        {"updateMultiple reports an element given twice in its last version",
         ranked({{"x", 1}}),
         [](Set& s) {
             // The second x replaces the first, so the set ends with x(4) and the report holds x
             // once, without the x(2) in between.
             s.updateMultiple(ranked({{"x", 2}, {"x", 4}}));
             return std::string();
         },
         "",
         "{x(4)}",
         {"updatedMultiple {x(4)}"},
         ""},
        {"updateMultiple of nothing",
         items({"a"}),
         [](Set& s) {
             s.updateMultiple(std::vector<Item>{});
             return std::string();
         },
         "",
         "{a}",
         {"updatedMultiple {}"},
         ""},
        {"remove reports the caller's element and returns the member",
         ranked({{"a", 1}}),
         [](Set& s) {
             // Membership goes by name, so a(7) removes a(1). The caller gets the stored a(1)
             // back, but the observer sees the a(7) that was passed in.
             return optionalItem(s.remove({"a", 7}));
         },
         "a(1)",
         "{}",
         {"removed a(7)"},
         ""},
        {"remove of a non-member",
         items({"a"}),
         [](Set& s) { return optionalItem(s.remove({"z"})); },
         "nil",
         "{a}",
         {},
         "WARNING! Element to remove not present: z\n"},
        {"remove of a list with a non-member",
         ranked({{"a", 1}, {"b", 2}}),
         [](Set& s) {
             // Unlike the removal of a single element, the list form reports the stored a(1) and
             // not the caller's a(5). The non-member z costs a warning and does not stop the rest.
             return members(s.remove(ranked({{"a", 5}, {"z", 0}})));
         },
         "{a(1)}",
         "{b(2)}",
         {"removedMultiple {a(1)}"},
         "WARNING! Element to remove not present: z\n"},
        {"remove of an empty list",
         items({"a"}),
         [](Set& s) { return members(s.remove(std::vector<Item>{})); },
         "{}",
         "{a}",
         {"removedMultiple {}"},
         ""},
        {"removeAll of an empty set",
         {},
         [](Set& s) {
             // Observers are told even though there was nothing to remove.
             s.removeAll();
             return std::string();
         },
         "",
         "{}",
         {"removedAll"},
         ""},
        {"replaceContent",
         items({"a", "b"}),
         [](Set& s) {
             // The repeated c collapses into one member. Both closures are called: first the one
             // with the new content, then the one that also gets the old.
             s.replaceContent(items({"c", "c", "d"}));
             return std::string();
         },
         "",
         "{c d}",
         {"replacedContent {c d}", "replacedContentOldContent {a b}"},
         ""},
    };
    for (const auto& c : cases) {
        auto set = Set::make(c.start);
        // Attached after the set has its starting content, so the log holds nothing but what the
        // change itself reports.
        auto log = record(*set, makeLog());
        // Capturing starts right before the change and ends right after it, so output from the
        // setup cannot get into the comparison.
        testing::internal::CaptureStdout();
        const auto result = c.change(*set);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(members(set->elements()), c.content) << c.what;
        EXPECT_EQ(log->take(), c.lines) << c.what;
    }
}

TEST(ObservableSetTest, ReplaceContentTellsEveryoneBeforeTellingTheOldContent) {
    auto set = Set::make(items({"a"}));
    auto log = makeLog();
    record(*set, log, "1");
    auto second = makeLog();
    // This observer has an owner of its own but writes into the first log, because a shared log is
    // what makes the order between the two observers visible.
    set->observers.createNew(second, [l = log.get()](Observer& o) {
        o.replacedContent = [l](Set&) { l->add("2 replacedContent"); };
        o.replacedContentOldContent = [l](Set&, const Set::Set& old) {
            l->add("2 replacedContentOldContent " + members(old));
        };
    });
    set->replaceContent(items({"b"}));
    // The order is pass by pass, not observer by observer: both hear replacedContent before either
    // one hears about the old content.
    EXPECT_EQ(log->take(),
              (Lines{"1 replacedContent {b}", "2 replacedContent",
                     "1 replacedContentOldContent {a}", "2 replacedContentOldContent {a}"}));
    EXPECT_EQ(set->changeCount(), 1u); // both passes are one change
}

TEST(ObservableSetTest, TraceLines) {
    using Texts = tz::ObservableSet<std::string>;
    auto set = Texts::make(std::vector<std::string>{"a"});
    auto owner = makeLog();
    // The closures write to standard output too, so their place among the trace lines shows.
    set->observers.createNew(owner, [](tz::ObservableSetObserver<std::string>& o) {
        o.inserted = [](Texts&, const std::string& e) { tz::printLine("call inserted " + e); };
        o.insertedMultiple = [](Texts&, const std::vector<std::string>&) {
            tz::printLine("call insertedMultiple");
        };
    });
    // The same calls run twice, without and with tracing, starting from a. The content goes to a
    // b, then a b c, then a b c u, loses c and u again, becomes r and ends empty. Both removals of
    // q therefore meet a non-member.
    const auto run = [&set] {
        set->insert("b");
        // Throws because a is already a member. The error is swallowed so that the remaining calls
        // still run, and c has been inserted by then.
        try {
            set->insertMultiple(std::vector<std::string>{"a", "c"});
        } catch (const tz::ObservableSetLrror&) {
        }
        set->update("b");
        set->updateMultiple(std::vector<std::string>{"b", "u"});
        set->remove(std::string("c"));
        set->remove(std::vector<std::string>{"u", "q"});
        set->replaceContent(std::vector<std::string>{"r"});
        set->removeAll();
        set->remove(std::string("q"));
    };

    testing::internal::CaptureStdout();
    run();
    // With tracing off, the warnings still appear. Apart from them there are just the lines of the
    // two closures that were set; updates and removals have no closure here and stay silent.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "call inserted b\n"
              "call insertedMultiple\n"
              "warning: could not find old element\n"
              "call inserted u\n"
              "WARNING! Element to remove not present: q\n"
              "WARNING! Element to remove not present: q\n");

    // The first run has emptied the set, so the second needs a new one with the same starting
    // content. Copying the observers over keeps the same closures in use.
    const auto observers = set->observers;
    set = Texts::make(std::vector<std::string>{"a"});
    set->observers = observers;
    set->setLogDelegateCalls(true);
    testing::internal::CaptureStdout();
    run();
    // A trace line comes before the call it belongs to. For insertMultiple the trace names all
    // given elements and then the ones already there, both ahead of the call. An element that is
    // not a member gets the warning and no remove line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "🍌 inserted b\n"
              "call inserted b\n"
              "🍌 inserted [\"a\", \"c\"]\n"
              "🍌 alreadyExisting [\"a\"]\n"
              "call insertedMultiple\n"
              "🍌 updated b\n"
              "warning: could not find old element\n"
              "🍌 inserted u\n"
              "call inserted u\n"
              "🍌 updated u\n"
              "🍌 remove c\n"
              "🍌 remove u\n"
              "WARNING! Element to remove not present: q\n"
              "🍌 replacedContent[OldContent]\n"
              "🍌 removedAll\n"
              "WARNING! Element to remove not present: q\n");
}

TEST(ObservableSetTest, QueriesAndIteration) {
    auto set = Set::make(ranked({{"a", 1}, {"b", 2}, {"c", 3}, {"a", 9}}));
    EXPECT_EQ(set->count(), 3);
    EXPECT_FALSE(set->isEmpty());
    EXPECT_EQ(set->description(), "ObservableSet(count=3)");
    EXPECT_EQ(optionalItem((*set)[Item{"a"}]), "a(1)"); // the first of a key stays
    EXPECT_EQ(optionalItem((*set)[Item{"z"}]), "nil");

    // An iterator made before a change yields the content as it was.
    auto it = set->begin();
    set->removeAll();
    std::vector<Item> seen;
    // The loop must still end although end() is now asked of an emptied set while the iterator
    // walks the old content.
    for (; !(it == set->end()); ++it)
        seen.push_back(*it);
    EXPECT_EQ(members(seen), "{a(1) b(2) c(3)}");
    EXPECT_EQ(set->description(), "ObservableSet(count=0)");
}

TEST(ObservableSetTest, NestedChangesAreToldDepthFirstAndNumbered) {
    auto set = Set::make();
    auto log = makeLog();
    // Takes every inserted element straight back out.
    set->observers.createNew(log, [l = log.get()](Observer& o) {
        o.inserted = [l](Set& s, const Item& e) {
            l->add("first inserted " + e.description() + " #" +
                   std::to_string(s.changeBeingReported()));
            // Starts a second change while the first is still being told. The inner one is
            // reported to all observers before the outer one goes on to the next observer.
            s.remove(e);
        };
    });
    auto second = makeLog();
    set->observers.createNew(second, [l = log.get()](Observer& o) {
        o.inserted = [l](Set& s, const Item& e) {
            l->add("second inserted " + e.description() + " #" +
                   std::to_string(s.changeBeingReported()) + " " + members(s.elements()));
        };
        o.removed = [l](Set& s, const Item& e) {
            l->add("second removed " + e.description() + " #" +
                   std::to_string(s.changeBeingReported()));
        };
    });
    set->insert({"a", 0});
    // The insertion is change 1, and the removal made inside it is change 2. The second observer
    // thus hears of the removal before the insertion, and finds the set already empty when told
    // that a was inserted. The number is back at 1 by then.
    EXPECT_EQ(log->take(),
              (Lines{"first inserted a #1", "second removed a #2", "second inserted a #1 {}"}));
}

TEST(ObservableSetTest, AnObserverMayReleaseTheSet) {
    auto set = Set::make();
    std::weak_ptr<Set> watched = set;
    auto owner = makeLog();
    // The pointer is captured by reference so that the callback can reset the test's own copy.
    // Captured by value, it would make the set own itself through its observers, and it would
    // never be destroyed.
    set->observers.createNew(owner, [&set](Observer& o) {
        o.inserted = [&set](Set& s, const Item&) {
            // Drops the last strong reference outside the running insert; the set has to keep
            // itself alive until that call is done.
            set.reset();
            EXPECT_EQ(s.count(), 1); // still readable
        };
    });
    auto after = makeLog();
    record(*set, after);
    set->insert({"a", 0});
    // The observer attached after the releasing one is still told, so the pass runs to its end.
    // The set is gone once insert has returned.
    EXPECT_EQ(after->take(), Lines{"inserted a"});
    EXPECT_TRUE(watched.expired());
}

} // namespace
