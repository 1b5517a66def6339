#include "platform/foundation/PropertyList.hpp"

#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace plat {

// Shows a value as its XML text in failure messages.
void PrintTo(const PropertyListValue& value, std::ostream* os) {
    try {
        *os << PropertyListSerialization::data(value, PropertyListFormat::xml).asStringView();
    } catch (const PropertyListSerialization::Error& e) {
        *os << "<unwritable: " << e.what() << ">";
    }
}

namespace {

using Value = PropertyListValue;
using Format = PropertyListFormat;

Value everyKind(bool fractionalDate) {
    Value::Dictionary inner{{"x", Value(1)}, {"y", Value("why")}};
    return Value(Value::Dictionary{
        {"true", Value(true)},
        {"false", Value(false)},
        {"zero", Value(0)},
        {"negative", Value(-5)},
        {"min", Value(std::numeric_limits<std::int64_t>::min())},
        {"max", Value(std::numeric_limits<std::int64_t>::max())},
        {"unsignedMax", Value(std::numeric_limits<std::uint64_t>::max())},
        {"double", Value(0.1)},
        {"float", Value(0.1f)},
        {"tiny", Value(1e-300)},
        {"text", Value("Grüße 😀 <&>")},
        {"empty", Value("")},
        {"data", Value(Data{0, 1, 2, 255})},
        {"emptyData", Value(Data())},
        {"date", Value(Date{fractionalDate ? 700000000.25 : 700000000.0})},
        {"pastDate", Value(Date{fractionalDate ? -4.75 : -5.0})},
        // 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, far outside 32-bit seconds.
        {"firstDay", Value(Date{fractionalDate ? -63113903999.5 : -63113904000.0})},
        {"lastSecond", Value(Date{fractionalDate ? 252423993599.75 : 252423993599.0})},
        {"negativeZero", Value(-0.0)},
        {"array", Value(Value::Array{Value(1), Value("two"), Value(inner), Value(Value::Array{})})},
        {"dict", Value(inner)},
        {"emptyDict", Value(Value::Dictionary{})},
    });
}

TEST(PropertyListSerialization, RoundTripsEveryKindInBothFormats) {
    struct Case {
        Format format;
        bool fractionalDate;
    };
    for (const Case c :
         {Case{Format::xml, false}, Case{Format::binary, false}, Case{Format::binary, true}}) {
        SCOPED_TRACE(c.format == Format::xml ? "xml" : "binary");
        const Value original = everyKind(c.fractionalDate);
        const Data bytes = PropertyListSerialization::data(original, c.format);
        Format found = c.format == Format::xml ? Format::binary : Format::xml;
        const Value back = PropertyListSerialization::propertyList(bytes, &found);
        EXPECT_EQ(found, c.format);
        ASSERT_TRUE(back.isDictionary());
        for (const auto& [key, value] : *original.dictionary()) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(back.dictionary()->contains(key));
            EXPECT_EQ(back.dictionary()->at(key), value);
        }
        EXPECT_EQ(back, original);
        // Equal as numbers either way: the sign is what must survive.
        EXPECT_TRUE(std::signbit(back.dictionary()->at("negativeZero").real()->value));
    }
}

Value readXml(const std::string& body) {
    const std::string xml = "<plist>" + body + "</plist>";
    return PropertyListSerialization::propertyList(Data::fromString(xml));
}

std::string writtenXml(const Value& value) {
    return std::string(PropertyListSerialization::data(value, Format::xml).asStringView());
}

