/*
 * Runs JSON text through JSONSerialization in both directions and checks the AnyObject trees in
 * between. The helpers read, write and nested build the inputs, and readFailure turns a thrown
 * NSError into its description, so that a case can compare plain strings. Reading and writing
 * share a nesting limit of 512, which the tests probe from both sides. The last two tests leave
 * JSON writing aside: they cover the copy-on-write storage of the containers and the deep equality
 * of trees, mostly on trees made by read.
 */
#include "platform/foundation/JSONSerialization.hpp"

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using plat::AnyObject;
using plat::Data;
using plat::JSONSerialization;
using plat::NSArray;
using plat::NSDictionary;
using plat::NSNumber;
using Reading = plat::JSONSerialization::ReadingOptions;
using Writing = plat::JSONSerialization::WritingOptions;

namespace {

// Fragments are allowed by default here so that tests can read a bare value; readFailure passes
// its own default, none, and is therefore stricter.
AnyObject read(std::string_view text, Reading options = Reading::fragmentsAllowed) {
    return JSONSerialization::jsonObject(Data::fromString(text), options);
}

std::string write(const AnyObject& object, Writing options = Writing::none) {
    // The view points into a temporary Data that dies with this statement, so the text is copied
    // out before returning.
    return std::string(JSONSerialization::data(object, options).asStringView());
}

// Depth counts the arrays: nested(2, "1") gives [[1]], and nested(2) gives [[]], whose innermost
// array is empty.
std::string nested(int depth, std::string_view inner = "") {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
}

// The description of the error the read throws; empty when it does not throw.
std::string readFailure(std::string_view text, Reading options = Reading::none) {
    try {
        read(text, options);
    } catch (const plat::NSError& error) {
        // Domain and code are checked here, so each case that goes through this helper covers them
        // too. An exception of another type is not caught and fails the calling test.
        EXPECT_EQ(error.domain(), plat::NSCocoaErrorDomain);
        EXPECT_EQ(error.code(), 3840);
        return error.localizedDescription();
    }
    return {};
}

} // namespace

