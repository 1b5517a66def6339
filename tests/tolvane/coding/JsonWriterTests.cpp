/*
 * Checks a JSON writer that turns a tree of arrays, dictionaries and plain values into text:
 * layout, key order, numbers, escapes and what it refuses. Two helpers carry most tests, one
 * returning the text of a single write and the other the kind of error it raises. Escaped texts
 * are read back with nlohmann/json, so the writer isn't judged by its own rules alone. A writer
 * keeps its output between calls, which the helpers avoid by building a new one each time and the
 * last test examines directly.
 */
#include "tolvane/coding/JsonWriter.hpp"

#include "tolvane/coding/TolvaneJson.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

using plat::AnyObject;
using plat::NSArray;
using plat::NSDictionary;
using tz::Json;
using tz::JsonWriter;

namespace {

// b: [1, true], a: null
const AnyObject example(NSDictionary{
    {"b", AnyObject(NSArray{AnyObject(1), AnyObject(true)})},
    {"a", AnyObject()},
});

// No indent means the compact form. The writer is a temporary, so nothing from an earlier call can
// precede the result.
std::string written(const AnyObject& root, std::optional<std::string> indent, bool sortKeys = true,
                    std::optional<std::vector<std::string>> order = std::nullopt) {
    return JsonWriter(std::move(indent), sortKeys, std::move(order)).string(root);
}

// Returns the kind of error so that tests can compare it. If nothing is thrown the failure is
// recorded first; the kind returned after that only satisfies the signature. Other exception types
// pass through and fail the test.
JsonWriter::Lrror::Case failure(const AnyObject& root) {
    try {
        written(root, std::nullopt);
    } catch (const JsonWriter::Lrror& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return JsonWriter::Lrror::Case::invalidRootObject;
}

} // namespace

TEST(JsonWriter, TheSevenLineExampleAndItsCompactForm) {
    // The dictionary lists b before a, so a coming first shows that sorting is on by default here,
    // together with tab indentation.
    EXPECT_EQ(JsonWriter::stringFrom(example), "{\n"
                                               "\t\"a\" : null,\n"
                                               "\t\"b\" : [\n"
                                               "\t\t1,\n"
                                               "\t\ttrue\n"
                                               "\t]\n"
                                               "}\n");
    EXPECT_EQ(written(example, std::nullopt), "{\"a\":null,\"b\":[1,true]}\n");
    EXPECT_EQ(JsonWriter::dataFrom(example),
              plat::Data::fromString(JsonWriter::stringFrom(example)));
    EXPECT_EQ(Json(example).makeStringJsonWriter("\t"), JsonWriter::stringFrom(example));
}

TEST(JsonWriter, EmptyContainersAndIndentation) {
    EXPECT_EQ(written(AnyObject(NSArray{}), std::nullopt), "[]\n");
    // With an indent, the line break after the bracket comes even when there are no elements; only
    // the compact form closes at once.
    EXPECT_EQ(written(AnyObject(NSArray{}), "\t"), "[\n]\n");
    EXPECT_EQ(written(AnyObject(NSDictionary{{"k", AnyObject(NSArray{})}}), "\t"),
              "{\n\t\"k\" : [\n\t]\n}\n");
    // An empty indent still breaks lines and spaces the colon.
    EXPECT_EQ(written(AnyObject(NSDictionary{{"k", AnyObject(1)}}), ""), "{\n\"k\" : 1\n}\n");
    // The indent is repeated once per level: the inner array sits at two spaces, its 1 at four.
    EXPECT_EQ(written(AnyObject(NSArray{AnyObject(NSArray{AnyObject(1)})}), "  "),
              "[\n  [\n    1\n  ]\n]\n");
}

TEST(JsonWriter, KeyOrders) {
    const AnyObject keys(NSDictionary{
        {"name", AnyObject(1)}, {"z", AnyObject(2)}, {"a", AnyObject(3)}, {"id", AnyObject(4)}});
    // Keys on the list come first in list order, so id precedes name although the alphabet agrees
    // only by chance; a and z then follow sorted.
    const std::vector<std::string> order{"id", "name"};
    EXPECT_EQ(written(keys, std::nullopt, true, order), R"({"id":4,"name":1,"a":3,"z":2})"
                                                        "\n");
    EXPECT_EQ(written(keys, std::nullopt, true), R"({"a":3,"id":4,"name":1,"z":2})"
                                                 "\n");
    // With sorting off the list is ignored as well, and the keys keep the order in which the
    // dictionary was built.
    EXPECT_EQ(written(keys, std::nullopt, false, order), R"({"name":1,"z":2,"a":3,"id":4})"
                                                         "\n");
    // Listed names missing from a dictionary leave no gap; canonical text order for the rest.
    const AnyObject accents(NSDictionary{{"\u00e9", AnyObject(1)},
                                         {"f", AnyObject(2)},
                                         {"e\u0301x", AnyObject(3)},
                                         {"id", AnyObject(4)}});
    // Keys compare as if composed: e followed by U+0301 counts as U+00E9, which comes after f
    // (U+0066). By raw bytes that key would start with e and land before f. It follows the single
    // é because it is one letter longer, and it is still written in its original, uncomposed form.
    EXPECT_EQ(written(accents, std::nullopt, true, std::vector<std::string>{"zz", "id"}),
              "{\"id\":4,\"f\":2,\"\u00e9\":1,\"e\u0301x\":3}\n");
    EXPECT_EQ(Json(keys).makeStringJsonWriter(std::nullopt, order),
              R"({"id":4,"name":1,"a":3,"z":2})"
              "\n");
}

TEST(JsonWriter, NumbersBooleansAndNulls) {
    // Booleans must stay apart from the numbers 1 and 0, while 1.0 loses its point. The largest
    // 64-bit value must not pass through a double, which would round it up to
    // 18446744073709551616. An 8-bit 1 prints as a number, not as a character, and an empty
    // optional gives null just like an empty object.
    const AnyObject values(NSArray{
        AnyObject(true), AnyObject(false), AnyObject(1), AnyObject(0), AnyObject(1.0),
        AnyObject(12.5), AnyObject(1e-05), AnyObject(std::numeric_limits<std::uint64_t>::max()),
        AnyObject(plat::NSNumber(std::int8_t{1})), AnyObject(), std::nullopt,
        AnyObject(JsonWriter::kTrue()), AnyObject(JsonWriter::kFalse())});
    EXPECT_EQ(written(values, std::nullopt),
              "[true,false,1,0,1,12.5,1e-05,18446744073709551615,1,null,null,true,false]\n");
}

TEST(JsonWriter, TextsParseBackEqual) {
    // The explicit length keeps the text from ending at its embedded NUL. It is 17 because it
    // counts the literal's sixteen characters and its closing NUL, so this text also ends with
    // one.
    const std::vector<std::string> texts{
        "quote \" and \\ backslash",
        "line\nfeed\rcarriage\ttab\b\f",
        std::string("nul \0 and \x1f unit", 17),
        "\u2028 line separator \u2029",
        "emoji 😀👩🏽‍🚀 and é",
        "slash / stays",
        "",
    };
    for (const auto& text : texts) {
        // Each text serves as key and as value, because both have to be escaped.
        const AnyObject root(NSDictionary{{text, AnyObject(NSArray{AnyObject(text)})}});
        for (const auto& indent :
             {std::optional<std::string>(), std::optional<std::string>("\t")}) {
            const std::string out = written(root, indent);
            const auto parsed = nlohmann::json::parse(out);
            // Asserted before indexing, since looking up a missing key with [] would add it to the
            // parsed value and blur the cause.
            ASSERT_TRUE(parsed.contains(text)) << out;
            EXPECT_EQ(parsed[text][0].get<std::string>(), text) << out;
        }
    }
}

TEST(JsonWriter, WhatItRefuses) {
    using Case = JsonWriter::Lrror::Case;
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(plat::Date{0})})), Case::invalidValue);
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(std::numeric_limits<double>::quiet_NaN())})),
              Case::invalidValue);
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(std::numeric_limits<double>::infinity())})),
              Case::invalidValue);
    EXPECT_EQ(failure(AnyObject(
                  NSArray{AnyObject(plat::NSAnyKeyDictionary({{AnyObject(1), AnyObject("x")}}))})),
              Case::dictionaryWithNoStringKey);
    // JSON is UTF-8: a text or key that is not would make a file no reader takes.
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject("cut \xC3")})), Case::invalidValue);
    // The bad text lies an array deeper here, so the error has to come up through the nested
    // levels.
    EXPECT_EQ(failure(AnyObject(NSDictionary{{"k", AnyObject(NSArray{AnyObject("\xFF")})}})),
              Case::invalidValue);
    // C0 AF is an overlong form, which UTF-8 forbids. A key that isn't valid text is reported as a
    // missing string key, not as an invalid value.
    EXPECT_EQ(failure(AnyObject(NSDictionary{{"ok", AnyObject(1)}, {"\xC0\xAF", AnyObject(2)}})),
              Case::dictionaryWithNoStringKey);
    // Only an array or a dictionary may be the root; a bare text, number or null is refused,
    // though each is accepted inside one.
    EXPECT_EQ(failure(AnyObject("text")), Case::invalidRootObject);
    EXPECT_EQ(failure(AnyObject(5)), Case::invalidRootObject);
    EXPECT_EQ(failure(AnyObject()), Case::invalidRootObject);

    // The first array counts as one level and the loop adds 511, which makes 512, the deepest
    // nesting accepted. One more level is refused as an invalid value.
    AnyObject deep(NSArray{});
    for (int i = 1; i < 512; ++i)
        deep = AnyObject(NSArray{deep});
    EXPECT_EQ(written(deep, std::nullopt), std::string(512, '[') + std::string(512, ']') + "\n");
    EXPECT_EQ(failure(AnyObject(NSArray{deep})), Case::invalidValue);

    // That this input throws is checked at the top of the test; here the message and the offending
    // object carried by the error are what count.
    try {
        written(AnyObject(NSArray{AnyObject(plat::Date{0})}), std::nullopt);
    } catch (const JsonWriter::Lrror& error) {
        EXPECT_EQ(error.textualForm(), "invalidValue(value: <Date 0.0>)");
        EXPECT_TRUE(error.object().foreignAs<plat::Date>());
    }
}

TEST(JsonWriter, DestAccumulates) {
    // One writer, several calls: each result holds everything written so far, with a line break
    // closing each document.
    JsonWriter writer(std::nullopt, true);
    writer.string(AnyObject(NSArray{AnyObject(1)}));
    EXPECT_EQ(writer.string(AnyObject(NSArray{AnyObject(2)})), "[1]\n[2]\n");
    // The error strikes inside an array, yet depth and line prefix must be back at their starting
    // values afterwards.
    EXPECT_THROW(writer.string(AnyObject(NSArray{AnyObject(plat::Date{0})})), JsonWriter::Lrror);
    EXPECT_EQ(writer.depth(), 0);
    EXPECT_EQ(writer.linePrefix(), "");
    EXPECT_EQ(writer.sortKeyOrder_customOrderDictionary(), std::nullopt);
    // The list becomes a map from key to position, id to 0 and name to 1. A writer without a list
    // has no map at all, not an empty one.
    const JsonWriter ordered("\t", true, std::vector<std::string>{"id", "name"});
    EXPECT_EQ(ordered.sortKeyOrder_customOrderDictionary()->at("name"), 1);
    EXPECT_EQ(ordered.sortKeyOrder_customOrderDictionary()->at("id"), 0);
}