TEST(PropertyListSerialization, DatesOfEveryYearKeepTheirTextAndValue) {
    struct Case {
        const char* text;
        double time;
    };
    const Case cases[] = {
        {"0001-01-01T00:00:00Z", -63113904000.0}, {"0999-12-31T23:59:59Z", -31588531201.0},
        {"1600-02-29T12:00:00Z", -12649262400.0}, {"1932-12-13T20:45:52Z", -2147483648.0},
        {"2000-12-31T23:59:59Z", -1.0},           {"2001-01-01T00:00:00Z", 0.0},
        {"2069-01-19T03:14:08Z", 2147483648.0},   {"9999-12-31T23:59:59Z", 252423993599.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string element = std::string("<date>") + c.text + "</date>";
        const Value read = readXml(element);
        ASSERT_TRUE(read.isDate());
        EXPECT_EQ(read.date()->timeIntervalSinceReferenceDate, c.time);
        EXPECT_NE(writtenXml(read).find(element), std::string::npos) << writtenXml(read);
        const Value back = PropertyListSerialization::propertyList(
            PropertyListSerialization::data(read, Format::binary));
        EXPECT_EQ(back, read);
    }
}

TEST(PropertyListSerialization, XmlDatesKeepWholeSeconds) {
    // The seconds the date falls in, also before the reference date.
    const double cases[][2] = {{100.75, 100.0}, {-4.75, -5.0}, {-63113903999.5, -63113904000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const Value back = PropertyListSerialization::propertyList(
            PropertyListSerialization::data(Value(Value::Array{Value(Date{c[0]})}), Format::xml));
        EXPECT_EQ(back.array()->at(0).date(), Date{c[1]});
    }
}

TEST(PropertyListSerialization, DatesBeyondTheYearsOneTo9999BecomeTheNearestEnd) {
    const double first = -63113904000.0;
    const double last = 252423993599.0;
    const double cases[][2] = {{first - 0.5, first}, {-1e300, first}, {-INFINITY, first},
                               {last + 1, last},     {1e20, last},    {INFINITY, last}};
    for (const Format format : {Format::xml, Format::binary}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c[0]);
            LogCapture capture;
            const Value back = PropertyListSerialization::propertyList(
                PropertyListSerialization::data(Value(Value::Array{Value(Date{c[0]})}), format));
            EXPECT_EQ(back.array()->at(0).date(), Date{c[1]});
            const auto lines = capture.messages();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("outside the years 1 to 9999; it is written as"),
                      std::string::npos)
                << lines[0];
        }
    }
    // A binary file may hold any value: read as the nearest end too.
    Data bytes = PropertyListSerialization::data(Value(Date{0}), Format::binary);
    const auto bits = std::bit_cast<std::uint64_t>(1e20);
    for (int i = 0; i < 8; ++i)
        bytes.data()[9 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    LogCapture capture;
    EXPECT_EQ(PropertyListSerialization::propertyList(bytes).date(), Date{last});
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("it is read as 9999-12-31T23:59:59Z"), std::string::npos);
    // No number is no date.
    for (int i = 0; i < 8; ++i)
        bytes.data()[9 + i] = i == 0 ? 0x7F : i == 1 ? 0xF8 : 0;
    EXPECT_THROW((void)PropertyListSerialization::propertyList(bytes),
                 PropertyListSerialization::Error);
    EXPECT_THROW((void)PropertyListSerialization::data(Value(Date{NAN}), Format::xml),
                 PropertyListSerialization::Error);
}

TEST(PropertyListSerialization, NegativeZeroKeepsItsSignInXml) {
    const Value value(Value::Dictionary{{"a", Value(0.0)},
                                        {"b", Value(-0.0)},
                                        {"c", Value(-0.0f)},
                                        {"d", Value(Value::Array{Value(0.0), Value(-0.0)})}});
    const std::string xml = writtenXml(value);
    const Value back = PropertyListSerialization::propertyList(Data::fromString(xml));
    const auto& d = *back.dictionary();
    EXPECT_FALSE(std::signbit(d.at("a").real()->value)) << xml;
    EXPECT_TRUE(std::signbit(d.at("b").real()->value)) << xml;
    EXPECT_TRUE(std::signbit(d.at("c").real()->value)) << xml;
    EXPECT_FALSE(std::signbit(d.at("d").array()->at(0).real()->value)) << xml;
    EXPECT_TRUE(std::signbit(d.at("d").array()->at(1).real()->value)) << xml;
}

