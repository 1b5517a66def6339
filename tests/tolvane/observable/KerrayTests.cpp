/*
 * Pins down how a Kerray, an ordered collection with lookup by key, changes and what it tells its
 * observers. Tables of single and batch operations compare the content and the logged reports
 * after each change, with a new Kerray and log per case. Separate tests cover refused and repeated
 * keys, errors, iteration, descriptions and the misuse that stops the program. Elements print as
 * name(rank), or as the bare name when the rank is 0.
 */
#include "tolvane/observable/Kerray.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Kerray = tz::Kerray<Item>;
using Lines = std::vector<std::string>;

// Registers an observer that logs every closure call.
void record(Kerray& kerray, const std::shared_ptr<Log>& log) {
    Log* l = log.get();
    kerray.observers.createNew(log, [l](tz::KerrayObserver<Item>& o) {
        o.replacedContent = [l](Kerray&) { l->add("replacedContent"); };
        o.removedAll = [l](Kerray&) { l->add("removedAll"); };
        o.inserted = [l](Kerray& k, std::int64_t i, const Item& e) {
            // The element is in place when the observer hears of it.
            l->add("inserted " + std::to_string(i) + " " + e.description() +
                   (sameVersion(k[i], e) ? "" : " (not in place)"));
        };
        o.insertedMultipleContinuous = [l](Kerray&, std::int64_t i, const std::vector<Item>& es) {
            l->add("insertedMultipleContinuous " + std::to_string(i) + " " + list(es));
        };
        o.insertedMultipleDistributed = [l](Kerray&, const std::vector<std::int64_t>& p,
                                            const std::vector<Item>& es) {
            l->add("insertedMultipleDistributed " + positions(p) + " " + list(es));
        };
        o.removed = [l](Kerray&, std::int64_t i, const Item& e) {
            l->add("removed " + std::to_string(i) + " " + e.description());
        };
        o.removedMultiple = [l](Kerray&, const std::vector<std::int64_t>& p,
                                const std::vector<Item>& es) {
            l->add("removedMultiple " + positions(p) + " " + list(es));
        };
        o.updated = [l](Kerray&, std::int64_t i, const Item& e) {
            l->add("updated " + std::to_string(i) + " " + e.description());
        };
        o.updatedMultiple = [l](Kerray&, const std::vector<std::int64_t>& p,
                                const std::vector<Item>& es) {
            l->add("updatedMultiple " + positions(p) + " " + list(es));
        };
        o.moved = [l](Kerray&, std::int64_t from, std::int64_t to, const Item& e) {
            l->add("moved " + std::to_string(from) + " " + std::to_string(to) + " " +
                   e.description());
        };
        o.movedMultiple = [l](Kerray&, const std::vector<std::int64_t>& from, std::int64_t to,
                              const std::vector<Item>& es) {
            l->add("movedMultiple " + positions(from) + " " + std::to_string(to) + " " + list(es));
        };
    });
}

// The observer is added in the constructor body, after the elements are in, so the starting
// content leaves no line in the log.
struct Recorded {
    std::shared_ptr<Kerray> kerray;
    std::shared_ptr<Log> log = makeLog();
    explicit Recorded(std::initializer_list<const char*> names)
        : kerray(Kerray::make(items(names))) {
        record(*kerray, log);
    }
    std::string content() const { return names(kerray->array()); }
};

