/*
 * Exercises a shared array that holds one element per key and keeps itself sorted. Each test
 * builds one through make, attaches closures that write a log line per report, and compares
 * content and log after the changes. Where no sort block is given the default one applies, which
 * orders these elements by key. Two of the tests fix behaviour that is easy to break: writing the
 * sort block reports each time, and iteration follows changes made during the walk.
 */
#include "tolvane/observable/Serray.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Serray = tz::Serray<Item>;
using Lines = std::vector<std::string>;

// Equal ranks are level here, so for them the place found by an insertion matters.
const tz::NamedSortBlock<Item> byRank("byRank", std::nullopt, false,
                                      [](const Item& a, const Item& b) { return a.rank < b.rank; });

// The log is also the observer's owner. The closures take a raw pointer so that they don't keep it
// alive, and the caller must hold it.
void record(Serray& serray, const std::shared_ptr<Log>& log) {
    Log* l = log.get();
    serray.observers.createNew(log, [l](tz::SerrayObserver<Item>& o) {
        o.sortingChanged = [l](Serray&, const std::string& code) {
            l->add("sortingChanged " + code);
        };
        o.replacedContent = [l](Serray&) { l->add("replacedContent"); };
        o.removedAll = [l](Serray&) { l->add("removedAll"); };
        o.inserted = [l](Serray&, std::int64_t i, const Item& e) {
            l->add("inserted " + std::to_string(i) + " " + e.description());
        };
        o.removed = [l](Serray&, std::int64_t i, const Item& e) {
            l->add("removed " + std::to_string(i) + " " + e.description());
        };
        o.updated = [l](Serray&, std::int64_t i, const Item& e) {
            l->add("updated " + std::to_string(i) + " " + e.description());
        };
        o.moved = [l](Serray&, std::int64_t from, std::int64_t to, const Item& e) {
            l->add("moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                   e.description());
        };
    });
}

TEST(SerrayTest, InsertionsFindTheirSortedPlace) {
    auto serray = Serray::make();
    auto log = makeLog();
    record(*serray, log);
    // Each index is the place at the time of insertion: 5 at 0, 1 in front of it at 0, then 3
    // between them at 1.
    for (const char* key : {"5", "1", "3"})
        serray->insert(Item{key, 0});
    EXPECT_EQ(names(serray->array()), "1 3 5");
    EXPECT_EQ(log->take(), (Lines{"inserted 0 5", "inserted 0 1", "inserted 1 3"}));

    try {
        serray->insert(Item{"3", 7});
        FAIL() << "no error";
    } catch (const tz::SerrayLrror& error) {
        EXPECT_EQ(error.kind(), tz::SerrayLrror::Case::elementAlreadyPresent);
        // The message describes the refused element, 3(7), not the stored one, which has rank 0.
        EXPECT_EQ(error.errorDescription(), "Element already present:3(7)");
    }
    EXPECT_EQ(names(serray->array()), "1 3 5");
    EXPECT_TRUE(log->take().empty());

    // Level with two present elements under a strict order: in front of both.
    auto ranked = Serray::make(std::vector<Item>{{"p", 1}, {"q", 2}, {"r", 2}}, byRank);
    auto rankedLog = makeLog();
    record(*ranked, rankedLog);
    ranked->insert(Item{"s", 2});
    EXPECT_EQ(names(ranked->array()), "p(1) s(2) q(2) r(2)");
    EXPECT_EQ(rankedLog->take(), Lines{"inserted 1 s(2)"});

    // One element after the other; the first refusal ends the walk.
    EXPECT_THROW(ranked->insert(std::vector<Item>{{"t", 0}, {"p", 5}, {"u", 0}}), tz::SerrayLrror);
    // t has rank 0 and goes in front of p(1). The second p is refused whatever its rank, and u is
    // never reached.
    EXPECT_EQ(names(ranked->array()), "t p(1) s(2) q(2) r(2)");
}

TEST(SerrayTest, CreationKeepsTheFirstOfEachKeyInSortedOrder) {
    // If the later version won, the text would show "3(9)".
    auto serray = Serray::make(std::vector<Item>{{"3", 0}, {"1", 0}, {"3", 9}}, std::nullopt);
    EXPECT_EQ(names(serray->array()), "1 3");
    EXPECT_EQ(serray->sortBlock().code(), "default");
}

TEST(SerrayTest, Updates) {
    auto serray = Serray::make(std::vector<Item>{{"a", 1}, {"b", 3}, {"c", 5}}, byRank);
    auto log = makeLog();
    record(*serray, log);
    // Rank 4 still fits between 1 and 5, so b keeps its place and only updated is reported.
    EXPECT_EQ(serray->update({"b", 4})->rank, 3);
    // Rank 9 sends a to the end. A moving update gives just the moved line here, with no updated
    // line beside it.
    EXPECT_EQ(serray->update({"a", 9})->rank, 1);
    // An unknown key is inserted, and the empty result says that nothing was replaced. With rank 0
    // it lands at the front.
    EXPECT_FALSE(serray->update({"d", 0}));
    EXPECT_EQ(names(serray->array()), "d b(4) c(5) a(9)");
    EXPECT_EQ(log->take(), (Lines{"updated 1 b(4)", "moved 0 2 a(9)", "inserted 0 d"}));
}

TEST(SerrayTest, WritingTheSortBlockAlwaysReSorts) {
    auto serray = Serray::make(items({"b", "a", "c"}), std::nullopt);
    auto log = makeLog();
    record(*serray, log);
    // Reversing also changes the block's code, which is what the log shows.
    serray->setSortBlock(Serray::defaultSortBlock().reversed());
    EXPECT_EQ(names(serray->array()), "c b a");
    // Writes back the very block in use and still gets a report; an OptionallySortedUrray ignores
    // an equal block.
    serray->setSortBlock(serray->sortBlock());
    EXPECT_EQ(log->take(),
              (Lines{"sortingChanged default_reversed", "sortingChanged default_reversed"}));
}

TEST(SerrayTest, LookupsAndRemovals) {
    auto serray = Serray::make(std::vector<Item>{{"a", 1}, {"b", 2}}, std::nullopt);
    auto log = makeLog();
    record(*serray, log);
    // Lookup goes by name, so the differing rank 7 doesn't matter.
    EXPECT_EQ(serray->indexOf({"b", 7}), 1);
    EXPECT_EQ(serray->elementWithKey("b")->rank, 2);
    // Two elements fill 0 and 1. The subscript answers 2 with an empty result, whereas at() stops
    // the process when out of bounds.
    EXPECT_FALSE((*serray)[2]);
    EXPECT_EQ((*serray)[0]->name, "a");
    EXPECT_EQ(serray->remove({"b", 7})->rank, 2);
    // An absent key returns nothing and leaves no line in the log.
    EXPECT_FALSE(serray->removeWith("q"));
    serray->replaceContent(serray->array());
    serray->removeWith("a");
    // The array is already empty at this point, yet removedAll is reported.
    serray->removeAll();
    EXPECT_EQ(log->take(),
              (Lines{"removed 1 b(2)", "replacedContent", "removed 0 a(1)", "removedAll"}));
}

TEST(SerrayTest, Descriptions) {
    EXPECT_EQ(Serray::make()->description(), "Serray(count: 0, elements: <none>)");
    EXPECT_EQ(Serray::make(items({"c", "a", "b"}), std::nullopt)->description(),
              "Serray(count: 3, elements: a, b, c)");
    EXPECT_EQ(Serray::make(items({"a", "b", "c", "d", "e", "f", "g"}), std::nullopt)->description(),
              "Serray(count: 7, elements: a, b, c, d, e, ...)");
    // Opaque has no description(), so a fixed text takes the place of the elements while the count
    // stays right. Sorting still works through its integer key.
    auto opaque = tz::Serray<Opaque>::make(std::vector<Opaque>{{2}, {1}}, std::nullopt);
    EXPECT_EQ(opaque->description(), "Serray(count: 2, elements: <not CustomStringConvertible>)");
    EXPECT_EQ(opaque->at(0).id, 1);
}

TEST(SerrayTest, IterationIsLive) {
    auto serray = Serray::make(items({"a", "c"}), std::nullopt);
    std::vector<std::string> seen;
    // b is inserted behind a while the walk stands on a, so the next step finds b and the one
    // after it c.
    for (const Item& e : *serray) {
        seen.push_back(e.name);
        if (e.name == "a")
            serray->insert(Item{"b", 0});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

using SerrayDeathTest = ::testing::Test;

TEST_F(SerrayDeathTest, ANegativeIndexStops) {
    // An empty array, for which even index 0 is out of bounds.
    auto serray = Serray::make();
    EXPECT_DEATH((void)(*serray)[-1], "negative index");
    EXPECT_DEATH((void)serray->at(0), "index out of bounds");
}

} // namespace
