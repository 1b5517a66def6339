/*
 * Checks two live views of one observable set: a filtered set and a filtered array that stays
 * sorted. A change is made to the base, which notifies the views; each view adjusts its content
 * and notifies its own observers, which here write log lines or replay the report into a mirror.
 * The table tests fix the exact reports for single changes. The model tests apply random changes
 * and after each step compare a view with a rebuild from the base, and with a mirror fed by the
 * reports. Observers of the base are served in the order of registration, which is why some tests
 * register one ahead of the views.
 */
#include "tolvane/observable/OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet.hpp"
#include "tolvane/observable/OptionallyFilteredSet_BasedOnObservableSet.hpp"

#include "tolvane/values/ArrayMoves.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Set = tz::ObservableSet<Item>;
using SetView = tz::OptionallyFilteredSet_BasedOnObservableSet<Item>;
using SetViewObserver = tz::OptionallyFilteredSet_BasedOnObservableSetObserver<Item>;
using Sorted = tz::OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet<Item>;
using SortedObserver = tz::OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver<Item>;
using SortBlock = tz::NamedSortBlock<Item>;
using Lines = std::vector<std::string>;
using Positions = std::vector<std::int64_t>;

// Names are unique within a set, so this order has no level elements and the sorted result is
// fully determined.
const SortBlock byName("byName", std::nullopt, false,
                       [](const Item& a, const Item& b) { return a.name < b.name; });
// Elements of equal rank are level, so checks that use it must not depend on their mutual order,
// except where the ranks are distinct.
const SortBlock byRank("byRank", std::nullopt, false,
                       [](const Item& a, const Item& b) { return a.rank < b.rank; });
// Rank 0 passes, so elements built without a rank are members of a view with this filter.
const SetView::FilterBlock evenRank = [](const Item& e) { return e.rank % 2 == 0; };

// Keeps the given order and any repeated names; sorting and uniqueness are left to the set.
std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

