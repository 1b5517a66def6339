/*
 * Pins down the helpers for optionals, bools, three-state values and three-way comparison, mainly
 * through tables of inputs and exact results. Helpers that stop the process are run as death
 * tests, and their whole message is compared, with the caller's file and line. Those tests take
 * the line number from a variable set directly above the call, so the two lines must stay
 * together. The last tests build on the earlier ones: comparison results feed the optional
 * comparisons, and these results in turn drive the sorting.
 */
#include "tolvane/system/BoolTolvane.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/system/TriCompare.hpp"
#include "tolvane/system/Tristate.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <any>
#include <memory>

namespace {

using namespace tz;
using plat::ComparisonResult;
constexpr auto asc = ComparisonResult::orderedAscending;
constexpr auto same = ComparisonResult::orderedSame;
constexpr auto desc = ComparisonResult::orderedDescending;

// A death-test pattern that matches the text literally.
std::string literally(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Puts a backslash before each character with a meaning in regular expressions:
        // "Optional.forced" becomes "Optional\.forced", and the parentheses in "Optional(<Cat>)"
        // no longer form a group.
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Takes the reason unescaped, because the finished line is escaped as a whole; escaping it
// beforehand would double the backslashes.
std::string stopLine(std::string_view reason) {
    return literally("*** Terminating app due to uncaught exception 'NSInvalidArgumentException', "
                     "reason: '" +
                     std::string(reason) + "'");
}

// The virtual destructor makes the type polymorphic, which a checked downcast from Animal to Dog
// needs. The names Dog and Cat appear in the expected death messages, so renaming the types
// changes those texts.
struct Animal {
    virtual ~Animal() = default;
};
struct Dog final : Animal {};
struct Cat final : Animal {};

TEST(OptionalForced, PresentValueIsReturnedWithoutEvaluatingTheMessage) {
    std::optional<int> five = 5;
    int calls = 0;
    // The message may be a callable, so that a costly text is built only on failure; the counter
    // proves it was not called.
    EXPECT_EQ(forced(five,
                     [&] {
                         ++calls;
                         return std::string("never");
                     }),
              5);
    EXPECT_EQ(calls, 0);
    // On a modifiable optional the result is a reference into it, so the assignment changes five
    // itself.
    forced(five, "m") = 6;
    EXPECT_EQ(*five, 6);
    EXPECT_EQ(forced(std::optional<std::string>("moved"), "m"), "moved");
}

TEST(OptionalForcedDeathTest, EmptyOptionalRaisesWithCallerFileAndLine) {
    const std::optional<int> none;
    // The reported line is that of the forced() call, not of EXPECT_DEATH. The call has to stay on
    // the line right after this one.
    const unsigned line = __LINE__ + 1;
    auto die = [&] { (void)forced(none, "no emoji for key"); };
    EXPECT_DEATH(die(), stopLine("Nil in " + std::string(__FILE__) + ", at line " +
                                 std::to_string(line) + ": Optional.forced: no emoji for key"));
    const unsigned lazyLine = __LINE__ + 1;
    auto lazy = [&] { (void)forced(none, [] { return std::string("made late"); }); };
    EXPECT_DEATH(lazy(), stopLine("Nil in " + std::string(__FILE__) + ", at line " +
                                  std::to_string(lazyLine) + ": Optional.forced: made late"));
}

TEST(OptionalForcedCast, ConvertsValuesOfTheTargetType) {
    // The static type is a pointer to Animal, the object is a Dog. The cast has to look at the
    // object, just as it has to look inside std::any below.
    const std::optional<std::shared_ptr<Animal>> animal = std::make_shared<Dog>();
    EXPECT_NE(forcedCast<std::shared_ptr<Dog>>(animal), nullptr);
    const std::optional<std::any> anything = std::any(42);
    EXPECT_EQ(forcedCast<int>(anything), 42);
    EXPECT_EQ(forcedCast<int>(std::optional<int>(7)), 7);
}

TEST(OptionalForcedCastDeathTest, StopsWithTheExactTexts) {
    const std::optional<std::shared_ptr<Animal>> cat = std::make_shared<Cat>();
    const std::optional<std::any> none;
    const std::optional<std::string> text = "abc";
    const std::string prefix = "Optional.forcedCast in " + std::string(__FILE__) + ", at line ";

    const unsigned catLine = __LINE__ + 1;
    auto castCat = [&] { (void)forcedCast<std::shared_ptr<Dog>>(cat); };
    // The message names the real type of the object, Cat, and not the declared Animal. A missing
    // value is written as a bare nil, a string with quotes inside Optional(...).
    EXPECT_DEATH(castCat(), stopLine(prefix + std::to_string(catLine) +
                                     ": Cannot cast Optional(<Cat>) to Dog."));
    const unsigned noneLine = __LINE__ + 1;
    auto castNone = [&] { (void)forcedCast<int>(none); };
    EXPECT_DEATH(castNone(),
                 stopLine(prefix + std::to_string(noneLine) + ": Cannot cast nil to int."));
    const unsigned textLine = __LINE__ + 1;
    auto castText = [&] { (void)forcedCast<int>(text); };
    EXPECT_DEATH(castText(), stopLine(prefix + std::to_string(textLine) +
                                      ": Cannot cast Optional(\"abc\") to int."));
}

TEST(OptionalForcedThrow, ThrowsSimpleErrorOrTheGivenError) {
    EXPECT_EQ(forcedThrow(std::optional<int>(3), "unused"), 3);
    try {
        (void)forcedThrow(std::optional<int>(), "missing size");
        // Reached only if nothing was thrown; without it a call that returned normally would pass
        // the test.
        FAIL() << "no error";
    } catch (const SimpleError& e) {
        // The text begins with "Optional.forced" although the function called is forcedThrow(). A
        // string is wrapped in SimpleError, while an error object, as in the checks below, is
        // thrown with its own type.
        EXPECT_EQ(e.message(), "Optional.forced: missing size");
    }
    EXPECT_THROW((void)forcedThrow(std::optional<int>(), EasyError::eins()), EasyError);
    EXPECT_THROW((void)whenNilThrow(std::optional<int>(), EasyError::zwei()), EasyError);
    EXPECT_EQ(whenNilThrow(std::optional<int>(4), EasyError::zwei()), 4);
    EXPECT_EQ(whenNil(std::optional<int>(), [] { return 9; }), 9);
    EXPECT_EQ(whenNil(std::optional<int>(1), [] { return 9; }), 1);
}

TEST(OptionalTexts, Table) {
    struct Case {
        std::optional<std::string> value;
        std::string q, qq, q2, q3;
    };
    // The columns differ in two points: only qq() adds quotes, and a missing value reads "nil",
    // "nil", "" or "-". An empty string is a present value and must not be shown as missing, so
    // q3() gives "" for it and not "-".
    const std::vector<Case> cases{
        {"abc", "abc", "\"abc\"", "abc", "abc"},
        {std::nullopt, "nil", "nil", "", "-"},
        {"", "", "\"\"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qOpt(c.value), c.q);
        EXPECT_EQ(qq(c.value), c.qq);
        EXPECT_EQ(q2(c.value), c.q2);
        EXPECT_EQ(q3(c.value), c.q3);
    }
    EXPECT_EQ(qOpt(std::optional<int>(12)), "12");
    // A whole double keeps one decimal; std::to_string() would give "1.000000" and a default
    // stream "1".
    EXPECT_EQ(qOpt(std::optional<double>(1.0)), "1.0");
    EXPECT_EQ(q3(std::optional<int>()), "-");
}

TEST(OptionalTexts, NilPrintWritesTheSupposedLineAndPassesTheValueOn) {
    testing::internal::CaptureStdout();
    const std::optional<int> none;
    EXPECT_FALSE(nilPrint(none, "font missing").has_value());
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "❌❌❌ Optional.supposed: \"font missing\" ❌❌❌\n");
}

TEST(OptionalFunctional, Operations) {
    const std::optional<int> five = 5;
    const std::optional<int> none;
    EXPECT_TRUE(isSome(five));
    EXPECT_TRUE(isNone(none));
    // value() hands back the optional itself, not the int inside it.
    EXPECT_EQ(value(five), five);
    EXPECT_EQ(makeArray(five), std::vector<int>{5});
    EXPECT_TRUE(makeArray(none).empty());
    auto even = [](int v) { return v % 2 == 0; };
    EXPECT_EQ(filter(five, even), std::nullopt);
    EXPECT_EQ(filter(std::optional<int>(4), even), 4);
    EXPECT_EQ(filter(none, even), std::nullopt);
    EXPECT_EQ(mapNil(none, [] { return 8; }), 8);
    EXPECT_EQ(mapNil(five, [] { return 8; }), 5);
    // The fallback of flatMapNil() is itself optional, so the result can still be empty; mapNil()
    // takes a plain value and can't end up empty.
    EXPECT_EQ(flatMapNil(none, [] { return std::optional<int>(); }), std::nullopt);
    EXPECT_EQ(flatMapNil(none, [] { return std::optional<int>(2); }), 2);
    EXPECT_EQ(flatMapNil(five, [] { return std::optional<int>(2); }), 5);
    EXPECT_EQ(maybe(five, std::string("none"), [](int v) { return std::to_string(v * 2); }), "10");
    EXPECT_EQ(maybe(none, std::string("none"), [](int v) { return std::to_string(v * 2); }),
              "none");

    // Six calls follow, but only three callbacks run: those whose condition fits the optional.
    // onSome() and onNone() also return their input unchanged, so they can sit inside a chain.
    std::vector<std::string> log;
    then(five, [&](int v) { log.push_back("then " + std::to_string(v)); });
    then(none, [&](int) { log.push_back("then none"); });
    EXPECT_EQ(onSome(five, [&](int v) { log.push_back("some " + std::to_string(v)); }), five);
    EXPECT_EQ(onSome(none, [&](int) { log.push_back("some none"); }), none);
    EXPECT_EQ(onNone(none, [&] { log.push_back("none"); }), none);
    EXPECT_EQ(onNone(five, [&] { log.push_back("none 5"); }), five);
    EXPECT_EQ(log, (std::vector<std::string>{"then 5", "some 5", "none"}));
}

TEST(OptionalTexts, AppendAndCaseAndPieces) {
    const std::optional<std::string> ab = "ab";
    const std::optional<std::string> none;
    // A missing string counts as empty here, so the result is the suffix alone.
    EXPECT_EQ(append(none, "_x"), "_x");
    EXPECT_EQ(append(ab, "_x"), "ab_x");
    EXPECT_EQ(ab, "ab");
    // "ß" becomes two letters, so converting character by character at the same length would not
    // be enough.
    EXPECT_EQ(uppercased(std::optional<std::string>("straße")), "STRASSE");
    EXPECT_EQ(lowercased(std::optional<std::string>("ÄB")), "äb");
    EXPECT_EQ(uppercased(none), std::nullopt);
    // Splitting at the commas gives " a ", " b", "", " \n c " and "". Trimming removes the newline
    // too, and the empty pieces are dropped, which leaves a, b and c.
    const std::optional<std::string> list = " a , b,, \n c ,";
    EXPECT_EQ(componentsByC_trimmed(list), (std::vector<std::string>{"a", "b", "c"}));
    // Without a suffix a missing string stays missing; the _array and _set forms turn it into an
    // empty collection.
    EXPECT_EQ(componentsByC_trimmed(none), std::nullopt);
    EXPECT_EQ(componentsByC_trimmed_array(none), std::vector<std::string>{});
    EXPECT_EQ(componentsByC_trimmed_set(std::optional<std::string>("b, a, b")),
              (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(componentsByC_trimmed_set(none).empty());
}

TEST(BoolDescriptions, Table) {
    struct Case {
        bool flag;
        std::string q, tf, zeroOne, trueFalse, emoji;
    };
    for (const auto& c : std::vector<Case>{{true, "yes", "t", "1", "true", "🟢"},
                                           {false, "no", "f", "0", "false", "🔴"}}) {
        EXPECT_EQ(qBool(c.flag, "yes", "no"), c.q);
        EXPECT_EQ(description_tf(c.flag), c.tf);
        EXPECT_EQ(description_01(c.flag), c.zeroOne);
        EXPECT_EQ(qTrueFalseString(c.flag), c.trueFalse);
        EXPECT_EQ(description_emoji(c.flag), c.emoji);
    }
    EXPECT_EQ(onTrue(true, 3), 3);
    EXPECT_EQ(onTrue(false, 3), std::nullopt);
}

TEST(OptionalBool, Table) {
    struct Case {
        std::optional<bool> flag;
        std::optional<int> onTrueValue;
        std::string text;
        Tristate tristate;
    };
    // For onTrue() false and missing are alike, both give nothing; toString() and makeTristate()
    // keep the three cases apart.
    for (const auto& c : std::vector<Case>{{true, 7, "T", Tristate::yes},
                                           {false, std::nullopt, "F", Tristate::no},
                                           {std::nullopt, std::nullopt, "?", Tristate::unknown}}) {
        EXPECT_EQ(onTrue(c.flag, 7), c.onTrueValue);
        EXPECT_EQ(toString(c.flag, "T", "F", "?"), c.text);
        EXPECT_EQ(makeTristate(c.flag), c.tristate);
    }
}

TEST(TristateValues, TextsAndRawValues) {
    struct Case {
        Tristate t;
        std::int64_t raw;
        std::string code, s1, s2;
    };
    // The raw values run against the habit for bools: yes is 0 and no is 1, so a bool must not be
    // cast to a raw value. The two text forms differ only for no, "0" against "_".
    for (const auto& c : std::vector<Case>{{Tristate::yes, 0, "yes", "1", "1"},
                                           {Tristate::no, 1, "no", "0", "_"},
                                           {Tristate::unknown, 2, "unknown", "?", "?"}}) {
        EXPECT_EQ(rawValue(c.t), c.raw);
        EXPECT_EQ(tristateFromRawValue(c.raw), c.t);
        EXPECT_EQ(code(c.t), c.code);
        EXPECT_EQ(makeString(c.t), c.s1);
        EXPECT_EQ(makeString2(c.t), c.s2);
    }
    for (std::int64_t bad : {-1, 3, 100})
        EXPECT_EQ(tristateFromRawValue(bad), std::nullopt) << bad;
}

TEST(TristateValues, CodedAsTheRawInteger) {
    const plat::JSONEncoder encoder;
    const plat::JSONDecoder decoder;
    const std::vector<Tristate> values{Tristate::no, Tristate::unknown, Tristate::yes};
    const auto data = encoder.encode(values);
    // The raw values in the order of the list: no, unknown, yes.
    EXPECT_EQ(std::string(data.begin(), data.end()), "[1,2,0]");
    EXPECT_EQ(decoder.decode<std::vector<Tristate>>(data), values);
    // One number out of range fails the whole array, including the valid 0 before it, and is
    // reported as corrupt data.
    try {
        (void)decoder.decode<std::vector<Tristate>>(plat::Data::fromString("[0,3]"));
        FAIL() << "3 decoded";
    } catch (const plat::DecodingError& e) {
        EXPECT_EQ(e.kind(), plat::DecodingError::Kind::dataCorrupted);
    }
    EXPECT_THROW((void)decoder.decode<std::vector<Tristate>>(plat::Data::fromString("[-1]")),
                 plat::DecodingError);
}

TEST(TriCompareValues, OrderedValuesAndTexts) {
    EXPECT_EQ(triCompare(1, 2), asc);
    EXPECT_EQ(triCompare(2, 2), same);
    EXPECT_EQ(triCompare(3, 2), desc);
    // The _nil form replaces "same" by an empty optional, so a caller can go on to a next
    // criterion.
    EXPECT_EQ(triCompare_nil(2, 2), std::nullopt);
    EXPECT_EQ(triCompare_nil(1, 2), asc);
    EXPECT_EQ(triCompare(std::string("abc"), std::string("ABC")), same);
    // Strings compare without regard to case. By bytes "apple" would come after "Banana", since
    // 'a' is 97 and 'B' is 66.
    EXPECT_EQ(triCompare("apple", "Banana"), asc);
    EXPECT_EQ(triCompare_nil("abc", "ABC"), std::nullopt);
    EXPECT_EQ(triCompare_nil("b", "A"), desc);
}

TEST(TriCompareValues, OptionalsPutEmptyFirst) {
    struct Case {
        std::optional<int> a, b;
        ComparisonResult r;
        bool less;
    };
    // A missing value sorts before every present one, and two missing values are equal. The last
    // column is true for ascending only; equal pairs must give false, as a less-than for sorting
    // requires.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, same, false},
        {std::nullopt, 5, asc, true},
        {5, std::nullopt, desc, false},
        {5, 5, same, false},
        {4, 5, asc, true},
        {6, 5, desc, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(triCompare(c.a, c.b), c.r);
        EXPECT_EQ(triCompare_nil(c.a, c.b), nilWhenSame(c.r));
        EXPECT_EQ(compare_tz(c.a, c.b), c.less);
    }
    const std::optional<std::string> upper = "ABC", lower = "abc", none;
    EXPECT_EQ(triCompare(upper, lower), same);
    EXPECT_EQ(triCompare_nil(upper, lower), std::nullopt);
    EXPECT_EQ(triCompare(none, lower), asc);
    EXPECT_EQ(triCompare(std::optional<std::string>("b"), std::optional<std::string>("A")), desc);
}

TEST(SortedUsin, OneComparatorAndAList) {
    struct P {
        std::string name;
        int age;
        bool operator==(const P&) const = default;
    };
    const std::vector<P> people{{"b", 30}, {"a", 30}, {"c", 20}, {"a", 10}};
    const auto byAge = [](const P& x, const P& y) { return triCompare(x.age, y.age); };
    // "b" and "a" are both 30 and keep their input order, so the sort has to be stable.
    EXPECT_EQ(sortedUsin(people, byAge),
              (std::vector<P>{{"a", 10}, {"c", 20}, {"b", 30}, {"a", 30}}));
    // A later comparator counts only when the earlier ones say "same": the two "a" entries tie on
    // the name, and the age then puts 10 before 30.
    const std::vector<TriComparator<P>> byNameThenAge{
        [](const P& x, const P& y) { return triCompare(x.name, y.name); },
        [](const P& x, const P& y) { return triCompare(x.age, y.age); },
    };
    EXPECT_EQ(sortedUsin(people, byNameThenAge),
              (std::vector<P>{{"a", 10}, {"a", 30}, {"b", 30}, {"c", 20}}));
    EXPECT_EQ(sortedUsin(people, std::vector<TriComparator<P>>{}), people);
    // Answers descending for (x, y) and for (y, x) alike, which is no valid order. No pair is ever
    // ascending, so the input order has to remain.
    const auto alwaysDescending = [](const P&, const P&) { return desc; };
    EXPECT_EQ(sortedUsin(people, alwaysDescending), people);
}

} // namespace
