/*
 * Checks that a value of one of seven kinds survives being stored as a single JSON string made of
 * its kind, an underscore and a raw text, such as "int_42". The tests follow the data in both
 * directions: builders write the raw text, JSON coding adds or splits off the kind, and typed
 * getters parse the raw text again. Casts and free parsers take loose text and accept only what
 * reads as the wanted kind. Lists and bit fields share the raw text with their separators, so the
 * death tests at the end cover values whose text would be ambiguous.
 */
#include "tolvane/coding/ComplexString.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using tz::ComplexString;
using tz::StringBitField;
using Kind = tz::ComplexStringKind;
using Texts = std::vector<std::string>;

namespace {

// 2024-03-01T12:00:00Z
const plat::Date march1 = plat::Date::fromTimeIntervalSince1970(1709294400);

// Encodes the whole vector, so expected texts carry the array brackets and quotes. The owning
// string is built in the same expression as the encoder's result, so the view is not used after
// that result is gone.
std::string json(const std::vector<ComplexString>& values) {
    return std::string(plat::JSONEncoder().encode(values).asStringView());
}

// Pastes the text between quotes without escaping it, so callers must pass no quote, backslash or
// control character. Whatever the decoder throws passes through to the caller, which the tests of
// refused texts rely on.
ComplexString decodedOne(const std::string& coded) {
    const auto values = plat::JSONDecoder().decode<std::vector<ComplexString>>(
        plat::Data::fromString("[\"" + coded + "\"]"));
    return values.at(0);
}

// Lets the encoder produce the JSON, so unlike decodedOne it does not depend on the text being
// free of characters that need escaping.
ComplexString throughJson(const ComplexString& value) {
    return plat::JSONDecoder()
        .decode<std::vector<ComplexString>>(plat::JSONEncoder().encode(std::vector{value}))
        .at(0);
}

// Joins the entries in index order, as in "a=0 b=1", so that one comparison covers order, count
// and truth of the keys. An empty field gives an empty string.
std::string keysAndValues(const StringBitField& field) {
    std::string out;
    for (std::int64_t i = 0; i < field.count(); ++i)
        out += (i > 0 ? " " : "") + field.keys()[static_cast<std::size_t>(i)] + "=" +
               (field.valueAt(i) ? "1" : "0");
    return out;
}

} // namespace

