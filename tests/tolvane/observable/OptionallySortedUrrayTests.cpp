/*
 * Drives a collection value that keeps its elements in natural order and, while a sort block is
 * set, in a second, sorted order as well. A test attaches closures that write one log line per
 * report, changes the value, then compares both orders and the drained log; because take() empties
 * the log, each expectation covers the changes since the drain before it. The later tests turn to
 * ownership: copies that share observers, an observer that destroys the value it is being told
 * about, and changes made during a report. Misuse shows in two ways: some of it throws an error
 * with a kind and a text, the rest stops the process and is checked by death tests.
 */
#include "tolvane/observable/OptionallySortedUrray.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Urray = tz::OptionallySortedUrray<Item>;
using SortBlock = tz::NamedSortBlock<Item>;
using Lines = std::vector<std::string>;

// A strict order on rank alone, so elements of equal rank are level and names don't break the tie.
// The tests rely on where a level newcomer lands: d(2) goes in front of the b(2) that is already
// there.
const SortBlock byRank("byRank", std::nullopt, false,
                       [](const Item& a, const Item& b) { return a.rank < b.rank; });

// The closures capture the raw pointer, not the shared one: a captured shared_ptr would keep the
// log, which is also the observer's owner, alive through its own observer. The caller therefore
// has to hold the log for as long as the value may report to it.
void record(Urray& urray, const std::shared_ptr<Log>& log) {
    Log* l = log.get();
    urray.observers.createNew(log, [l](tz::OptionallySortedUrrayObserver<Item>& o) {
        o.sortingChanged = [l](const Urray&, const std::optional<std::string>& code) {
            l->add("sortingChanged " + optionalText(code));
        };
        o.replacedContent = [l](const Urray&) { l->add("replacedContent"); };
        o.removedAll = [l](const Urray&) { l->add("removedAll"); };
        // Looks the element up in the value it is handed, so it also checks that the change is
        // complete before it is reported. The comparison uses sameVersion because == sees only the
        // name and would accept a stale rank.
        o.inserted = [l](const Urray& u, std::int64_t i, const Item& e) {
            l->add("inserted " + std::to_string(i) + " " + e.description() +
                   (sameVersion(u.sortedArray()[static_cast<std::size_t>(i)], e)
                        ? ""
                        : " (not in place)"));
        };
        // Two positions arrive: i in the sorted order and n in the natural one. In the walkthrough
        // b(2) leaves "a d b c" at 2 and "a b c d" at 1, which gives "removed 2 1 b(2)".
        o.removed = [l](const Urray&, std::int64_t i, std::int64_t n, const Item& e) {
            l->add("removed " + std::to_string(i) + " " + std::to_string(n) + " " +
                   e.description());
        };
        o.updated = [l](const Urray&, std::int64_t i, const Item& e) {
            l->add("updated " + std::to_string(i) + " " + e.description());
        };
        o.moved = [l](const Urray&, std::int64_t from, std::int64_t to, const Item& e) {
            l->add("moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                   e.description());
        };
    });
}

// Repeated names are kept as they come, which lets the tests hand over lists with duplicate keys.
std::vector<Item> ranked(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<Item> out;
    for (const auto& [n, r] : pairs)
        out.push_back({n, r});
    return out;
}

// Walks one value through sorted and unsorted phases; each block depends on the content left by
// the block before it.
TEST(OptionallySortedUrrayTest, Walkthrough) {
    Urray urray(ranked({{"a", 1}, {"b", 2}, {"c", 3}}), byRank);
    auto log = makeLog();
    record(urray, log);

    // In natural order d goes to the end, in sorted order to index 1, in front of the level b(2).
    // The report carries the sorted index.
    urray.append({"d", 2});
    EXPECT_EQ(names(urray.sortedArray()), "a(1) d(2) b(2) c(3)");
    EXPECT_EQ(names(urray.naturallySortedArray()), "a(1) b(2) c(3) d(2)");
    EXPECT_EQ(log->take(), Lines{"inserted 1 d(2)"});

    // The argument only has to match by name; what comes back is the stored version with rank 2,
    // not the argument's 0.
    EXPECT_EQ(urray.remove({"b", 0})->rank, 2);
    EXPECT_EQ(names(urray.sortedArray()), "a(1) d(2) c(3)");
    EXPECT_EQ(names(urray.naturallySortedArray()), "a(1) c(3) d(2)");
    EXPECT_EQ(log->take(), Lines{"removed 2 1 b(2)"});

    // Returns the version that was replaced. The new rank carries d past c(3), so two reports
    // follow: updated already names 2, the place where d ends up, and then moved gives the step
    // from 1 to 2.
    EXPECT_EQ(urray.update({"d", 5})->rank, 2);
    EXPECT_EQ(names(urray.sortedArray()), "a(1) c(3) d(5)");
    EXPECT_EQ(names(urray.naturallySortedArray()), "a(1) c(3) d(5)");
    EXPECT_EQ(log->take(), (Lines{"updated 2 d(5)", "moved 1 2 d(5)"}));
    // From 5 to 6 d remains last, so there is no move to report.
    urray.update({"d", 6});
    EXPECT_EQ(log->take(), Lines{"updated 2 d(6)"});

    // Without a sort block the visible order is the natural one, and moving becomes possible. The
    // target index is the element's final place: taking a out of "a c d" and putting it at 2 gives
    // "c d a".
    urray.setSortBlock(std::nullopt);
    urray.moveFromIndex(0, 2);
    EXPECT_EQ(names(urray.sortedArray()), "c(3) d(6) a(1)");
    EXPECT_EQ(names(urray.naturallySortedArray()), "c(3) d(6) a(1)");
    EXPECT_EQ(log->take(), (Lines{"sortingChanged nil", "moved 0 2 a(1)"}));

    // Equal sort blocks, and absent over absent: nothing.
    urray.setSortBlock(std::nullopt);
    // The move before this changed the natural order to c, d, a; sorting by rank brings a(1) back
    // to the front.
    urray.setSortBlock(byRank);
    // Differs from byRank only in its comparator, which plays no part in the comparison of blocks.
    // It counts as equal and is not applied: the order stays ascending and the log shows a single
    // sortingChanged.
    urray.setSortBlock(SortBlock("byRank", std::nullopt, false,
                                 [](const Item& a, const Item& b) { return a.rank > b.rank; }));
    EXPECT_EQ(names(urray.sortedArray()), "a(1) c(3) d(6)");
    EXPECT_EQ(log->take(), Lines{"sortingChanged byRank"});
}

// Creation and replacement treat a repeated key differently, and this test pins down both.
TEST(OptionallySortedUrrayTest, RepeatedKeysOnCreationAndReplacement) {
    Urray plain(ranked({{"a", 1}, {"a", 2}}), std::nullopt);
    EXPECT_EQ(names(plain.sortedArray()), "a(1)");

    // Creation keeps the first version of a key, so x(1) is dropped and x(5) stays.
    Urray sorted(ranked({{"x", 5}, {"y", 2}, {"x", 1}}), byRank);
    EXPECT_EQ(names(sorted.naturallySortedArray()), "x(5) y(2)");
    EXPECT_EQ(names(sorted.sortedArray()), "y(2) x(5)");
    auto log = makeLog();
    record(sorted, log);
    // Given the same list, replacement keeps the last version at the first one's place: x(1)
    // stands ahead of y(2) in natural order too.
    sorted.replaceContent(ranked({{"x", 5}, {"y", 2}, {"x", 1}}));
    EXPECT_EQ(names(sorted.naturallySortedArray()), "x(1) y(2)");
    EXPECT_EQ(names(sorted.sortedArray()), "x(1) y(2)");
    EXPECT_EQ(log->take(), Lines{"replacedContent"});
}

TEST(OptionallySortedUrrayTest, InsertionsUpdatesAndRemovals) {
    Urray urray(ranked({{"a", 1}, {"b", 2}, {"c", 3}}), byRank);
    auto log = makeLog();
    record(urray, log);
    // The index counts in natural order, where e comes first. By rank 9 it is last, hence the
    // reported position 3.
    urray.insertAtIndex({"e", 9}, 0);
    EXPECT_EQ(names(urray.naturallySortedArray()), "e(9) a(1) b(2) c(3)");
    EXPECT_EQ(names(urray.sortedArray()), "a(1) b(2) c(3) e(9)");
    // Updating an unknown key inserts the element and returns nothing, as there was no earlier
    // version. f(4) goes between c(3) and e(9), at sorted index 3.
    EXPECT_FALSE(urray.update({"f", 4}));
    // An absent key gives an empty result and no report.
    EXPECT_FALSE(urray.remove({"q", 0}));
    // Five elements occupy 0 to 4; an index past the end gives an empty result, whereas a negative
    // one stops the process.
    EXPECT_FALSE(urray[5]);
    EXPECT_EQ(urray.elementWithKey("f")->rank, 4);
    EXPECT_THROW(urray.append({"a", 0}), tz::OptionallySortedUrrayArrayErrors);
    urray.removeAll();
    // Emptying an empty value is reported again, so the log ends with two removedAll lines.
    urray.removeAll();
    EXPECT_EQ(log->take(),
              (Lines{"inserted 3 e(9)", "inserted 3 f(4)", "removedAll", "removedAll"}));

    // The array form stops at the first present key, keeping what it appended.
    Urray plain;
    plain.append({"a", 0});
    try {
        plain.append(items({"b", "a", "c"}));
        // Reached only if nothing was thrown; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const tz::OptionallySortedUrrayArrayErrors& error) {
        EXPECT_EQ(error.kind(), tz::OptionallySortedUrrayArrayErrors::Case::elementAlreadyPresent);
        EXPECT_EQ(error.text(), "a");
    }
    // b went in before a was refused, and c was never tried.
    EXPECT_EQ(names(plain.sortedArray()), "a b");
}

TEST(OptionallySortedUrrayTest, MovesAndTheirBounds) {
    Urray empty;
    // Equal indices return before the bounds are checked, so even 3 to 3 in an empty value passes.
    EXPECT_NO_THROW(empty.moveFromIndex(3, 3));
    Urray urray(items({"a", "b", "c"}), std::nullopt);
    struct Case {
        std::int64_t from, to;
        const char* text;
    };
    // In the second case both indices are outside; the text names fromIndex, so that one is
    // checked first.
    for (const Case& c : {Case{0, 5, "toIndex 5"}, Case{-1, 5, "fromIndex -1"}}) {
        try {
            urray.moveFromIndex(c.from, c.to);
            FAIL() << "no error";
        } catch (const tz::OptionallySortedUrrayArrayErrors& error) {
            EXPECT_EQ(error.kind(), tz::OptionallySortedUrrayArrayErrors::Case::indexOutOfBounds);
            EXPECT_EQ(error.text(), c.text);
        }
    }
    urray.setSortBlock(byRank);
    // Equal indices also come ahead of the check for a sort block, which would stop the process
    // for two different ones.
    EXPECT_NO_THROW(urray.moveFromIndex(1, 1));
}

TEST(OptionallySortedUrrayTest, Descriptions) {
    EXPECT_EQ(Urray().description(),
              "OptionallySortedUrray(sortBlock:n/a, count: 0, elements: <none>)");
    EXPECT_EQ(Urray(items({"b", "a"}), byRank).description(),
              "OptionallySortedUrray(sortBlock:byRank, count: 2, elements: b, a)");
    EXPECT_EQ(Urray(items({"a", "b", "c", "d", "e"}), std::nullopt).description(),
              "OptionallySortedUrray(sortBlock:n/a, count: 5, elements: a, b, c, d, e)");
    // At most five elements are listed: five appear in full above, while a sixth turns into "..."
    // and still counts.
    EXPECT_EQ(Urray(items({"a", "b", "c", "d", "e", "f"}), std::nullopt).description(),
              "OptionallySortedUrray(sortBlock:n/a, count: 6, elements: a, b, c, d, e, ...)");
}

TEST(OptionallySortedUrrayTest, CopiesShareTheObserversRegisteredBeforeThem) {
    Urray original;
    // Copied before the observer is registered, so neither this value nor beforeCopy reports to
    // the log.
    const Urray before = original;
    auto log = makeLog();
    record(original, log);
    Urray after = original;
    Urray beforeCopy = before;
    beforeCopy.append({"a", 0});
    after.append({"b", 0});
    original.append({"c", 0});
    // Both lines say index 0: the observer is shared, but each value has content of its own.
    EXPECT_EQ(log->take(), (Lines{"inserted 0 b", "inserted 0 c"}));

    // Iteration walks the visible order as it was when it began.
    std::vector<std::string> seen;
    for (const Item& e : original) {
        seen.push_back(e.name);
        // Every pass appends a new name, "xc" first; a walk that followed the changes would go on
        // to "xxc" and never end.
        original.append({"x" + e.name, 0});
    }
    EXPECT_EQ(seen, std::vector<std::string>{"c"});
}

TEST(OptionallySortedUrrayTest, ObserversMayCopyTheValueTheyAreGiven) {
    Urray urray;
    auto owner = makeLog();
    std::vector<std::string> copies;
    urray.observers.createNew(owner, [&copies](tz::OptionallySortedUrrayObserver<Item>& o) {
        o.inserted = [&copies](const Urray& u, std::int64_t, const Item&) {
            // Appending z to the copy calls this closure again with the copy. Without the check,
            // the nested call would try to append a second z and be refused with an error.
            if (u.containsElementWithKey("z"))
                return;     // the copy shares this observer and reports its own change
            Urray copy = u; // a copy is a value of its own and may change
            copy.append({"z", 0});
            copies.push_back(names(copy.sortedArray()));
        };
    });
    urray.append({"a", 0});
    EXPECT_EQ(copies, std::vector<std::string>{"a z"});
    // The change to the copy has not reached the value being reported on.
    EXPECT_EQ(names(urray.sortedArray()), "a");
}

// Each case runs one kind of change on a value whose first observer destroys it. The remaining
// observer must still be told, with the content intact, and the change must still return its
// result.
TEST(OptionallySortedUrrayTest, AnObserverMayDestroyTheValueItIsToldAbout) {
    struct Case {
        const char* what;
        std::optional<SortBlock> sort;
        std::function<void(Urray&)> change;
        Lines heard; // by the observer after the one that destroys the value, with its content
    };
    const Case cases[] = {
        {"append",
         std::nullopt,
         [](Urray& u) {
             u.append({"c", 0});
         },
         {"inserted 2 c | b(2) a(1) c"}},
        // The rest of a batch is not appended to a value that is gone.
        {"append of several",
         std::nullopt,
         [](Urray& u) {
             u.append(ranked({{"c", 0}, {"d", 0}}));
         },
         {"inserted 2 c | b(2) a(1) c"}},
        {"insert",
         byRank,
         [](Urray& u) {
             // Index 0 is the natural place; by rank 9 the element is reported at sorted index 2.
             u.insertAtIndex({"c", 9}, 0);
         },
         {"inserted 2 c(9) | a(1) b(2) c(9)"}},
        {"move",
         std::nullopt,
         [](Urray& u) { u.moveFromIndex(0, 1); },
         {"moved 0 1 b(2) | a(1) b(2)"}},
        {"update in place",
         std::nullopt,
         [](Urray& u) {
             // The replaced version a(1) has to be returned even though the value is gone by then.
             EXPECT_EQ(u.update({"a", 5})->rank, 1);
         },
         {"updated 1 a(5) | b(2) a(5)"}},
        {"update that moves",
         byRank,
         [](Urray& u) {
             // Two reports belong to this change, and the value disappears during the first. Both
             // show "b(2) a(5)", so the order is already final when the reporting begins.
             EXPECT_EQ(u.update({"a", 5})->rank, 1);
         },
         {"updated 1 a(5) | b(2) a(5)", "moved 0 1 a(5) | b(2) a(5)"}},
        {"sort block",
         std::nullopt,
         [](Urray& u) { u.setSortBlock(byRank); },
         {"sortingChanged byRank | a(1) b(2)"}},
        {"replace",
         std::nullopt,
         [](Urray& u) {
             u.replaceContent(ranked({{"z", 0}}));
         },
         {"replacedContent | z"}},
        {"remove all", std::nullopt, [](Urray& u) { u.removeAll(); }, {"removedAll | "}},
        {"remove",
         std::nullopt,
         [](Urray& u) {
             EXPECT_EQ(u.remove({"a", 0})->rank, 1);
         },
         {"removed 1 1 a(1) | b(2)"}},
        {"remove by key",
         std::nullopt,
         [](Urray& u) { EXPECT_EQ(u.removeElementWithKey("b")->rank, 2); },
         {"removed 0 0 b(2) | a(1)"}},
    };
    for (const Case& c : cases) {
        // Held by a unique_ptr so that an observer can end its life with reset(). The start is
        // "b(2) a(1)" in natural order and "a(1) b(2)" by rank.
        auto holder = std::make_unique<Urray>(ranked({{"b", 2}, {"a", 1}}), c.sort);
        // Has to be registered ahead of the second log, otherwise that one would hear the report
        // before the value is destroyed.
        auto destroyer = makeLog();
        holder->observers.createNew(
            destroyer, [&holder](tz::OptionallySortedUrrayObserver<Item>& o) {
                // The parameter pack lets one closure fit all seven signatures. On a second
                // report, as in an update that moves, holder is already empty and reset() does
                // nothing.
                const auto destroy = [&holder](const Urray&, auto&&...) { holder.reset(); };
                o.sortingChanged = destroy;
                o.replacedContent = destroy;
                o.removedAll = destroy;
                o.inserted = destroy;
                o.removed = destroy;
                o.updated = destroy;
                o.moved = destroy;
            });
        auto later = makeLog();
        Log* l = later.get();
        holder->observers.createNew(later, [l](tz::OptionallySortedUrrayObserver<Item>& o) {
            // Reads the value after holder has been reset, so the reference given to observers
            // must not depend on the destroyed object.
            const auto content = [](const Urray& u) { return " | " + names(u.sortedArray()); };
            o.sortingChanged = [l, content](const Urray& u,
                                            const std::optional<std::string>& code) {
                l->add("sortingChanged " + optionalText(code) + content(u));
            };
            o.replacedContent = [l, content](const Urray& u) {
                l->add("replacedContent" + content(u));
            };
            o.removedAll = [l, content](const Urray& u) { l->add("removedAll" + content(u)); };
            o.inserted = [l, content](const Urray& u, std::int64_t i, const Item& e) {
                l->add("inserted " + std::to_string(i) + " " + e.description() + content(u));
            };
            o.removed = [l, content](const Urray& u, std::int64_t i, std::int64_t n,
                                     const Item& e) {
                l->add("removed " + std::to_string(i) + " " + std::to_string(n) + " " +
                       e.description() + content(u));
            };
            o.updated = [l, content](const Urray& u, std::int64_t i, const Item& e) {
                l->add("updated " + std::to_string(i) + " " + e.description() + content(u));
            };
            o.moved = [l, content](const Urray& u, std::int64_t from, std::int64_t to,
                                   const Item& e) {
                l->add("moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                       e.description() + content(u));
            };
        });
        // The object behind this reference no longer exists when the call returns; from here on
        // only holder itself may be looked at.
        c.change(*holder);
        // An empty holder proves that the destroyer really ran.
        EXPECT_FALSE(holder) << c.what;
        EXPECT_EQ(later->take(), c.heard) << c.what;
    }
}

using OptionallySortedUrrayDeathTest = ::testing::Test;

// EXPECT_DEATH runs its statement in a child process, so the value in this process stays as it was
// from one check to the next. GoogleTest runs suites whose names end in DeathTest ahead of the
// others.
TEST_F(OptionallySortedUrrayDeathTest, ForbiddenChangesStop) {
    Urray urray(ranked({{"a", 1}, {"b", 2}}), byRank);
    // The indices must differ, as equal ones return before the sort block is looked at.
    EXPECT_DEATH(urray.moveFromIndex(0, 1),
                 "move only allowed, when not sorted\\. Currently sorted by byRank");
    EXPECT_DEATH((void)urray[-1], "negative index");

    // Changing the value while it reports a change of its own.
    auto owner = makeLog();
    // Observers receive the value as const, so the forbidden changes have to go through a pointer
    // of their own.
    Urray* self = &urray;
    urray.observers.createNew(owner, [self](tz::OptionallySortedUrrayObserver<Item>& o) {
        o.inserted = [self](const Urray&, std::int64_t, const Item&) { self->removeAll(); };
    });
    // The append is still reporting when the closure calls removeAll on the same value.
    EXPECT_DEATH(urray.append({"c", 3}), "modification requires exclusive access");
    EXPECT_DEATH(
        {
            auto other = makeLog();
            urray.observers.createNew(other, [self](tz::OptionallySortedUrrayObserver<Item>& o) {
                // Assigning a whole new value counts as a modification too. This observer is
                // registered inside the child process and exists only there.
                o.removedAll = [self](const Urray&) { *self = Urray(); };
            });
            urray.removeAll();
        },
        "modification requires exclusive access");
}

} // namespace
