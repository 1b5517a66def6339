/*
 * Exercises Json as a whole: comparison, merging, key paths, validity and the two ways of writing
 * text. Values come from parsed literals or, where JSON text can't express them, from platform
 * objects built by hand, with a Date as the usual example of an unknown value. The helpers that
 * nest containers probe the depth limit: 512 levels work and 513 are refused. Refusal takes a
 * different form by operation: merging throws, validity is false, compact text is absent, and
 * collecting key paths stops the process, which is why those checks are death tests.
 */
#include "tolvane/coding/TolvaneJson.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

using plat::AnyObject;
using plat::NSArray;
using plat::NSDictionary;
using tz::Json;
using tz::JsonError;
using tz::JsonType;
using Writing = plat::JSONSerialization::WritingOptions;

namespace {

Json parse(std::string_view text) {
    return Json::fromParseString(text);
}

// Containers nested depth deep around an empty array, built by hand.
Json nestedArrays(int depth) {
    AnyObject object(NSArray{});
    // The innermost empty array already counts as one level, so the loop starts at 1: depth 3
    // wraps twice and gives [[[]]].
    for (int i = 1; i < depth; ++i)
        object = AnyObject(NSArray{object});
    return Json(object);
}

// Uses the same key at each level, so merging two of these has to descend through all their levels
// instead of setting keys side by side.
Json nestedDictionaries(int depth) {
    AnyObject object(NSDictionary{});
    for (int i = 1; i < depth; ++i)
        object = AnyObject(NSDictionary{{"k", object}});
    return Json(object);
}

} // namespace

TEST(JsonComparison, OperatorsByKind) {
    // Each ordering operator has its own expected flag, since for values that can't be ordered <,
    // >, <= and >= are all false and none follows from another.
    struct Case {
        const char* name;
        Json a, b;
        bool eq, lt, gt, le, ge;
    };
    // A Date is no JSON kind, so this value is unknown and not even equal to itself.
    const Json unknown(AnyObject(plat::Date{0}));
    // Numbers compare by value, so 1 equals 1.0. Strings compare by canonical equivalence, so e
    // with a combining accent equals the single accented letter. Nulls are equal even if one
    // carries an error. Booleans, arrays and dictionaries have equality but no order: <= and >=
    // hold for them just when they are equal.
    const std::vector<Case> cases{
        {"1 vs 1.0", Json(1), Json(1.0), true, false, false, true, true},
        {"2 vs 1", Json(2), Json(1), false, false, true, false, true},
        {"1 vs true", Json(1), Json(true), false, false, false, false, false},
        {"a vs b", Json("a"), Json("b"), false, true, false, true, false},
        {"canonical", Json("e\u0301"), Json("\u00e9"), true, false, false, true, true},
        {"1 vs '2'", Json(1), Json("2"), false, false, false, false, false},
        {"'2' vs 1", Json("2"), Json(1), false, false, false, false, false},
        {"true vs true", Json(true), Json(true), true, false, false, true, true},
        {"true vs false", Json(true), Json(false), false, false, false, false, false},
        {"null vs null", Json(nullptr), Json::null(JsonError::notExist()), true, false, false, true,
         true},
        {"unknown", unknown, unknown, false, false, false, false, false},
        {"arrays", parse("[1, [2]]"), parse("[1.0, [2]]"), true, false, false, true, true},
        {"other arrays", parse("[1]"), parse("[2]"), false, false, false, false, false},
        {"dictionaries", parse(R"({"a":1,"b":[2]})"), parse(R"({"b":[2],"a":1})"), true, false,
         false, true, true},
        {"other dictionaries", parse(R"({"a":1})"), parse(R"({"a":2})"), false, false, false, false,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.eq) << c.name;
        // Inequality stays the exact negation of equality, so it is true for the unknown value
        // compared with itself.
        EXPECT_EQ(c.a != c.b, !c.eq) << c.name;
        EXPECT_EQ(c.a < c.b, c.lt) << c.name;
        EXPECT_EQ(c.a > c.b, c.gt) << c.name;
        EXPECT_EQ(c.a <= c.b, c.le) << c.name;
        EXPECT_EQ(c.a >= c.b, c.ge) << c.name;
    }
}