// A set promises no iteration order, so the elements are sorted by name before they become text.
// An empty range gives "{}".
template <class Range>
std::string members(const Range& elements) {
    std::vector<Item> sorted;
    for (const Item& e : elements)
        sorted.push_back(e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return "{" + names(sorted) + "}";
}

std::string content(const SetView& view) {
    return members(contentOf(view));
}

// Returns the log so that a call can be written as record(view, makeLog()). The result must be
// kept: it owns the observer, and the closures hold only a raw pointer to it.
std::shared_ptr<Log> record(SetView& view, std::shared_ptr<Log> log) {
    Log* l = log.get();
    view.observers.createNew(log, [l](SetViewObserver& o) {
        o.filterChanged = [l](SetView&) { l->add("filterChanged"); };
        o.replacedContent = [l](SetView&) { l->add("replacedContent"); };
        o.removedAll = [l](SetView&) { l->add("removedAll"); };
        o.inserted = [l](SetView&, const Item& e) { l->add("inserted " + e.description()); };
        // A batch of insertions comes as a vector, and its order is part of what is checked, so it
        // is not sorted here.
        o.insertedMultiple = [l](SetView&, const std::vector<Item>& es) {
            l->add("insertedMultiple " + list(es));
        };
        o.updated = [l](SetView&, const Item& e) { l->add("updated " + e.description()); };
        o.removed = [l](SetView&, const Item& e) { l->add("removed " + e.description()); };
        // Removed elements arrive as a set, so they go through members() to get a stable text.
        o.removedMultiple = [l](SetView&, const SetView::Set& es) {
            l->add("removedMultiple " + members(es));
        };
    });
    return log;
}

// The name becomes a prefix of every line, so that several observers can share one log and the
// order between them can be read from it. Without a name the lines stay bare.
std::shared_ptr<Log> record(Sorted& view, std::shared_ptr<Log> log, std::string name = "") {
    Log* l = log.get();
    const std::string p = name.empty() ? "" : name + " ";
    view.observers.createNew(log, [l, p](SortedObserver& o) {
        o.sortingChanged = [l, p](Sorted&, const std::string& code) {
            l->add(p + "sortingChanged " + code);
        };
        o.filterChanged = [l, p](Sorted&) { l->add(p + "filterChanged"); };
        o.replacedContent = [l, p](Sorted&) { l->add(p + "replacedContent"); };
        o.removedAll = [l, p](Sorted&) { l->add(p + "removedAll"); };
        o.inserted = [l, p](Sorted&, std::int64_t i, const Item& e) {
            l->add(p + "inserted " + std::to_string(i) + " " + e.description());
        };
        o.insertedMultiple = [l, p](Sorted&, const Positions& ps, const std::vector<Item>& es) {
            l->add(p + "insertedMultiple " + positions(ps) + " " + list(es));
        };
        o.removed = [l, p](Sorted&, std::int64_t i, const Item& e) {
            l->add(p + "removed " + std::to_string(i) + " " + e.description());
        };
        o.removedMultiple = [l, p](Sorted&, const Positions& ps, const std::vector<Item>& es) {
            l->add(p + "removedMultiple " + positions(ps) + " " + list(es));
        };
        o.updated = [l, p](Sorted&, std::int64_t i, const Item& e) {
            l->add(p + "updated " + std::to_string(i) + " " + e.description());
        };
        o.moved = [l, p](Sorted&, std::int64_t from, std::int64_t to, const Item& e) {
            l->add(p + "moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                   e.description());
        };
    });
    return log;
}

// The filtered set view -----------------------------------------------------------------------

TEST(FilteredSetViewTest, ChangesOfTheBase) {
    // One change to a base that starts with `start`, seen through a view with `filter`. `content`
    // is the view afterwards, in name order, and `lines` are the reports it sent.
    struct Case {
        const char* what;
        std::vector<Item> start;
        SetView::FilterBlock filter;
        std::function<void(Set&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"an insertion that passes",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             s.insert({"b", 4});
         },
         "{a(2) b(4)}",
         {"inserted b(4)"}},
        {"an insertion that fails",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             s.insert({"b", 1});
         },
         "{a(2)}",
         {}},
        {"a batch of which none passes",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // With no passing element the batch is swallowed; a batch removal, by contrast,
             // reports even an empty set.
             s.insertMultiple(ranked({{"b", 1}, {"c", 3}}));
         },
         "{a(2)}",
         {}},
        {"a batch of which some pass",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // Only the passing elements are reported, in the order of the batch.
             s.insertMultiple(ranked({{"b", 6}, {"c", 3}, {"d", 4}}));
         },
         "{a(2) b(6) d(4)}",
         {"insertedMultiple [b(6), d(4)]"}},
        {"an unfiltered batch is passed on as it is",
         ranked({{"a", 2}}),
         nullptr,
         [](Set& s) {
             // c stays ahead of b in the report, as in the argument.
             s.insertMultiple(ranked({{"c", 3}, {"b", 1}}));
         },
         "{a(2) b(1) c(3)}",
         {"insertedMultiple [c(3), b(1)]"}},
        {"an update that makes a member leave",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // The element that leaves is reported in its new version a(3), the one that fails the
             // filter, not the a(2) that was held.
             s.update({"a", 3});
         },
         "{}",
         {"removed a(3)"}},
        {"an update that makes a member enter",
         ranked({{"a", 1}}),
         evenRank,
         [](Set& s) {
             // For the view this is an insertion, as it had never held a(1).
             s.update({"a", 4});
         },
         "{a(4)}",
         {"inserted a(4)"}},
        {"an update that stays keeps the new version",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // Both versions are equal by name, and inserting an equal element into a set normally
             // keeps the old one. The view has to replace it, otherwise the content would still
             // read a(2).
             s.update({"a", 8});
         },
         "{a(8)}",
         {"updated a(8)"}},
        {"an update that stays out",
         ranked({{"a", 1}}),
         evenRank,
         [](Set& s) {
             s.update({"a", 3});
         },
         "{}",
         {}},
        {"a batch update, one element at a time",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         [](Set& s) {
             // The view splits the batch up, so an element that leaves gives a plain removed line.
             s.updateMultiple(ranked({{"a", 3}}));
         },
         "{c(4)}",
         {"removed a(3)"}},
        {"a batch update that inserts",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             s.updateMultiple(ranked({{"n", 6}}));
         },
         "{a(2) n(6)}",
         // The base inserts n first, then reports the batch.
         {"inserted n(6)", "updated n(6)"}},
        {"a removal of a member",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         [](Set& s) {
             // The report names the argument, which has rank 0, and not the held b(4).
             s.remove({"b", 0});
         },
         "{a(2)}",
         {"removed b"}},
        {"a removal whose argument fails where the member passes",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // The argument's rank 1 fails the filter while the held a(2) passes. Whether this
             // concerns the view must be decided by what it holds; filtering the argument would
             // leave a(2) behind.
             s.remove({"a", 1});
         },
         "{}",
         {"removed a(1)"}},
        {"a removal of an element it does not hold",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Set& s) {
             // The mirror case: the argument b(2) passes, but the base holds b(1), which the view
             // never contained.
             s.remove({"b", 2});
         },
         "{a(2)}",
         {}},
        {"a batch removal of failing elements",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Set& s) {
             // Nothing leaves the view, yet the report is sent, with an empty set.
             s.remove(ranked({{"b", 1}}));
         },
         "{a(2)}",
         {"removedMultiple {}"}},
        {"an unfiltered batch removal",
         items({"a", "b", "c"}),
         nullptr,
         [](Set& s) {
             s.remove(items({"a", "c"}));
         },
         "{b}",
         {"removedMultiple {a c}"}},
        {"the base replaced",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) {
             // The new content is filtered afresh: x(4) passes and y(1) does not.
             s.replaceContent(ranked({{"x", 4}, {"y", 1}}));
         },
         "{x(4)}",
         {"replacedContent"}},
        {"the base emptied",
         ranked({{"a", 2}}),
         evenRank,
         [](Set& s) { s.removeAll(); },
         "{}",
         {"removedAll"}},
        {"the base emptied, no filter",
         ranked({{"a", 2}}),
         nullptr,
         [](Set& s) { s.removeAll(); },
         "{}",
         {"removedAll"}},
    };
    for (const auto& c : cases) {
        auto base = Set::make(c.start);
        // Made before the change, so that the change reaches the view as a notification and not
        // through its initial content.
        auto view = SetView::make(base, c.filter);
        auto log = record(*view, makeLog());
        // Keeps text printed during the change out of the test output. GoogleTest allows one
        // capture at a time, so each has to be ended before the next pass begins.
        testing::internal::CaptureStdout();
        c.change(*base);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(content(*view), c.content) << c.what;
        EXPECT_EQ(log->take(), c.lines) << c.what;
    }
}