TEST(JSONSerializationReading, NumbersBooleansAndNull) {
    const AnyObject root = read(R"([true, false, 1, -2, 18446744073709551615,
                                    18446744073709551616, 1.0, 2.5e3, null, "x"])");
    const NSArray& a = *root.array();
    ASSERT_EQ(a.count(), 10u);
    EXPECT_TRUE(a[0]->number()->isBoolean());
    EXPECT_TRUE(a[0]->number()->boolValue());
    EXPECT_FALSE(a[1]->number()->boolValue());
    // The type follows the spelling and the size. 18446744073709551615 is 2^64 - 1, too large for
    // a signed "q", so it becomes "Q"; one more no longer fits 64 bits and becomes a double. 1.0
    // stays a double although its value is whole.
    EXPECT_STREQ(a[2]->number()->objCType(), "q");
    EXPECT_FALSE(a[2]->number()->isBoolean());
    EXPECT_EQ(a[3]->number()->longLongValue(), -2);
    EXPECT_STREQ(a[4]->number()->objCType(), "Q");
    EXPECT_EQ(a[4]->number()->unsignedLongLongValue(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_STREQ(a[5]->number()->objCType(), "d");
    EXPECT_STREQ(a[6]->number()->objCType(), "d");
    EXPECT_EQ(a[7]->number()->doubleValue(), 2500);
    EXPECT_TRUE(a[8]->isNull());
    EXPECT_EQ(*a[9]->string(), "x");
}

TEST(JSONSerializationReading, MembersKeepTheTextOrderAndTheLastValueOfARepeatedKey) {
    const AnyObject root = read(R"({"z": 1, "a": 2, "z": 3, "m": 4})");
    const NSDictionary& d = *root.dictionary();
    // Four members give three entries: the second "z" replaces the value in the place of the
    // first, so "z" stays at index 0 and now holds 3.
    ASSERT_EQ(d.count(), 3u);
    EXPECT_EQ(d.entry(0).first, "z");
    EXPECT_EQ(d.entry(0).second->number()->longLongValue(), 3);
    EXPECT_EQ(d.entry(1).first, "a");
    EXPECT_EQ(d.entry(2).first, "m");
}

TEST(JSONSerializationReading, LargeDictionariesFindEveryKey) {
    std::string text = "{";
    for (int i = 0; i < 1000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    // Repeats a key after a thousand others: the new value must land in the old entry. The count
    // stays 1000 and k999 keeps position 999, so nothing was appended or moved.
    text += ",\"k7\":-7}";
    const AnyObject root = read(text);
    const NSDictionary& d = *root.dictionary();
    ASSERT_EQ(d.count(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(d.find("k" + std::to_string(i))->value().number()->longLongValue(),
                  i == 7 ? -7 : i);
    EXPECT_EQ(d.find("k1000"), nullptr);
    EXPECT_EQ(*d.position("k999"), 999u);
}

TEST(JSONSerializationReading, FragmentsNeedTheOption) {
    EXPECT_EQ(read("42").number()->longLongValue(), 42);
    EXPECT_EQ(*read(" \"x\" ").string(), "x");
    // The same texts as above, now read without the option, are refused.
    EXPECT_NE(readFailure("42"), "");
    EXPECT_NE(readFailure("\"x\""), "");
    // A leading UTF-8 byte order mark, the three bytes EF BB BF, is skipped, and so is the space
    // after it.
    EXPECT_EQ(readFailure("\xEF\xBB\xBF [1]"), "");
    EXPECT_EQ(readFailure(nested(512)), "");
}

TEST(JSONSerializationReading, BadInputIsAnErrorNamingTheByteOffset) {
    struct Case {
        std::string text;
        std::string offset;
    };
    // Offsets count bytes from 0. In {"a": tru} the brace at 9 is the byte that breaks the
    // literal, while [1e400] names the start of the number, 1. nested(513) fails at 512, the index
    // of its 513th bracket. Text that breaks off reports its last byte ("[1, 2" is 6 bytes long
    // and gives 5), but blank text reports its length. Texts holding a NUL need the explicit
    // length, or the string would end there.
    const std::vector<Case> cases{
        {"", "0"},
        {"   ", "3"},
        {"[1, 2", "5"},
        {"[1, 2]]", "6"},
        {"[1] x", "4"},
        {"{\"a\": tru}", "9"},
        {"[\"\xC3\x28\"]", "3"},
        {"[\"\xFF\"]", "2"},
        {"[\"\\ud800\"]", "8"},
        {"[\"\\ud800x\"]", "8"},
        {std::string("[1,\0 2]", 7), "3"},
        {std::string("[\"a\0b\"]", 7), "3"},
        {"[\"a\nb\"]", "3"},
        {"[1e400]", "1"},
        {"[-1e400]", "1"},
        {"{\"a\" 1}", "5"},
        {"[01]", "2"},
        {nested(513), "512"},
        {nested(600, "1"), "512"},
        {"[1,]", "3"},
        // A NUL ends the text for the parser: the rest is trailing garbage all the same.
        {std::string("[1]\0xyz", 7), "3"},
        {std::string("[1]\0", 4), "3"},
        {std::string("{\"a\": 1}  \0", 11), "10"},
    };
    for (const auto& c : cases) {
        const std::string failure = readFailure(c.text);
        EXPECT_NE(failure, "") << c.text;
        // The colon closes the number, so an expected offset of 1 does not match a message that
        // says 12.
        EXPECT_NE(failure.find("at byte offset " + c.offset + ":"), std::string::npos)
            << c.text << " -> " << failure;
    }
    EXPECT_NE(readFailure(nested(513)).find("nesting deeper than 512"), std::string::npos);
    EXPECT_NE(readFailure("[1e400]").find("overflow"), std::string::npos);
}

TEST(JSONSerializationReading, RefusesTextOverTheSizeLimitBeforeParsing) {
    // One byte over the limit, yet well-formed: an array holding nothing but spaces. Only its
    // length can be the reason for the error.
    std::vector<std::uint8_t> bytes(JSONSerialization::maximumLength + 1, ' ');
    bytes.front() = '[';
    bytes.back() = ']';
    try {
        JSONSerialization::jsonObject(Data(std::move(bytes)));
        FAIL() << "no error";
    } catch (const plat::NSError& error) {
        EXPECT_NE(error.localizedDescription().find("longer than 256 MiB"), std::string::npos);
    }
}

TEST(JSONSerializationWriting, TheJsonEncodersLayout) {
    const AnyObject tree(NSDictionary{
        {"b", AnyObject(NSArray{AnyObject(std::int64_t{1}), AnyObject(true), AnyObject()})},
        {"a/", AnyObject(2.5)},
        {"c", AnyObject(NSDictionary{})},
        {"d", AnyObject(NSArray{})},
    });
    // Without options, members keep the order of insertion, slashes are escaped and no spaces are
    // written.
    EXPECT_EQ(write(tree), R"({"b":[1,true,null],"a\/":2.5,"c":{},"d":[]})");
    EXPECT_EQ(write(tree, Writing::sortedKeys | Writing::withoutEscapingSlashes),
              R"({"a/":2.5,"b":[1,true,null],"c":{},"d":[]})");
    EXPECT_EQ(write(tree, Writing::prettyPrinted | Writing::sortedKeys),
              "{\n  \"a\\/\" : 2.5,\n  \"b\" : [\n    1,\n    true,\n    null\n  ],\n"
              "  \"c\" : {},\n  \"d\" : []\n}");
    EXPECT_EQ(write(AnyObject("x"), Writing::fragmentsAllowed), "\"x\"");
    // A double with a whole value is written without a fraction, so reading it back would give an
    // integer.
    EXPECT_EQ(write(AnyObject(1.0), Writing::fragmentsAllowed), "1");
}

TEST(JSONSerializationWriting, AgreesWithTheJsonEncoder) {
    const AnyObject tree = read(R"({"z": [1, 0.1, 1e300, -2, "a\"\\/\u0001é😀"], "a": false})");
    plat::JSONEncoder encoder;
    encoder.outputFormatting = plat::JSONEncoder::OutputFormatting::prettyPrinted |
                               plat::JSONEncoder::OutputFormatting::sortedKeys;
    // The encoder needs its own kind of tree, so the default output is parsed by JSONDecoder
    // first. The test thus also needs that output to be readable.
    const auto coded = plat::JSONDecoder::parse(JSONSerialization::data(tree));
    EXPECT_EQ(write(tree, Writing::prettyPrinted | Writing::sortedKeys),
              encoder.write(*coded).asStringView());
}

TEST(JSONSerializationWriting, RefusesWhatJsonCannotHold) {
    // Returns the description of the write error, or an empty text when the object was written.
    // Write errors carry code 3852, where read errors carry 3840.
    const auto failure = [](const AnyObject& object, Writing options = Writing::none) {
        try {
            write(object, options);
        } catch (const plat::NSError& error) {
            EXPECT_EQ(error.code(), 3852);
            return error.localizedDescription();
        }
        return std::string();
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(nan)})),
              "Invalid number value (NaN) in JSON write.");
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(-inf)})),
              "Invalid number value (infinite) in JSON write.");
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject(plat::Date{0})})),
              "Invalid type in JSON write (Date).");
    // An empty slot is not a null: std::nullopt is refused here, while a default AnyObject() is
    // written as null inside a container.
    EXPECT_EQ(failure(AnyObject(NSArray{std::nullopt})), "Invalid value in JSON write (nil).");
    EXPECT_EQ(failure(AnyObject(plat::NSAnyKeyDictionary({{AnyObject(1), AnyObject(2)}}))),
              "Invalid (non-string) key in JSON dictionary.");
    EXPECT_EQ(failure(AnyObject("x")), "Invalid top-level type in JSON write (NSString).");
    // JSON is UTF-8: bytes that are not would make a text no reader takes.
    EXPECT_EQ(failure(AnyObject(NSArray{AnyObject("a\xC3")})),
              "Invalid string (not UTF-8) in JSON write.");
    EXPECT_EQ(failure(AnyObject("\xFF"), Writing::fragmentsAllowed),
              "Invalid string (not UTF-8) in JSON write.");
    // ED A0 80 has the form of a three-byte sequence but encodes the surrogate U+D800, which UTF-8
    // forbids.
    EXPECT_EQ(
        failure(AnyObject(NSDictionary{{"ok", AnyObject(1)}, {"\xED\xA0\x80", AnyObject(2)}})),
        "Invalid (non-UTF-8) key in JSON dictionary.");
    EXPECT_EQ(failure(AnyObject()), "Invalid top-level type in JSON write (NSNull).");
    EXPECT_EQ(failure(read(nested(512))), "");
    AnyObject deep = read(nested(512));
    // Wrapping the tree once more makes 513 levels, one more than the writer takes. It has to be
    // built this way because the reader refuses such a text.
    deep = AnyObject(NSArray{deep});
    EXPECT_NE(failure(deep).find("nesting deeper than 512"), std::string::npos);
    // A dictionary whose keys are all texts is written like any other.
    EXPECT_EQ(write(AnyObject(plat::NSAnyKeyDictionary({{AnyObject("k"), AnyObject(2)}}))),
              R"({"k":2})");
}