// Each row is taken from value to text and back. The rows fix the canonical forms: a whole double
// keeps its ".0", a date has three fraction digits, and n list texts are joined by n - 1
// separators, so {"", "a", ""} becomes "◊a◊". In a bit field the first argument holds the true
// keys and the second the false ones, which get a leading "!".
TEST(ComplexStringTest, BuildersWriteTheCanonicalTextAndCodeKindUnderscoreRaw) {
    const struct {
        ComplexString value;
        Kind kind;
        std::string raw;
    } cases[] = {
        {ComplexString::from("a_b"), Kind::string, "a_b"},
        {ComplexString::from(std::string("")), Kind::string, ""},
        {ComplexString::from(true), Kind::bool_, "true"},
        {ComplexString::from(false), Kind::bool_, "false"},
        {ComplexString::from(42), Kind::int_, "42"},
        {ComplexString::from(std::int64_t{-12}), Kind::int_, "-12"},
        {ComplexString::from(INT64_MIN), Kind::int_, "-9223372036854775808"},
        {ComplexString::from(1.0), Kind::double_, "1.0"},
        {ComplexString::from(0.1), Kind::double_, "0.1"},
        {ComplexString::from(0.5), Kind::double_, "0.5"},
        {ComplexString::from(1e-05), Kind::double_, "1e-05"},
        {ComplexString::from(INFINITY), Kind::double_, "inf"},
        {ComplexString::from(-INFINITY), Kind::double_, "-inf"},
        {ComplexString::from(NAN), Kind::double_, "nan"},
        {ComplexString::from(march1), Kind::date, "2024-03-01T12:00:00.000Z"},
        {ComplexString::from(march1.addingTimeInterval(0.25)), Kind::date,
         "2024-03-01T12:00:00.250Z"},
        {ComplexString::from(Texts{"a", "b"}), Kind::stringArray, "a◊b"},
        {ComplexString::from(Texts{"", "a", ""}), Kind::stringArray, "◊a◊"},
        {ComplexString::from(Texts{}), Kind::stringArray, ""},
        {ComplexString::from(StringBitField(Texts{"b"}, Texts{"a"})), Kind::stringBitField, "!a•b"},
        {ComplexString::from(StringBitField(Texts{"b", "c"}, Texts{"a"})), Kind::stringBitField,
         "!a•b•c"},
        {ComplexString::from(StringBitField()), Kind::stringBitField, ""},
        {ComplexString::from(StringBitField(Texts{}, Texts{""})), Kind::stringBitField, "!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.raw(), c.raw);
        // The underscore is written even when the raw text is empty: the empty list is coded as
        // "stringArray_", and the empty bit field as "stringBitField_".
        const std::string coded = std::string(tz::kindText(c.kind)) + "_" + c.raw;
        EXPECT_EQ(json({c.value}), "[\"" + coded + "\"]");
        // Equality compares kind and raw text, so the NAN row passes here although NaN is never
        // equal to itself as a number.
        EXPECT_EQ(decodedOne(coded), c.value);
    }
    // Each element carries its own kind, so one JSON array can mix kinds and still be decoded
    // without outside type information.
    EXPECT_EQ(json({ComplexString::from(42), ComplexString::from(true), ComplexString::from(0.5),
                    ComplexString::from(Texts{"a", "b"})}),
              "[\"int_42\",\"bool_true\",\"double_0.5\",\"stringArray_a◊b\"]");
}

// A getter for another kind gives nothing instead of converting: 42 is not readable as a double or
// as text. Callers who want a conversion have to cast from text with a kind.
TEST(ComplexStringTest, TypedGettersReadOnlyTheirOwnKind) {
    const auto number = ComplexString::from(42);
    EXPECT_EQ(number.value_int(), 42);
    EXPECT_EQ(number.value_bool(), std::nullopt);
    EXPECT_EQ(number.value_string(), std::nullopt);
    EXPECT_EQ(number.value_double(), std::nullopt);

    EXPECT_EQ(ComplexString::from("x").value_string(), "x");
    EXPECT_EQ(ComplexString::from(false).value_bool(), false);
    EXPECT_EQ(ComplexString::from(2.5).value_double(), 2.5);
    // NaN compares unequal to everything, so isnan is needed where the other doubles use plain
    // equality.
    EXPECT_TRUE(std::isnan(*ComplexString::from(NAN).value_double()));
    EXPECT_EQ(ComplexString::from(march1).value_date(), march1);
    EXPECT_EQ(ComplexString::from(Texts{"a", "", "b"}).value_stringArray(), (Texts{"a", "", "b"}));
    EXPECT_EQ(ComplexString::from(Texts{"a", "b"}).value_int(), std::nullopt);

    const auto field = ComplexString::from(StringBitField(Texts{"b", "c"}, Texts{"a"}));
    // The false key comes first because the field is read back from its sorted text "!a•b•c", not
    // from the order in which the keys were passed.
    EXPECT_EQ(keysAndValues(*field.value_stringBitField()), "a=0 b=1 c=1");
    EXPECT_EQ(field.value_stringArray(), std::nullopt);

    // A raw text set by hand that does not read as its kind.
    auto date = ComplexString::from(march1);
    // Setting the raw text neither checks it nor changes the kind. The mismatch only shows when
    // the typed getter tries to parse the text.
    date.setRaw("yesterday");
    EXPECT_EQ(date.value_date(), std::nullopt);
    EXPECT_EQ(date.kind(), Kind::date);
    // Decoding checks the kind but not what follows it, so "int_" and "bool_maybe" are accepted
    // and only their getters come back empty. Code that reads decoded values must expect this.
    EXPECT_EQ(decodedOne("int_").raw(), "");
    EXPECT_EQ(decodedOne("int_").value_int(), std::nullopt);
    EXPECT_EQ(decodedOne("bool_maybe").value_bool(), std::nullopt);
}

// An empty raw text stands for no entries at all. Two empty texts are still distinct from that,
// since they are written as a lone "◊".
TEST(ComplexStringTest, EmptyListsAndFieldsRoundTrip) {
    for (const Texts& texts :
         {Texts{}, Texts{"", "a"}, Texts{"a", ""}, Texts{"", ""}, Texts{"a_b", "c d"}}) {
        EXPECT_EQ(throughJson(ComplexString::from(texts)).value_stringArray(), texts);
    }
    // A single empty false key is written as "!" and so differs from the empty field. The false
    // key "!y" becomes "!!y"; only the first "!" is taken as the mark, which gives the key "!y"
    // back.
    const StringBitField fields[] = {
        StringBitField(),
        StringBitField(Texts{}, Texts{""}),
        StringBitField(Texts{"", "a"}, Texts{}),
        StringBitField(Texts{"x"}, Texts{"!y", "z"}),
    };
    for (const auto& field : fields) {
        const auto back = throughJson(ComplexString::from(field)).value_stringBitField();
        ASSERT_TRUE(back);
        // Both sides are compared in sorted form because storing sorts the keys, so the order in
        // the original need not survive the trip.
        EXPECT_EQ(back->makeString_sorted(","), field.makeString_sorted(","));
        EXPECT_EQ(back->count(), field.count());
    }
}

// Splitting at the first underscore works because no kind text contains one. Later underscores
// belong to the raw text: "string_a_b" gives the kind string and the raw text "a_b".
TEST(ComplexStringTest, DecodingSplitsAtTheFirstUnderscore) {
    const auto value = decodedOne("int_42");
    EXPECT_EQ(value.kind(), Kind::int_);
    EXPECT_EQ(value.raw(), "42");
    const auto text = decodedOne("string_a_b");
    EXPECT_EQ(text.kind(), Kind::string);
    EXPECT_EQ(text.raw(), "a_b");
    EXPECT_EQ(decodedOne("stringBitField_!a•b").value_stringBitField()->makeString(","), "!a,b");

    // A text with no underscore fails as a whole, while one with an underscore but no known kind
    // before it fails on the kind. "_5" belongs to the second group, as its kind is the empty
    // text, and so does "Int_5", as case matters.
    const struct {
        std::string coded;
        ComplexString::Lrror::Case error;
    } refused[] = {
        {"hello", ComplexString::Lrror::Case::invalidJsonComplexString},
        {"", ComplexString::Lrror::Case::invalidJsonComplexString},
        {"Int_5", ComplexString::Lrror::Case::invalidJsonComplexStringKind},
        {"_5", ComplexString::Lrror::Case::invalidJsonComplexStringKind},
        {"integer_5", ComplexString::Lrror::Case::invalidJsonComplexStringKind},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.coded);
        // Caught by hand because the error's case and text are examined as well. The failure line
        // is reached only if decoding returns normally.
        try {
            decodedOne(r.coded);
            ADD_FAILURE() << "decoded";
        } catch (const ComplexString::Lrror& error) {
            EXPECT_EQ(error.kind(), r.error);
            EXPECT_EQ(error.text(), r.coded); // the whole text, not only the kind
        }
    }
    try {
        decodedOne("Int_5");
    } catch (const ComplexString::Lrror& error) {
        EXPECT_EQ(tz::textualForm(error), "invalidJsonComplexStringKind(\"Int_5\")");
    }
    // A JSON number is not a string to begin with, so the decoder's own error type appears here
    // instead of Lrror.
    EXPECT_THROW(
        plat::JSONDecoder().decode<std::vector<ComplexString>>(plat::Data::fromString("[42]")),
        plat::DecodingError);
}