TEST(FilteredSetViewTest, QueriesDescriptionAndFilter) {
    auto base = Set::make(ranked({{"a", 2}, {"b", 1}, {"c", 3}}));
    auto view = SetView::make(base, nullptr);
    EXPECT_EQ(view->count(), 3);
    // Without a filter the view has no member set of its own to offer.
    EXPECT_FALSE(view->inElements());
    EXPECT_EQ(view->description(), "OptionallyFilteredSet_BasedOnObservableSet(NO FILTER, total "
                                   "count 3)");
    auto log = record(*view, makeLog());

    base->insertMultiple(ranked({{"d", 4}, {"e", 5}}));
    // The members are worked out again from the base: of ranks 2, 1, 3, 4 and 5 only a(2) and d(4)
    // pass.
    view->setFilterBlock(evenRank);
    EXPECT_EQ(view->description(),
              "OptionallyFilteredSet_BasedOnObservableSet(in count 2, total count 5)");
    EXPECT_EQ(content(*view), "{a(2) d(4)}");
    EXPECT_EQ(view->count(), 2);
    // Lookup goes by name, so an Item without a rank finds the stored a(2).
    EXPECT_EQ((*view)[Item{"a"}]->rank, 2);
    // b is in the base, but lookup honours the filter.
    EXPECT_FALSE((*view)[Item{"b"}]);

    // Clearing the filter makes count, iteration and lookup the base's again; none over none
    // still reports.
    view->setFilterBlock(nullptr);
    view->setFilterBlock(nullptr);
    EXPECT_EQ(view->count(), 5);
    EXPECT_EQ(content(*view), "{a(2) b(1) c(3) d(4) e(5)}");
    EXPECT_EQ((*view)[Item{"b"}]->rank, 1);
    // Three filterChanged lines: one for setting evenRank, one for clearing it and one for
    // clearing it again.
    EXPECT_EQ(log->take(), (Lines{"insertedMultiple [d(4), e(5)]", "filterChanged", "filterChanged",
                                  "filterChanged"}));
}

TEST(FilteredSetViewTest, InsertionsGoToTheBase) {
    auto base = Set::make(ranked({{"b", 1}}));
    auto view = SetView::make(base, evenRank);
    auto log = record(*view, makeLog());
    view->insert(Item{"q", 1}); // fails the filter: only the base holds it
    try {
        // The elements go in one after the other. a(2) is accepted, and b is refused because the
        // base holds it, although the view never showed the odd b(1). c is not tried.
        view->insert(ranked({{"a", 2}, {"b", 0}, {"c", 4}}));
        ADD_FAILURE() << "no error";
    } catch (const tz::ObservableSetLrror& e) {
        EXPECT_EQ(e.kind(), tz::ObservableSetLrror::Case::elementAlreadyPresent);
        EXPECT_EQ(e.text(), "b");
    }
    // What went in before the error stays, and b keeps its old rank 1.
    EXPECT_EQ(members(base->elements()), "{a(2) b(1) q(1)}");
    EXPECT_EQ(content(*view), "{a(2)}");
    EXPECT_EQ(log->take(), Lines{"inserted a(2)"});
}

// The sorted view -----------------------------------------------------------------------------

TEST(SortedSetViewTest, ChangesOfTheBase) {
    // Like the table for the set view, with a sort block added. Here `content` lists the elements
    // in the view's own order, so a wrong place fails the case.
    struct Case {
        const char* what;
        std::vector<Item> start;
        Sorted::FilterBlock filter;
        SortBlock sort;
        std::function<void(Set&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"an insertion at its sorted place",
         items({"a", "c", "d", "e", "f"}),
         nullptr,
         byName,
         [](Set& s) {
             // b belongs between a and c, at index 1.
             s.insert({"b", 0});
         },
         "a b c d e f",
         {"inserted 1 b"}},
        {"an insertion that fails",
         items({"a"}),
         evenRank,
         byName,
         [](Set& s) {
             s.insert({"b", 1});
         },
         "a",
         {}},
        {"a batch: each position as it went in",
         items({"3"}),
         nullptr,
         byName,
         [](Set& s) {
             // Each index holds for the array as the earlier insertions left it: 5 goes behind 3
             // at 1, then 1 goes to the front at 0. In the final "1 3 5" the 5 stands at 2, so the
             // list must be replayed in order.
             s.insertMultiple(items({"5", "1"}));
         },
         "1 3 5",
         {"insertedMultiple [1, 0] [5, 1]"}},
        {"a batch of which none passes",
         items({"a"}),
         evenRank,
         byName,
         [](Set& s) {
             s.insertMultiple(ranked({{"b", 1}}));
         },
         "a",
         {}},
        {"an empty batch, no filter",
         items({"a"}),
         nullptr,
         byName,
         [](Set& s) {
             // The base already holds a, so nothing is left to insert, and a view without a filter
             // passes on the empty batch. The handler keeps a refusal by the base from ending the
             // whole table.
             try {
                 s.insertMultiple(items({"a"}));
             } catch (const tz::ObservableSetLrror&) {
             }
         },
         "a",
         {"insertedMultiple [] []"}},
        {"an update that stays in place",
         ranked({{"a", 1}, {"b", 5}, {"c", 9}}),
         nullptr,
         byRank,
         [](Set& s) {
             // Rank 6 still lies between 1 and 9, so no move is reported.
             s.update({"b", 6});
         },
         "a(1) b(6) c(9)",
         {"updated 1 b(6)"}},
        {"an update that moves from first to last",
         ranked({{"a", 1}, {"b", 5}, {"c", 9}}),
         nullptr,
         byRank,
         [](Set& s) {
             // The move comes first, and the update then names the new index 2. An observer that
             // replays the reports in this order finds the element where updated says it is.
             s.update({"a", 10});
         },
         "b(5) c(9) a(10)",
         {"moved 0 2 a(10)", "updated 2 a(10)"}},
        {"an update that fails the filter",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         byRank,
         [](Set& s) {
             // Index 0 is the place the element had; the element itself is shown in the new
             // version that failed.
             s.update({"a", 3});
         },
         "b(4)",
         {"removed 0 a(3)"}},
        {"an update that passes now",
         ranked({{"a", 1}, {"b", 4}}),
         evenRank,
         byRank,
         [](Set& s) {
             // The base merely updates a, but to the view it is new, and by rank 6 it goes behind
             // b(4).
             s.update({"a", 6});
         },
         "b(4) a(6)",
         {"inserted 1 a(6)"}},
        {"an update that fails still",
         ranked({{"a", 1}, {"b", 4}}),
         evenRank,
         byRank,
         [](Set& s) {
             s.update({"a", 3});
         },
         "b(4)",
         {}},
        {"a batch update",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         byRank,
         [](Set& s) {
             // A batch is followed element by element, so this gives the same line as a single
             // update.
             s.updateMultiple(ranked({{"a", 3}}));
         },
         "b(4)",
         {"removed 0 a(3)"}},
        {"a removal",
         items({"a", "b", "c"}),
         nullptr,
         byName,
         [](Set& s) { s.remove({"b"}); },
         "a c",
         {"removed 1 b"}},
        {"a removal of an element it does not hold",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         byName,
         [](Set& s) { s.remove({"b"}); },
         "a(2)",
         {}},
        {"the base replaced",
         items({"a"}),
         nullptr,
         byName,
         [](Set& s) {
             // The new content is sorted by the view, whatever order it was given in.
             s.replaceContent(items({"y", "x"}));
         },
         "x y",
         {"replacedContent"}},
        {"the base emptied",
         items({"a"}),
         nullptr,
         byName,
         [](Set& s) { s.removeAll(); },
         "",
         {"removedAll"}},
    };
    for (const auto& c : cases) {
        auto base = Set::make(c.start);
        auto view = Sorted::make(base, c.filter, c.sort);
        auto log = record(*view, makeLog());
        c.change(*base);
        // Compared in iteration order and not through members(), which would hide a sorting
        // mistake.
        EXPECT_EQ(names(contentOf(*view)), c.content) << c.what;
        EXPECT_EQ(log->take(), c.lines) << c.what;
    }
}

