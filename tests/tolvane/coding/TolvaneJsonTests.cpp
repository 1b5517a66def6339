/*
 * Builds Json values from literals, parsed text and platform objects, then checks how their kind
 * is detected, how lookups fail, how getters convert and how setters change a document. Trouble
 * shows in three ways. Parsing bad text throws; a failed lookup gives a null value that carries an
 * error and can be queried further; a setter given a path that does not fit the document stops the
 * process. Changing a document leaves earlier copies of it as they were, even though lookups share
 * storage with the document they came from.
 */
#include "tolvane/coding/TolvaneJson.hpp"

#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using plat::AnyObject;
using plat::NSArray;
using plat::NSDictionary;
using plat::NSNumber;
using tz::Json;
using tz::JsonError;
using tz::JsonType;

namespace {

// This route accepts a bare value such as true or 42 at the top level, which fromData refuses
// unless it is given the fragmentsAllowed option.
Json parse(std::string_view text) {
    return Json::fromParseString(text);
}

} // namespace

TEST(JsonKinds, DetectedFromEveryKindOfObject) {
    struct Case {
        const char* name;
        Json value;
        JsonType type;
        bool hasError;
    };
    struct Custom {};
    // Kind and error are checked separately because null has two meanings here: a null object has
    // no error, while the absent element has the same kind and does carry one. The unknown kind
    // comes with an error in each of its rows.
    const std::vector<Case> cases{
        {"true read", parse("true"), JsonType::bool_, false},
        {"false read", parse("[false]")[0], JsonType::bool_, false},
        {"Bool", Json(true), JsonType::bool_, false},
        {"boolean number", Json(AnyObject(NSNumber::numberWithBool(false))), JsonType::bool_,
         false},
        // The 8-bit type code with 0 or 1 passes the Boolean test, as on the platform.
        {"Int8 1", Json(AnyObject(NSNumber(std::int8_t{1}))), JsonType::bool_, false},
        {"Int8 2", Json(AnyObject(NSNumber(std::int8_t{2}))), JsonType::number, false},
        {"1", Json(1), JsonType::number, false},
        {"1 read", parse("1"), JsonType::number, false},
        {"1.0", Json(1.0), JsonType::number, false},
        {"0", Json(0), JsonType::number, false},
        {"unsigned", Json(std::uint64_t{7}), JsonType::number, false},
        {"string", Json("x"), JsonType::string, false},
        {"null object", Json(AnyObject(plat::NSNull{})), JsonType::null, false},
        {"nil literal", Json(nullptr), JsonType::null, false},
        {"absent", Json::arrayLiteral({})[0], JsonType::null, true},
        {"array", Json(AnyObject(NSArray{})), JsonType::array, false},
        {"dictionary", Json(AnyObject(NSDictionary{})), JsonType::dictionary, false},
        {"text keys only",
         Json(AnyObject(plat::NSAnyKeyDictionary({{AnyObject("a"), AnyObject(1)}}))),
         JsonType::dictionary, false},
        {"a non-text key",
         Json(AnyObject(plat::NSAnyKeyDictionary({{AnyObject(1), AnyObject(1)}}))),
         JsonType::unknown, true},
        {"date", Json(AnyObject(plat::Date{0})), JsonType::unknown, true},
        {"url", Json(AnyObject(*plat::URL::fromString("https://a.b/"))), JsonType::unknown, true},
        {"custom", Json(AnyObject(Custom{})), JsonType::unknown, true},
        {"a Json", Json(AnyObject(Json(1))), JsonType::unknown, true},
    };
    for (const auto& c : cases) {
        // The row's name is added to the failure message, since the source line is the same for
        // all rows.
        EXPECT_EQ(c.value.type(), c.type) << c.name;
        EXPECT_EQ(c.value.error().has_value(), c.hasError) << c.name;
    }
    const Json date(AnyObject(plat::Date{0}));
    EXPECT_EQ(date.error(), JsonError::unsupportedType());
    // An unsupported object counts as existing, yet it is handed out as a null object and not as
    // the original date.
    EXPECT_TRUE(date.exists());
    EXPECT_TRUE(date.managedJsonObject().isNull());
}