TEST(JsonMerge, TheExamples) {
    struct Case {
        const char* receiver;
        const char* other;
        const char* result;
    };
    // Dictionaries merge key by key, arrays are joined, and other values are replaced by the
    // other's. Below the top a change of kind is a replacement too: {"a":{"b":1}} merged with
    // {"a":[1]} gives {"a":[1]}. At the top it would throw.
    const std::vector<Case> cases{
        {R"({"a":1,"b":{"c":2}})", R"({"b":{"d":3},"e":4})", R"({"a":1,"b":{"c":2,"d":3},"e":4})"},
        {"[1]", "[2,3]", "[1,2,3]"},
        {R"({"a":[1]})", R"({"a":[2]})", R"({"a":[1,2]})"},
        {R"({"a":1})", R"({"a":"x"})", R"({"a":"x"})"},
        {R"({"a":{"b":1}})", R"({"a":[1]})", R"({"a":[1]})"},
        {"1", "2", "2"},
        {"\"a\"", "\"b\"", "\"b\""},
        {"null", "null", "null"},
    };
    for (const auto& c : cases) {
        Json receiver = parse(c.receiver);
        const Json original = receiver;
        EXPECT_EQ(receiver.merged(parse(c.other)), parse(c.result)) << c.receiver;
        // This must come before merge, which changes the receiver in place.
        EXPECT_EQ(receiver, original) << "merged changed its receiver";
        receiver.merge(parse(c.other));
        EXPECT_EQ(receiver, parse(c.result)) << c.receiver;
        EXPECT_EQ(receiver.error(), std::nullopt);
    }
    // Keys keep the receiver's order, new ones follow in the other's order.
    Json ordered = parse(R"({"z":1,"a":2})");
    // The existing z takes the value 4 but keeps its first place, and the new m goes to the end.
    ordered.merge(parse(R"({"m":3,"z":4})"));
    EXPECT_EQ(ordered.makeStringCompact(), R"({"z": 4,"a": 2,"m": 3})");
    // A nested unknown value is stored as a null object.
    Json withDate = parse(R"({"a":1})");
    withDate.merge(Json(AnyObject(NSDictionary{{"a", AnyObject(plat::Date{0})}})));
    EXPECT_EQ(withDate["a"].type(), JsonType::null);
}

TEST(JsonMerge, DifferentKindsAtTheTopThrowAndChangeNothing) {
    Json one(1);
    try {
        one.merge(Json("x"));
        // Reached only if merge returns without throwing, so a missing exception fails the test.
        ADD_FAILURE();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.kind(), JsonError::Case::invalidType);
    }
    EXPECT_EQ(one, Json(1));
    EXPECT_THROW(one.merged(parse("[1]")), JsonError);

    // Too deep to merge: thrown, and the receiver is as it was.
    Json deep = nestedDictionaries(513);
    const Json copy = deep;
    EXPECT_THROW(deep.merge(nestedDictionaries(513)), JsonError);
    EXPECT_EQ(deep.dictionaryObject()->count(), 1u);
    // Shared storage proves more than equal content: the failed merge didn't even swap the
    // dictionary for a rebuilt equal one.
    EXPECT_TRUE(deep.dictionaryObject()->sharesStorageWith(*copy.dictionaryObject()));
    EXPECT_NO_THROW(nestedDictionaries(512).merged(nestedDictionaries(512)));
}

TEST(JsonKeyPaths, TheExamples) {
    using Paths = std::set<std::string>;
    // A path ends in the kind of the value found there. Arrays aren't entered but give their
    // element count, so [1,2] under d becomes .d.array#2.
    EXPECT_EQ(parse(R"({"a":1,"b":{"c":"x"},"d":[1,2]})").collectKeyPaths(),
              (Paths{".a.number", ".b.c.string", ".d.array#2"}));
    EXPECT_EQ(parse("{}").collectKeyPaths(), Paths{});
    // A dictionary yields paths only through its entries, so an empty one leaves no trace, unlike
    // an empty array, which reports array#0.
    EXPECT_EQ(parse(R"({"e":{}})").collectKeyPaths(), Paths{});
    EXPECT_EQ(parse("5").collectKeyPaths(), Paths{".number"});
    EXPECT_EQ(parse(R"({"t":true,"n":null})").collectKeyPaths(), (Paths{".t.bool", ".n.null"}));
    // The paths of several documents are united in one set, so a path shared by two of them would
    // appear once.
    EXPECT_EQ(tz::collectKeyPaths({parse(R"({"a":1})"), parse(R"({"b":"x"})"), parse("[]")}),
              (Paths{".a.number", ".b.string", ".array#0"}));
}

TEST(JsonKeyPathsDeathTest, UnknownPartsStop) {
    // The pattern is a regular expression, hence the escaped dot.
    EXPECT_DEATH(Json(AnyObject(plat::Date{0})).collectKeyPaths(), "\\.unknown");
    EXPECT_DEATH(Json(AnyObject(NSDictionary{{"a", AnyObject(plat::Date{0})}})).collectKeyPaths(),
                 "\\.unknown");
    EXPECT_DEATH(nestedDictionaries(513).collectKeyPaths(), "nesting deeper than 512");
}

TEST(JsonValidity, EveryPartIsExamined) {
    // The array itself is a JSON kind; only looking at its elements finds the Date.
    EXPECT_FALSE(Json(AnyObject(NSArray{AnyObject(1), AnyObject(plat::Date{0})})).isValid());
    EXPECT_FALSE(Json(AnyObject(NSDictionary{{"a", AnyObject(NSArray{AnyObject(plat::Date{0})})}}))
                     .isValid());
    EXPECT_FALSE(Json(AnyObject(plat::Date{0})).isValid());
    EXPECT_TRUE(parse(R"({"a":[1,{"b":null}],"c":"d"})").isValid());
    // An absent element counts as null, which is valid JSON.
    EXPECT_TRUE(Json(AnyObject(NSArray{std::nullopt})).isValid());
    EXPECT_TRUE(nestedArrays(512).isValid());
    EXPECT_FALSE(nestedArrays(513).isValid());
}