TEST(AnyObject, CopiesShareContainersUntilOneChanges) {
    NSArray a{AnyObject(1), AnyObject(NSArray{AnyObject(2)})};
    NSArray b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));
    // The append gives b its own storage first, so a keeps its two elements.
    b.append(AnyObject(3));
    EXPECT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(b.count(), 3u);
    // The nested array was not copied with its parent.
    EXPECT_TRUE(a[1]->array()->sharesStorageWith(*b[1]->array()));

    NSDictionary d{{"k", AnyObject(1)}};
    NSDictionary e = d;
    e.set("k", AnyObject(2));
    EXPECT_EQ(d.find("k")->value().number()->longLongValue(), 1);
    EXPECT_EQ(e.find("k")->value().number()->longLongValue(), 2);
}

TEST(AnyObject, DeepEquality) {
    const auto equal = [](std::string_view a, std::string_view b) {
        return plat::isEqual(read(a), read(b));
    };
    // Numbers compare by value, so 1 equals 1.0, and below even true equals 1. Dictionaries
    // compare without regard to order.
    EXPECT_TRUE(equal("[1, [2, {\"a\": null}]]", "[1.0, [2, {\"a\": null}]]"));
    EXPECT_TRUE(equal("{\"a\": 1, \"b\": 2}", "{\"b\": 2, \"a\": 1}"));
    EXPECT_TRUE(equal("[true]", "[1]"));
    EXPECT_FALSE(equal("[1]", "[1, 2]"));
    EXPECT_FALSE(equal("{\"a\": 1}", "{\"b\": 1}"));
    // Both texts show as é, but one is e with a combining accent and the other a single code
    // point; strings are not normalized before comparing.
    EXPECT_FALSE(equal("[\"e\\u0301\"]", "[\"\\u00e9\"]"));
    // Equality treats an empty slot and a null alike, although the writer tells them apart.
    EXPECT_TRUE(plat::isEqual(AnyObject(NSArray{std::nullopt}), AnyObject(NSArray{AnyObject()})));
    EXPECT_TRUE(plat::isEqual(AnyObject(plat::Date{5}), AnyObject(plat::Date{5})));
    EXPECT_FALSE(plat::isEqual(AnyObject(plat::Date{5}), AnyObject(plat::Date{6})));
    struct Custom {};
    // A type without an equality operator still fits in an AnyObject, but two separate values of
    // it are unequal.
    EXPECT_FALSE(plat::isEqual(AnyObject(Custom{}), AnyObject(Custom{})));
    AnyObject deep = read(nested(512));
    EXPECT_TRUE(plat::isEqual(deep, read(nested(512))));
    // At 513 levels two separately built trees count as unequal although their contents match: the
    // walk has a depth limit too.
    deep = AnyObject(NSArray{deep});
    const AnyObject alike(NSArray{read(nested(512))});
    EXPECT_FALSE(plat::isEqual(deep, alike));
    // The same storage is equal without a walk.
    EXPECT_TRUE(plat::isEqual(deep, deep));
}