TEST(JsonKinds, TypesAndErrors) {
    // Raw values outside the range of kinds, such as 7 and -1, give an empty optional instead of
    // an invalid enumerator.
    EXPECT_EQ(tz::jsonTypeFromRawValue(5), JsonType::null);
    EXPECT_EQ(tz::jsonTypeFromRawValue(7), std::nullopt);
    EXPECT_EQ(tz::jsonTypeFromRawValue(-1), std::nullopt);
    EXPECT_EQ(tz::caseName(JsonType::bool_), "bool");
    EXPECT_EQ(JsonError::notExist().errorCode(), 3);
    EXPECT_EQ(JsonError::notUtf8Encoded().textualForm(), "notUtf8Encoded");
    EXPECT_EQ(tz::properDescription(JsonError::invalidType()), "JsonError.invalidType");

    // Whether a value exists depends on its error, not on its kind, as all of these are null
    // values. A missing key or a bad index means it does not exist; an unsupported type, a bad
    // encoding or no error at all means it does.
    EXPECT_FALSE(Json::null(JsonError::notExist()).exists());
    EXPECT_EQ(Json::null(JsonError::notExist()).type(), JsonType::null);
    EXPECT_TRUE(Json::null(JsonError::unsupportedType()).exists());
    EXPECT_TRUE(Json::null(JsonError::notUtf8Encoded()).exists());
    EXPECT_FALSE(Json::null(JsonError::indexOutOfBounds()).exists());
    EXPECT_TRUE(Json::null().exists());
}

TEST(JsonConstruction, LiteralsAndUnwrapping) {
    // A repeated key keeps its last value and counts once, so three pairs give two entries.
    const Json pairs = Json::dictionaryLiteral({{"a", 1}, {"b", "x"}, {"a", 2}});
    EXPECT_EQ(pairs["a"].int_(), 2);
    EXPECT_EQ(pairs.count(), 2u);

    // Elements stay as they are given: a Json inside is a foreign object.
    const Json kept = Json::arrayLiteral({AnyObject(Json(1)), AnyObject(Json("x"))});
    EXPECT_EQ(kept.type(), JsonType::array);
    EXPECT_EQ(kept[0].type(), JsonType::unknown);
    // The array itself has a supported kind, but isValid also looks at the elements and finds the
    // foreign ones.
    EXPECT_FALSE(kept.isValid());

    // fromUnwrap replaces each Json inside the array by the value it holds, so the same elements
    // become ordinary ones.
    const Json unwrapped =
        Json::fromUnwrap(AnyObject(NSArray{AnyObject(Json(1)), AnyObject(Json("x"))}));
    EXPECT_EQ(unwrapped[0].int_(), 1);
    EXPECT_EQ(unwrapped[1].string(), "x");
    EXPECT_TRUE(unwrapped.isValid());

    const Json same = Json::fromUnwrap(AnyObject(parse(R"({"k":[1,{"z":null}]})")));
    EXPECT_EQ(same, parse(R"({"k":[1,{"z":null}]})"));
    // Unwrapping a Json of unknown kind yields its null object, and the error is lost on the way.
    const Json fromUnknown = Json::fromUnwrap(AnyObject(Json(AnyObject(plat::Date{0}))));
    EXPECT_EQ(fromUnknown.type(), JsonType::null);
    EXPECT_EQ(fromUnknown.error(), std::nullopt);

    // On top of unwrapping, this route turns dates and URLs into text, inside nested lists too.
    // Dates count seconds from the start of 2001 in UTC and are written with milliseconds, so 0.25
    // becomes 00:00:00.250.
    const Json additions = Json::fromJoWithAdditions(AnyObject(NSDictionary{
        {"when", AnyObject(plat::Date{0})},
        {"where", AnyObject(*plat::URL::fromString("https://example.org/a%20b?q=1"))},
        {"json", AnyObject(Json(5))},
        {"list", AnyObject(NSArray{AnyObject(plat::Date{0.25})})},
    }));
    EXPECT_EQ(additions["when"].string(), "2001-01-01T00:00:00.000Z");
    EXPECT_EQ(additions["where"].string(), "https://example.org/a%20b?q=1");
    EXPECT_EQ(additions["json"].int_(), 5);
    // The extra parentheses are needed because the macro would take the comma inside the braces as
    // an argument separator.
    EXPECT_EQ((additions[{"list", 0}].string()), "2001-01-01T00:00:00.250Z");
    EXPECT_TRUE(additions.isValid());

    EXPECT_EQ(tz::makeJson(std::vector<AnyObject>{1, "a"})[1].string(), "a");
    EXPECT_EQ(tz::makeJson(std::map<std::string, AnyObject>{{"k", 2}})["k"].int_(), 2);
}