TEST(KerrayTest, SingleElementOperationsReportAfterTheChange) {
    struct Case {
        const char* what;
        // The list only points at its elements. They live as long as the table because each Case
        // is an aggregate initialised in place; a constructor taking the list would leave it
        // dangling.
        std::initializer_list<const char*> start;
        std::function<void(Kerray&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"insert",
         {"a", "c"},
         [](Kerray& k) {
             k.insert({"b", 0}, 1);
         },
         "a b c",
         {"inserted 1 b"}},
        {"append",
         {"a"},
         [](Kerray& k) {
             k.append({"b", 0});
         },
         "a b",
         {"inserted 1 b"}},
        {"update returns the new element",
         {"a", "b"},
         [](Kerray& k) {
             // The result is the element as now stored, so its rank is the new 7 and not the old
             // 0.
             EXPECT_EQ(k.update({"b", 7})->rank, 7);
         },
         "a b(7)",
         {"updated 1 b(7)"}},
        {"update of an absent key",
         {"a"},
         [](Kerray& k) {
             // An absent key is not added: the result is empty and nothing is reported.
             EXPECT_FALSE(k.update({"x", 1}));
         },
         "a",
         {}},
        {"update at a position",
         {"a", "b"},
         [](Kerray& k) {
             k.update({"a", 3}, 0);
         },
         "a(3) b",
         {"updated 0 a(3)"}},
        {"remove at count", {"a"}, [](Kerray& k) { EXPECT_FALSE(k.removeAtIndex(1)); }, "a", {}},
        {"remove returns the stored element",
         {"a", "b"},
         [](Kerray& k) {
             // The argument only supplies the key. What comes back is the stored b with rank 0,
             // not the 9 passed in.
             EXPECT_EQ(k.remove({"b", 9})->rank, 0);
         },
         "a",
         {"removed 1 b"}},
        {"remove by key",
         {"a", "b"},
         [](Kerray& k) { k.removeElementWithKey("a"); },
         "b",
         {"removed 0 a"}},
        {"remove an absent key",
         {"a"},
         [](Kerray& k) { EXPECT_FALSE(k.removeElementWithKey("x")); },
         "a",
         {}},
        {"move", {"a", "b", "c", "d"}, [](Kerray& k) { k.move(0, 2); }, "b c a d", {"moved 0 2 a"}},
        {"move to its own place", {"a", "b"}, [](Kerray& k) { k.move(1, 1); }, "a b", {}},
        {"replace with nothing",
         {"a"},
         [](Kerray& k) { k.replaceContent(std::vector<Item>{}); },
         "",
         {"replacedContent"}},
        {"empty an empty Kerray", {}, [](Kerray& k) { k.removeAll(); }, "", {"removedAll"}},
    };
    for (const auto& c : cases) {
        Recorded r(c.start);
        c.change(*r.kerray);
        EXPECT_EQ(r.content(), c.content) << c.what;
        EXPECT_EQ(r.log->take(), c.lines) << c.what;
    }
}

TEST(KerrayTest, APresentKeyIsRefusedUnlessUnchecked) {
    Recorded r({"a", "b"});
    try {
        // Rank 5 differs from the stored 0, but the key a decides, so the insertion is refused
        // with nothing changed or reported.
        r.kerray->insert({"a", 5}, 0);
        FAIL() << "no error";
    } catch (const tz::KerrayLrror& error) {
        EXPECT_EQ(error.kind(), tz::KerrayLrror::Case::elementAlreadyPresent);
        EXPECT_EQ(error.text(), "a(5)");
        EXPECT_STREQ(error.what(), "Lrror.elementAlreadyPresent(\"a(5)\")");
    }
    EXPECT_EQ(r.content(), "a b");
    EXPECT_TRUE(r.log->take().empty());

    // This way in lets two elements share the key a. The order is now a(5), a, b, and removal by
    // key takes the first match, at position 0.
    r.kerray->insertWithoutContainsCheck({"a", 5}, 0);
    EXPECT_EQ(r.content(), "a(5) a b");
    EXPECT_EQ(r.log->take(), Lines{"inserted 0 a(5)"});
    // One of two elements of a key removed: the key stays known through the other.
    EXPECT_EQ(r.kerray->remove({"a", 0})->rank, 5);
    EXPECT_TRUE(r.kerray->contains({"a", 0}));
    EXPECT_EQ(r.kerray->indexOf({"a", 0}), 0);
    r.kerray->removeAtIndex(0);
    EXPECT_FALSE(r.kerray->containsWith("a"));
}

TEST(KerrayTest, CreationKeepsRepeatedKeys) {
    // Creation does not refuse repeats as insert does. Each removal by key takes the earliest copy
    // left, rank 1 and then rank 2, after which the key is gone.
    auto k = Kerray::make(std::vector<Item>{{"a", 1}, {"b", 0}, {"a", 2}});
    EXPECT_EQ(k->count(), 3);
    EXPECT_EQ(k->indexOf({"a", 0}), 0);
    EXPECT_EQ(k->remove({"a", 0})->rank, 1);
    EXPECT_TRUE(k->contains({"a", 0}));
    EXPECT_EQ(k->remove({"a", 0})->rank, 2);
    EXPECT_FALSE(k->contains({"a", 0}));
}

TEST(KerrayTest, UpdateAtAPositionWithAnotherKeyMovesTheKey) {
    auto k = Kerray::make(items({"a", "b"}));
    // The new element has another key than the one it replaces, so lookup has to forget a and
    // learn x, or containsWith would answer for a key that no element has.
    k->update({"x", 0}, 0);
    EXPECT_FALSE(k->containsWith("a"));
    EXPECT_TRUE(k->containsWith("x"));
    EXPECT_EQ(k->indexOf({"x", 0}), 0);
}