// Both reports of a moving update reach one observer before the next observer hears either of
// them. The two observers write to one log so that this order can be seen.
TEST(SortedSetViewTest, AMovingUpdateTellsEachObserverMovedThenUpdated) {
    auto base = Set::make(ranked({{"a", 1}, {"b", 5}, {"c", 9}}));
    auto view = Sorted::make(base, nullptr, byRank);
    auto log = makeLog();
    record(*view, log, "1");
    record(*view, log, "2");
    base->update({"a", 10});
    EXPECT_EQ(log->take(), (Lines{"1 moved 0 2 a(10)", "1 updated 2 a(10)", "2 moved 0 2 a(10)",
                                  "2 updated 2 a(10)"}));
}

TEST(SortedSetViewTest, ABatchRemovalWritesItsStepsFromTheHighestIndexDown) {
    // Only even ranks pass, so c(1) and f(3) are in the base but not in the view.
    auto base = Set::make(ranked({{"a", 2}, {"b", 4}, {"c", 1}, {"d", 6}, {"e", 8}, {"f", 3}}));
    auto view = Sorted::make(base, evenRank, byName);
    EXPECT_EQ(names(contentOf(*view)), "a(2) b(4) d(6) e(8)");
    auto log = record(*view, makeLog());
    testing::internal::CaptureStdout();
    base->remove(items({"d", "c", "b"}));
    // The view holds a, b, d, e. Working from index 2 down to 1 keeps the lower positions valid
    // while elements are taken out. The closing lists are ascending again, and c is missing
    // because the view didn't hold it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "remove at index 2\n"
                                                      "its d(6)\n"
                                                      "remove at index 1\n"
                                                      "its b(4)\n"
                                                      "remove = [1, 2]\n"
                                                      "elements = [b(4), d(6)]\n");
    // These positions refer to the array before the removal, unlike those of an insertion batch.
    EXPECT_EQ(log->take(), Lines{"removedMultiple [1, 2] [b(4), d(6)]"});
    EXPECT_EQ(names(contentOf(*view)), "a(2) e(8)");

    // Nothing of it in the view: the lines and the report all the same.
    testing::internal::CaptureStdout();
    base->remove(items({"f"}));
    // With nothing to remove there are no step lines, just the two empty lists.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "remove = []\nelements = []\n");
    EXPECT_EQ(log->take(), Lines{"removedMultiple [] []"});
}