TEST(ComplexStringTest, KindsAreTheirTextsExactly) {
    const std::string texts[] = {"string", "bool",        "int",           "double",
                                 "date",   "stringArray", "stringBitField"};
    for (const auto& text : texts) {
        const auto kind = tz::complexStringKind(text);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(kind) << text;
        EXPECT_EQ(tz::kindText(*kind), text);
    }
    for (const char* text : {"Int", "STRING", "string ", "", "stringarray"})
        EXPECT_EQ(tz::complexStringKind(text), std::nullopt) << text;

    // A kind coded by itself is its bare text, with no underscore after it.
    EXPECT_EQ(
        std::string(
            plat::JSONEncoder().encode(std::vector<Kind>{Kind::date, Kind::bool_}).asStringView()),
        "[\"date\",\"bool\"]");
    EXPECT_EQ(plat::JSONDecoder().decode<std::vector<Kind>>(
                  plat::Data::fromString("[\"stringBitField\"]")),
              std::vector<Kind>{Kind::stringBitField});
    // An unknown kind by itself is a DecodingError, whereas the same text as the prefix of a
    // complex string is reported as Lrror.
    EXPECT_THROW(plat::JSONDecoder().decode<std::vector<Kind>>(plat::Data::fromString("[\"Int\"]")),
                 plat::DecodingError);
}