TEST(JsonText, CompactTextAndDescriptions) {
    struct Case {
        Json value;
        // Empty when the value has no compact text, because of an unknown part or too deep
        // nesting.
        std::optional<std::string> compact;
    };
    const std::vector<Case> cases{
        {parse(R"([1, "x", null, true])"), R"([1,"x",null,true])"},
        {parse(R"({"k":"v"})"), R"({"k": "v"})"},
        {parse(R"(["a\"b\\c"])"), R"(["a\"b\\c"])"},
        {parse(R"({"q\"k":{"n":[1.5]}})"), R"({"q"k": {"n": [1.5]}})"},
        {Json("top \"level\""), R"(top "level")"},
        {Json(AnyObject(NSArray{AnyObject(1), std::nullopt})), "[1,null]"},
        {Json(AnyObject(NSDictionary{{"a", std::nullopt}, {"b", AnyObject(2)}})),
         R"({"a": null,"b": 2})"},
        {Json(AnyObject(NSArray{AnyObject(plat::Date{0})})), std::nullopt},
        {Json(AnyObject(plat::Date{0})), std::nullopt},
        {parse("[\"tab\\there\"]"), "[\"tab\there\"]"},
        {nestedArrays(512), std::string(512, '[') + std::string(512, ']')},
        {nestedArrays(513), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.makeStringCompact(), c.compact) << c.value.debugDescription();

    EXPECT_EQ(Json(5).description(), "Json(type=number, content=5)");
    EXPECT_EQ(Json(nullptr).debugDescription(), "Json(type=null)");
    EXPECT_EQ(Json(AnyObject(plat::Date{0})).description(),
              "Json(type=unknown, content=<no JSON text>)");
    // The kind is still array, since it is read from the outer object, while the Date inside
    // prevents any text.
    EXPECT_EQ(Json(AnyObject(NSArray{AnyObject(plat::Date{0})})).description(),
              "Json(type=array, content=<no JSON text>)");
}

TEST(JsonText, ThroughThePlatformWriter) {
    const Json doc = parse(R"({"b":[1,true],"a":null})");
    // The default options indent the text and sort the keys, so a precedes b although the document
    // has b first. Writing::none keeps the document's order, and sortedKeys alone sorts without
    // adding blanks.
    EXPECT_EQ(doc.makeStringSystem(), "{\n  \"a\" : null,\n  \"b\" : [\n    1,\n    true\n  ]\n}");
    EXPECT_EQ(doc.makeStringSystem(Writing::none), R"({"b":[1,true],"a":null})");
    EXPECT_EQ(doc.makeDataSystem(Writing::sortedKeys),
              plat::Data::fromString(R"({"a":null,"b":[1,true]})"));
    // The platform writer takes only an array or a dictionary at the top unless fragmentsAllowed
    // is given.
    EXPECT_THROW(Json("x").makeStringSystem(), plat::NSError);
    EXPECT_EQ(Json("x").makeStringSystem(Writing::fragmentsAllowed), "\"x\"");
    EXPECT_THROW(Json(AnyObject(NSArray{AnyObject(plat::Date{0})})).makeDataSystem(),
                 plat::NSError);
    EXPECT_EQ(doc.makeStringSystemForced(Writing::none), R"({"b":[1,true],"a":null})");
}

TEST(JsonTextDeathTest, ForcedWritersStopWithTheErrorAndTheValue) {
    // A forced writer ends the process where the plain one throws, and its message names the
    // method, the error and the value. Parentheses and dots are escaped because the text is
    // matched as a regular expression.
    EXPECT_DEATH(Json("x").makeStringSystemForced(),
                 "📮📮📮 Error in makeStringSystemForced: Error Domain=NSCocoaErrorDomain "
                 "Code=3852 \"Invalid top-level type in JSON write \\(NSString\\)\\.\", "
                 "Json\\(type=string, content=x\\)");
    // NaN is an ordinary number to the compact text, which shows it as nan, but the platform
    // writer refuses it.
    EXPECT_DEATH(Json(AnyObject(NSArray{AnyObject(std::numeric_limits<double>::quiet_NaN())}))
                     .makeDataSystemForced(),
                 "📮📮📮 Error in makeDataSystemForced: .*NaN.*, Json\\(type=array, "
                 "content=\\[nan\\]\\)");
    EXPECT_DEATH(Json(AnyObject(NSArray{AnyObject(plat::Date{0})})).makeDataSystemForced(),
                 "Invalid type in JSON write \\(Date\\).*content=<no JSON text>");
}