TEST(SortedSetViewTest, SortBlockFilterAndDescription) {
    auto base = Set::make(ranked({{"a", 5}, {"b", 4}, {"c", 3}, {"d", 2}, {"e", 1}}));
    auto view = Sorted::make(base, nullptr, byName);
    EXPECT_EQ(view->description(), "OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet("
                                   "sortBlock:byName, count: 5, elements: a(5), b(4), c(3), "
                                   "d(2), e(1))");
    auto log = record(*view, makeLog());

    // Same code and extras: stored, nothing re-sorted, nothing reported.
    view->setSortBlock(SortBlock("byName", std::nullopt, false,
                                 [](const Item& a, const Item& b) { return a.rank < b.rank; }));
    // Sorting with the new comparator would give "e(1) d(2) c(3) b(4) a(5)", so the unchanged
    // order shows that it was not applied.
    EXPECT_EQ(names(contentOf(*view)), "a(5) b(4) c(3) d(2) e(1)");
    view->setSortBlock(byRank);
    EXPECT_EQ(names(contentOf(*view)), "e(1) d(2) c(3) b(4) a(5)");

    // No filter over no filter is silent here, while the filtered set view reports it. The log
    // below therefore has a single filterChanged.
    view->setFilterBlock(nullptr);
    view->setFilterBlock(evenRank);
    // The filter keeps ranks 2 and 4, and the rank order set before it still holds.
    EXPECT_EQ(names(contentOf(*view)), "d(2) b(4)");
    EXPECT_EQ(log->take(), (Lines{"sortingChanged byRank", "filterChanged"}));

    view->setFilterBlock(nullptr);
    // f and g rank above the rest and go to the end, so the five listed elements are the lowest
    // ranks and the other two become "...".
    base->insertMultiple(ranked({{"f", 6}, {"g", 7}}));
    EXPECT_EQ(view->description(), "OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet("
                                   "sortBlock:byRank, count: 7, elements: e(1), d(2), c(3), "
                                   "b(4), a(5), ...)");
    base->removeAll();
    EXPECT_EQ(view->description(), "OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet("
                                   "sortBlock:byRank, count: 0, elements: <none>)");
    EXPECT_TRUE(view->isEmpty());
}

using SortedSetViewDeathTest = ::testing::Test;

TEST_F(SortedSetViewDeathTest, APositionOutsideStops) {
    auto view = Sorted::make(Set::make(items({"a"})), nullptr, byName);
    // One element fills index 0 alone, so 1 is the first position outside.
    EXPECT_DEATH((void)view->at(1), "Index 1 out of range for 1 elements");
}

// The model ----------------------------------------------------------------------------------

struct SetMirror {
    // The members according to the reports, by name. It has to match the view without looking at
    // it, except after reports that don't say what changed.
    std::map<std::string, Item> members;
    // Holds the first violation only; later ones are usually consequences of it.
    std::string fault;
    // Records the failure and doesn't raise it, so that the model can report it together with the
    // step that caused it.
    void expect(bool ok, const std::string& what) {
        if (!ok && fault.empty())
            fault = what;
    }
    // Used for reports that carry no elements, where the view itself is the only source.
    void reread(const SetView& view) {
        members.clear();
        for (const Item& e : view)
            members[e.name] = e;
    }
    // Stores the element even after a fault, so the mirror keeps following the reports.
    void add(const Item& e) {
        expect(!members.contains(e.name), "inserted a member again: " + e.name);
        members[e.name] = e;
    }
    // The stored version is replaced as a whole, since the rank may have changed under the same
    // name.
    void replace(const Item& e) {
        expect(members.contains(e.name), "updated a non-member: " + e.name);
        members[e.name] = e;
    }
    // The erase happens while the argument is evaluated, so the element goes whether or not the
    // check holds. Only the name counts, as a removal may carry another version than the one held.
    void drop(const Item& e) {
        expect(members.erase(e.name) == 1, "removed a non-member: " + e.name);
    }
};

// Feeds m from the view's reports. The caller must keep the returned owner for as long as the
// mirror should follow, and m must not move in memory, as the closures point to it.
std::shared_ptr<Log> mirror(SetView& view, SetMirror& m) {
    auto owner = makeLog();
    SetMirror* p = &m;
    view.observers.createNew(owner, [p](SetViewObserver& o) {
        const auto reread = [p](SetView& v) { p->reread(v); };
        o.filterChanged = reread;
        o.replacedContent = reread;
        // Clears without consulting the view: if the view still held something after this report,
        // the comparison would show it.
        o.removedAll = [p](SetView&) { p->members.clear(); };
        o.inserted = [p](SetView&, const Item& e) { p->add(e); };
        o.insertedMultiple = [p](SetView&, const std::vector<Item>& es) {
            for (const Item& e : es)
                p->add(e);
        };
        o.updated = [p](SetView&, const Item& e) { p->replace(e); };
        o.removed = [p](SetView&, const Item& e) { p->drop(e); };
        o.removedMultiple = [p](SetView&, const SetView::Set& es) {
            for (const Item& e : es)
                p->drop(e);
        };
    });
    return owner;
}

struct ArrayMirror {
    // The elements in the order that the reports imply.
    std::vector<Item> content;
    std::string fault;
    void expect(bool ok, const std::string& what) {
        if (!ok && fault.empty())
            fault = what;
    }
    // An insertion may also go directly behind the last element. With three elements it accepts 0
    // to 3, anything else 0 to 2. The size is made signed first, so an empty array gives the upper
    // limit -1 and not a huge number.
    bool inside(std::int64_t i, bool forInsertion) const {
        return i >= 0 && i <= static_cast<std::int64_t>(content.size()) - (forInsertion ? 0 : 1);
    }
    // A position outside is noted as a fault and skipped, because passing it to the vector would
    // be undefined behaviour.
    void insert(std::int64_t i, const Item& e) {
        expect(inside(i, true), "insertion outside");
        if (inside(i, true))
            content.insert(content.begin() + i, e);
    }
    void remove(std::int64_t i, const Item& e) {
        // The range check comes first and guards the access behind it. Equality by name is enough,
        // since an element that fails the filter is reported in its new version: a(3) for a held
        // a(2).
        expect(inside(i, false) && content[static_cast<std::size_t>(i)] == e,
               "removed the wrong element");
        if (inside(i, false))
            content.erase(content.begin() + i);
    }
};