// A cast parses the text as the wanted kind and writes the result anew, so "007" becomes "7" and
// "2.50" becomes "2.5". The string kind takes the text as it is, spaces included; numbers and
// booleans refuse surrounding spaces.
TEST(ComplexStringTest, CastingATextToAKind) {
    // The integer rows sit at the edge of 64 bits: -9223372036854775808 is the smallest value and
    // is accepted, while 9223372036854775808 is one above the largest and is refused, not wrapped
    // around.
    const struct {
        std::optional<std::string> text;
        Kind kind;
        // No raw text means that the cast is refused. In the row "b•b•!b" the repeated key stays
        // three times, but every copy takes the last mark, which gives "!b•!b•!b".
        std::optional<std::string> raw;
    } cases[] = {
        {std::nullopt, Kind::string, std::nullopt},
        {"", Kind::string, ""},
        {" a_b ", Kind::string, " a_b "},
        {"YES", Kind::bool_, "true"},
        {"yes", Kind::bool_, "true"},
        {"True", Kind::bool_, "true"},
        {"1", Kind::bool_, "true"},
        {"No", Kind::bool_, "false"},
        {"FALSE", Kind::bool_, "false"},
        {"0", Kind::bool_, "false"},
        {" yes", Kind::bool_, std::nullopt},
        {"y", Kind::bool_, std::nullopt},
        {"", Kind::bool_, std::nullopt},
        {"007", Kind::int_, "7"},
        {"+7", Kind::int_, "7"},
        {"-0", Kind::int_, "0"},
        {"-9223372036854775808", Kind::int_, "-9223372036854775808"},
        {"9223372036854775808", Kind::int_, std::nullopt},
        {"", Kind::int_, std::nullopt},
        {"-", Kind::int_, std::nullopt},
        {" 7", Kind::int_, std::nullopt},
        {"7 ", Kind::int_, std::nullopt},
        {"1.0", Kind::int_, std::nullopt},
        {"0x10", Kind::int_, std::nullopt},
        {"2.50", Kind::double_, "2.5"},
        {"1", Kind::double_, "1.0"},
        {"-2e3", Kind::double_, "-2000.0"},
        {"0.00001", Kind::double_, "1e-05"},
        {"inf", Kind::double_, "inf"},
        {"nan", Kind::double_, "nan"},
        {" 1.5", Kind::double_, std::nullopt},
        {"1.5 ", Kind::double_, std::nullopt},
        {"\t1.5", Kind::double_, std::nullopt},
        {"", Kind::double_, std::nullopt},
        {"1,5", Kind::double_, std::nullopt},
        {"2024-03-01T12:00:00.000Z", Kind::date, "2024-03-01T12:00:00.000Z"},
        {"2024-03-01T12:00:00.5Z", Kind::date, "2024-03-01T12:00:00.500Z"},
        {"2024-03-01", Kind::date, std::nullopt},
        {"yesterday", Kind::date, std::nullopt},
        {"", Kind::date, std::nullopt},
        {"a◊b", Kind::stringArray, "a◊b"},
        {"", Kind::stringArray, ""},
        {"c•!a•b", Kind::stringBitField, "!a•b•c"},
        {"b•b•!b", Kind::stringBitField, "!b•!b•!b"},
        {"", Kind::stringBitField, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>") + " as " + std::string(tz::kindText(c.kind)));
        // An absent text must stay absent and not turn into an empty one, because "" is a valid
        // string, list and bit field. The view refers to the row's own text, which outlives the
        // call.
        const auto value = ComplexString::from(
            c.text ? std::optional<std::string_view>(*c.text) : std::nullopt, c.kind);
        // Once both sides agree on having a value, the expected raw text can be dereferenced
        // inside the branch below.
        ASSERT_EQ(value.has_value(), c.raw.has_value());
        if (value) {
            EXPECT_EQ(value->kind(), c.kind);
            EXPECT_EQ(value->raw(), *c.raw);
        }
    }
}

TEST(ComplexStringTest, TextParsers) {
    EXPECT_EQ(tz::cs_string(" x "), " x ");
    EXPECT_EQ(tz::cs_bool("YES"), true);
    EXPECT_EQ(tz::cs_bool("no"), false);
    EXPECT_EQ(tz::cs_bool(" yes"), std::nullopt);
    EXPECT_EQ(tz::cs_int("+7"), 7);
    EXPECT_EQ(tz::cs_int("7x"), std::nullopt);
    EXPECT_EQ(tz::cs_double("2.50"), 2.5);
    EXPECT_EQ(tz::cs_double("1.5 "), std::nullopt);
    // Read at the formatter's millisecond precision.
    EXPECT_EQ(tz::cs_date("2024-03-01T12:00:00.125Z"), march1.addingTimeInterval(0.125));
    // Anything finer than a millisecond is lost when a date is stored: 0.1254 seconds are written
    // as .125, so such a date does not come back equal.
    EXPECT_EQ(ComplexString::from(march1.addingTimeInterval(0.1254)).raw(),
              "2024-03-01T12:00:00.125Z");
    EXPECT_EQ(tz::cs_date("noon"), std::nullopt);
    // Neighbouring separators enclose an empty text, but a wholly empty input is the empty list
    // and not a list with one empty text.
    EXPECT_EQ(tz::cs_stringArray("a◊◊b"), (Texts{"a", "", "b"}));
    EXPECT_EQ(tz::cs_stringArray(""), Texts{});
    const auto field = tz::cs_stringBitField("c•!a•b");
    ASSERT_TRUE(field);
    EXPECT_EQ(keysAndValues(*field), "a=0 b=1 c=1"); // read back from the sorted text
    // An empty text is a valid field without keys, so the optional holds a value here.
    EXPECT_EQ(tz::cs_stringBitField("")->count(), 0);
}

// The kind takes part in equality, which matters where raw texts coincide: the empty list and the
// empty field are both "". A cast from "+07" equals 7 because casting has already rewritten its
// text as "7".
TEST(ComplexStringTest, EqualityIsKindAndRawText) {
    EXPECT_EQ(ComplexString::from(7), ComplexString(Kind::int_, "7"));
    EXPECT_NE(ComplexString::from("7"), ComplexString::from(7));
    EXPECT_NE(ComplexString::from("true"), ComplexString::from(true));
    EXPECT_NE(ComplexString::from(Texts{}), ComplexString::from(StringBitField()));
    EXPECT_EQ(*ComplexString::from("+07", Kind::int_), ComplexString::from(7));
    auto value = ComplexString::from(7);
    value.setRaw("8");
    EXPECT_EQ(value, ComplexString::from(8));
}

TEST(ComplexStringTest, TheSharedFormatterIsOneForEveryThread) {
    // Sized before the threads start, so the vector does not reallocate while they write. Each
    // thread writes only its own slot, and no lock is needed for the results.
    std::vector<std::string> texts(4);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < texts.size(); ++k)
        threads.emplace_back([&texts, k] {
            // Each pass overwrites the slot, so only n = 49 remains: 12:00:00 plus 49 seconds.
            for (int n = 0; n < 50; ++n)
                texts[k] = ComplexString::from(march1.addingTimeInterval(n)).raw();
        });
    // All threads must be joined before the texts are read, and a thread destroyed while still
    // joinable would end the program.
    for (auto& thread : threads)
        thread.join();
    for (const auto& text : texts)
        EXPECT_EQ(text, "2024-03-01T12:00:49.000Z");
    EXPECT_EQ(tz::internetDateFormatter_cs(), tz::internetDateFormatter_cs());
}