TEST(JsonConstruction, Parsing) {
    EXPECT_EQ(parse("true").type(), JsonType::bool_);
    EXPECT_EQ(parse("42").type(), JsonType::number);
    EXPECT_EQ(parse("\"word\"").type(), JsonType::string);
    EXPECT_EQ(parse("[1,2]").type(), JsonType::array);
    EXPECT_THROW(parse("tru"), plat::NSError);
    EXPECT_THROW(Json::fromData(plat::Data::fromString("42")), plat::NSError);
    EXPECT_EQ(Json::fromData(plat::Data::fromString("42"),
                             plat::JSONSerialization::ReadingOptions::fragmentsAllowed)
                  .type(),
              JsonType::number);
    try {
        // The byte C0 can't occur in UTF-8, and such text is reported as a JsonError, not as the
        // NSError used for bad syntax.
        parse("\"\xC0\"");
        ADD_FAILURE();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.kind(), JsonError::Case::notUtf8Encoded);
    }
}

TEST(JsonLookup, FailedStepsGivePlaceholders) {
    const Json doc = parse(R"({"a": [{"b": 1}, {"b": 2}], "s": "t"})");
    struct Case {
        tz::JsonPath path;
        std::optional<JsonError> error;
    };
    // The error is that of the last step taken. The path "missing" gives notExist, but going on to
    // "b" asks a null value for a key, which gives invalidType. Negative indexes do not count from
    // the end, so -1 is as much out of bounds as 2 is in a list of two.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{"a", 1, "b"}, std::nullopt},
        {{"missing"}, JsonError::notExist()},
        {{"missing", "b"}, JsonError::invalidType()},
        {{"a", -1}, JsonError::indexOutOfBounds()},
        {{"a", 2}, JsonError::indexOutOfBounds()},
        {{"a", "b"}, JsonError::invalidType()},
        {{0}, JsonError::invalidType()},
        {{"s", 0}, JsonError::invalidType()},
    };
    for (const auto& c : cases) {
        const Json found = doc[c.path];
        EXPECT_EQ(found.error(), c.error) << c.path.size();
        if (c.error) {
            EXPECT_EQ(found.type(), JsonType::null);
            EXPECT_FALSE(found.exists());
            // A failed lookup still answers the getters: the optional ones are empty and the
            // others give a default.
            EXPECT_EQ(found.int_(), std::nullopt);
            EXPECT_EQ(found.stringValue(), "");
        }
    }
    // An empty path takes no step and gives the document itself.
    EXPECT_EQ(doc[tz::JsonPath{}], doc);
    EXPECT_EQ((doc[{"a", 1, "b"}].int_()), 2);
    EXPECT_EQ(doc["a"][0]["b"].int_(), 1);
}

TEST(JsonLookup, LookupsShareTheSubtree) {
    const Json doc = parse(R"({"a": {"b": [1, 2, 3]}})");
    const Json inner = doc[{"a", "b"}];
    // Equal contents would not be enough here: both routes must reach the same array storage,
    // which shows that a lookup does not copy the elements.
    EXPECT_TRUE(inner.arrayObject()->sharesStorageWith(
        *doc["a"].dictionaryObject()->find("b")->value().array()));
}