TEST(KerrayTest, TextKeysCompareByCanonicalEquivalence) {
    auto k = Kerray::make();
    // One code point for the accented letter and a plain e with a combining accent differ in bytes
    // but are canonically equivalent in Unicode, so lookup, position search and the refusal of a
    // present key must treat them as one key.
    k->append({"caf\u00e9", 0});
    EXPECT_TRUE(k->containsWith("cafe\u0301"));
    EXPECT_EQ(k->indexOf({"cafe\u0301", 0}), 0);
    EXPECT_THROW(k->append({"cafe\u0301", 0}), tz::KerrayLrror);
}

// Besides the content, the cases fix the order in which positions and elements are listed, and
// which batches without effect are still reported: updates, removals and moves are, while an empty
// insertion is silent.
TEST(KerrayTest, BatchOperations) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> start;
        std::function<void(Kerray&)> change;
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"run at a position",
         {"x", "y"},
         [](Kerray& k) {
             k.insertMultiple(items({"a", "b", "c"}), 1, true);
         },
         "x a b c y",
         {"insertedMultipleContinuous 1 [a, b, c]"}},
        {"empty run", {"x"}, [](Kerray& k) { k.insertMultiple({}, 0, true); }, "x", {}},
        {"two of one new key, test on",
         {"x"},
         [](Kerray& k) {
             // The test looks at keys present before the batch, so both new a elements get in even
             // with the test on.
             k.insertMultiple({{"a", 1}, {"a", 2}}, 0, true);
         },
         "a(1) a(2) x",
         {"insertedMultipleContinuous 0 [a(1), a(2)]"}},
        {"present key, test off",
         {"a"},
         [](Kerray& k) {
             k.insertMultiple({{"a", 2}}, 1, false);
         },
         "a a(2)",
         {"insertedMultipleContinuous 1 [a(2)]"}},
        {"append run",
         {"x"},
         [](Kerray& k) {
             k.appendMultiple(items({"a", "b"}));
         },
         "x a b",
         {"insertedMultipleContinuous 1 [a, b]"}},
        {"distributed",
         {"x", "y"},
         [](Kerray& k) {
             // Each position counts the elements already put in by the same call: a at 0 gives a x
             // y, then b at 2 gives a x b y.
             k.insertMultipleDistributed(items({"a", "b"}), {0, 2}, true);
         },
         "a x b y",
         {"insertedMultipleDistributed [0, 2] [a, b]"}},
        {"update, in input order",
         {"a", "b", "c"},
         [](Kerray& k) {
             // Result and report follow the order of the input, hence positions 2, 0; q is absent
             // and is left out of both.
             EXPECT_EQ(names(k.update({{"c", 1}, {"q", 1}, {"a", 2}})), "c(1) a(2)");
         },
         "a(2) b c(1)",
         {"updatedMultiple [2, 0] [c(1), a(2)]"}},
        {"update of no present key",
         {"a"},
         [](Kerray& k) { EXPECT_TRUE(k.update(items({"q"})).empty()); },
         "a",
         {"updatedMultiple [] []"}},
        {"remove at positions",
         {"a", "b", "c", "d"},
         [](Kerray& k) {
             // Listed from the highest position down, so that the positions can be applied one
             // after another without shifting those still to come.
             EXPECT_EQ(names(k.removeAtIndexes({0, 2})), "c a");
         },
         "b d",
         {"removedMultiple [2, 0] [c, a]"}},
        {"remove at no positions",
         {"a"},
         [](Kerray& k) { k.removeAtIndexes({}); },
         "a",
         {"removedMultiple [] []"}},
        {"remove elements",
         {"a", "b", "c"},
         [](Kerray& k) {
             EXPECT_EQ(names(k.remove(items({"a", "c"}))), "c a");
         },
         "b",
         {"removedMultiple [2, 0] [c, a]"}},
        {"move positions",
         {"a", "b", "c", "d"},
         [](Kerray& k) {
             // The target counts what is left once the moved elements are out: b d remains, and
             // position 1 gives b a c d. The moved elements keep their order in the content, but
             // the report lists them from the highest position, c before a.
             k.move({0, 2}, 1);
         },
         "b a c d",
         {"movedMultiple [0, 2] 1 [c, a]"}},
        {"move nothing",
         {"a", "b"},
         [](Kerray& k) { k.move(std::vector<std::int64_t>{}, 1); },
         "a b",
         {"movedMultiple [] 1 []"}},
        {"move in place",
         {"a", "b", "c"},
         [](Kerray& k) { k.move(std::vector<std::int64_t>{1}, 1); },
         "a b c",
         {"movedMultiple [1] 1 [b]"}},
    };
    for (const auto& c : cases) {
        Recorded r(c.start);
        c.change(*r.kerray);
        EXPECT_EQ(r.content(), c.content) << c.what;
        EXPECT_EQ(r.log->take(), c.lines) << c.what;
    }
}

