/*
 * Pins the exact text the JSON encoder writes, and the values and errors the decoder gives back,
 * mostly by encoding a value, comparing the text and decoding that same text again. Behaviour is
 * chosen by strategy fields set on an encoder or decoder before the call, so a test that needs
 * other than the defaults builds its own. One sample record goes through the ordering, formatting
 * and key conversion tests. The second half runs one table of limit cases through both the plain
 * text parser and the decoder, so that the two cannot drift apart on nesting depth or NUL bytes.
 */
#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/JSONText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using plat::Data;
using plat::DecodingError;
using plat::JSONDecoder;
using plat::JSONEncoder;

std::string text(const Data& data) {
    return std::string(data.asStringView());
}
Data json(std::string_view text) {
    return Data::fromString(text);
}

struct Settings {
    std::string userName;
    bool isEnabled = false;
    std::vector<std::optional<bool>> flags;
    std::map<std::string, int> counts;
    plat::Date lastRunDate;
    friend bool operator==(const Settings&, const Settings&) = default;
    // The order of these calls is the order of the keys in compact output, so moving a line
    // changes the text expected below. The key names must match those in decode.
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(userName, "userName");
        c.encode(isEnabled, "isEnabled");
        c.encode(flags, "flags");
        c.encode(counts, "counts");
        c.encode(lastRunDate, "lastRunDate");
    }
    static Settings decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        // The braces fill the members by position, so this list has to follow the order in which
        // the fields are declared.
        return {c.decode<std::string>("userName"), c.decode<bool>("isEnabled"),
                c.decode<std::vector<std::optional<bool>>>("flags"),
                c.decode<std::map<std::string, int>>("counts"),
                c.decode<plat::Date>("lastRunDate")};
    }
};

// The slash needs escaping, the flags hold a null, and the counts are listed out of order:
// std::map sorts them by byte, so "Alpha" is written before "zeta" even when key sorting is off.
// 0.25 is exact in binary, so it prints without stray digits.
const Settings sample{"a/b", true, {true, std::nullopt}, {{"zeta", 1}, {"Alpha", 2}}, {0.25}};

TEST(JSONCodingTest, CompactOutputKeepsEncodingOrder) {
    EXPECT_EQ(text(JSONEncoder().encode(sample)),
              R"({"userName":"a\/b","isEnabled":true,"flags":[true,null],)"
              R"("counts":{"Alpha":2,"zeta":1},"lastRunDate":0.25})");
}

// Pretty output indents by two spaces a level and puts a space on both sides of the colon. Sorting
// moves "counts" to the front, although userName is encoded first.
TEST(JSONCodingTest, PrettySortedOutputIsExact) {
    JSONEncoder encoder;
    encoder.outputFormatting =
        JSONEncoder::OutputFormatting::prettyPrinted | JSONEncoder::OutputFormatting::sortedKeys;
    Settings value = sample;
    // Emptied so that the expected text also covers an object without members, which stays on one
    // line as {}.
    value.counts.clear();
    const std::string expected = "{\n"
                                 "  \"counts\" : {},\n"
                                 "  \"flags\" : [\n"
                                 "    true,\n"
                                 "    null\n"
                                 "  ],\n"
                                 "  \"isEnabled\" : true,\n"
                                 "  \"lastRunDate\" : 0.25,\n"
                                 "  \"userName\" : \"a\\/b\"\n"
                                 "}";
    EXPECT_EQ(text(encoder.encode(value)), expected);
    // The same encoder runs several times here, so anything left over from one call would show up
    // as a difference in the next.
    EXPECT_EQ(encoder.encode(value), encoder.encode(value));
    EXPECT_EQ(JSONDecoder().decode<Settings>(encoder.encode(value)), value);
}

TEST(JSONCodingTest, SlashesAndControlCharacters) {
    JSONEncoder encoder;
    // Newline and tab have short escapes, byte 1 takes the four-digit form, and the two UTF-8
    // bytes of é pass through unescaped. The slash is escaped by default, which JSON allows but
    // does not require.
    EXPECT_EQ(text(encoder.encode(std::string("a/b\n\t\x01\xC3\xA9\\"))),
              "\"a\\/b\\n\\t\\u0001\xC3\xA9\\\\\"");
    encoder.outputFormatting = JSONEncoder::OutputFormatting::withoutEscapingSlashes;
    EXPECT_EQ(text(encoder.encode(std::string("a/b"))), "\"a/b\"");
}