// The counterpart for the sorted view, with the same demands: keep the returned owner, and leave m
// where it is.
std::shared_ptr<Log> mirror(Sorted& view, ArrayMirror& m) {
    auto owner = makeLog();
    ArrayMirror* p = &m;
    view.observers.createNew(owner, [p](SortedObserver& o) {
        const auto reread = [p](Sorted& v) { p->content = contentOf(v); };
        // This report carries the code as well, so it needs a wrapper to fit the common closure.
        o.sortingChanged = [reread](Sorted& v, const std::string&) { reread(v); };
        o.filterChanged = reread;
        o.replacedContent = reread;
        o.removedAll = [p](Sorted&) { p->content.clear(); };
        o.inserted = [p](Sorted&, std::int64_t i, const Item& e) { p->insert(i, e); };
        // Replayed from first to last, as each position counts the insertions before it: [1, 0]
        // [5, 1] turns "3" into "3 5" and then "1 3 5".
        o.insertedMultiple = [p](Sorted&, const Positions& ps, const std::vector<Item>& es) {
            p->expect(ps.size() == es.size(), "lists of different lengths");
            for (std::size_t k = 0; k < ps.size() && k < es.size(); ++k)
                p->insert(ps[k], es[k]);
        };
        o.removed = [p](Sorted&, std::int64_t i, const Item& e) { p->remove(i, e); };
        // The positions belong to the array before the removal, so they are worked off from the
        // back. For [1, 2], taking out 1 first would shift the second element to 1 and make 2
        // point past it.
        o.removedMultiple = [p](Sorted&, const Positions& ps, const std::vector<Item>& es) {
            p->expect(ps.size() == es.size() && std::is_sorted(ps.begin(), ps.end()),
                      "removal positions not ascending");
            // Testing before the decrement lets the unsigned index reach 0 and stop there without
            // wrapping around; an empty list never enters the loop.
            for (std::size_t k = ps.size(); k-- > 0;)
                p->remove(ps[k], es[k]);
        };
        o.updated = [p](Sorted&, std::int64_t i, const Item& e) {
            // Here == confirms that the position holds the same name; the assignment below then
            // brings in the new rank.
            p->expect(p->inside(i, false) && p->content[static_cast<std::size_t>(i)] == e,
                      "updated the wrong element");
            if (p->inside(i, false))
                p->content[static_cast<std::size_t>(i)] = e;
        };
        // Moves the version that the mirror already has and leaves the new rank to the updated
        // report that follows. Both indices must exist, since `to` is the final place and not an
        // insertion point.
        o.moved = [p](Sorted&, std::int64_t from, std::int64_t to, const Item& e) {
            p->expect(p->inside(from, false) && p->inside(to, false) &&
                          p->content[static_cast<std::size_t>(from)] == e,
                      "moved the wrong element");
            if (p->inside(from, false) && p->inside(to, false))
                tz::moveToIndex(p->content, from, to);
        };
    });
    return owner;
}

// The base's members that pass the filter, each in the base's version.
std::map<std::string, Item> rebuilt(const Set& base, const std::function<bool(const Item&)>& f) {
    std::map<std::string, Item> out;
    for (const Item& e : base.elements()) {
        // A view without a filter has an empty function, and calling one would throw, so it is
        // tested first.
        if (!f || f(e))
            out[e.name] = e;
    }
    return out;
}

// Compares names and ranks, so a stale version counts as a difference. The sizes are compared
// first because std::equal with three iterators reads as many entries from b as a has.
bool sameMembers(const std::map<std::string, Item>& a, const std::map<std::string, Item>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return sameVersion(x.second, y.second);
           });
}

// Returns the first disagreement found, or an empty text. The view is compared with the rebuild
// before the mirror is looked at, so a message about the mirror means that the content was right
// and the reports were not.
std::string disagreement(const Set& base, const SetView& view, const SetMirror& m) {
    const auto expected = rebuilt(base, view.filterBlock());
    // Serves only as a reader here, to bring the view into the same form as the rebuild.
    SetMirror actual;
    actual.reread(view);
    if (!sameMembers(actual.members, expected))
        return "not the rebuild's members";
    // The count is asked for separately, as the view might answer it without walking its members.
    if (view.count() != static_cast<std::int64_t>(expected.size()))
        return "a wrong count";
    if (!m.fault.empty())
        return m.fault;
    return sameMembers(m.members, expected) ? "" : "the mirror drifted";
}

// Checks the order first, then the members, then the mirror. The expected order is not rebuilt,
// since level elements may stand in more than one valid order.
std::string disagreement(const Set& base, const Sorted& view, const ArrayMirror& m) {
    const auto expected = rebuilt(base, view.filterBlock());
    const auto actual = contentOf(view);
    const auto& before = view.sortBlock().sortBlock();
    for (std::size_t k = 1; k < actual.size(); ++k) {
        // A pair is wrong only if the later element belongs first and not the other way round as
        // well. That accepts level elements even under a comparator that answers true in both
        // directions.
        if (before(actual[k], actual[k - 1]) && !before(actual[k - 1], actual[k]))
            return "out of sort order";
    }
    std::map<std::string, Item> held;
    for (const Item& e : actual)
        held[e.name] = e;
    // A repeated element collapses into one map entry, so a difference in size reveals it.
    if (held.size() != actual.size() || !sameMembers(held, expected))
        return "not the rebuild's elements";
    if (!m.fault.empty())
        return m.fault;
    // Position by position and with ranks, as the mirror has to agree on the order of level
    // elements too.
    return sameVersions(m.content, actual) ? "" : "the mirror drifted";
}

