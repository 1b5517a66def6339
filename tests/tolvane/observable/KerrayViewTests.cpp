/*
 * Checks array views over a Kerray, with and without a filter and a sort block, and the set view
 * beside them. Tables state the exact reports for single changes. A random model then applies long
 * runs of changes and, after each step, compares the views with a rebuild from the base. It also
 * replays their reports onto mirrors, so that a wrong position shows up even when the view itself
 * is right. The remaining tests cover nested changes, lifetimes, and calls that only an
 * unfiltered, unsorted view accepts.
 */
#include "tolvane/observable/OptionallyFilteredOptionallySortedArray_BasedOnKerray.hpp"
#include "tolvane/observable/OptionallyFilteredSet_BasedOnKerray.hpp"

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
using Kerray = tz::Kerray<Item>;
using View = tz::OptionallyFilteredOptionallySortedArray_BasedOnKerray<Item>;
using SortBlock = tz::NamedSortBlock<Item>;
using Lines = std::vector<std::string>;
using Positions = std::vector<std::int64_t>;

// Compares ranks alone, so elements of equal rank have no order among themselves, and where a new
// one lands between them is up to the view.
const SortBlock byRank("byRank", std::nullopt, false,
                       [](const Item& a, const Item& b) { return a.rank < b.rank; });
const View::FilterBlock evenRank = [](const Item& e) { return e.rank % 2 == 0; };
// Depends on the name, which is also the key, so an update by key cannot change the outcome.
// evenRank is the filter for cases in which an update crosses the line.
const View::FilterBlock notB = [](const Item& e) { return e.name != "b"; };