TEST(JSONCodingTest, FloatingNumbersUseShortestDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{1.0, "1"},      {0.1, "0.1"},         {-2.5, "-2.5"}, {1e17, "1e+17"},
                          {1e-7, "1e-07"}, {123456.0, "123456"}, {-0.0, "-0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(JSONEncoder().encode(c.value)), c.text) << c.value;
        EXPECT_EQ(JSONDecoder().decode<double>(json(c.text)), c.value) << c.text;
    }
    // A float has to be formatted at its own precision: 0.1f widened to double first would print
    // as 0.10000000149011612.
    EXPECT_EQ(text(JSONEncoder().encode(0.1f)), "0.1");
    EXPECT_EQ(text(JSONEncoder().encode(std::vector<float>{3.0f, 1.5f})), "[3,1.5]");
}

// JSON has no number for infinity or NaN. By default both directions refuse them, and a strategy
// must name the strings that stand in for them.
TEST(JSONCodingTest, NonConformingFloats) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(JSONEncoder().encode(std::nan("")), plat::EncodingError);
    // Caught by hand because the path is checked as well as the type; FAIL() keeps a call that
    // does not throw from passing.
    try {
        JSONEncoder().encode(std::map<std::string, double>{{"x", -inf}});
        FAIL();
    } catch (const plat::EncodingError& error) {
        EXPECT_EQ(plat::describeCodingPath(error.codingPath()), "x");
    }
    JSONEncoder encoder;
    // The strings are given in the order positive infinity, negative infinity, NaN. The 1 in the
    // list below shows that finite numbers are still written as numbers.
    encoder.nonConformingFloatEncodingStrategy =
        JSONEncoder::NonConformingFloatEncodingStrategy::convertToString("+Inf", "-Inf", "NaN");
    EXPECT_EQ(text(encoder.encode(std::vector<double>{inf, -inf, std::nan(""), 1})),
              R"(["+Inf","-Inf","NaN",1])");

    JSONDecoder decoder;
    EXPECT_EQ(JSONDecoder().decode<std::vector<double>>(json("[1]")), std::vector<double>{1});
    EXPECT_THROW(decoder.decode<double>(json(R"("+Inf")")), DecodingError);
    decoder.nonConformingFloatDecodingStrategy =
        JSONDecoder::NonConformingFloatDecodingStrategy::convertFromString("+Inf", "-Inf", "NaN");
    EXPECT_EQ(decoder.decode<double>(json(R"("-Inf")")), -inf);
    // NaN is not equal to itself, so isnan is the only usable check. Decoding as float shows that
    // the strategy is not limited to double.
    EXPECT_TRUE(std::isnan(decoder.decode<float>(json(R"("NaN")"))));
    // With the strategy set, a string other than the three configured ones is still an error
    // rather than some default number.
    EXPECT_THROW(decoder.decode<double>(json(R"("other")")), DecodingError);
}

// 0xFF never occurs in UTF-8, C3 and E2 82 stop short of their last byte, and ED A0 80 would spell
// a surrogate, which UTF-8 forbids. A bad value is reported at its own path, such as "[1]", while
// a bad key is reported at the path of the object holding it, here the empty root path.
TEST(JSONCodingTest, TextThatIsNotUtf8IsRefusedWithItsPath) {
    struct Case {
        const char* what;
        // Held as a function so that the throw happens inside the try block below and not while
        // the table is being built.
        std::function<Data()> encode;
        const char* path;
        const char* refused;
    };
    const Case cases[] = {
        {"a top-level string", [] { return JSONEncoder().encode(std::string("a\xFF")); }, "",
         "a string"},
        {"a string cut inside a character",
         [] {
             return JSONEncoder().encode(std::map<std::string, std::string>{{"k", "\xC3"}});
         },
         "k", "a string"},
        {"an element",
         [] {
             return JSONEncoder().encode(std::vector<std::string>{"ok", "\xE2\x82"});
         },
         "[1]", "a string"},
        {"a key",
         [] {
             return JSONEncoder().encode(std::map<std::string, int>{{"\xED\xA0\x80", 1}});
         },
         "", "a key"},
    };
    for (const Case& c : cases) {
        try {
            c.encode();
            ADD_FAILURE() << c.what << ": written";
        } catch (const plat::EncodingError& error) {
            EXPECT_EQ(plat::describeCodingPath(error.codingPath()), c.path) << c.what;
            EXPECT_EQ(error.debugDescription(),
                      std::string("Unable to encode ") + c.refused + " that is not UTF-8 in JSON.")
                << c.what;
        }
    }
}