// Random changes of a set with a filtered and an unfiltered set view and a filtered sorted
// view, whose settings change too. With `meddle`, an observer registered ahead of the views
// takes every third inserted element straight back out, so that the views hear that removal
// before the insertion.
void runModel(unsigned seed, bool meddle) {
    // The standard fixes the output of mt19937 for a seed, so a failing run can be repeated with
    // the same seed.
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. For n of 0 or less it gives 0, which avoids a division by zero.
    const auto pick = [&rng](std::int64_t n) {
        return n <= 0 ? 0 : static_cast<std::int64_t>(rng() % static_cast<unsigned>(n));
    };
    // Rank 0 fails this filter, as it is divisible by three.
    const SetView::FilterBlock notThree = [](const Item& e) { return e.rank % 3 != 0; };
    const SetView::FilterBlock small = [](const Item& e) { return e.rank < 12; };
    const SortBlock byRankReversed = byRank.reversed();

    auto base = Set::make();
    int meddled = 0;
    auto meddler = makeLog();
    if (meddle) {
        // Registered before the views exist, so the base calls it ahead of them. Its nested
        // removal is then reported to the views while the insertion still waits for them.
        base->observers.createNew(meddler, [&meddled](tz::ObservableSetObserver<Item>& o) {
            o.inserted = [&meddled](Set& s, const Item& e) {
                // The third, sixth, ninth and so on are removed again, from inside the base's own
                // report.
                if (++meddled % 3 == 0)
                    s.remove(e);
            };
        });
    }
    std::vector<std::shared_ptr<SetView>> setViews = {SetView::make(base, notThree),
                                                      SetView::make(base, nullptr)};
    std::vector<std::shared_ptr<Sorted>> sortedViews = {Sorted::make(base, small, byRank),
                                                        Sorted::make(base, nullptr, byName)};
    // Sized once and never grown, because the observers keep pointers to the elements. The base is
    // still empty, so empty mirrors agree with the views from the start.
    std::vector<SetMirror> setMirrors(setViews.size());
    std::vector<ArrayMirror> sortedMirrors(sortedViews.size());
    // Keeps the owners of the mirroring observers until the run ends; without it the mirrors would
    // stop following.
    std::vector<std::shared_ptr<Log>> owners;
    for (std::size_t v = 0; v < setViews.size(); ++v)
        owners.push_back(mirror(*setViews[v], setMirrors[v]));
    for (std::size_t v = 0; v < sortedViews.size(); ++v)
        owners.push_back(mirror(*sortedViews[v], sortedMirrors[v]));

    int next = 0;
    // The counter is never reset, so a name isn't used twice in a run and a fresh element is never
    // refused as present.
    const auto fresh = [&] {
        return Item{"e" + std::to_string(next++), static_cast<int>(pick(20))};
    };
    // A member in a new version, or now and then a non-member.
    const auto changed = [&]() -> Item {
        const auto elements = contentOf(*base);
        // About one draw in six gives a non-member, so updates that insert and removals that find
        // nothing occur as well.
        if (elements.empty() || pick(6) == 0)
            return fresh();
        Item e =
            elements[static_cast<std::size_t>(pick(static_cast<std::int64_t>(elements.size())))];
        // Ranks run from 0 to 19, so an update may cross a filter's limit, change the place, or
        // leave both alone.
        e.rank = static_cast<int>(pick(20));
        return e;
    };
    // Draws independently each time, so a batch can contain the same member twice with different
    // ranks.
    const auto batch = [&](std::int64_t n) {
        std::vector<Item> es;
        for (std::int64_t k = 0; k < n; ++k)
            es.push_back(changed());
        return es;
    };

    testing::internal::CaptureStdout(); // warnings and the sorted view's removal lines
    for (int step = 0; step < 1500; ++step) {
        std::string what;
        try {
            // Inserting, updating and removing take two of the twelve numbers each, which makes
            // them the most frequent changes. Numbers 10 and 11 change settings of the views and
            // leave the base alone.
            switch (pick(12)) {
            case 0:
            case 1:
                what = "insert";
                // One time in four this picks mostly present members, which the base refuses with
                // an error.
                base->insert(pick(4) == 0 ? changed() : fresh());
                break;
            case 2:
                what = "insertMultiple";
                base->insertMultiple(pick(3) == 0 ? batch(3) : std::vector<Item>{fresh(), fresh()});
                break;
            case 3:
            case 4:
                what = "update";
                base->update(changed());
                break;
            case 5:
                what = "updateMultiple";
                // The size is 0 to 3, so empty batches are covered too.
                base->updateMultiple(batch(pick(4)));
                break;
            case 6:
            case 7:
                what = "remove";
                base->remove(changed());
                break;
            case 8:
                what = "remove list";
                base->remove(batch(pick(4)));
                break;
            case 9:
                // Emptying is chosen once in six here, as it would otherwise leave the set too
                // small for the other changes to matter.
                what = pick(6) == 0 ? "removeAll" : "replaceContent";
                if (what == "removeAll") {
                    base->removeAll();
                } else {
                    std::vector<Item> es;
                    // The size is drawn once, at the start of the loop, and may be 0, which
                    // replaces the content with nothing.
                    for (std::int64_t k = pick(20); k > 0; --k)
                        es.push_back(fresh());
                    base->replaceContent(es);
                }
                break;
            case 10: {
                what = "filter of a set view";
                const SetView::FilterBlock filters[] = {nullptr, notThree, small, evenRank};
                setViews[static_cast<std::size_t>(pick(2))]->setFilterBlock(filters[pick(4)]);
                // The second sorted view never gets a filter, so an unfiltered array is followed
                // through the whole run.
                sortedViews[0]->setFilterBlock(filters[pick(4)]);
                break;
            }
            default: {
                what = "sort block of a sorted view";
                const SortBlock sorts[] = {byRank, byRankReversed, byName};
                // May choose the block already in use, which the view accepts without a report;
                // the mirror must agree then too.
                sortedViews[static_cast<std::size_t>(pick(2))]->setSortBlock(sorts[pick(3)]);
                break;
            }
            }
        } catch (const tz::ObservableSetLrror&) {
        }
        // Also runs after a refused change, because a batch may have been carried out in part
        // before the error.
        for (std::size_t v = 0; v < setViews.size(); ++v) {
            const auto problem = disagreement(*base, *setViews[v], setMirrors[v]);
            // The assertion below leaves the function on a problem. The capture has to end first,
            // so that the message is printed and no capture stays open for the next run.
            if (!problem.empty())
                testing::internal::GetCapturedStdout();
            ASSERT_EQ(problem, "")
                << "set view " << v << " after step " << step << " (" << what << ")";
        }
        for (std::size_t v = 0; v < sortedViews.size(); ++v) {
            const auto problem = disagreement(*base, *sortedViews[v], sortedMirrors[v]);
            if (!problem.empty())
                testing::internal::GetCapturedStdout();
            ASSERT_EQ(problem, "")
                << "sorted view " << v << " after step " << step << " (" << what << ")";
        }
    }
    testing::internal::GetCapturedStdout();
    if (meddle) {
        // Guards against an empty success: with too few insertions the nested removal would hardly
        // have been tried.
        EXPECT_GT(meddled, 100);
    }
}