using ComplexStringDeathTest = ::testing::Test;

// What would be stored as something else stops instead.
TEST_F(ComplexStringDeathTest, AValueThatWouldReadBackAsAnotherStops) {
    // Each statement runs in a child process, so its stop does not end the test. The second
    // argument is a pattern searched for in the child's error output.
    EXPECT_DEATH(ComplexString::from(Texts{"a", "b◊c"}),
                 "the list text \"b◊c\" holds the separator \"◊\"");
    // One empty text joins to "", which is already the text of the empty list.
    EXPECT_DEATH(ComplexString::from(Texts{""}),
                 "the list of one empty text would read back as the empty list");
    EXPECT_DEATH(ComplexString::from(StringBitField(Texts{"a•b"}, Texts{})),
                 "the bit field key \"a•b\" holds the separator \"•\"");
    EXPECT_DEATH(ComplexString::from(StringBitField(Texts{}, Texts{"x•"})),
                 "the bit field key \"x•\" holds the separator");
    // A true key is written without a mark, so "!x" would look exactly like the false key "x". A
    // leading "!" is fine in a false key, where the mark comes before it.
    EXPECT_DEATH(ComplexString::from(StringBitField(Texts{"!x"}, Texts{})),
                 "the true bit field key \"!x\" would read back as a false key");
    EXPECT_DEATH(ComplexString::from(StringBitField(Texts{""}, Texts{})),
                 "the bit field of only the empty true key would read back as the empty field");
    // Parsing an empty text with this constructor gives one empty true key, unlike
    // cs_stringBitField, which gives no keys. It therefore stops for the same reason as the field
    // above.
    EXPECT_DEATH(ComplexString::from(StringBitField("", ",")),
                 "the bit field of only the empty true key");
}