TEST(JSONCodingTest, SnakeCaseConversions) {
    // A run of capitals is one word, except that its last capital starts the next word when a
    // lower-case letter follows: myURLValue splits into my, URL and Value, and ABc into A and Bc.
    // A run that reaches the end, as in URL, stays whole.
    const std::pair<const char*, const char*> toSnake[] = {{"userName", "user_name"},
                                                           {"myURLValue", "my_url_value"},
                                                           {"URL", "url"},
                                                           {"getHTTPResponse", "get_http_response"},
                                                           {"ABc", "a_bc"},
                                                           {"isEnabled", "is_enabled"},
                                                           {"already_snake", "already_snake"},
                                                           {"a", "a"},
                                                           {"lastRunDate", "last_run_date"},
                                                           {"", ""}};
    for (const auto& [camel, snake] : toSnake)
        EXPECT_EQ(plat::convertToSnakeCase(camel), snake) << camel;
    // Underscores at either end are kept, and those between words are dropped however many there
    // are, so a__b becomes aB. This does not undo the other conversion: myURLValue becomes
    // my_url_value and comes back as myUrlValue.
    const std::pair<const char*, const char*> fromSnake[] = {{"user_name", "userName"},
                                                             {"my_url_value", "myUrlValue"},
                                                             {"_private_key_", "_privateKey_"},
                                                             {"plain", "plain"},
                                                             {"__", "__"},
                                                             {"a__b", "aB"}};
    for (const auto& [snake, camel] : fromSnake)
        EXPECT_EQ(plat::convertFromSnakeCase(snake), camel) << snake;
}

// Field names go through the key strategy, but the keys of a std::map are data and must survive as
// they are, so "someKey" is not rewritten.
TEST(JSONCodingTest, SnakeCaseStrategiesLeaveDictionaryKeysAlone) {
    JSONEncoder encoder;
    encoder.keyEncodingStrategy = JSONEncoder::KeyEncodingStrategy::convertToSnakeCase();
    Settings value = sample;
    value.userName = "x";
    value.counts = {{"someKey", 1}};
    const Data encoded = encoder.encode(value);
    EXPECT_EQ(text(encoded), R"({"user_name":"x","is_enabled":true,"flags":[true,null],)"
                             R"("counts":{"someKey":1},"last_run_date":0.25})");
    JSONDecoder decoder;
    decoder.keyDecodingStrategy = JSONDecoder::KeyDecodingStrategy::convertFromSnakeCase();
    EXPECT_EQ(decoder.decode<Settings>(encoded), value);
    // Without the strategy the decoder looks for "userName", finds only "user_name", and throws
    // instead of filling in a default.
    EXPECT_THROW(JSONDecoder().decode<Settings>(encoded), DecodingError);
}

TEST(JSONCodingTest, CustomKeyStrategySeesThePath) {
    JSONEncoder encoder;
    // The function gets the whole path with the key being converted at its end, so the outer key
    // sees size 1 and the inner one size 2, giving "1in" and "2x".
    encoder.keyEncodingStrategy =
        JSONEncoder::KeyEncodingStrategy::custom([](const plat::CodingPath& path) {
            return std::to_string(path.size()) + path.back().stringValue;
        });
    struct Outer {
        void encode(plat::Encoder& encoder) const {
            auto c = encoder.container();
            // The nested container is a temporary, so what is written through it must reach the
            // parent object even though the handle is gone when the statement ends.
            c.nestedContainer("in").encode(1, "x");
        }
        static Outer decode(plat::Decoder&) { return {}; }
    };
    EXPECT_EQ(text(encoder.encode(Outer{})), R"({"1in":{"2x":1}})");
}