TEST(PropertyListSerialization, TagsInTextAndKeysAreNotTakenForDatesOrReals) {
    const std::string tricky = "<date>x</date><real>0.0</real>";
    const Value value(Value::Dictionary{
        {tricky, Value(tricky)},
        {"when", Value(Date{-63113904000.0})},
        {"zero", Value(-0.0)},
    });
    const Value back = PropertyListSerialization::propertyList(
        PropertyListSerialization::data(value, Format::xml));
    EXPECT_EQ(back, value);
    EXPECT_TRUE(std::signbit(back.dictionary()->at("zero").real()->value));
}

TEST(PropertyListSerialization, ScalarRoots) {
    for (Format format : {Format::xml, Format::binary}) {
        for (const Value& v : {Value(42), Value("alone"), Value(0.3f), Value(true)}) {
            EXPECT_EQ(
                PropertyListSerialization::propertyList(PropertyListSerialization::data(v, format)),
                v);
        }
    }
}

TEST(PropertyListValue, AFloatStaysAFloat) {
    struct Case {
        Value written;
        Value::RealKind kind;
        double value;
    };
    const Case cases[] = {
        {Value(0.1f), Value::RealKind::single, static_cast<double>(0.1f)},
        {Value(0.1), Value::RealKind::double_, 0.1},
        {Value(3.14159f), Value::RealKind::single, static_cast<double>(3.14159f)},
        {Value(1e-7f), Value::RealKind::single, static_cast<double>(1e-7f)},
        {Value(1e300), Value::RealKind::double_, 1e300},
        // Both kinds write these alike: they come back as doubles of the same value.
        {Value(0.5f), Value::RealKind::double_, 0.5},
        {Value(60.0), Value::RealKind::double_, 60.0},
    };
    for (Format format : {Format::xml, Format::binary}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            const Value back = PropertyListSerialization::propertyList(
                PropertyListSerialization::data(Value(Value::Array{c.written}), format));
            const auto real = back.array()->at(0).real();
            ASSERT_TRUE(real);
            EXPECT_EQ(real->kind, c.kind);
            EXPECT_EQ(real->value, c.value);
            EXPECT_EQ(back.array()->at(0).floatValue(), c.written.floatValue());
        }
    }
}

TEST(PropertyListSerialization, ReadsHandWrittenXml) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>org.example.demo</string>
  <key>flag</key><true/>
  <key>count</key><integer>-12</integer>
  <key>ratio</key><real>2.5</real>
  <key>blob</key><data>AAEC/w==</data>
  <key>when</key><date>2001-01-02T00:00:00Z</date>
  <key>list</key><array><string>a</string><array/></array>
  <key>none</key><dict/>
</dict>
</plist>
)";
    const Value v = PropertyListSerialization::propertyList(Data::fromString(xml));
    const auto& d = *v.dictionary();
    EXPECT_EQ(d.at("CFBundleIdentifier"), Value("org.example.demo"));
    EXPECT_EQ(d.at("flag"), Value(true));
    EXPECT_EQ(d.at("count"), Value(-12));
    EXPECT_EQ(d.at("ratio"), Value(2.5));
    EXPECT_EQ(d.at("blob"), Value(Data{0, 1, 2, 255}));
    EXPECT_EQ(d.at("when"), Value(Date{86400}));
    EXPECT_EQ(d.at("list"), Value(Value::Array{Value("a"), Value(Value::Array{})}));
    EXPECT_EQ(d.at("none"), Value(Value::Dictionary{}));
}

void expectDamaged(const Data& data) {
    EXPECT_THROW(PropertyListSerialization::propertyList(data), PropertyListSerialization::Error);
}

TEST(PropertyListSerialization, DamagedInputIsAnError) {
    const std::string cases[] = {
        "",
        "garbage",
        "   ",
        "{ \"json\": 1 }",
        "<plist><dict><key>a</key></plist>",
        "<plist><integer>12</plist>",
        "<plist><dict><key>a</key><string>b</string>",
        "bplist00",
        "bplist00\x01\x02\x03",
        // Text that is not UTF-8 could not be written back in the binary form.
        "<plist><dict><key>\xa2\x90</key><string>b</string></dict></plist>",
        "<plist><array><string>caf\xe9</string></array></plist>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        expectDamaged(Data::fromString(text));
    }
}