// A failed assertion in runModel leaves that call only, so the second seed runs in any case.
TEST(SetViewModelTest, RandomChanges) {
    runModel(1, false);
    runModel(2, false);
}

// The same changes with an observer that interferes: the views are told of a removal before they
// hear of the insertion it undoes.
TEST(SetViewModelTest, ANestedChangeAheadOfTheViews) {
    runModel(3, true);
    runModel(4, true);
}

TEST(SetViewModelTest, ANestedRemovalInsideABatchUpdate) {
    auto base = Set::make(ranked({{"x", 2}}));
    auto meddler = makeLog();
    // Must come before the views are made, otherwise they would hear the insertion first and the
    // case would not arise.
    base->observers.createNew(meddler, [](tz::ObservableSetObserver<Item>& o) {
        o.inserted = [](Set& s, const Item& e) { s.remove(e); };
    });
    auto setView = SetView::make(base, evenRank);
    auto sorted = Sorted::make(base, evenRank, byRank);
    auto setLog = record(*setView, makeLog());
    auto sortedLog = record(*sorted, makeLog());
    testing::internal::CaptureStdout();
    // x exists and is updated to 4; y does not, so the base inserts it and the observer takes it
    // straight out again.
    base->updateMultiple(ranked({{"x", 4}, {"y", 6}}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(members(base->elements()), "{x(4)}");
    EXPECT_EQ(content(*setView), "{x(4)}");
    EXPECT_EQ(names(contentOf(*sorted)), "x(4)");
    // The removal of y reached the views before its insertion (one rebuild); the batch's
    // report, which names y, is followed for what the base still holds.
    EXPECT_EQ(setLog->take(), (Lines{"replacedContent", "updated x(4)"}));
    // The sorted view behaves alike and adds the position: x(4) is its only element, at index 0.
    EXPECT_EQ(sortedLog->take(), (Lines{"replacedContent", "updated 0 x(4)"}));
}

TEST(SetViewModelTest, Lifetimes) {
    auto base = Set::make(items({"a"}));
    // The only strong reference ends with this statement. That the view is gone at once shows that
    // the base does not keep its views alive.
    std::weak_ptr<Sorted> unheld = Sorted::make(base, nullptr, byName);
    std::weak_ptr<SetView> unheldSet = SetView::make(base, evenRank);
    EXPECT_TRUE(unheld.expired());
    EXPECT_TRUE(unheldSet.expired());
    // The base must get through a notification after two of its views have vanished.
    base->insert({"b", 0});

    // A client lets go of a view while the base notifies: the view is not called after it.
    auto view = Sorted::make(base, nullptr, byName);
    // Lets the test see whether the view really ends once the client drops the last reference.
    std::weak_ptr<Sorted> watched = view;
    auto client = makeLog();
    base->observers.createNew(client, [&view](tz::ObservableSetObserver<Item>& o) {
        o.inserted = [&view](Set&, const Item&) { view.reset(); };
    });
    auto late = SetView::make(base, nullptr);
    base->insert({"c", 0});
    EXPECT_TRUE(watched.expired());
    // a, b and c: the view registered after the client still received the insertion of c.
    EXPECT_EQ(late->count(), 3);

    // An iterator holds its view; it reads the content as it is at each step.
    auto iterated = Sorted::make(base, nullptr, byName);
    std::weak_ptr<Sorted> held = iterated;
    auto it = iterated->begin();
    // From here on the iterator is the only thing that keeps the view.
    iterated.reset();
    EXPECT_FALSE(held.expired());
    base->insert({"0", 0});
    // "0" sorts ahead of "a", so it now stands at the index where the iterator began; a stored
    // copy would still give a.
    EXPECT_EQ((*it).name, "0");
    // Assigning an empty iterator gives up the last hold on the view.
    it = {};
    EXPECT_TRUE(held.expired());
}

} // namespace