TEST(KerrayTest, BatchInsertionsReportTheAcceptedThenThrow) {
    Recorded r({"x", "b"});
    try {
        // b is present, so a and c go in at 1 as one run and are reported before the error names
        // b. A caller that catches the error has to expect a changed Kerray.
        r.kerray->insertMultiple(items({"a", "b", "c"}), 1, true);
        FAIL() << "no error";
    } catch (const tz::KerrayLrror& error) {
        EXPECT_EQ(error.kind(), tz::KerrayLrror::Case::elementsAlreadyPresent);
        EXPECT_EQ(error.count(), 1);
        EXPECT_EQ(error.text(), "b");
    }
    EXPECT_EQ(r.content(), "x a c b");
    EXPECT_EQ(r.log->take(), Lines{"insertedMultipleContinuous 1 [a, c]"});

    try {
        // Both keys are present, so nothing is inserted or reported, and the error lists them in
        // input order.
        r.kerray->insertMultipleDistributed(items({"x", "a"}), {0, 0}, true);
        FAIL() << "no error";
    } catch (const tz::KerrayLrror& error) {
        EXPECT_EQ(error.count(), 2);
        EXPECT_EQ(error.text(), "x,a");
        EXPECT_STREQ(error.what(), "Lrror.elementsAlreadyPresent(2, \"x,a\")");
    }
    EXPECT_EQ(r.content(), "x a c b");
    EXPECT_TRUE(r.log->take().empty());
}

TEST(KerrayTest, IterationIsLive) {
    auto k = Kerray::make(items({"a", "b"}));
    std::vector<std::string> seen;
    // The loop must reach c, which is appended while it stands at a. Only a triggers the append,
    // so the loop ends.
    for (const Item& e : *k) {
        seen.push_back(e.name);
        if (e.name == "a")
            k->append({"c", 0});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(KerrayTest, Descriptions) {
    EXPECT_EQ(Kerray::make()->description(), "OrderedSet(count: 0, elements: <none>)");
    EXPECT_EQ(Kerray::make(items({"a", "b"}))->description(),
              "OrderedSet(count: 2, elements: <not CustomStringConvertible>)");
    // description2 names at most five elements: seven give five and an ellipsis, exactly five give
    // no ellipsis.
    EXPECT_EQ(Kerray::make(items({"a", "b", "c", "d", "e", "f", "g"}))->description2(),
              "OrderedSet(count: 7, elements: a, b, c, d, e, ...)");
    EXPECT_EQ(Kerray::make(items({"a", "b", "c", "d", "e"}))->description2(),
              "OrderedSet(count: 5, elements: a, b, c, d, e)");
    auto opaque = tz::Kerray<Opaque>::make();
    opaque->append({1});
    try {
        opaque->append({1});
        FAIL() << "no error";
    } catch (const tz::KerrayLrror& error) {
        EXPECT_EQ(error.text(), "<not CustomStringConvertible>");
    }
}

using KerrayDeathTest = ::testing::Test;

// EXPECT_DEATH runs its statement in a child process, so k still holds a, b, c, d on each line and
// no expectation builds on the one before.
TEST_F(KerrayDeathTest, ProgrammingErrorsStop) {
    auto k = Kerray::make(items({"a", "b", "c", "d"}));
    EXPECT_DEATH(k->move(0, 4), "to index 4 out of bounds\\.");
    EXPECT_DEATH(k->move(4, 0), "from index 4 out of bounds\\.");
    EXPECT_DEATH(k->move({2, 0}, 1), "\\[2, 0\\] not in ascending order!");
    // Two of four elements are moved, so two remain and the highest target is 2.
    EXPECT_DEATH(k->move({0, 1}, 3), "to index 3 out of bounds\\.");
    EXPECT_DEATH(k->move({1, 1}, 0), "index 1 given twice");
    EXPECT_DEATH(k->removeAtIndexes({2, 2}), "index 2 given twice");
    // a is present and q is not. A batch removal needs every element to be there, whereas
    // removeElementWithKey returns an empty result for an absent key.
    EXPECT_DEATH(k->remove(items({"a", "q"})), "llll");
    EXPECT_DEATH(k->insertMultipleDistributed(items({"x", "y"}), {0}, true),
                 "insertMultipleDistributed: 2 elements but 1 positions");
    EXPECT_DEATH(k->insert({"x", 0}, 5), "insertion index 5 out of bounds\\.");
    EXPECT_DEATH((void)k->at(4), "index 4 out of bounds\\.");
    // A negative index stops the program, while removeAtIndex at the count returns an empty
    // result, as the table of single operations shows.
    EXPECT_DEATH(k->removeAtIndex(-1), "index -1 out of bounds\\.");
}

} // namespace