TEST(JsonGetters, EveryGetterForEveryKind) {
    // One column per kind: number 2.5, string "12.5", bool true, array, dictionary, null,
    // unknown.
    const std::vector<Json> values{
        Json(2.5),
        Json("12.5"),
        Json(true),
        parse("[1]"),
        parse(R"({"k":1})"),
        Json(nullptr),
        Json(AnyObject(plat::Date{0})),
    };
    // Applies one getter to all the values and returns the answers as text, so that a whole row
    // can be compared at once.
    const auto column = [&](auto getter) {
        std::vector<std::string> out;
        for (const Json& value : values)
            out.push_back(getter(value));
        return out;
    };
    const auto present = [](const auto& optional) {
        return optional ? std::string("+") : std::string("-");
    };
    using Row = std::vector<std::string>;
    EXPECT_EQ(column([&](const Json& j) { return present(j.array()); }),
              (Row{"-", "-", "-", "+", "-", "-", "-"}));
    EXPECT_EQ(column([](const Json& j) { return std::to_string(j.arrayValue().size()); }),
              (Row{"0", "0", "0", "1", "0", "0", "0"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.arrayObject()); }),
              (Row{"-", "-", "-", "+", "-", "-", "-"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.dictionary()); }),
              (Row{"-", "-", "-", "-", "+", "-", "-"}));
    EXPECT_EQ(column([](const Json& j) { return std::to_string(j.dictionaryValue().size()); }),
              (Row{"0", "0", "0", "0", "1", "0", "0"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.dictionaryObject()); }),
              (Row{"-", "-", "-", "-", "+", "-", "-"}));
    // The optional getter accepts real Booleans alone, while boolValue below it converts: 2.5 is
    // true because it is not zero, and "12.5" is false because it is not one of the accepted
    // words.
    EXPECT_EQ(column([&](const Json& j) { return present(j.bool_()); }),
              (Row{"-", "-", "+", "-", "-", "-", "-"}));
    EXPECT_EQ(column([](const Json& j) { return std::string(j.boolValue() ? "T" : "F"); }),
              (Row{"T", "F", "T", "F", "F", "F", "F"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.string()); }),
              (Row{"-", "+", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(column([](const Json& j) { return j.stringValue(); }),
              (Row{"2.5", "12.5", "true", "", "", "", ""}));
    // A Boolean read as a number prints as 1, although stringValue gives "true" for the same
    // value.
    EXPECT_EQ(column([](const Json& j) { return j.number() ? j.number()->stringValue() : "-"; }),
              (Row{"2.5", "-", "1", "-", "-", "-", "-"}));
    // Unlike number, this getter also reads numeric text, and it falls back to 0 for the kinds it
    // can't convert.
    EXPECT_EQ(column([](const Json& j) { return j.numberValue().stringValue(); }),
              (Row{"2.5", "12.5", "1", "0", "0", "0", "0"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.nullObject()); }),
              (Row{"-", "-", "-", "-", "-", "+", "-"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.url()); }),
              (Row{"-", "+", "-", "-", "-", "-", "-"}));
    // No column has a date: "12.5" does not have the date format, and a Date object is of unknown
    // kind, not a date that can be read back.
    EXPECT_EQ(column([&](const Json& j) { return present(j.date()); }),
              (Row{"-", "-", "-", "-", "-", "-", "-"}));
    // The fraction is dropped, so 2.5 gives 2.
    EXPECT_EQ(column([](const Json& j) { return j.int_() ? std::to_string(*j.int_()) : "-"; }),
              (Row{"2", "-", "1", "-", "-", "-", "-"}));
    EXPECT_EQ(column([&](const Json& j) { return present(j.double_()); }),
              (Row{"+", "-", "+", "-", "-", "-", "-"}));
}