void record(View& view, const std::shared_ptr<Log>& log) {
    Log* l = log.get();
    // No closure takes a batch update: the view passes such a change of the base on as single
    // reports, one element after another.
    view.observers.createNew(
        log, [l](tz::OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver<Item>& o) {
            o.sortingChanged = [l](View&, const std::optional<std::string>& code) {
                l->add("sortingChanged " + optionalText(code));
            };
            o.filterChanged = [l](View&) { l->add("filterChanged"); };
            o.replacedContent = [l](View&) { l->add("replacedContent"); };
            o.removedAll = [l](View&) { l->add("removedAll"); };
            o.inserted = [l](View&, std::int64_t i, const Item& e) {
                l->add("inserted " + std::to_string(i) + " " + e.description());
            };
            o.insertedMultipleContinuous = [l](View&, std::int64_t i, const std::vector<Item>& es) {
                l->add("insertedMultipleContinuous " + std::to_string(i) + " " + list(es));
            };
            o.insertedMultipleDistributed = [l](View&, const Positions& p,
                                                const std::vector<Item>& es) {
                l->add("insertedMultipleDistributed " + positions(p) + " " + list(es));
            };
            o.removed = [l](View&, std::int64_t i, const Item& e) {
                l->add("removed " + std::to_string(i) + " " + e.description());
            };
            o.removedMultiple = [l](View&, const Positions& p, const std::vector<Item>& es) {
                l->add("removedMultiple " + positions(p) + " " + list(es));
            };
            o.updated = [l](View&, std::int64_t i, const Item& e) {
                l->add("updated " + std::to_string(i) + " " + e.description());
            };
            o.moved = [l](View&, std::int64_t from, std::int64_t to, const Item& e) {
                l->add("moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                       e.description());
            };
            o.movedMultiple = [l](View&, const Positions& from, std::int64_t to,
                                  const std::vector<Item>& es) {
                l->add("movedMultiple " + positions(from) + " " + std::to_string(to) + " " +
                       list(es));
            };
        });
}

// The members are initialised in the order they are declared, and the view is built from the base,
// so base has to stay ahead of view. The log is attached last and therefore does not hear the
// construction.
struct Watched {
    std::shared_ptr<Kerray> base;
    std::shared_ptr<View> view;
    std::shared_ptr<Log> log = makeLog();
    Watched(std::vector<Item> start, View::FilterBlock filter, std::optional<SortBlock> sort)
        : base(Kerray::make(start))
        , view(View::make(base, std::move(filter), std::move(sort))) {
        record(*view, log);
    }
    std::string content() const { return names(contentOf(*view)); }
};

std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

TEST(KerrayViewTest, ThePassThroughViewReadsTheBase) {
    Watched w(items({"a", "b", "c"}), nullptr, std::nullopt);
    EXPECT_EQ(w.view->count(), 3);
    EXPECT_EQ(w.view->at(1).name, "b");
    EXPECT_EQ(w.content(), "a b c");
    EXPECT_EQ(w.view->description(),
              "OptionallyFilteredOptionallySortedArray_BasedOnKerray(sortBlock:n/a, count: 3, "
              "elements: a, b, c)");
    EXPECT_TRUE(w.view->contains({"a", 9})); // by key, as the base
    // An insertion through the view goes to the base and comes back as a report. The content is a
    // b e c before the base is emptied.
    w.view->insertAtIndex({"e", 0}, 2);
    w.base->removeAll();
    w.base->append({"f", 0});
    EXPECT_EQ(w.log->take(), (Lines{"inserted 2 e", "removedAll", "inserted 0 f"}));
    EXPECT_EQ(w.view->count(), w.base->count());
    // Only f is left, at position 0. Reading past the end through the brackets gives an empty
    // result and does not stop the program.
    EXPECT_FALSE((*w.view)[1]);
}

TEST(KerrayViewTest, Queries) {
    Watched none(
        items({"a", "b"}), [](const Item&) { return false; }, std::nullopt);
    EXPECT_EQ(none.view->description(),
              "OptionallyFilteredOptionallySortedArray_BasedOnKerray(sortBlock:n/a, count: 0, "
              "elements: <none>)");
    // Ranks run from 0 to 10, one element more than the description names, so the list ends in an
    // ellipsis. Without the last one there are exactly ten, and the ellipsis goes.
    std::vector<Item> eleven;
    for (int k = 0; k < 11; ++k)
        eleven.push_back({std::string(1, static_cast<char>('a' + k)), k});
    Watched sorted(eleven, nullptr, byRank);
    EXPECT_EQ(sorted.view->description(),
              "OptionallyFilteredOptionallySortedArray_BasedOnKerray(sortBlock:byRank, count: 11, "
              "elements: a, b(1), c(2), d(3), e(4), f(5), g(6), h(7), i(8), j(9), ...)");
    sorted.base->removeAtIndex(10);
    EXPECT_EQ(sorted.view->description(),
              "OptionallyFilteredOptionallySortedArray_BasedOnKerray(sortBlock:byRank, count: 10, "
              "elements: a, b(1), c(2), d(3), e(4), f(5), g(6), h(7), i(8), j(9))");
    EXPECT_FALSE((*sorted.view)[10]);

    // Both searches run while the output is captured, one that finds its element and one that does
    // not, yet the message is expected once. containsElementWithKey comes after the capture has
    // ended.
    testing::internal::CaptureStdout();
    EXPECT_EQ(sorted.view->indexOf({"c", 0}), 2);
    EXPECT_FALSE(sorted.view->indexOf({"q", 0}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "👎👎👎👎 very expensive!\n");
    EXPECT_TRUE(sorted.view->containsElementWithKey("c"));
}

TEST(KerrayViewTest, ContainsFollowsTheElementTypesEquality) {
    // Equality here covers the rank as well as the name, while key() gives the name alone. That
    // separates the two ways to answer contains: the unfiltered, unsorted view goes by key like
    // its base and finds a with rank 2, whereas the filtered view compares whole elements and
    // finds only rank 1.
    struct Versioned {
        std::string name;
        int rank = 0;
        const std::string& key() const { return name; }
        bool operator==(const Versioned&) const = default;
    };
    auto base = tz::Kerray<Versioned>::make(std::vector<Versioned>{{"a", 1}});
    auto plain = tz::OptionallyFilteredOptionallySortedArray_BasedOnKerray<Versioned>::make(
        base, nullptr, std::nullopt);
    auto filtered = tz::OptionallyFilteredOptionallySortedArray_BasedOnKerray<Versioned>::make(
        base, [](const Versioned&) { return true; }, std::nullopt);
    EXPECT_TRUE(plain->contains({"a", 2}));
    EXPECT_FALSE(filtered->contains({"a", 2}));
    EXPECT_TRUE(filtered->contains({"a", 1}));
}

TEST(KerrayViewTest, ChangesOfTheBaseInEachMode) {
    struct Case {
        const char* what;
        std::vector<Item> start;
        View::FilterBlock filter;
        std::optional<SortBlock> sort;
        std::function<void(Kerray&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"filtered insertion",
         items({"a", "b", "c"}),
         notB,
         std::nullopt,
         [](Kerray& k) {
             // The base becomes a d b c. Only a comes before d in the view, so the position there
             // is 1 as well.
             k.insert({"d", 0}, 1);
         },
         "a d c",
         {"inserted 1 d"}},
        {"filtered insertion that fails",
         items({"a", "c"}),
         notB,
         std::nullopt,
         [](Kerray& k) {
             k.insert({"b", 0}, 1);
         },
         "a c",
         {}},
        {"sorted insertion goes before its equals",
         ranked({{"p", 1}, {"q", 3}, {"r", 3}, {"s", 5}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // Appended at the end of the base, but placed by rank: behind p(1) and ahead of both
             // elements that already have rank 3.
             k.append({"t", 3});
         },
         "p(1) t(3) q(3) r(3) s(5)",
         {"inserted 1 t(3)"}},
        {"sorted batch",
         ranked({{"m", 3}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // The batch is reported in sort order and not in the order given. The positions are
             // those in the final content y(1) m(3) x(5), so they can be applied one after another
             // from the lowest.
             k.appendMultiple(ranked({{"x", 5}, {"y", 1}}));
         },
         "y(1) m(3) x(5)",
         {"insertedMultipleDistributed [0, 2] [y(1), x(5)]"}},
        {"filtered batch of which none passes",
         ranked({{"a", 2}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The array view stays silent when none of a batch passes; the set view reports an
             // empty batch in the same situation.
             k.appendMultiple(ranked({{"x", 1}, {"y", 3}}));
         },
         "a(2)",
         {}},
        {"filtered batch",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The base becomes a b x y z c. Without b and y, x and z stand at 1 and 2 in the
             // view. They are neighbours there, but the report is still the distributed one.
             k.insertMultiple(ranked({{"x", 6}, {"y", 3}, {"z", 8}}), 2, true);
         },
         "a(2) x(6) z(8) c(4)",
         {"insertedMultipleDistributed [1, 2] [x(6), z(8)]"}},
        {"filtered distributed batch, positions not ascending",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The base takes x at 2 and then y at 0, which pushes x to 3. The view reports the
             // final positions in ascending order, so y(8) at 0 comes before x(6) at 3, although x
             // was given first.
             k.insertMultipleDistributed(ranked({{"x", 6}, {"y", 8}}), {2, 0}, true);
         },
         "y(8) a(2) b(4) x(6)",
         {"insertedMultipleDistributed [0, 3] [y(8), x(6)]"}},
        {"removal of an element the view never held",
         ranked({{"a", 2}, {"b", 1}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.removeAtIndex(1); },
         "a(2)",
         {}},
        {"batch removal of such elements only",
         ranked({{"a", 2}, {"b", 1}, {"c", 3}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // Both positions are real in the base, but neither b(1) nor c(3) is in the view, so
             // there is nothing to report.
             k.removeAtIndexes({1, 2});
         },
         "a(2)",
         {}},
        {"sorted batch removal",
         ranked({{"a", 3}, {"b", 1}, {"c", 2}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // The view order is b(1) c(2) a(3). Base positions 0 and 2 are a and c, which stand
             // at 2 and 1 in the view. They are listed ascending, as positions in the content
             // before the batch.
             k.removeAtIndexes({0, 2});
         },
         "b(1)",
         {"removedMultiple [1, 2] [c(2), a(3)]"}},
        {"an update that fails the filter",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The view position is that of the old a(2), but the element in the report is the new
             // a(3).
             k.update({"a", 3});
         },
         "b(4)",
         {"removed 0 a(3)"}},
        {"an update that passes, filtered",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // Without a sort block an entering element takes its place in base order, between a
             // and c.
             k.update({"b", 6});
         },
         "a(2) b(6) c(4)",
         {"inserted 1 b(6)"}},
        {"an update that passes, filtered and sorted",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         byRank,
         [](Kerray& k) {
             // The same update with a sort block: rank 6 is the highest, so b enters at the end
             // instead of between a and c.
             k.update({"b", 6});
         },
         "a(2) c(4) b(6)",
         {"inserted 2 b(6)"}},
        {"a filtered update that stays",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // Position 2 in the base is position 1 in the view, because b(1) is filtered out
             // before it.
             k.update({"c", 8});
         },
         "a(2) c(8)",
         {"updated 1 c(8)"}},
        {"a sorted update between its neighbours",
         ranked({{"a", 1}, {"b", 3}, {"c", 5}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // Rank 4 still fits between 1 and 5, so the element is replaced where it stands and
             // no move is reported.
             k.update({"b", 4});
         },
         "a(1) b(4) c(5)",
         {"updated 1 b(4)"}},
        {"a sorted update to the end",
         ranked({{"a", 1}, {"b", 3}, {"c", 5}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // A change of rank that changes the place gives two reports: first the move from 0 to
             // 2, then the update at the new position. The move already carries the new version
             // a(9).
             k.update({"a", 9});
         },
         "b(3) c(5) a(9)",
         {"moved 0 2 a(9)", "updated 2 a(9)"}},
        {"a batch update is one update per element",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         byRank,
         [](Kerray& k) {
             // The view starts as a(2) c(4) and takes the elements in input order. c drops to rank
             // 0 and moves to the front, giving c a(2). b with rank 8 passes now and enters at 2.
             // a with rank 3 fails and leaves from position 1. Each position is valid only after
             // the reports before it have been applied.
             k.update(ranked({{"c", 0}, {"b", 8}, {"a", 3}}));
         },
         "c b(8)",
         {"moved 1 0 c", "updated 0 c", "inserted 2 b(8)", "removed 1 a(3)"}},
        {"a pass-through batch update",
         items({"a", "b"}),
         nullptr,
         std::nullopt,
         [](Kerray& k) {
             k.update(ranked({{"b", 1}, {"a", 2}}));
         },
         "a(2) b(1)",
         {"updated 1 b(1)", "updated 0 a(2)"}},
        {"a move within a pass-through view",
         items({"a", "b", "c"}),
         nullptr,
         std::nullopt,
         [](Kerray& k) { k.move(0, 2); },
         "b c a",
         {"moved 0 2 a"}},
        {"a move within a sorted view",
         ranked({{"a", 1}, {"b", 2}}),
         nullptr,
         byRank,
         [](Kerray& k) { k.move(0, 1); },
         "a(1) b(2)",
         {}},
        {"a move within a filtered view",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}, {"d", 6}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.move(3, 1); },
         "a(2) d(6) c(4)",
         {"moved 2 1 d(6)"}},
        {"a move of a filtered element that keeps its view place",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.move(0, 1); },
         "a(2) c(4)",
         {}},
        {"a batch move within a sorted view",
         ranked({{"a", 1}, {"b", 2}, {"c", 3}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // The base order changes to c a b, but the ranks alone decide the order of a sorted
             // view, so nothing is reported.
             k.move(Positions{0, 1}, 1);
         },
         "a(1) b(2) c(3)",
         {}},
        {"a batch move within a filtered view",
         ranked({{"a", 2}, {"b", 1}, {"c", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.move(Positions{0}, 2); },
         "c(4) a(2)",
         {"replacedContent"}},
        {"a batch move within a pass-through view",
         items({"a", "b", "c"}),
         nullptr,
         std::nullopt,
         [](Kerray& k) {
             // Taking out a and b leaves c, and position 1 then gives c a b. The view passes the
             // report of the base on, with elements listed from the highest position down.
             k.move(Positions{0, 1}, 1);
         },
         "c a b",
         {"movedMultiple [0, 1] 1 [b, a]"}},
        // A base holding a key twice (from creation, or an unchecked insertion): the view keeps
        // the copy the base keeps.
        {"filtered removal of the later of two elements of one key",
         ranked({{"a", 2}, {"b", 1}, {"a", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.removeAtIndex(2); },
         "a(2)",
         {"removed 1 a(4)"}},
        {"filtered removal of the earlier of two elements of one key",
         ranked({{"a", 2}, {"b", 1}, {"a", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.removeAtIndex(0); },
         "a(4)",
         {"removed 0 a(2)"}},
        {"sorted removal of one of two elements of one key",
         ranked({{"a", 2}, {"c", 3}, {"a", 4}}),
         nullptr,
         byRank,
         [](Kerray& k) { k.removeAtIndex(2); },
         "a(2) c(3)",
         {"replacedContent"}},
        {"filtered update of the later of two elements of one key",
         ranked({{"a", 2}, {"a", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The position picks the later a. An update by key alone would not say which of the
             // two is meant.
             k.update({"a", 6}, 1);
         },
         "a(2) a(6)",
         {"updated 1 a(6)"}},
        {"filtered update that makes the later of two elements of one key leave",
         ranked({{"a", 2}, {"a", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The later a fails the filter and leaves. The earlier a(2) has the same key and has
             // to stay.
             k.update({"a", 5}, 1);
         },
         "a(2)",
         {"removed 1 a(5)"}},
        {"sorted update of one of two elements of one key",
         ranked({{"a", 2}, {"a", 4}}),
         nullptr,
         byRank,
         [](Kerray& k) {
             // With a sort block and a repeated key the change is reported as a replacement of the
             // whole content, and an observer has to read the view again.
             k.update({"a", 1}, 1);
         },
         "a(1) a(2)",
         {"replacedContent"}},
        {"filtered batch removal of one of two elements of one key",
         ranked({{"a", 2}, {"a", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.removeAtIndexes({1}); },
         "a(2)",
         {"replacedContent"}},
        {"filtered move of one of two elements of one key",
         ranked({{"a", 2}, {"a", 4}, {"c", 6}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) { k.move(0, 2); },
         "a(4) c(6) a(2)",
         {"replacedContent"}},
        {"an unchecked insertion of a held key, then a removal of the first",
         ranked({{"a", 2}, {"b", 4}}),
         evenRank,
         std::nullopt,
         [](Kerray& k) {
             // The base is now a(2) b(4) a(6), and the view holds both a elements. The removal by
             // position must take the first one and leave a(6), although the keys are equal.
             k.appendWithoutContainsCheck({"a", 6});
             k.removeAtIndex(0);
         },
         "b(4) a(6)",
         {"inserted 2 a(6)", "removed 0 a(2)"}},
        {"the base emptied",
         ranked({{"a", 2}}),
         evenRank,
         byRank,
         [](Kerray& k) { k.removeAll(); },
         "",
         {"removedAll"}},
        {"the base replaced",
         ranked({{"a", 2}}),
         evenRank,
         byRank,
         [](Kerray& k) {
             // y(1) fails the filter and the other two are sorted, so x comes after z although it
             // was first in the new content.
             k.replaceContent(ranked({{"x", 4}, {"y", 1}, {"z", 2}}));
         },
         "z(2) x(4)",
         {"replacedContent"}},
    };
    for (const auto& c : cases) {
        Watched w(c.start, c.filter, c.sort);
        c.change(*w.base);
        EXPECT_EQ(w.content(), c.content) << c.what;
        EXPECT_EQ(w.log->take(), c.lines) << c.what;
    }
}

TEST(KerrayViewTest, ReplacingFilterAndSortBlockRebuildsOnce) {
    Watched w(ranked({{"a", 3}, {"b", 2}, {"c", 1}}), nullptr, std::nullopt);
    // Null over null and no sort block over none change nothing, so neither call rebuilds or
    // reports.
    w.view->setFilterBlock(nullptr);
    w.view->setSortBlock(std::nullopt);
    EXPECT_TRUE(w.log->take().empty());

    w.view->setSortBlock(byRank);
    EXPECT_EQ(w.content(), "c(1) b(2) a(3)");
    // Same code and extras: stored, but nothing re-sorts, even with another function.
    w.view->setSortBlock(SortBlock("byRank", std::nullopt, false,
                                   [](const Item& a, const Item& b) { return a.rank > b.rank; }));
    EXPECT_EQ(w.content(), "c(1) b(2) a(3)");
    // The reversed block has a code of its own, byRank_reversed, so it counts as a change and the
    // view sorts again.
    w.view->setSortBlock(byRank.reversed());
    EXPECT_EQ(w.content(), "a(3) b(2) c(1)");
    // evenRank would leave only b(2). The next filter replaces it and is not combined with it, so
    // a(3) is back.
    w.view->setFilterBlock(evenRank);
    w.view->setFilterBlock([](const Item& e) { return e.rank > 1; });
    EXPECT_EQ(w.content(), "a(3) b(2)");
    // The filter is still in force here. Without a sort block, a and b return to base order, and
    // removing the filter then brings back c.
    w.view->setSortBlock(std::nullopt);
    w.view->setFilterBlock(nullptr);
    EXPECT_EQ(w.content(), "a(3) b(2) c(1)");
    EXPECT_EQ(w.log->take(),
              (Lines{"sortingChanged byRank", "sortingChanged byRank_reversed", "filterChanged",
                     "filterChanged", "sortingChanged nil", "filterChanged"}));

    // Later changes go by the new filter.
    w.view->setFilterBlock(evenRank);
    // d(4) passes and e(5) does not. c goes from rank 1 to 2 and enters ahead of d, in base order,
    // not at the end.
    w.base->append({"d", 4});
    w.base->append({"e", 5});
    w.base->update({"c", 2});
    EXPECT_EQ(w.content(), "b(2) c(2) d(4)");
}

// A mirror that replays a view's reports: if a position is wrong, the mirror drifts.
struct Mirror {
    std::vector<Item> content;
    std::string fault;
    // Keeps only the first message, since one wrong position tends to cause more later on.
    void expect(bool ok, const std::string& what) {
        if (!ok && fault.empty())
            fault = what;
    }
    // An insertion may also go to the end, at an index equal to the size. The size is cast to a
    // signed type before 1 is subtracted, so an empty mirror gives -1 and rejects every index.
    bool inside(std::int64_t i, bool forInsertion) const {
        return i >= 0 && i <= static_cast<std::int64_t>(content.size()) - (forInsertion ? 0 : 1);
    }
    void insert(std::int64_t i, const Item& e) {
        // A bad position is noted and the insertion skipped, because inserting into a vector
        // outside its range is undefined behaviour.
        expect(inside(i, true), "insertion outside");
        if (inside(i, true))
            content.insert(content.begin() + i, e);
    }
    void remove(std::int64_t i, const Item& e) {
        // An update that makes an element leave reports its new version.
        expect(inside(i, false) && content[static_cast<std::size_t>(i)] == e,
               "removed the wrong element");
        if (inside(i, false))
            content.erase(content.begin() + i);
    }
};

std::shared_ptr<Log> mirror(View& view, Mirror& m) {
    // The observer is registered with this object as its owner, and the caller has to keep it. The
    // closures point at m, so m must neither move in memory nor go away while the view can still
    // report.
    auto owner = makeLog();
    Mirror* p = &m;
    view.observers.createNew(
        owner, [p](tz::OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver<Item>& o) {
            // Captured by value in the closures below, because this local is gone by the time they
            // run.
            const auto reread = [p](View& v) { p->content = contentOf(v); };
            o.sortingChanged = [reread](View& v, const std::optional<std::string>&) { reread(v); };
            o.filterChanged = reread;
            o.replacedContent = reread;
            o.removedAll = [p](View&) { p->content.clear(); };
            o.inserted = [p](View&, std::int64_t i, const Item& e) { p->insert(i, e); };
            // The element with index k in the run lands at i + k. Inserting in this order keeps
            // the run unbroken.
            o.insertedMultipleContinuous = [p](View&, std::int64_t i, const std::vector<Item>& es) {
                for (std::size_t k = 0; k < es.size(); ++k)
                    p->insert(i + static_cast<std::int64_t>(k), es[k]);
            };
            // Applied in the order reported. The positions count the batch elements already put
            // in, so inserting in another order would misplace them.
            o.insertedMultipleDistributed = [p](View&, const Positions& ps,
                                                const std::vector<Item>& es) {
                for (std::size_t k = 0; k < es.size(); ++k)
                    p->insert(ps[k], es[k]);
            };
            o.removed = [p](View&, std::int64_t i, const Item& e) { p->remove(i, e); };
            o.removedMultiple = [p](View&, const Positions& ps, const std::vector<Item>& es) {
                // Every position names the content before the batch.
                std::vector<std::pair<std::int64_t, Item>> order;
                for (std::size_t k = 0; k < es.size(); ++k)
                    order.emplace_back(ps[k], es[k]);
                // Removing from the highest position down leaves the lower positions valid. The
                // report cannot be applied as it comes, since it may be ascending: taking out [1,
                // 2] from the front would miss the second element.
                std::sort(order.begin(), order.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
                for (const auto& [i, e] : order)
                    p->remove(i, e);
            };
            o.updated = [p](View&, std::int64_t i, const Item& e) {
                p->expect(p->inside(i, false), "update outside");
                if (p->inside(i, false))
                    p->content[static_cast<std::size_t>(i)] = e;
            };
            o.moved = [p](View&, std::int64_t from, std::int64_t to, const Item& e) {
                p->expect(p->inside(from, false) && p->inside(to, false), "move outside");
                if (p->inside(from, false) && p->inside(to, false)) {
                    // A sorted view reports a move together with the new version, as in moved 0 2
                    // a(9), so the element is written again once it is in its new place.
                    tz::moveToIndex(p->content, from, to);
                    p->content[static_cast<std::size_t>(to)] = e;
                }
            };
            o.movedMultiple = [p](View&, const Positions& from, std::int64_t to,
                                  const std::vector<Item>&) {
                tz::moveToIndex(p->content, from, to);
            };
        });
    return owner;
}

using SetView = tz::OptionallyFilteredSet_BasedOnKerray<Item>;

// The set view's reports replayed onto a map from name to version.
struct SetMirror {
    std::map<std::string, Item> members;
    std::string fault;
    // Starts from nothing and takes what the view yields. Clearing first matters, since emplace
    // does not replace an entry that is already there.
    void reread(const SetView& view) {
        members.clear();
        for (const Item& e : view)
            members.emplace(e.name, e);
    }
    void insert(const Item& e) { members.emplace(e.name, e); } // a held member stays
    void remove(const Item& e) {
        // Erasing a name that is not in the map returns 0, which means the view reported the
        // removal of something it had not reported as present.
        if (members.erase(e.name) == 0 && fault.empty())
            fault = "removed a non-member " + e.name;
    }
    void update(const Item& e) {
        if (!members.contains(e.name) && fault.empty())
            fault = "updated a non-member " + e.name;
        // Unlike emplace, this replaces the stored version, which is what an update is about.
        members.insert_or_assign(e.name, e);
    }
};

std::shared_ptr<Log> mirror(SetView& view, SetMirror& m) {
    auto owner = makeLog();
    SetMirror* p = &m;
    view.observers.createNew(owner, [p](tz::OptionallyFilteredSet_BasedOnKerrayObserver<Item>& o) {
        o.filterChanged = [p](SetView& v) { p->reread(v); };
        o.replacedContent = [p](SetView& v) { p->reread(v); };
        o.removedAll = [p](SetView&) { p->members.clear(); };
        o.inserted = [p](SetView&, const Item& e) { p->insert(e); };
        o.insertedMultiple = [p](SetView&, const SetView::Set& s) {
            for (const Item& e : s)
                p->insert(e);
        };
        o.removed = [p](SetView&, const Item& e) { p->remove(e); };
        o.removedMultiple = [p](SetView&, const SetView::Set& s) {
            for (const Item& e : s)
                p->remove(e);
        };
        o.updated = [p](SetView&, const Item& e) { p->update(e); };
        o.updatedMultiple = [p](SetView&, const SetView::Set& s) {
            for (const Item& e : s)
                p->update(e);
        };
    });
    return owner;
}

std::string setDisagreement(const Kerray& base, const SetView& view, const SetMirror& m) {
    std::map<std::string, Item> expected;
    // Builds the members from the base alone. For a repeated key, emplace keeps the first element
    // that passes.
    for (const Item& e : base.array()) {
        if (!view.filterBlock() || view.filterBlock()(e))
            expected.emplace(e.name, e);
    }
    SetMirror actual;
    actual.reread(view);
    // The sizes are compared first because std::equal gets no end for the second range and would
    // read past a shorter map. Both maps are ordered by name, so equal content lines up pair by
    // pair.
    const auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return sameVersion(x.second, y.second);
               });
    };
    // The view itself is judged before the mirror, so that a wrong view is not blamed on its
    // reports.
    if (!same(actual.members, expected))
        return "not the rebuild's members";
    if (!m.fault.empty())
        return m.fault;
    return same(m.members, expected) ? "" : "the mirror drifted";
}

// What a view rebuilt from the base would hold, in the base's order.
std::vector<Item> rebuilt(const Kerray& base, const View& view) {
    std::vector<Item> out;
    for (const Item& e : base.array()) {
        if (!view.filterBlock() || view.filterBlock()(e))
            out.push_back(e);
    }
    return out;
}

// The view holds the rebuild's elements (every version the same) in the base's order, or in
// an order its sort block allows.
std::string disagreement(const Kerray& base, const View& view) {
    auto expected = rebuilt(base, view);
    auto actual = contentOf(view);
    // Without a sort block exactly one order is right, so the two lists must agree element by
    // element.
    if (!view.sortBlock())
        return sameVersions(actual, expected) ? "" : "not the base's filtered order";
    const auto& before = view.sortBlock()->sortBlock();
    for (std::size_t k = 1; k < actual.size(); ++k) {
        // A pair is wrong only if the later element goes strictly before the earlier one. A
        // comparison that says yes both ways for equal ranks is accepted.
        if (before(actual[k], actual[k - 1]) && !before(actual[k - 1], actual[k]))
            return "out of sort order";
    }
    const auto byName = [](const Item& a, const Item& b) { return a.name < b.name; };
    // With the order already checked, both lists are sorted by name to compare the content.
    // Elements of equal rank may stand in any order in the view, so a direct comparison would be
    // too strict.
    std::sort(expected.begin(), expected.end(), byName);
    std::sort(actual.begin(), actual.end(), byName);
    return sameVersions(actual, expected) ? "" : "not the rebuild's elements";
}

// Random changes of a base with views in every mode, one of which changes its settings. With
// `meddle`, an observer registered ahead of the views takes every third insertion straight
// back out, so that the views hear the nested removal before the insertion.
void runModel(unsigned seed, bool meddle) {
    // A fixed seed makes a failing step come up again in the next run of the same build.
    std::mt19937 rng(seed);
    // Returns a number from 0 to n - 1, and 0 when n is not positive, which avoids a division by
    // zero for an empty range.
    const auto pick = [&rng](std::int64_t n) {
        return n <= 0 ? 0 : static_cast<std::int64_t>(rng() % static_cast<unsigned>(n));
    };
    // Ranks below run from 0 to 19. This filter rejects the multiples of three and the next one
    // the ranks from 12 up, so random updates cross both lines often in either direction.
    const View::FilterBlock notThree = [](const Item& e) { return e.rank % 3 != 0; };
    const View::FilterBlock small = [](const Item& e) { return e.rank < 12; };
    const SortBlock byRankReversed = byRank.reversed();

    auto base = Kerray::make();
    // The base's own reports, replayed; registered first, so it hears every change in order.
    Mirror baseMirror;
    auto baseMirrorOwner = makeLog();
    base->observers.createNew(baseMirrorOwner, [m = &baseMirror](tz::KerrayObserver<Item>& o) {
        o.replacedContent = [m](Kerray& k) { m->content = k.array(); };
        o.removedAll = [m](Kerray&) { m->content.clear(); };
        o.inserted = [m](Kerray&, std::int64_t i, const Item& e) { m->insert(i, e); };
        o.insertedMultipleContinuous = [m](Kerray&, std::int64_t i, const std::vector<Item>& es) {
            for (std::size_t k = 0; k < es.size(); ++k)
                m->insert(i + static_cast<std::int64_t>(k), es[k]);
        };
        o.insertedMultipleDistributed = [m](Kerray&, const Positions& ps,
                                            const std::vector<Item>& es) {
            for (std::size_t k = 0; k < es.size(); ++k)
                m->insert(ps[k], es[k]);
        };
        o.removed = [m](Kerray&, std::int64_t i, const Item& e) { m->remove(i, e); };
        // The base lists a batch removal from the highest position down, so it can be applied as
        // it comes, unlike the views' reports, which the other mirror sorts first.
        o.removedMultiple = [m](Kerray&, const Positions& ps, const std::vector<Item>& es) {
            for (std::size_t k = 0; k < es.size(); ++k) // highest position first
                m->remove(ps[k], es[k]);
        };
        o.updated = [m](Kerray&, std::int64_t i, const Item& e) {
            m->content[static_cast<std::size_t>(i)] = e;
        };
        o.updatedMultiple = [m](Kerray&, const Positions& ps, const std::vector<Item>& es) {
            for (std::size_t k = 0; k < es.size(); ++k)
                m->content[static_cast<std::size_t>(ps[k])] = es[k];
        };
        o.moved = [m](Kerray&, std::int64_t from, std::int64_t to, const Item&) {
            tz::moveToIndex(m->content, from, to);
        };
        o.movedMultiple = [m](Kerray&, const Positions& from, std::int64_t to,
                              const std::vector<Item>&) { tz::moveToIndex(m->content, from, to); };
    });
    int meddled = 0;
    auto meddler = makeLog();
    if (meddle) {
        // Registered after the mirror of the base and before the views. The mirror therefore hears
        // the insertion first and then the removal, while the views hear the two the other way
        // round.
        base->observers.createNew(meddler, [&meddled](tz::KerrayObserver<Item>& o) {
            o.inserted = [&meddled](Kerray& k, std::int64_t i, const Item&) {
                // Removes the element while its insertion is still being reported. Only single
                // insertions are treated this way; batches pass untouched.
                if (++meddled % 3 == 0)
                    k.removeAtIndex(i);
            };
        });
    }
    // Plain, filtered, sorted, and both together with a reversed order. The last view starts with
    // both as well and is the one whose settings change during the run.
    std::vector<std::shared_ptr<View>> views = {
        View::make(base, nullptr, std::nullopt), View::make(base, notThree, std::nullopt),
        View::make(base, nullptr, byRank), View::make(base, notThree, byRankReversed),
        View::make(base, small, byRank)};
    std::vector<std::shared_ptr<SetView>> setViews = {SetView::make(base, notThree),
                                                      SetView::make(base, nullptr)};
    // Sized once and not resized afterwards, because the observers keep pointers to the elements
    // and growth would move them.
    std::vector<SetMirror> setMirrors(setViews.size());
    std::vector<Mirror> mirrors(views.size());
    std::vector<std::shared_ptr<Log>> owners;
    for (std::size_t v = 0; v < views.size(); ++v)
        owners.push_back(mirror(*views[v], mirrors[v]));
    for (std::size_t v = 0; v < setViews.size(); ++v)
        owners.push_back(mirror(*setViews[v], setMirrors[v]));

    int next = 0;
    const auto fresh = [&] {
        // The running number makes each name unique, so checked insertions are not refused. Ranks
        // go from 0 to 19, and repeats among them are wanted for the sort order.
        return Item{"e" + std::to_string(next++), static_cast<int>(pick(20))};
    };
    const auto someElement = [&] { return base->at(pick(base->count())); };
    // Walks the base upwards and takes each position with a chance of one in three, up to n of
    // them. The result is ascending and without repeats, as the batch move demands, and it may be
    // empty.
    const auto distinctPositions = [&](std::int64_t n) {
        Positions all;
        for (std::int64_t i = 0; i < base->count(); ++i)
            if (pick(3) == 0 && static_cast<std::int64_t>(all.size()) < n)
                all.push_back(i);
        return all;
    };

    for (int step = 0; step < 1500; ++step) {
        const auto n = base->count();
        auto op = pick(19);
        // The operations from 4 to 14 work on elements that are already there. With an empty base
        // an append takes their place.
        if (n == 0 && op >= 4 && op <= 14)
            op = 1;
        std::string what;
        if (op == 0) {
            what = "insert";
            base->insert(fresh(), pick(n + 1));
        } else if (op == 1) {
            what = "append";
            base->append(fresh());
        } else if (op == 2) {
            what = "insertMultiple";
            base->insertMultiple({fresh(), fresh(), fresh()}, pick(n + 1), true);
        } else if (op == 3) {
            what = "insertMultipleDistributed";
            std::vector<Item> es = {fresh(), fresh()};
            // The first position may be up to n, the second up to n + 1, since the base has grown
            // by one when the second element goes in.
            base->insertMultipleDistributed(es, {pick(n + 1), pick(n + 2)}, true);
        } else if (op == 4 || op == 5) {
            what = "update";
            Item e = someElement();
            // The key stays and only the rank changes, so the update can make the element enter,
            // leave or move, depending on the view.
            e.rank = static_cast<int>(pick(20));
            base->update(e);
        } else if (op == 6) {
            what = "update at index";
            const auto i = pick(n);
            Item e = base->at(i);
            e.rank = static_cast<int>(pick(20));
            base->update(e, i);
        } else if (op == 7) {
            what = "update list";
            std::vector<Item> es;
            for (int k = 0; k < 3; ++k) {
                Item e = someElement();
                e.rank = static_cast<int>(pick(20));
                // An element drawn a second time is dropped, so the list may be shorter than three
                // but does not update one element twice.
                if (std::none_of(es.begin(), es.end(), [&](const Item& x) { return x == e; }))
                    es.push_back(e);
            }
            base->update(es);
        } else if (op == 8) {
            what = "removeAtIndex";
            base->removeAtIndex(pick(n));
        } else if (op == 9) {
            what = "remove";
            base->remove(someElement());
        } else if (op == 10) {
            what = "removeAtIndexes";
            base->removeAtIndexes(distinctPositions(4));
        } else if (op == 11) {
            what = "remove sequence";
            std::vector<Item> es;
            // The elements are read from the base before any is removed, since a batch removal
            // stops the program if one of them is absent.
            for (const auto i : distinctPositions(3))
                es.push_back(base->at(i));
            base->remove(es);
        } else if (op == 12 || op == 13) {
            what = "move";
            base->move(pick(n), pick(n));
        } else if (op == 14) {
            what = "move list";
            const auto from = distinctPositions(3);
            // The target is limited by what remains after the moved elements are out. With 5
            // elements and 2 moved, it lies between 0 and 3.
            base->move(from, pick(n - static_cast<std::int64_t>(from.size()) + 1));
        } else if (op == 15) {
            // One time in eight the base is emptied, otherwise it gets up to 24 new elements. None
            // is possible too, which covers a replacement by nothing.
            what = pick(8) == 0 ? "removeAll" : "replaceContent";
            std::vector<Item> es;
            if (what == "replaceContent")
                for (std::int64_t k = pick(25); k > 0; --k)
                    es.push_back(fresh());
            if (what == "removeAll")
                base->removeAll();
            else
                base->replaceContent(es);
        } else if (op == 16) {
            what = "filter of the changing view";
            const View::FilterBlock filters[] = {nullptr, notThree, small, evenRank};
            // The array view and the set view draw their filters separately, so they can end up
            // with different ones.
            views.back()->setFilterBlock(filters[pick(4)]);
            setViews.back()->setFilterBlock(filters[pick(4)]);
        } else {
            // Reached by operations 17 and 18.
            what = "sort block of the changing view";
            const std::optional<SortBlock> sorts[] = {std::nullopt, byRank, byRankReversed};
            views.back()->setSortBlock(sorts[pick(3)]);
        }
        // The base is checked first. If its own reports were wrong, each failure further down
        // would only be a consequence. ASSERT leaves this function at the first failure, so later
        // steps do not run on a broken state.
        ASSERT_EQ(baseMirror.fault, "") << "base after step " << step << " (" << what << ")";
        ASSERT_TRUE(sameVersions(baseMirror.content, base->array()))
            << "mirror of the base after step " << step << " (" << what << ")";
        for (std::size_t v = 0; v < setViews.size(); ++v) {
            ASSERT_EQ(setDisagreement(*base, *setViews[v], setMirrors[v]), "")
                << "set view " << v << " after step " << step << " (" << what << ")";
        }
        for (std::size_t v = 0; v < views.size(); ++v) {
            const auto problem = disagreement(*base, *views[v]);
            ASSERT_EQ(problem, "") << "view " << v << " after step " << step << " (" << what << ")";
            ASSERT_EQ(mirrors[v].fault, "")
                << "view " << v << " after step " << step << " (" << what << ")";
            // Compares the replayed reports with the view after the view has been found equal to
            // the rebuild, so a failure here points at a report and not at the content.
            ASSERT_TRUE(sameVersions(mirrors[v].content, contentOf(*views[v])))
                << "mirror of view " << v << " after step " << step << " (" << what
                << "): " << names(mirrors[v].content) << " / " << names(contentOf(*views[v]));
        }
    }
    if (meddle) {
        // Guards against a run in which the nested removals hardly happen. The counter goes up
        // with each single insertion, and every third one is taken back, so more than 100 means at
        // least 33 removals.
        EXPECT_GT(meddled, 100);
    }
}

TEST(KerrayViewTest, ModelOfRandomChanges) {
    runModel(1, false);
    runModel(2, false);
}

TEST(KerrayViewTest, ModelWithANestedChangeAheadOfTheViews) {
    runModel(3, true);
}

TEST(KerrayViewTest, ANestedRemovalAheadOfTheViewsLeavesThemEqualToTheRebuild) {
    auto base = Kerray::make(ranked({{"a", 2}, {"b", 4}}));
    auto client = makeLog();
    // Registered before the views are made, so the client gets the insertion first and the views
    // hear of its removal before they hear of the insertion.
    base->observers.createNew(client, [](tz::KerrayObserver<Item>& o) {
        o.inserted = [](Kerray& k, std::int64_t i, const Item&) { k.removeAtIndex(i); };
    });
    auto sorted = View::make(base, nullptr, byRank);
    auto filtered = View::make(base, evenRank, std::nullopt);
    auto sortedLog = makeLog();
    auto filteredLog = makeLog();
    record(*sorted, sortedLog);
    record(*filtered, filteredLog);
    // The base is briefly a c b and then a b again, while the views still hold a b and first hear
    // that c was removed from position 1. c has rank 0 and passes the filter, so both views are
    // affected.
    base->insert({"c", 0}, 1);
    EXPECT_EQ(names(base->array()), "a(2) b(4)");
    EXPECT_EQ(names(contentOf(*sorted)), "a(2) b(4)");
    EXPECT_EQ(names(contentOf(*filtered)), "a(2) b(4)");
    // The removal came first and missed an insertion: one rebuild, then the insertion is old news.
    EXPECT_EQ(sortedLog->take(), Lines{"replacedContent"});
    EXPECT_EQ(filteredLog->take(), Lines{"replacedContent"});
}

TEST(KerrayViewTest, Lifetimes) {
    auto base = Kerray::make(items({"a"}));
    // A view no client holds goes away; its base stops calling it.
    std::weak_ptr<View> unheld = View::make(base, nullptr, byRank);
    EXPECT_TRUE(unheld.expired());
    base->append({"b", 0});

    // A client lets go of the view while the base notifies: the view is not called after it.
    auto view = View::make(base, nullptr, byRank);
    std::weak_ptr<View> watched = view;
    auto client = makeLog();
    base->observers.createNew(client, [&view](tz::KerrayObserver<Item>& o) {
        o.inserted = [&view](Kerray&, std::int64_t, const Item&) { view.reset(); };
    });
    // Stands behind the client in the order of registration. It must still get the insertion after
    // the client has let go of the other view, so it counts a, b and c.
    auto late = View::make(base, nullptr, byRank);
    base->append({"c", 0});
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(late->count(), 3);

    // A view's own observer lets go of the view inside its report: the handler holds it.
    auto held = View::make(base, evenRank, byRank);
    auto owner = makeLog();
    // The report resets the last pointer to the view that is making it. a, b and c have rank 0 and
    // pass the filter, and d(2) makes the fourth, so the count shows that the view was complete
    // and readable at that moment.
    held->observers.createNew(owner, [&held](auto& o) {
        o.inserted = [&held](View& v, std::int64_t, const Item&) {
            held.reset();
            EXPECT_EQ(v.count(), 4); // still readable
        };
    });
    base->append({"d", 2});
    EXPECT_FALSE(held);
    // A further change of the base has to work with the view gone.
    base->append({"e", 4});
}

using KerrayViewDeathTest = ::testing::Test;

TEST_F(KerrayViewDeathTest, OnlyThePassThroughViewTakesPositions) {
    auto base = Kerray::make(items({"a", "b"}));
    auto sorted = View::make(base, nullptr, byRank);
    auto filtered = View::make(base, notB, std::nullopt);
    // A position in a sorted or filtered view does not name one place in the base, so these calls
    // stop the program. Both forms of moveFrom are covered, for one position and for a list.
    EXPECT_DEATH(sorted->insertAtIndex({"c", 0}, 0), "CurrentlyNotSortedInNaturalOrder");
    EXPECT_DEATH(filtered->moveFrom(0, 1), "CurrentlyNotSortedInNaturalOrder");
    EXPECT_DEATH(filtered->moveFrom(Positions{0}, 1), "CurrentlyNotSortedInNaturalOrder");
    // A negative index stops the program, whereas an index past the end gives an empty result.
    EXPECT_DEATH((void)(*sorted)[-1], "negative index");
}

} // namespace