TEST(PropertyListSerialization, EveryTruncationOfAFileIsAnErrorOrAValue) {
    for (Format format : {Format::xml, Format::binary}) {
        const Data whole = PropertyListSerialization::data(everyKind(false), format);
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const Data part = whole.subdata(0, length);
            try {
                (void)PropertyListSerialization::propertyList(part);
            } catch (const PropertyListSerialization::Error&) {
            }
        }
    }
}

TEST(PropertyListSerialization, FlippedBytesInABinaryFileNeverCrash) {
    const Data whole = PropertyListSerialization::data(everyKind(false), Format::binary);
    for (std::size_t i = 8; i < whole.size(); ++i) {
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            Data damaged = whole;
            damaged[i] ^= flip;
            try {
                (void)PropertyListSerialization::propertyList(damaged);
            } catch (const PropertyListSerialization::Error&) {
            }
        }
    }
}

// A binary file of `count` arrays, each holding the next; the last one refers to `lastRef`
// (itself for a cycle) or is empty when lastRef is negative.
Data nestedBinary(std::uint32_t count, long lastRef) {
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        const bool last = i + 1 == count;
        if (last && lastRef < 0) {
            bytes.push_back(0xA0);
            continue;
        }
        const std::uint32_t ref = last ? static_cast<std::uint32_t>(lastRef) : i + 1;
        bytes.push_back(0xA1);
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(ref >> (8 * k)));
    }
    const auto table = static_cast<std::uint64_t>(bytes.size());
    for (std::uint32_t offset : offsets)
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * k)));
    for (int k = 0; k < 6; ++k)
        bytes.push_back(0);
    bytes.push_back(4); // offset size
    bytes.push_back(4); // reference size
    for (std::uint64_t field : {std::uint64_t{count}, std::uint64_t{0}, table})
        for (int k = 7; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(field >> (8 * k)));
    return Data(std::move(bytes));
}

TEST(PropertyListSerialization, RefusesDeepNestingAndCycles) {
    std::string xml = "<plist>";
    for (int i = 0; i < 200000; ++i)
        xml += "<array>";
    expectDamaged(Data::fromString(xml));
    expectDamaged(nestedBinary(200000, -1));
    expectDamaged(nestedBinary(3, 0));
    expectDamaged(nestedBinary(1, 0));

    const Value shallow = PropertyListSerialization::propertyList(nestedBinary(10, -1));
    EXPECT_TRUE(shallow.isArray());
}

TEST(PropertyListValue, NumberConversions) {
    struct Case {
        Value value;
        std::int64_t integer;
        double real;
        bool boolean;
        std::string text;
    };
    const Case cases[] = {
        {Value(true), 1, 1.0, true, "1"},
        {Value(false), 0, 0.0, false, "0"},
        {Value(2.7), 2, 2.7, true, "2.7"},
        {Value(-2.7), -2, -2.7, true, "-2.7"},
        {Value(0.1f), 0, static_cast<double>(0.1f), true, "0.1"},
        {Value(50.0), 50, 50.0, true, "50"},
        {Value(1e30), std::numeric_limits<std::int64_t>::max(), 1e30, true, "1e+30"},
        {Value(-7), -7, -7.0, true, "-7"},
        {Value(std::numeric_limits<std::uint64_t>::max()), std::numeric_limits<std::int64_t>::max(),
         18446744073709551615.0, true, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(c.value.isNumber());
        EXPECT_EQ(c.value.int64Value(), c.integer);
        EXPECT_EQ(c.value.doubleValue(), c.real);
        EXPECT_EQ(c.value.boolValue(), c.boolean);
        EXPECT_EQ(c.value.numberText(), c.text);
    }
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).int64Value(), 0);
    EXPECT_FALSE(Value("7").int64Value());
    EXPECT_FALSE(Value("7").numberText());
    EXPECT_FALSE(Value(Date{}).doubleValue());
}

} // namespace
} // namespace plat
