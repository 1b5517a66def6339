#include "platform/foundation/PropertyList.hpp"

#include <gtest/gtest.h>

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
    }
}

TEST(PropertyListSerialization, XmlDatesKeepWholeSeconds) {
    const Value back = PropertyListSerialization::propertyList(
        PropertyListSerialization::data(Value(Value::Array{Value(Date{100.75})}), Format::xml));
    EXPECT_EQ(back.array()->at(0).date(), Date{100.0});
}

TEST(PropertyListSerialization, DatesAtTheEndsOfTheStoredRangeAreWrittenAgain) {
    // The binary form holds these; each must be written back, in both forms, close to itself.
    for (const double time :
         {-2147483648.75, -2147483648.0, -1.25, 2147483647.9999996, 2147483647.5}) {
        SCOPED_TRACE(time);
        const Value value(Value::Array{Value(Date{time})});
        const Value back = PropertyListSerialization::propertyList(
            PropertyListSerialization::data(value, Format::binary));
        EXPECT_NEAR(back.array()->at(0).date()->timeIntervalSinceReferenceDate, time, 1e-6);
        EXPECT_NO_THROW((void)PropertyListSerialization::data(back, Format::xml));
    }
    EXPECT_THROW((void)PropertyListSerialization::data(Value(Date{2147483648.0}), Format::binary),
                 PropertyListSerialization::Error);
    EXPECT_THROW((void)PropertyListSerialization::data(Value(Date{-2147483649.0}), Format::binary),
                 PropertyListSerialization::Error);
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