TEST(JSONCodingTest, DateStrategies) {
    const plat::Date date = plat::Date::fromTimeIntervalSince1970(1700000000.5);
    struct Case {
        JSONEncoder::DateEncodingStrategy encode;
        JSONDecoder::DateDecodingStrategy decode;
        const char* text;
        // Kept apart from the input because ISO 8601 text is written in whole seconds: the half
        // second is dropped there, while the three numeric forms return it exactly.
        plat::Date decoded;
    };
    // The reference date is 978,307,200 s after 1970, so 1700000000.5 becomes 721692800.5 in the
    // deferred form and 1700000000500 in milliseconds.
    const Case cases[] = {
        {JSONEncoder::DateEncodingStrategy::deferredToDate(),
         JSONDecoder::DateDecodingStrategy::deferredToDate(), "721692800.5", date},
        {JSONEncoder::DateEncodingStrategy::secondsSince1970(),
         JSONDecoder::DateDecodingStrategy::secondsSince1970(), "1700000000.5", date},
        {JSONEncoder::DateEncodingStrategy::millisecondsSince1970(),
         JSONDecoder::DateDecodingStrategy::millisecondsSince1970(), "1700000000500", date},
        {JSONEncoder::DateEncodingStrategy::iso8601(), JSONDecoder::DateDecodingStrategy::iso8601(),
         R"("2023-11-14T22:13:20Z")", plat::Date::fromTimeIntervalSince1970(1700000000)},
    };
    for (const auto& c : cases) {
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = c.encode;
        EXPECT_EQ(text(encoder.encode(date)), c.text);
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = c.decode;
        EXPECT_EQ(decoder.decode<plat::Date>(json(c.text)), c.decoded) << c.text;
    }
}

TEST(JSONCodingTest, ISO8601Texts) {
    EXPECT_EQ(plat::iso8601String(plat::Date{0}), "2001-01-01T00:00:00Z");
    // One second before 1970 must fall on the previous day, which a division rounding towards zero
    // would get wrong.
    EXPECT_EQ(plat::iso8601String(plat::Date::fromTimeIntervalSince1970(-1)),
              "1969-12-31T23:59:59Z");
    // 2000 is a leap year despite being a century, because it divides by 400.
    EXPECT_EQ(plat::iso8601String(plat::Date::fromTimeIntervalSince1970(951782400)),
              "2000-02-29T00:00:00Z");
    // The offset is subtracted to reach UTC: 01:00 at +01:00 and 23:30 the evening before at
    // -00:30 are both midnight on the reference date.
    EXPECT_EQ(plat::dateFromISO8601String("2001-01-01T01:00:00+01:00"), plat::Date{0});
    EXPECT_EQ(plat::dateFromISO8601String("2000-12-31T23:30:00-00:30"), plat::Date{0});
    // In order: no time, no zone, a leap day in a common year, month 13, hour 24, a fraction of a
    // second, a space for the T, and an offset without its colon. The parser returns an empty
    // optional for each instead of adjusting the value.
    for (const char* bad :
         {"2001-01-01", "2001-01-01T00:00:00", "2001-02-29T00:00:00Z", "2001-13-01T00:00:00Z",
          "2001-01-01T24:00:00Z", "2001-01-01T00:00:00.5Z", "2001-01-01 00:00:00Z",
          "2001-01-01T00:00:00+0100"})
        EXPECT_FALSE(plat::dateFromISO8601String(bad)) << bad;

    JSONDecoder decoder;
    decoder.dateDecodingStrategy = JSONDecoder::DateDecodingStrategy::iso8601();
    try {
        decoder.decode<std::vector<plat::Date>>(json(R"(["2001-01-01T00:00:00Z","soon"])"));
        FAIL();
    } catch (const DecodingError& error) {
        // A string of the right type with unreadable content counts as corrupted data, and the
        // path names the second element, not the whole array.
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(plat::describeCodingPath(error.codingPath()), "[1]");
    }
    // A default decoder wants a number.
    EXPECT_THROW(JSONDecoder().decode<plat::Date>(json(R"("2001-01-01T00:00:00Z")")),
                 DecodingError);
}

TEST(JSONCodingTest, FormattedAndCustomDates) {
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::formatted(
        [](plat::Date d) { return "t" + std::to_string(int(d.timeIntervalSinceReferenceDate)); });
    EXPECT_EQ(text(encoder.encode(plat::Date{5})), R"("t5")");
    JSONDecoder decoder;
    // An empty optional from the parsing function is turned into a DecodingError, as the "t6" case
    // shows.
    decoder.dateDecodingStrategy = JSONDecoder::DateDecodingStrategy::formatted(
        [](std::string_view s) -> std::optional<plat::Date> {
            if (s == "t5")
                return plat::Date{5};
            return std::nullopt;
        });
    EXPECT_EQ(decoder.decode<plat::Date>(json(R"("t5")")), plat::Date{5});
    EXPECT_THROW(decoder.decode<plat::Date>(json(R"("t6")")), DecodingError);

    // A custom strategy is handed the encoder itself, so it can write a whole object where the
    // other strategies write a single value.
    encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::custom(
        [](const plat::Date&, plat::Encoder& e) { e.container().encode(true, "custom"); });
    EXPECT_EQ(text(encoder.encode(plat::Date{1})), R"({"custom":true})");
}

