/*
 * Checks how a set view over a Kerray follows its base: what the view holds after a change, and
 * which reports its observer gets. A table of cases runs through one loop, each with a new base,
 * view and log, so a log holds the reports of one case only. Two further tests cover replacing the
 * filter, iterating while the base grows, and a view that nobody holds.
 */
#include "tolvane/observable/OptionallyFilteredSet_BasedOnKerray.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Kerray = tz::Kerray<Item>;
using SetView = tz::OptionallyFilteredSet_BasedOnKerray<Item>;
using Lines = std::vector<std::string>;
using Positions = std::vector<std::int64_t>;

// The filter looks at the rank and not at the name, so an update that keeps the key can still
// carry an element into or out of the view.
const SetView::FilterBlock evenRank = [](const Item& e) { return e.rank % 2 == 0; };

// Members sorted by name, so that a line does not depend on hash order.
std::string members(const SetView::Set& set) {
    std::vector<Item> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return "{" + names(sorted) + "}";
}

std::string content(const SetView& view) {
    SetView::Set set;
    for (const Item& e : view)
        set.insert(e);
    return members(set);
}

void record(SetView& view, const std::shared_ptr<Log>& log) {
    // The closures capture a plain pointer and do not keep the log alive, so the caller has to
    // hold the shared pointer for as long as changes are made.
    Log* l = log.get();
    view.observers.createNew(log, [l](tz::OptionallyFilteredSet_BasedOnKerrayObserver<Item>& o) {
        o.filterChanged = [l](SetView&) { l->add("filterChanged"); };
        o.replacedContent = [l](SetView&) { l->add("replacedContent"); };
        o.removedAll = [l](SetView&) { l->add("removedAll"); };
        o.inserted = [l](SetView&, const Item& e) { l->add("inserted " + e.description()); };
        o.insertedMultiple = [l](SetView&, const SetView::Set& s) {
            l->add("insertedMultiple " + members(s));
        };
        o.removed = [l](SetView&, const Item& e) { l->add("removed " + e.description()); };
        // Reads the view inside the report, so the line shows how far the view had got when it
        // spoke and not just its final state.
        o.removedMultiple = [l](SetView& v, const SetView::Set& s) {
            l->add("removedMultiple " + members(s) + " leaving " + content(v));
        };
        o.updated = [l](SetView&, const Item& e) { l->add("updated " + e.description()); };
        o.updatedMultiple = [l](SetView& v, const SetView::Set& s) {
            l->add("updatedMultiple " + members(s) + " leaving " + content(v));
        };
    });
}

std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