TEST(JsonGetters, ConversionsOfTheTypedGetters) {
    // The accepted words are matched without regard to case. "yes" and "1" are not among them and
    // count as false, like any other text tried below.
    for (const char* yes : {"true", "TRUE", "y", "T", "Y"})
        EXPECT_TRUE(Json(yes).boolValue()) << yes;
    for (const char* no : {"yes", "1", "false", "", "tru"})
        EXPECT_FALSE(Json(no).boolValue()) << no;
    EXPECT_TRUE(Json(2).boolValue());
    EXPECT_FALSE(Json(0).boolValue());
    EXPECT_EQ(Json(3).stringValue(), "3");
    EXPECT_EQ(Json(true).stringValue(), "true");
    EXPECT_EQ(Json(nullptr).stringValue(), "");
    // Text is not parsed by the optional integer getter, even when it holds a number; numberValue
    // is the getter that does so.
    EXPECT_EQ(Json("5").int_(), std::nullopt);
    EXPECT_EQ(Json(true).int_(), 1);
    EXPECT_EQ(Json(1).bool_(), std::nullopt);
    EXPECT_EQ(Json("12.5").numberValue().doubleValue(), 12.5);
    EXPECT_EQ(Json("abc").numberValue().doubleValue(), 0);
    EXPECT_EQ(Json(nullptr).numberValue().doubleValue(), 0);
    EXPECT_EQ(Json(false).numberValue().longLongValue(), 0);

    // Integers keep their low bits: 300 - 256 = 44 in 8 bits, -1 becomes 4294967295 in 32 bits,
    // and the largest unsigned 64-bit value reads as -1 when signed. A floating value out of range
    // is clamped instead, so 1e300 gives 32767 in 16 bits, though as a float it becomes infinity.
    const Json big = parse("[300, -1, 1e300, 18446744073709551615, 2.9]");
    EXPECT_EQ(big[0].int8(), 44);
    EXPECT_EQ(big[0].uInt8(), 44);
    EXPECT_EQ(big[1].uInt32(), 4294967295u);
    EXPECT_EQ(big[1].uInt(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(big[2].int16(), 32767);
    EXPECT_EQ(big[2].uInt16(), 65535);
    EXPECT_EQ(big[2].int64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(big[2].float_(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(big[3].uInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(big[3].int_(), -1);
    EXPECT_EQ(big[4].int32(), 2);
    EXPECT_EQ(big[4].double_(), 2.9);
}

TEST(JsonGetters, UrlsAndDates) {
    struct UrlCase {
        const char* text;
        std::optional<std::string> url;
    };
    // Text without an escape is percent-encoded first, byte by byte in UTF-8, so ä becomes %C3%A4.
    // A percent sign counts as an escape when two hex digits follow, which is why "a%20b" stays as
    // it is but "100%" ends in %25.
    const std::vector<UrlCase> urls{
        {"a b", "a%20b"},
        {"a%20b", "a%20b"},
        {"100%", "100%25"},
        {"https://example.org/x y?q=ä", "https://example.org/x%20y?q=%C3%A4"},
        {"https://example.org/%7E", "https://example.org/%7E"},
        {"a b%41", std::nullopt}, // an escape: parsed unchanged, and the space is refused
    };
    for (const auto& c : urls) {
        const auto url = Json(c.text).url();
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.text;
    }

    // The default zone is set five and a half hours ahead of UTC, so a parser that took the text
    // as local time would miss the expected instant by 19800 seconds.
    plat::ScopedDefaultTimeZone zone(*plat::TimeZone::fromIdentifier("Asia/Kolkata"));
    const auto instant = Json("2020-01-02T03:04:05.678Z").date();
    ASSERT_TRUE(instant);
    EXPECT_NEAR(instant->timeIntervalSince1970(), 1577934245.678, 1e-6);
    // One exact format is accepted, with milliseconds and a final Z. These texts each break it:
    // parts left out, month 13, a one-digit month, a leading space and a trailing letter.
    for (const char* bad : {"2020-01-02", "2020-01-02T03:04:05Z", "2020-01-02T03:04:05.678",
                            "2020-13-02T03:04:05.678Z", "2020-1-02T03:04:05.678Z",
                            " 2020-01-02T03:04:05.678Z", "2020-01-02T03:04:05.678Zx"})
        EXPECT_EQ(Json(bad).date(), std::nullopt) << bad;
}

TEST(JsonSetters, PathsReplaceAndAdd) {
    Json doc = parse(R"({"a": {"b": 1}, "list": [1, 2, 3]})");
    const Json before = doc;
    doc.set({"a", "c"}, "new");
    doc.set({"list", 1}, Json(20));
    doc.set({"top"}, Json(true));
    // Setting at an empty path changes nothing, as the checks below still find the old members.
    doc.set({}, Json(99));
    EXPECT_EQ((doc[{"a", "c"}].string()), "new");
    EXPECT_EQ((doc[{"a", "b"}].int_()), 1);
    EXPECT_EQ((doc[{"list", 1}].int_()), 20);
    EXPECT_EQ(doc["top"].bool_(), true);
    // The copy made before the changes saw none of them.
    EXPECT_EQ(before, parse(R"({"a": {"b": 1}, "list": [1, 2, 3]})"));

    // The function receives the value at the path and its change is written back, so 1 becomes 2
    // in the document.
    doc.modify({"a", "b"}, [](Json& value) { value = Json(value.int_().value_or(0) + 1); });
    EXPECT_EQ((doc[{"a", "b"}].int_()), 2);

    // An unknown value is stored as a null object.
    doc.set({"a", "b"}, Json(AnyObject(plat::Date{0})));
    EXPECT_EQ((doc[{"a", "b"}].type()), JsonType::null);
    // The error belonged to the unknown value and is not stored, so the entry reads as an ordinary
    // null.
    EXPECT_EQ((doc[{"a", "b"}].error()), std::nullopt);
}

TEST(JsonSettersDeathTest, MisuseStops) {
    Json list = parse("[1, 2, 3]");
    // A set past the end does not extend the list. The stop happens in a child process, so the
    // list stays usable for the next lines.
    EXPECT_DEATH(list.set({5}, Json(1)), "Json\\.subscript\\(index:5 set out of bounds: 3");
    EXPECT_DEATH(list.set({-1}, Json(1)), "Json\\.subscript\\(index:-1 set out of bounds: 3");
    EXPECT_DEATH(list.set({"a"}, Json(1)), "Json\\.subscript\\(key:\"a\"\\) on type array");
    Json dictionary = parse(R"({"x": 1})");
    EXPECT_DEATH(dictionary.set({0}, Json(1)), "Json\\.subscript\\(index:0 set on type dictionary");
    // Missing levels are not created on the way: "a" is absent and gives null, and a null can't
    // take the key "b".
    EXPECT_DEATH(dictionary.set({"a", "b"}, Json(1)),
                 "Json\\.subscript\\(key:\"b\"\\) on type null");
    EXPECT_DEATH(dictionary.set({"x", 0}, Json(1)),
                 "Json\\.subscript\\(index:0 set on type number");
}

TEST(JsonCollection, IteratesPairs) {
    std::vector<std::pair<std::string, std::string>> seen;
    // An array's elements come with their index as text, so arrays and dictionaries can be walked
    // by the same loop.
    for (const auto& [key, value] : parse(R"(["x", "y"])"))
        seen.emplace_back(key, value.stringValue());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"0", "x"}, {"1", "y"}}));

    seen.clear();
    for (const auto& [key, value] : parse(R"({"b": 1, "a": 2})"))
        seen.emplace_back(key, value.stringValue());
    // The pairs follow the order of the text, not the alphabet, so "b" comes first.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"b", "1"}, {"a", "2"}}));

    // Values that hold no elements act as empty collections, so a loop over them runs zero times.
    for (const Json& scalar : {Json("s"), Json(1), Json(nullptr)}) {
        EXPECT_EQ(scalar.count(), 0u);
        EXPECT_TRUE(scalar.isEmpty());
        EXPECT_EQ(scalar.begin(), scalar.end());
    }
    using Index = Json::Index;
    EXPECT_TRUE(Index::array(1) < Index::array(2));
    // Indexes of different kinds have no order between them, even though 1 is less than 2.
    EXPECT_FALSE(Index::array(1) < Index::dictionary(2));
    EXPECT_FALSE(Index::null() < Index::null());
    EXPECT_TRUE(Index::null() <= Index::null());
    // The two indexes come from separately parsed documents and still compare equal, so an index
    // is a position and not tied to one document.
    EXPECT_EQ(parse("[1]").indexAfter(Index::array(0)), parse("[1]").endIndex());
}

TEST(JsonBadInput, EveryDamagedTextIsAnError) {
    // The damage covers syntax, encoding and limits: a lone surrogate escape, a number beyond the
    // range of a double, and 513 nested arrays. The text with a zero byte is given its length of
    // 7, because otherwise the string would end at that byte.
    std::vector<std::string> texts{
        "",
        "[1, 2",
        "{\"a\": 1} x",
        "[\"\xC3\x28\"]",
        "[\"\\ud800\"]",
        std::string("[1,\0 2]", 7),
        std::string(513, '[') + std::string(513, ']'),
        "[1e400]",
        "{\"a\":",
        "[tru]",
        "\"unterminated",
    };
    for (const auto& text : texts) {
        try {
            parse(text);
            ADD_FAILURE() << text;
        } catch (const plat::NSError& error) {
            // Syntax errors must say where the text went wrong, while text that is not UTF-8 may
            // arrive as a JsonError, which has no offset to check.
            EXPECT_NE(error.localizedDescription().find("at byte offset"), std::string::npos);
        } catch (const JsonError& error) {
            EXPECT_EQ(error.kind(), JsonError::Case::notUtf8Encoded) << text;
        }
    }
    // Together with the 513 case above, this fixes the nesting limit: 512 levels are still read.
    EXPECT_EQ(parse(std::string(512, '[') + std::string(512, ']')).type(), JsonType::array);
}