TEST(JSONCodingTest, DataStrategies) {
    const Data bytes{1, 2, 255};
    JSONEncoder encoder;
    // The default is Base64: bytes 01 02 FF give AQL/, and the slash is then escaped like one in
    // any other string.
    EXPECT_EQ(text(encoder.encode(bytes)), R"("AQL\/")");
    encoder.dataEncodingStrategy = JSONEncoder::DataEncodingStrategy::deferredToData();
    EXPECT_EQ(text(encoder.encode(bytes)), "[1,2,255]");
    JSONDecoder decoder;
    decoder.dataDecodingStrategy = JSONDecoder::DataDecodingStrategy::deferredToData();
    EXPECT_EQ(decoder.decode<Data>(json("[1,2,255]")), bytes);
    // 256 does not fit a byte and must be refused, not wrapped round to 0.
    EXPECT_THROW(decoder.decode<Data>(json("[1,2,256]")), DecodingError);
}

} // namespace

namespace {

// Depth 2 gives [[]], so the depth equals the number of nested levels.
std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Depth 2 gives {"a":{"a":1}}; the number in the middle adds no level, so the depth compares
// directly with that of nestedArrays.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"a":)";
    return text + "1" + std::string(depth, '}');
}

// The limits every JSON reader shares: 512 levels and no more, and no NUL byte, which the JSON
// library would take for the end of the text.
struct TextCase {
    const char* what;
    std::string text;
    const char* refusal; // in the reason; nullptr when the text reads
};

const std::vector<TextCase>& textCases() {
    using namespace std::string_literals;
    // Built on the first call and shared by both tests. The s suffix on the NUL cases matters: a
    // std::string made from a plain literal would stop at the first NUL. The megabyte of brackets
    // is never closed, yet the reason must name the depth, not the missing ends. An escaped NUL is
    // read, since the limit concerns the raw byte.
    static const std::vector<TextCase> cases{
        {"512 arrays", nestedArrays(512), nullptr},
        {"513 arrays", nestedArrays(513), "nesting deeper than 512 levels"},
        {"512 objects", nestedObjects(512), nullptr},
        {"513 objects", nestedObjects(513), "nesting deeper than 512 levels"},
        {"a megabyte of brackets", std::string(1 << 20, '['), "nesting deeper than 512 levels"},
        {"a NUL after the value", "[1]\0xyz"s, "NUL"},
        {"a NUL at the end", "[1]\0"s, "NUL"},
        {"a NUL inside a string", "[\"a\0b\"]"s, "NUL"},
        {"an escaped NUL", R"(["a\u0000b"])", nullptr},
        {"other trailing garbage", "[1] xyz", "syntax error"},
    };
    return cases;
}

TEST(JSONTextTest, EveryTextIsReadUnderTheSharedLimits) {
    for (const auto& c : textCases()) {
        plat::JSONTextError error;
        const auto parsed = plat::parseJSONText<nlohmann::ordered_json>(c.text, &error);
        EXPECT_EQ(parsed.has_value(), c.refusal == nullptr) << c.what << ": " << error.reason;
        if (c.refusal) {
            EXPECT_NE(error.reason.find(c.refusal), std::string::npos)
                << c.what << ": " << error.reason;
        }
    }
    plat::JSONTextError error;
    // The length is passed explicitly, because a view made from the literal alone would end at the
    // NUL and read as a plain [1]. The offset counts bytes from zero, so 3 is the NUL itself.
    EXPECT_FALSE(plat::parseJSONText<nlohmann::json>(std::string_view("[1]\0xyz", 7), &error));
    EXPECT_EQ(error.offset, 3u);
    EXPECT_EQ(plat::parseJSONText<nlohmann::json>(R"({"a": [1, 2]})")->at("a").size(), 2u);
}

TEST(JSONCodingTest, TheDecoderReadsUnderTheSharedLimits) {
    for (const auto& c : textCases()) {
        try {
            const auto root = JSONDecoder::parse(json(c.text));
            EXPECT_EQ(c.refusal, nullptr) << c.what << " was read";
            EXPECT_NE(root, nullptr);
        } catch (const DecodingError& error) {
            // Has to be an ASSERT: for a case that should have been read, refusal is null, and
            // passing that to find below would be undefined behaviour.
            ASSERT_NE(c.refusal, nullptr) << c.what << ": " << error.what();
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

} // namespace