TEST(KerraySetViewTest, ChangesOfTheBase) {
    struct Case {
        const char* what;
        std::vector<Item> start;
        SetView::FilterBlock filter;
        std::function<void(Kerray&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"an insertion that fails the filter",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) {
             k.append({"b", 1});
         },
         "{a(2)}",
         {}},
        {"a batch of which none passes",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) {
             // b(1) and c(3) both fail, yet a batch is reported with an empty set, while the
             // single insertion above is silent.
             k.appendMultiple(ranked({{"b", 1}, {"c", 3}}));
         },
         "{a(2)}",
         {"insertedMultiple {}"}},
        {"a distributed batch",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) {
             k.insertMultipleDistributed(ranked({{"b", 4}, {"c", 3}}), {0, 0}, true);
         },
         "{a(2) b(4)}",
         {"insertedMultiple {b(4)}"}},
        {"a removal of an element it does not hold",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Kerray& k) { k.removeAtIndex(1); },
         "{a(2)}",
         {}},
        {"a batch removal of such elements",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Kerray& k) { k.removeAtIndexes({1}); },
         "{a(2)}",
         {"removedMultiple {} leaving {a(2)}"}},
        {"an unfiltered removal",
         ranked({{"a", 2}, {"b", 1}}),
         nullptr,
         [](Kerray& k) {
             // Matched by key: rank 7 finds b(1), and the report carries the stored element.
             k.remove(Item{"b", 7});
         },
         "{a(2)}",
         {"removed b(1)"}},
        {"an update that makes it pass",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Kerray& k) {
             k.update({"b", 4});
         },
         "{a(2) b(4)}",
         {"inserted b(4)"}},
        {"an update that makes it fail",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         [](Kerray& k) {
             // The report carries the new version a(3), which failed the filter, and not the a(2)
             // that was held.
             k.update({"a", 3});
         },
         "{}",
         {"removed a(3)"}},
        {"an update of a member that stays keeps the new version",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) {
             k.update({"a", 4});
         },
         "{a(4)}",
         {"updated a(4)"}},
        {"an unfiltered batch update",
         ranked({{"a", 2}, {"b", 1}}),
         nullptr,
         [](Kerray& k) {
             k.update(ranked({{"b", 3}}));
         },
         "{a(2) b(3)}",
         {"updatedMultiple {b(3)} leaving {a(2) b(3)}"}},
        {"a filtered batch update: leaving, staying, entering",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}, {"d", 3}}),
         evenRank,
         [](Kerray& k) {
             // One batch gives three reports in a fixed order. a goes from 2 to 5 and leaves, c
             // from 4 to 8 and stays, b from 1 to 6 and enters, d from 3 to 7 and stays out. Each
             // report comes before the next step is applied: the removal still sees c(4), and the
             // update sees c(8) but not yet b(6).
             k.update(ranked({{"a", 5}, {"b", 6}, {"c", 8}, {"d", 7}}));
         },
         "{b(6) c(8)}",
         {"removedMultiple {a(5)} leaving {c(4)}", "updatedMultiple {c(8)} leaving {c(8)}",
          "insertedMultiple {b(6)}"}},
        {"an empty batch update",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) { k.update(std::vector<Item>{}); },
         "{a(2)}",
         {"removedMultiple {} leaving {a(2)}", "updatedMultiple {} leaving {a(2)}",
          "insertedMultiple {}"}},
        {"moves",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         [](Kerray& k) {
             // The first move gives b, a and the second restores a, b. A set has no order, so
             // neither is reported.
             k.move(0, 1);
             k.move(Positions{0}, 1);
         },
         "{a(2) b(4)}",
         {}},
        {"the base replaced",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) {
             k.replaceContent(ranked({{"x", 4}, {"y", 1}}));
         },
         "{x(4)}",
         {"replacedContent"}},
        {"the base emptied",
         ranked({{"a", 2}}),
         evenRank,
         [](Kerray& k) { k.removeAll(); },
         "{}",
         {"removedAll"}},
    };
    for (const auto& c : cases) {
        auto base = Kerray::make(c.start);
        auto view = SetView::make(base, c.filter);
        auto log = makeLog();
        // Registered after the view is built, so that creation adds no lines.
        record(*view, log);
        c.change(*base);
        EXPECT_EQ(content(*view), c.content) << c.what;
        EXPECT_EQ(log->take(), c.lines) << c.what;
    }
}

TEST(KerraySetViewTest, FilterChangesAndQueries) {
    auto base = Kerray::make(ranked({{"a", 1}, {"b", 3}}));
    auto view = SetView::make(base, evenRank);
    EXPECT_TRUE(view->isEmpty());
    EXPECT_EQ(view->description(), "FilterSet(in 0 of total 2)");
    auto log = makeLog();
    record(*view, log);
    // Setting the same filter again still counts as a change, since two std::function values
    // cannot be compared; further down, null over null is no change.
    view->setFilterBlock(evenRank);
    base->append({"c", 4});
    EXPECT_EQ(log->take(), (Lines{"filterChanged", "inserted c(4)"}));
    view->setFilterBlock(nullptr);
    EXPECT_EQ(view->count(), 3);
    EXPECT_TRUE(view->contains({"a", 9}));
    view->setFilterBlock(nullptr);
    EXPECT_EQ(log->take(), Lines{"filterChanged"});
    EXPECT_EQ(view->description(), "FilterSet(in 3 of total 3)");

    // Iteration walks the members as they were when it began.
    std::vector<std::string> seen;
    // Visiting a, b and c appends xa, xb and xc to the base. The loop still ends after 3 elements,
    // while the view then counts 6.
    for (const Item& e : *view) {
        seen.push_back(e.name);
        base->append({"x" + e.name, 0});
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(view->count(), 6);
}

TEST(KerraySetViewTest, AnUnheldViewIsFreed) {
    auto base = Kerray::make(ranked({{"a", 2}}));
    // The one shared pointer is a temporary that dies at the end of this statement, so the view
    // expires unless the base holds it. The changes below then have to work with no view to
    // receive them.
    std::weak_ptr<SetView> view = SetView::make(base, evenRank);
    EXPECT_TRUE(view.expired());
    base->append({"b", 4});
    base->update(ranked({{"a", 6}}));
}

} // namespace
