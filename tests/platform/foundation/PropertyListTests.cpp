/*
 * Checks that property list values survive being written and read in the XML and the binary form,
 * and that malformed bytes end in an error and not in a crash, a hang or a huge allocation. The
 * usual check writes with data(), reads with propertyList() and compares. Small builders put
 * together XML text and binary files by hand for shapes such as cycles and shared objects. Where
 * another reader's view matters, files go through Python's plistlib and both readings are compared
 * as text. LogCapture shows whether a value was changed to fit.
 */
#include "platform/foundation/PropertyList.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "support/PlistlibReader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// Shows a value as its XML text in failure messages.
void PrintTo(const PropertyListValue& value, std::ostream* os) {
    // Some values have no XML form, such as a text with a control character or a date that is NaN.
    // Writing them throws, and an exception from here would replace the test failure that is being
    // reported.
    try {
        *os << PropertyListSerialization::data(value, PropertyListFormat::xml).asStringView();
    } catch (const PropertyListSerialization::Error& e) {
        *os << "<unwritable: " << e.what() << ">";
    }
}

namespace {

using Value = PropertyListValue;
using Format = PropertyListFormat;

// One dictionary with each kind of value and its extremes. The flag chooses the dates: XML keeps
// whole seconds only, so a round trip through it needs false, while the binary form keeps
// fractions. Each whole date is the second its fractional twin falls in, so -4.75 goes with -5.0.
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
        // Starts out as the other format, so that the check below passes only if the reader sets
        // it.
        Format found = c.format == Format::xml ? Format::binary : Format::xml;
        const Value back = PropertyListSerialization::propertyList(bytes, &found);
        EXPECT_EQ(found, c.format);
        ASSERT_TRUE(back.isDictionary());
        // Compared key by key first, so that a failure names the entry; the comparison of the
        // whole afterwards also catches keys that were added.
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

// Wraps one element in the barest document: no declaration, no document type, no version. The
// reader must do without them.
Value readXml(const std::string& body) {
    const std::string xml = "<plist>" + body + "</plist>";
    return PropertyListSerialization::propertyList(Data::fromString(xml));
}

std::string writtenXml(const Value& value) {
    return std::string(PropertyListSerialization::data(value, Format::xml).asStringView());
}

// Each text is read, compared with its number of seconds since 2001, written again and searched
// for in the output, so that neither direction can hide a fault of the other.
TEST(PropertyListSerialization, DatesOfEveryYearKeepTheirTextAndValue) {
    struct Case {
        const char* text;
        double time;
    };
    // -2147483648 and 2147483648 are the edges of a signed 32-bit count of seconds from 2001, the
    // latter one past it. The early years need their leading zeros, and 1600 is a century that is
    // a leap year.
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
        // The value read from XML also has to pass unchanged through the binary form, which stores
        // a date as a double.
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
    // The lower end is exact, so half a second before it is already outside. At the upper end the
    // last second still counts with its fraction: 252423993599.75 in everyKind() passes through
    // the binary form unchanged, while one whole second more does not.
    const double cases[][2] = {{first - 0.5, first}, {-1e300, first}, {-INFINITY, first},
                               {last + 1, last},     {1e20, last},    {INFINITY, last}};
    for (const Format format : {Format::xml, Format::binary}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c[0]);
            // Made anew for each case, so that the count of lines below belongs to this case
            // alone.
            LogCapture capture;
            const Value back = PropertyListSerialization::propertyList(
                PropertyListSerialization::data(Value(Value::Array{Value(Date{c[0]})}), format));
            EXPECT_EQ(back.array()->at(0).date(), Date{c[1]});
            const auto lines = capture.messages();
            // One line for a write and a read together: the writer has already moved the date, so
            // the reader finds it in range and stays silent.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("outside the years 1 to 9999; it is written as"),
                      std::string::npos)
                << lines[0];
        }
    }
    // A binary file may hold any value: read as the nearest end too.
    Data bytes = PropertyListSerialization::data(Value(Date{0}), Format::binary);
    // The file has 8 header bytes, then the date's marker at 8, so the double lies in bytes 9 to
    // 16, most significant byte first. The shift starts at 56 for byte 9 and ends at 0 for byte
    // 16. Replacing the value in place leaves the offsets and the trailer valid.
    const auto bits = std::bit_cast<std::uint64_t>(1e20);
    for (int i = 0; i < 8; ++i)
        bytes.data()[9 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // Started after the file was written, so it holds only what the reader logs.
    LogCapture capture;
    EXPECT_EQ(PropertyListSerialization::propertyList(bytes).date(), Date{last});
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("it is read as 9999-12-31T23:59:59Z"), std::string::npos);
    // No number is no date.
    for (int i = 0; i < 8; ++i)
        bytes.data()[9 + i] = i == 0 ? 0x7F : i == 1 ? 0xF8 : 0;
    // The bytes 0x7F 0xF8 followed by zeros are a NaN. It has no nearest end to move to, so it is
    // an error here and in the writer, and not a logged change as for infinity.
    EXPECT_THROW((void)PropertyListSerialization::propertyList(bytes),
                 PropertyListSerialization::Error);
    EXPECT_THROW((void)PropertyListSerialization::data(Value(Date{NAN}), Format::xml),
                 PropertyListSerialization::Error);
}

// 0.0 and -0.0 compare equal, so a lost sign would pass an ordinary comparison; each value is
// checked with signbit(). The plain zeros next to them show that no sign is added where there was
// none.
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
    // Text that looks like elements, used as a key and as a value, beside a real date of year 1
    // and a real -0.0. Code that found dates or reals by searching the document for their tags
    // would hit the string first and change it.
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

// The root need not be a container: a number, a text or a boolean alone makes a whole file in both
// forms.
TEST(PropertyListSerialization, ScalarRoots) {
    for (Format format : {Format::xml, Format::binary}) {
        for (const Value& v : {Value(42), Value("alone"), Value(0.3f), Value(true)}) {
            EXPECT_EQ(
                PropertyListSerialization::propertyList(PropertyListSerialization::data(v, format)),
                v);
        }
    }
}

// 0.1f widened to a double is 0.10000000149..., not 0.1, so reading it back as a double 0.1 would
// change its value. The kind has to come back with the number wherever the two differ.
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
            // Put in an array so that the value is read as an element and not as the root.
            const Value back = PropertyListSerialization::propertyList(
                PropertyListSerialization::data(Value(Value::Array{c.written}), format));
            const auto real = back.array()->at(0).real();
            ASSERT_TRUE(real);
            EXPECT_EQ(real->kind, c.kind);
            EXPECT_EQ(real->value, c.value);
            // Asked for as a float, the result must be the same whichever kind came back.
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
    // The data decodes to the bytes 0, 1, 2 and 255, and the date lies one day after the reference
    // date, which is 86400 seconds. The indentation and line breaks between the elements must not
    // turn into values.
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

// Only the serialization's own error will do: an exception of another type, from a number parser
// or a container for instance, fails the check too.
void expectDamaged(const Data& data) {
    EXPECT_THROW(PropertyListSerialization::propertyList(data), PropertyListSerialization::Error);
}

TEST(PropertyListSerialization, DamagedInputIsAnError) {
    using namespace std::string_literals;
    // Cases that contain a NUL byte carry the s suffix. Without it the string would be made from a
    // character pointer and end at the first NUL, and a different, shorter input would be tested.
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
        // A value whose text is no value of its kind, as other readers refuse it.
        "<plist><integer>abc</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><integer/></plist>",
        "<plist><integer>12 3</integer></plist>",
        "<plist><integer>1_0</integer></plist>",
        "<plist><integer>-0x10</integer></plist>",
        "<plist><integer>0x</integer></plist>",
        "<plist><integer>0x1g</integer></plist>",
        "<plist><integer>2.5</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><real></real></plist>",
        "<plist><real>0x10</real></plist>",
        "<plist><real>2,75</real></plist>",
        "<plist><real>+-1</real></plist>",
        "<plist><date></date></plist>",
        "<plist><date/></plist>",
        "<plist><date>garbage</date></plist>",
        "<plist><date>2001-01-01</date></plist>",
        "<plist><date>2001-01-01T00:00:00</date></plist>",
        "<plist><date>2001-01-01T00:00:00.5Z</date></plist>",
        "<plist><date>2001-02-29T00:00:00Z</date></plist>",
        "<plist><date>2001-13-01T00:00:00Z</date></plist>",
        "<plist><date>2001-01-01T24:00:00Z</date></plist>",
        "<plist><date>2001-01-01T00:00:60Z</date></plist>",
        "<plist><date>201-01-01T00:00:00Z</date></plist>",
        "<plist><data>AAEC/w</data></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><data>A</data></plist>",
        "<plist><true>yes</true></plist>",
        // What is no property list of either form.
        "<plist/>",
        "<plist></plist>",
        "<plist><true/><false/></plist>",
        "<plist><foo/></plist>",
        "<plist><ustring>x</ustring></plist>",
        "<plist><key>a</key></plist>",
        "<plist><array><key>a</key><true/></array></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><array><true/></dict></plist>",
        "<plist><array>text<true/></array></plist>",
        "<plist><string>x</string>junk</plist>",
        "<plist><string>x</string></plist>junk",
        "<plist><string>a<b/>c</string></plist>",
        "<plist><string>a & b</string></plist>",
        "<plist><string>&nbsp;</string></plist>",
        "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>&#x110000;</string></plist>",
        "<plist><string>&#;</string></plist>",
        "<plist><string>a\0b</string></plist>"s,
        "<plist><string>a<!-- open</string></plist>",
        "<plist><string><![CDATA[open</string></plist>",
        "<plist><string a=1>x</string></plist>",
        // UTF-16
        "\xFF\xFE<\0p\0l\0i\0s\0t\0>\0<\0/\0p\0l\0i\0s\0t\0>\0"s,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xe9</string></plist>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        expectDamaged(Data::fromString(text));
    }
}

// A cut may fall where the rest is still complete, as when an XML file loses only white space
// after its last tag. So a value is as acceptable as the serialization's error; a crash or an
// exception of another type is what fails the test.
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

// Changes one byte at a time, in the lowest bit, in the highest bit and in all bits. This reaches
// markers, counts, references, offsets and the trailer. Many changes still give a readable file,
// for example one letter of a text, so the result itself is not judged.
TEST(PropertyListSerialization, FlippedBytesInABinaryFileNeverCrash) {
    const Data whole = PropertyListSerialization::data(everyKind(false), Format::binary);
    // Starts after the eight bytes of "bplist00", since a file without them would not be taken for
    // the binary form at all.
    for (std::size_t i = 8; i < whole.size(); ++i) {
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            // A fresh copy each time, so that the changes do not add up.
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
    // With count 3 and lastRef 0 the three objects start at 8, 13 and 18, each 0xA1 and four
    // reference bytes, and refer to 1, 2 and 0. The offset table follows at 23.
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        const bool last = i + 1 == count;
        if (last && lastRef < 0) {
            // 0xA0 is an array of no elements, and 0xA1 below an array of one.
            bytes.push_back(0xA0);
            continue;
        }
        // References count objects, not bytes: each array but the last names the one right after
        // it.
        const std::uint32_t ref = last ? static_cast<std::uint32_t>(lastRef) : i + 1;
        bytes.push_back(0xA1);
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(ref >> (8 * k)));
    }
    const auto table = static_cast<std::uint64_t>(bytes.size());
    for (std::uint32_t offset : offsets)
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * k)));
    // The trailer is 32 bytes: six that are zero here, the two widths, and then three numbers of
    // eight bytes, namely the object count, the top object (0) and the place of the offset table.
    for (int k = 0; k < 6; ++k)
        bytes.push_back(0);
    bytes.push_back(4); // offset size
    bytes.push_back(4); // reference size
    for (std::uint64_t field : {std::uint64_t{count}, std::uint64_t{0}, table})
        for (int k = 7; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(field >> (8 * k)));
    return Data(std::move(bytes));
}

// A binary file of the given objects (marker and contents, references four bytes wide); the
// top object is the first.
Data binaryFile(const std::vector<std::vector<std::uint8_t>>& objects) {
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        // Noted before the bytes are added, so it is where this object starts. The contents go in
        // as given, unchecked, which is what lets callers build damaged files; a reference inside
        // them is an index into this list.
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const auto table = static_cast<std::uint64_t>(bytes.size());
    // Writes the lowest size bytes of the value, most significant first, as the binary form wants
    // its numbers.
    const auto appendBigEndian = [&](std::uint64_t value, int size) {
        for (int k = size - 1; k >= 0; --k)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    };
    for (std::uint32_t offset : offsets)
        appendBigEndian(offset, 4);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4); // offset size
    bytes.push_back(4); // reference size
    appendBigEndian(objects.size(), 8);
    appendBigEndian(0, 8);
    appendBigEndian(table, 8);
    return Data(std::move(bytes));
}

std::vector<std::uint8_t> arrayObject(const std::vector<std::uint32_t>& references) {
    std::vector<std::uint8_t> object;
    // The low half of the marker holds counts up to 14. The value 15 there means that the count
    // follows as an integer object: 100 references begin with 0xAF 0x12 0x00 0x00 0x00 0x64, where
    // 0x12 announces an integer of four bytes.
    if (references.size() < 15) {
        object.push_back(static_cast<std::uint8_t>(0xA0 | references.size()));
    } else {
        object = {0xAF, 0x12};
        for (int k = 3; k >= 0; --k)
            object.push_back(static_cast<std::uint8_t>(references.size() >> (8 * k)));
    }
    for (std::uint32_t reference : references)
        for (int k = 3; k >= 0; --k)
            object.push_back(static_cast<std::uint8_t>(reference >> (8 * k)));
    return object;
}

// `count` arrays, each holding the next, the innermost holding the integer 7 when asked.
Value nestedArrays(int count, bool holdingAValue) {
    // Built from the inside out. The starting value is already one array, so the loop adds count -
    // 1 more, and a count of 1 leaves it as it is. Moving the value in avoids copying the whole
    // chain at each step.
    Value value = holdingAValue ? Value(Value::Array{Value(7)}) : Value(Value::Array{});
    for (int i = 1; i < count; ++i)
        value = Value(Value::Array{std::move(value)});
    return value;
}

// `inside` (the XML of one value) in `count` containers, arrays and dictionaries in turn.
std::string nestedXml(int count, const std::string& inside) {
    // Even levels are arrays and odd ones dictionaries. The closing loop runs backwards so that
    // each level gets the end tag of its own kind: a count of 3 gives array, dict, array, then the
    // value, then the three end tags in reverse.
    std::string xml = "<plist>";
    for (int i = 0; i < count; ++i)
        xml += i % 2 ? "<dict><key>k</key>" : "<array>";
    xml += inside;
    for (int i = count - 1; i >= 0; --i)
        xml += i % 2 ? "</dict>" : "</array>";
    return xml + "</plist>";
}

// `count` arrays, each holding the next, around the object `inside`.
Data nestedBinaryFile(int count, const std::vector<std::uint8_t>& inside) {
    // Object i holds object i + 1, so the last array refers to index count, which is where the
    // inner object is appended.
    std::vector<std::vector<std::uint8_t>> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(arrayObject({static_cast<std::uint32_t>(i + 1)}));
    objects.push_back(inside);
    return binaryFile(objects);
}

// One limit of arrays and dictionaries nested in one another, the outermost counted, whatever
// they hold and however an empty one is spelled: exactly at it every form reads and writes,
// one past it none does, so nothing is read that could not be written back.
TEST(PropertyListSerialization, OneNestingLimitForBothFormsAndTheWriter) {
    const int limit = PropertyListSerialization::maximumDepth;
    // A fixed number on purpose: the limit decides which files can be read, so a change of the
    // constant has to be noticed here.
    ASSERT_EQ(limit, 512);
    for (const bool holdingAValue : {false, true}) {
        SCOPED_TRACE(holdingAValue ? "holding a value" : "empty inside");
        const Value atTheLimit = nestedArrays(limit, holdingAValue);
        for (const Format format : {Format::xml, Format::binary}) {
            SCOPED_TRACE(format == Format::xml ? "xml" : "binary");
            const Data written = PropertyListSerialization::data(atTheLimit, format);
            // One level more is refused by the writer itself, so no file comes into being that the
            // reader would reject.
            EXPECT_EQ(PropertyListSerialization::propertyList(written), atTheLimit);
            EXPECT_THROW((void)PropertyListSerialization::data(
                             nestedArrays(limit + 1, holdingAValue), format),
                         PropertyListSerialization::Error);
        }
    }
    // Files another writer made, with dictionaries among the arrays.
    struct Innermost {
        std::string xml;
        std::vector<std::uint8_t> binary; // the same as an object
        int containers;                   // the containers it counts as
    };
    const Innermost innermost[] = {
        {"<array/>", {0xA0}, 1},
        {"<array></array>", {0xA0}, 1},
        {"<dict/>", {0xD0}, 1},
        {"<dict></dict>", {0xD0}, 1},
        {"<integer>7</integer>", {0x10, 7}, 0},
    };
    for (const Innermost& inside : innermost) {
        SCOPED_TRACE(inside.xml);
        for (const int depth : {limit, limit + 1}) {
            SCOPED_TRACE(depth);
            // An empty container counts as a level of its own, an integer does not. At the limit
            // of 512 "<array/>" therefore goes into 511 containers and the integer into 512, and
            // both end up at the same depth.
            const int outer = depth - inside.containers;
            // The two files need not hold the same value, since the XML one has dictionaries in
            // between. What they share is the depth.
            for (const Data& file : {Data::fromString(nestedXml(outer, inside.xml)),
                                     nestedBinaryFile(outer, inside.binary)}) {
                if (depth > limit) {
                    expectDamaged(file);
                    continue;
                }
                const Value read = PropertyListSerialization::propertyList(file);
                // What was read at the limit must be writable in both forms, whichever it came
                // from.
                for (const Format format : {Format::xml, Format::binary})
                    EXPECT_EQ(PropertyListSerialization::propertyList(
                                  PropertyListSerialization::data(read, format)),
                              read);
            }
        }
    }
}

// A binary file may share an object among several containers: what counts is the deepest
// place it is met, which a walk that meets it first near the top does not see. Object i holds
// object i + 1; the top holds all of them, the deepest first. A long chain is refused at its
// first place past the limit, before the rest of it is read: the tree read from it would copy
// each link once per container above it.
TEST(PropertyListSerialization, ASharedChainDeeperThanTheLimitIsRefused) {
    // The top array adds a level: a chain of 511 makes 512 and is read, a chain of 512 makes 513
    // and is refused. The chain of 100000 shows that the refusal comes early, since the full tree
    // would hold about five billion arrays.
    for (const std::uint32_t chain :
         {std::uint32_t{511}, std::uint32_t{512}, std::uint32_t{100000}}) {
        SCOPED_TRACE(chain);
        std::vector<std::vector<std::uint8_t>> objects(chain + 1);
        std::vector<std::uint32_t> top;
        // Listed from the deepest to the first. The reader thus meets the end of the chain at
        // depth 2 and finds it again at its greatest depth only through the top's last element, so
        // a depth remembered from the first meeting would be too small.
        for (std::uint32_t i = chain; i >= 1; --i)
            top.push_back(i);
        objects[0] = arrayObject(top);
        for (std::uint32_t i = 1; i < chain; ++i)
            objects[i] = arrayObject({i + 1});
        objects[chain] = arrayObject({});
        const Data file = binaryFile(objects);
        if (chain + 1 <= static_cast<std::uint32_t>(PropertyListSerialization::maximumDepth)) {
            const Value read = PropertyListSerialization::propertyList(file);
            EXPECT_EQ(read.array()->size(), chain);
        } else {
            expectDamaged(file);
        }
    }
}

// Each container holds the next one twice: the tree read from it doubles with every level. A
// little sharing reads; a file of a few hundred bytes that would read as 2^60 values is refused
// once its tree outgrows what sharing may add, instead of taking all memory.
TEST(PropertyListSerialization, ContainersSharedTooOftenAreRefused) {
    // With 16 levels the tree has 2^17 - 1 = 131071 arrays, few enough to read. With 60 the
    // innermost alone would occur 2^60 times, though nested far below the depth limit, so that
    // limit does not help here.
    for (const std::uint32_t levels : {std::uint32_t{16}, std::uint32_t{60}}) {
        SCOPED_TRACE(levels);
        std::vector<std::vector<std::uint8_t>> objects(levels + 1);
        for (std::uint32_t i = 0; i < levels; ++i)
            objects[i] = arrayObject({i + 1, i + 1});
        objects[levels] = arrayObject({});
        const Data file = binaryFile(objects);
        if (levels == 16) {
            const Value read = PropertyListSerialization::propertyList(file);
            ASSERT_TRUE(read.isArray());
            EXPECT_EQ(read.array()->size(), 2u);
        } else {
            expectDamaged(file);
        }
    }
}

TEST(PropertyListSerialization, RefusesDeepNestingAndCycles) {
    // The tags are left unclosed, so an error is due in the end in any case. What matters is that
    // a reader calling itself for each level would run out of stack long before it got there.
    std::string xml = "<plist>";
    for (int i = 0; i < 200000; ++i)
        xml += "<array>";
    expectDamaged(Data::fromString(xml));
    // This one is well formed and only too deep. The two after it are a ring of three arrays and
    // an array that holds itself.
    expectDamaged(nestedBinary(200000, -1));
    expectDamaged(nestedBinary(3, 0));
    expectDamaged(nestedBinary(1, 0));

    // The same builder with a depth of ten is read, which shows that the refusals above come from
    // the depth and the cycles and not from a fault in the built file.
    const Value shallow = PropertyListSerialization::propertyList(nestedBinary(10, -1));
    EXPECT_TRUE(shallow.isArray());
}

std::vector<std::uint8_t> bigEndianBytes(std::uint64_t value, int width) {
    std::vector<std::uint8_t> bytes;
    // A width above 8 would shift by 64 bits or more, which is undefined; the 16-byte numbers
    // below are therefore joined from two halves.
    for (int k = width - 1; k >= 0; --k)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return bytes;
}

// The marker followed by the bytes.
std::vector<std::uint8_t> object(std::uint8_t marker, const std::vector<std::uint8_t>& bytes) {
    // Filled with the marker at full length, after which everything but the first byte is
    // overwritten.
    std::vector<std::uint8_t> out(bytes.size() + 1, marker);
    std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
    return out;
}

std::vector<std::uint8_t> repeated(std::uint8_t byte, std::size_t count) {
    return std::vector<std::uint8_t>(count, byte);
}

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Binary files plistlib writes (equal scalars shared, keys sorted, the narrowest widths) read
// as plistlib reads them.
TEST(PropertyListSerialization, ReadsTheBinaryFilesPlistlibWritesAsItReadsThem) {
    using namespace std::string_literals;
    const auto u64 = std::numeric_limits<std::uint64_t>::max();
    const auto i64 = std::numeric_limits<std::int64_t>::max();
    // 313 elements but only 303 objects once equal scalars are shared: the 300 integers, one text,
    // one data and the array. That is more than one byte can number, and the 70000 bytes of data
    // push offsets past what two bytes hold.
    Value::Array shared;
    for (int i = 0; i < 5; ++i)
        shared.emplace_back(1);
    for (int i = 0; i < 5; ++i)
        shared.emplace_back("same");
    for (int i = 0; i < 3; ++i)
        shared.emplace_back(Data(std::vector<std::uint8_t>(70000, 'x')));
    for (int i = 0; i < 300; ++i)
        shared.emplace_back(i);
    struct Case {
        // An expression that Python evaluates; what plistlib writes for it is the file under test.
        std::string python;
        Value expected;
    };
    // Python's UID objects have no kind of their own here and are read as plain integers, the
    // largest as an unsigned one. The smallest 64-bit integer is spelled -i64 - 1 because its
    // magnitude does not fit in the signed type.
    const Case cases[] = {
        {R"({'other': 'a\x00b', 'k\x00ey': 1, '\x00': 'gr\xfc\xdf\x00\U0001F600'})",
         Value(Value::Dictionary{{"other", Value("a\0b"s)},
                                 {"k\0ey"s, Value(1)},
                                 {"\0"s, Value("gr\xC3\xBC\xC3\x9F\0\xF0\x9F\x98\x80"s)}})},
        {"[UID(0), UID(255), UID(256), UID(2**32 - 1), UID(2**32), UID(2**63), UID(2**64 - 1)]",
         Value(Value::Array{Value(0), Value(255), Value(256), Value(std::int64_t{4294967295}),
                            Value(std::int64_t{4294967296}), Value(std::uint64_t{1} << 63),
                            Value(u64)})},
        {"[2**63, 2**64 - 1, -1, -2**63, 2**63 - 1, 255, 256, 65535, 65536, 2**32]",
         Value(Value::Array{Value(std::uint64_t{1} << 63), Value(u64), Value(-1), Value(-i64 - 1),
                            Value(i64), Value(255), Value(256), Value(65535), Value(65536),
                            Value(std::int64_t{4294967296})})},
        {"[datetime.datetime(1, 1, 1), datetime.datetime(9999, 12, 31, 23, 59, 59), "
         "datetime.datetime(2001, 1, 1, 0, 0, 0, 250000), datetime.datetime(1970, 1, 1)]",
         Value(Value::Array{Value(Date{-63113904000.0}), Value(Date{252423993599.0}),
                            Value(Date{0.25}), Value(Date{-978307200.0})})},
        {"[-0.0, 0.1, 0.5, float('inf'), float('-inf'), float('nan'), 5e-324]",
         Value(Value::Array{Value(-0.0), Value(0.1), Value(0.5),
                            Value(std::numeric_limits<double>::infinity()),
                            Value(-std::numeric_limits<double>::infinity()),
                            Value(std::numeric_limits<double>::quiet_NaN()),
                            Value(std::numeric_limits<double>::denorm_min())})},
        {R"({'text': 'Gr\xfc\xdfe \U0001F600', 'data': b'\x00\xff', 'empty': '', )"
         R"('nested': [True, False, [], {}, {'a': [1]}]})",
         Value(Value::Dictionary{
             {"text", Value("Grüße 😀")},
             {"data", Value(Data{0, 255})},
             {"empty", Value("")},
             {"nested",
              Value(Value::Array{Value(true), Value(false), Value(Value::Array{}),
                                 Value(Value::Dictionary{}),
                                 Value(Value::Dictionary{{"a", Value(Value::Array{Value(1)})}})})},
         })},
        // Shared scalars; references of two bytes, offsets of four.
        {"[1] * 5 + ['same'] * 5 + [b'x' * 70000] * 3 + list(range(300))", Value(shared)},
    };
    testing::ScratchFolder scratch;
    std::vector<std::string> values;
    std::vector<std::string> files;
    for (const Case& c : cases) {
        values.push_back(c.python);
        // The number of files so far is the case's index, so names, values and files stay in step.
        files.push_back((scratch.path() / ("case" + std::to_string(files.size()))).string());
    }
    ASSERT_TRUE(floxwyn_test::writeWithPlistlib(values, files)) << "plistlib did not run";
    const auto read = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, files);
    // Asserted because the loop below takes read[i] for each file; a reader that did not run would
    // otherwise be indexed past its end.
    ASSERT_EQ(read.size(), files.size()) << "plistlib did not run";
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].python);
        const Data bytes = Data::fromString(testing::readWholeFile(files[i]));
        Format format = Format::xml;
        const Value ours = PropertyListSerialization::propertyList(bytes, &format);
        EXPECT_EQ(format, Format::binary);
        // One case holds a NaN, so this passes only because the values' comparison counts two NaNs
        // as equal, unlike that of plain doubles.
        EXPECT_EQ(ours, cases[i].expected);
        // Bits of reals included, so the sign of -0.0.
        EXPECT_EQ(floxwyn_test::plistlibForm(ours), read[i]);
    }
}

// Objects at the edges of the binary form, each the top of a file of its own, read as plistlib
// reads them; where the two differ, the case says why.
TEST(PropertyListSerialization, BinaryObjectsAtTheFormsEdgesReadAsPlistlibReadsThem) {
    using namespace std::string_literals;
    const auto u64 = std::numeric_limits<std::uint64_t>::max();
    const auto i64min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> objects; // the first is the top
        std::optional<Value> expected;                  // nothing for damage
        bool alike = true;                              // plistlib reads it so too
        bool logged = false;
    };
    // The upper halves of 16-byte integers: eight zero bytes for a number that is not negative,
    // eight of 0xFF for the sign of a negative one.
    const std::vector<std::uint8_t> zero8 = repeated(0, 8);
    const std::vector<std::uint8_t> ones8 = repeated(0xFF, 8);
    // The low half of a marker gives the width. For integers it is a power of two: 0x12 means 2^2
    // = 4 bytes. For UIDs it is the width less one: 0x82 has three bytes, and 1, 2, 3 give 65536 +
    // 512 + 3 = 66051. Integers of 1, 2 and 4 bytes are unsigned and those of 8 bytes signed, so a
    // single 0xFF is 255 while eight of them are -1. An integer above INT64_MAX therefore takes 16
    // bytes.
    const Case cases[] = {
        {"1 byte, unsigned", {{0x10, 0xFF}}, Value(255)},
        {"2 bytes, unsigned", {{0x11, 0xFF, 0xFF}}, Value(65535)},
        {"4 bytes, unsigned", {object(0x12, repeated(0xFF, 4))}, Value(std::int64_t{4294967295})},
        {"8 bytes, signed", {object(0x13, ones8)}, Value(-1)},
        {"16 bytes above INT64_MAX",
         {object(0x14, joined(zero8, bigEndianBytes(std::uint64_t{1} << 63, 8)))},
         Value(std::uint64_t{1} << 63)},
        {"16 bytes, -1", {object(0x14, joined(ones8, ones8))}, Value(-1)},
        {"16 bytes, INT64_MIN",
         {object(0x14, joined(ones8, bigEndianBytes(std::uint64_t{1} << 63, 8)))},
         Value(i64min)},
        {"16 bytes, small", {object(0x14, joined(zero8, bigEndianBytes(5, 8)))}, Value(5)},
        {"UID of 1 byte", {{0x80, 5}}, Value(5)},
        {"UID of 3 bytes", {{0x82, 1, 2, 3}}, Value(66051)},
        {"UID of 8 bytes",
         {object(0x87, bigEndianBytes(std::uint64_t{1} << 32, 8))},
         Value(std::int64_t{4294967296})},
        {"UID of 8 bytes above INT64_MAX", {object(0x87, ones8)}, Value(u64)},
        {"UID of 16 bytes", {object(0x8F, joined(zero8, bigEndianBytes(7, 8)))}, Value(7)},
        {"float", {{0x22, 0x3D, 0xCC, 0xCC, 0xCD}}, Value(0.1f)},
        {"double -0.0",
         {object(0x23, bigEndianBytes(std::bit_cast<std::uint64_t>(-0.0), 8))},
         Value(-0.0)},
        {"date",
         {object(0x33, bigEndianBytes(std::bit_cast<std::uint64_t>(1.25), 8))},
         Value(Date{1.25})},
        {"ASCII holding NUL", {{0x53, 'a', 0, 'b'}}, Value("a\0b"s)},
        {"UTF-16 holding NUL and a byte-order mark",
         {{0x63, 0xFE, 0xFF, 0, 0, 0, 'a'}},
         Value("\xEF\xBB\xBF\0a"s)},
        {"UTF-16 surrogate pair", {{0x62, 0xD8, 0x3D, 0xDE, 0x00}}, Value("😀")},
        {"count of 1 byte", {{0x4F, 0x10, 0x02, 1, 2}}, Value(Data{1, 2})},
        {"count of 8 bytes",
         {joined({0x4F, 0x13}, joined(bigEndianBytes(2, 8), {1, 2}))},
         Value(Data{1, 2})},
        {"a key given twice",
         {{0xD2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},
          {0x51, 'a'},
          {0x10, 2},
          {0x10, 3}},
         Value(Value::Dictionary{{"a", Value(3)}})},
        {"a UTF-16 key",
         {{0xD1, 0, 0, 0, 1, 0, 0, 0, 2}, {0x61, 0, 0xE9}, {0x09}},
         Value(Value::Dictionary{{"\xC3\xA9", Value(true)}})},
        {"one scalar twice",
         {arrayObject({1, 1}), {0x51, 'x'}},
         Value(Value::Array{Value("x"), Value("x")})},
        {"offsets of 3 bytes", {{0x08}}, Value(false)},
        // Kept as this reader took them before; plistlib refuses them.
        {"a set, read as an array",
         {{0xC1, 0, 0, 0, 1}, {0x10, 7}},
         Value(Value::Array{Value(7)}),
         false},
        {"ASCII holding UTF-8, as earlier writers wrote it",
         {{0x52, 0xC3, 0xA9}},
         Value("é"),
         false},
        // No value of ours holds them; plistlib reads None, b'', a larger integer.
        {"null", {{0x00}}, std::nullopt, false},
        {"fill", {{0x0F}}, std::nullopt, false},
        {"32 bytes", {object(0x15, repeated(1, 32))}, std::nullopt, false},
        {"16 bytes beyond UINT64_MAX, read as it with a line",
         {object(0x14, joined(bigEndianBytes(1, 8), zero8))},
         Value(u64),
         false,
         true},
        {"16 bytes below INT64_MIN, read as it with a line",
         {object(0x14, joined(bigEndianBytes(~std::uint64_t{0} - 1, 8), zero8))},
         Value(i64min),
         false,
         true},
        // Damage to both.
        {"UID beyond 64 bits", {object(0x88, joined({1}, zero8))}, std::nullopt},
        {"a lone surrogate", {{0x61, 0xD8, 0x00}}, std::nullopt},
        {"ASCII that is no UTF-8", {{0x51, 0xE9}}, std::nullopt},
        {"a real of 2 bytes", {{0x21, 0, 0}}, std::nullopt},
    };
    testing::ScratchFolder scratch;
    std::vector<std::string> files;
    for (const Case& c : cases) {
        Data file = binaryFile(c.objects);
        // binaryFile() writes four-byte widths only, so this file is put together here. The object
        // is at 8, its offset takes bytes 9 to 11, and the trailer says one object, top object 0
        // and table at 9. The match is on the case's description, so the two strings must stay the
        // same.
        if (std::string_view(c.what) == "offsets of 3 bytes") {
            // One object at 8: its offset in 3 bytes, the trailer's sizes 3 and 3.
            file = Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x08, 0, 0, 8};
            for (const std::uint8_t b : joined(repeated(0, 6), {3, 3}))
                file.push_back(b);
            for (const std::uint64_t field : {1, 0, 9})
                for (const std::uint8_t b : bigEndianBytes(field, 8))
                    file.push_back(b);
        }
        // The description is also the file's name, so no two cases may share one.
        files.push_back(scratch.write(c.what, file.asStringView()).string());
    }
    // One run of Python reads all the files; its answers come back in the order of the list.
    const auto plistlib = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, files);
    ASSERT_EQ(plistlib.size(), files.size()) << "plistlib did not run";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        LogCapture capture;
        const Data file = Data::fromString(testing::readWholeFile(files[i]));
        // Stays "error" unless a value is read, so that damage can be compared with plistlib's
        // answer in the same way as a value.
        std::string ours = "error";
        if (c.expected) {
            const Value read = PropertyListSerialization::propertyList(file);
            EXPECT_EQ(read, *c.expected);
            ours = floxwyn_test::plistlibForm(read);
        } else {
            expectDamaged(file);
        }
        // A number moved to the nearest end leaves one line; a plain read, and a refusal too,
        // leaves none.
        EXPECT_EQ(capture.messages().size(), c.logged ? 1u : 0u);
        // Only the fact of an error is compared, since the two readers word theirs differently.
        const std::string theirs = plistlib[i].starts_with("error") ? "error" : plistlib[i];
        // A case marked as different must really differ. If the two readers come to agree, the
        // test fails and the mark and its reason have to go.
        if (c.alike)
            EXPECT_EQ(ours, theirs);
        else
            EXPECT_NE(ours, theirs);
    }
}

// Damage in every part of a binary file: each is an error that names it, never a crash, a hang
// or an allocation the file's size does not allow.
TEST(PropertyListSerialization, DamagedBinaryFilesAreErrorsThatNameTheDamage) {
    // The file is 45 bytes long: the header, the object at 8, its four-byte offset at 9 and the
    // trailer of 32 bytes from 13 on.
    const Data one = binaryFile({{0x09}}); // true: its offset at the end minus 36
    // Overwrites width bytes, counted back from the end of the file. The places are 36 for the
    // object's offset, 26 and 25 for the two widths, 24 for the object count, 16 for the top
    // object and 8 for the place of the table. The rest stays valid, so each case has one fault.
    const auto patched = [&](std::size_t fromEnd, std::uint64_t value, int width) {
        Data file = one;
        const auto bytes = bigEndianBytes(value, width);
        std::copy(bytes.begin(), bytes.end(), file.begin() + (file.size() - fromEnd));
        return file;
    };
    // The place of the offset table, 9. It is the first position behind the objects, so an offset
    // pointing there is just out of range.
    const std::uint64_t table = one.size() - 36;
    // An object that claims n elements and holds none. The marker must end in F, which says that a
    // count follows, and 0x13 announces that count in eight bytes. A reader that reserved room for
    // n before comparing it with the file's size would ask for far too much memory.
    const auto count = [](std::uint8_t marker, std::uint64_t n) {
        return joined({marker, 0x13}, bigEndianBytes(n, 8));
    };
    // The doubling from the shared containers above: 61 small objects that stand for a tree of
    // more than 2^60 arrays. Each level is met twice, yet nothing is nested deeply and nothing
    // refers to itself.
    std::vector<std::vector<std::uint8_t>> doubling(61);
    for (std::uint32_t i = 0; i < 60; ++i)
        doubling[i] = arrayObject({i + 1, i + 1});
    doubling[60] = arrayObject({});
    // A MiB of data in each of 100 places: 100 MiB from a file of one.
    std::vector<std::vector<std::uint8_t>> sharedData{
        arrayObject(std::vector<std::uint32_t>(100, 1)),
        joined({0x4F, 0x12}, joined(bigEndianBytes(1 << 20, 4), repeated(0xA5, 1 << 20)))};
    struct Case {
        const char* what;
        Data file;
        const char* message;
    };
    // The first case has 8 + 31 = 39 bytes, one short of a header and a trailer. Several counts
    // are powers of two near the top of 64 bits, where multiplying by the size of an element or
    // adding an offset could wrap round to a small number that looks valid.
    const Case cases[] = {
        {"shorter than a header and a trailer", Data::fromString("bplist00" + std::string(31, 0)),
         "is truncated"},
        {"offsets of no bytes", patched(26, 0, 1), "damaged trailer"},
        {"offsets of 9 bytes", patched(26, 9, 1), "damaged trailer"},
        {"references of no bytes", patched(25, 0, 1), "damaged trailer"},
        {"references of 9 bytes", patched(25, 9, 1), "damaged trailer"},
        {"no objects", patched(24, 0, 8), "damaged trailer"},
        {"2^60 objects", patched(24, std::uint64_t{1} << 60, 8), "damaged trailer"},
        {"the top object past the last", patched(16, 1, 8), "damaged trailer"},
        {"the offset table in the header", patched(8, 3, 8), "damaged trailer"},
        {"the offset table in the trailer", patched(8, one.size() - 20, 8), "damaged trailer"},
        {"the offset table at 2^60", patched(8, std::uint64_t{1} << 60, 8), "damaged trailer"},
        {"an offset into the header", patched(36, 3, 4), "damaged offset"},
        {"an offset at the offset table", patched(36, table, 4), "damaged offset"},
        {"an offset past the file", patched(36, 0xFFFFFFFF, 4), "damaged offset"},
        {"a reference past the objects", binaryFile({arrayObject({1})}), "damaged reference"},
        {"a dictionary's value past the objects",
         binaryFile({{0xD1, 0, 0, 0, 1, 0, 0, 0, 2}, {0x51, 'a'}}), "damaged reference"},
        {"an array holding itself", binaryFile({arrayObject({0})}), "refers to itself"},
        {"a dictionary holding itself", binaryFile({{0xD1, 0, 0, 0, 1, 0, 0, 0, 0}, {0x51, 'a'}}),
         "refers to itself"},
        {"two arrays holding each other", binaryFile({arrayObject({1}), arrayObject({0})}),
         "refers to itself"},
        {"an array of 2^60 elements in 54 bytes", binaryFile({count(0xAF, std::uint64_t{1} << 60)}),
         "damaged container"},
        {"a dictionary of 2^63 entries", binaryFile({count(0xDF, std::uint64_t{1} << 63)}),
         "damaged container"},
        {"data of 2^60 bytes", binaryFile({count(0x4F, std::uint64_t{1} << 60)}), "is damaged"},
        {"ASCII of 2^60 bytes", binaryFile({count(0x5F, std::uint64_t{1} << 60)}), "is damaged"},
        {"UTF-16 of 2^63 units", binaryFile({count(0x6F, std::uint64_t{1} << 63)}), "is damaged"},
        {"UTF-16 of 2^64 - 1 units", binaryFile({count(0x6F, ~std::uint64_t{0})}), "is damaged"},
        {"a count that is no integer", binaryFile({{0x4F, 0x22, 0, 0, 0, 2, 1, 2}}),
         "damaged count"},
        {"a count of 16 bytes", binaryFile({joined({0x4F, 0x14}, repeated(0, 16))}),
         "damaged count"},
        {"a count past the objects", binaryFile({{0x4F, 0x13, 0, 0}}), "damaged count"},
        {"a count's marker past the objects", binaryFile({{0x4F}}), "damaged count"},
        {"an integer past the objects", binaryFile({{0x13, 0xFF, 0xFF}}), "is damaged"},
        {"a real past the objects", binaryFile({{0x23, 0, 0, 0, 0}}), "is damaged"},
        {"a date past the objects", binaryFile({{0x33, 0, 0}}), "is damaged"},
        {"data past the objects", binaryFile({{0x45, 1, 2}}), "is damaged"},
        {"UTF-16 past the objects", binaryFile({{0x62, 0, 'a', 0}}), "is damaged"},
        {"a UID past the objects", binaryFile({{0x87, 1, 2, 3}}), "is damaged"},
        {"references past the objects", binaryFile({{0xA3, 0, 0, 0, 0}}), "damaged container"},
        {"a number as a key", binaryFile({{0xD1, 0, 0, 0, 1, 0, 0, 0, 1}, {0x10, 1}}),
         "key that is not a string"},
        {"an array as a key", binaryFile({{0xD1, 0, 0, 0, 1, 0, 0, 0, 1}, arrayObject({})}),
         "key that is not a string"},
        {"a text that is no UTF-8", binaryFile({{0x51, 0xE9}}), "not UTF-8"},
        {"a key that is no UTF-8", binaryFile({{0xD1, 0, 0, 0, 1, 0, 0, 0, 1}, {0x51, 0xE9}}),
         "not UTF-8"},
        {"a lone surrogate", binaryFile({{0x62, 0, 'a', 0xDC, 0}}), "not UTF-16"},
        {"null", binaryFile({{0x00}}), "is damaged"},
        {"fill", binaryFile({{0x0F}}), "is damaged"},
        {"marker 0x70", binaryFile({{0x70}}), "is damaged"},
        {"marker 0x9F", binaryFile({{0x9F}}), "is damaged"},
        {"marker 0xB0", binaryFile({{0xB0}}), "is damaged"},
        {"marker 0xE1", binaryFile({{0xE1, 0, 0, 0, 0}}), "is damaged"},
        {"marker 0xF0", binaryFile({{0xF0}}), "is damaged"},
        {"a date of 4 bytes", binaryFile({{0x32, 0, 0, 0, 0}}), "is damaged"},
        {"a UID beyond 64 bits", binaryFile({object(0x88, joined({1}, repeated(0, 8)))}),
         "UID beyond 64 bits"},
        {"a date that is no number",
         binaryFile({object(0x33, bigEndianBytes(0x7FF8000000000000, 8))}),
         "date that is not a number"},
        {"600 arrays nested", nestedBinaryFile(600, {0xA0}), "nested too deeply"},
        {"containers shared 2^60 times", binaryFile(doubling), "containers too often"},
        {"data shared 100 times", binaryFile(sharedData), "texts and data too often"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)PropertyListSerialization::propertyList(c.file);
            // Reached only when no error was thrown, so a damaged file that reads as some value
            // fails the case.
            ADD_FAILURE() << "read";
        } catch (const PropertyListSerialization::Error& e) {
            // Only a part of the message is compared. It shows that the check meant for this fault
            // found it, and not a later one that stumbled over the consequences.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PropertyListValue, NumberConversions) {
    struct Case {
        Value value;
        std::int64_t integer;
        double real;
        bool boolean;
        std::string text;
    };
    // Fractions are cut towards zero, so -2.7 gives -2, and numbers beyond the signed range give
    // its nearest end: 1e30 and the largest unsigned integer both become INT64_MAX. Any number but
    // zero is true, even 0.1, whose integer is 0. The text of 0.1f is the short "0.1" and not the
    // digits of its widened value.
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
    // NaN counts as a number and gives 0. A text gives no result even when it spells a number, and
    // neither does a date.
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).int64Value(), 0);
    EXPECT_FALSE(Value("7").int64Value());
    EXPECT_FALSE(Value("7").numberText());
    EXPECT_FALSE(Value(Date{}).doubleValue());
}

// Files other tools write, each with the value Python's plistlib reads from it.
TEST(PropertyListSerialization, ReadsWhatOtherToolsWriteAsTheyDo) {
    using namespace std::string_literals;
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
        "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // The value stands on lines of its own, so the reader also has to pass over white space
    // between the plist tags and the value.
    const auto inPlist = [&](const std::string& body) {
        return header + "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
    };
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::string bytes;
        Value expected;
    };
    // A leading zero does not mean octal: 010 is 10. A carriage return written as a reference is
    // kept, while a raw one, alone or before a line feed, becomes a line feed, in CDATA too. Reals
    // too large for a double become infinity and those too small become 0. The date in 1999 lies
    // the 366 days of 2000 and one second before the reference date: 31622400 + 1.
    const Case cases[] = {
        // An editor's byte-order mark.
        {"\xEF\xBB\xBF" + inPlist("<dict>\n\t<key>a</key>\n\t<integer>1</integer>\n</dict>"),
         Value(Value::Dictionary{{"a", Value(1)}})},
        // plistlib's own file (it writes a carriage return as a line feed).
        {inPlist("<dict>\n\t<key>big</key>\n\t<integer>9223372036854775808</integer>\n\t<key>"
                 "blob</key>\n\t<data>\n\tAAEC/w==\n\t</data>\n\t<key>count</key>\n\t<integer>-12"
                 "</integer>\n\t<key>cr</key>\n\t<string>a\nb</string>\n\t<key>flag</key>\n\t<true/"
                 ">\n\t<key>list</key>\n\t<array>\n\t\t<real>1.25</real>\n\t\t<real>-3.5</real>\n"
                 "\t\t<string>a</string>\n\t\t<dict/>\n\t</array>\n\t<key>name</key>\n\t<string>Gr"
                 "\xc3\xbc\xc3\x9f"
                 "e &lt;&amp;&gt;</string>\n\t<key>ratio</key>\n\t<real>0.5</real>"
                 "\n\t<key>when</key>\n\t<date>1999-12-31T23:59:59Z</date>\n</dict>"),
         Value(Value::Dictionary{
             {"big", Value(std::uint64_t{1} << 63)},
             {"blob", Value(Data{0, 1, 2, 255})},
             {"count", Value(-12)},
             {"cr", Value("a\nb")},
             {"flag", Value(true)},
             {"list", Value(Value::Array{Value(1.25), Value(-3.5), Value("a"),
                                         Value(Value::Dictionary{})})},
             {"name", Value("Grüße <&>")},
             {"ratio", Value(0.5)},
             {"when", Value(Date{-31622401})},
         })},
        // Integers: decimal as written, hexadecimal after 0x.
        {inPlist("<integer>010</integer>"), Value(10)},
        {inPlist("<integer>0x10</integer>"), Value(16)},
        {inPlist("<integer>0X1f</integer>"), Value(31)},
        {inPlist("<integer>+5</integer>"), Value(5)},
        {inPlist("<integer>\n\t 5 \n</integer>"), Value(5)},
        {inPlist("<integer>-0</integer>"), Value(0)},
        {inPlist("<integer>-9223372036854775808</integer>"),
         Value(std::numeric_limits<std::int64_t>::min())},
        {inPlist("<integer>9223372036854775807</integer>"),
         Value(std::numeric_limits<std::int64_t>::max())},
        {inPlist("<integer>18446744073709551615</integer>"),
         Value(std::numeric_limits<std::uint64_t>::max())},
        {inPlist("<integer>0xFFFFFFFFFFFFFFFF</integer>"),
         Value(std::numeric_limits<std::uint64_t>::max())},
        // Reals.
        {inPlist("<real>2.75</real>"), Value(2.75)},
        {inPlist("<real> 2.5 </real>"), Value(2.5)},
        {inPlist("<real>.5</real>"), Value(0.5)},
        {inPlist("<real>5.</real>"), Value(5.0)},
        {inPlist("<real>1E3</real>"), Value(1000.0)},
        {inPlist("<real>+infinity</real>"), Value(infinity)},
        {inPlist("<real>-infinity</real>"), Value(-infinity)},
        {inPlist("<real>INF</real>"), Value(infinity)},
        {inPlist("<real>nan</real>"), Value(std::numeric_limits<double>::quiet_NaN())},
        {inPlist("<real>1e999</real>"), Value(infinity)},
        {inPlist("<real>-1e999</real>"), Value(-infinity)},
        {inPlist("<real>1e-999</real>"), Value(0.0)},
        {inPlist("<real>4.9e-324</real>"), Value(std::numeric_limits<double>::denorm_min())},
        // Texts: references, CDATA, comments, XML's line ends.
        {inPlist("<string>a&#13;b</string>"), Value("a\rb")},
        {inPlist("<string>a\r\nb\rc</string>"), Value("a\nb\nc")},
        {inPlist("<string><![CDATA[<x>&\r\n]]></string>"), Value("<x>&\n")},
        {inPlist("<string>a<!-- c -->b</string>"), Value("ab")},
        {inPlist("<string>&lt;&gt;&amp;&quot;&apos;&#x1F600;&#128512;&#x9;</string>"),
         Value("<>&\"'😀😀\t")},
        {inPlist("<string attr='1'>  x  </string>"), Value("  x  ")},
        {inPlist("<string/>"), Value("")},
        // Data in lines and spaces.
        {inPlist("<data>AA EC/w==</data>"), Value(Data{0, 1, 2, 255})},
        {inPlist("<data>\n\tAAEC\n\t/w==\n\t</data>"), Value(Data{0, 1, 2, 255})},
        {inPlist("<data/>"), Value(Data())},
        // Dates.
        {inPlist("<date>2001-01-01T00:00:00Z</date>"), Value(Date{0})},
        {inPlist("<date>0001-01-01T00:00:00Z</date>"), Value(Date{-63113904000.0})},
        {inPlist("<date>2000-02-29T12:00:00Z</date>"), Value(Date{-26481600})},
        // Around the value: declarations, comments, processing instructions, a document type
        // with an internal subset; a key given twice keeps its last value.
        {"<?xml version='1.0'?>\n<!-- lead -->\n<?pi x?>\n<!DOCTYPE plist [\n<!ELEMENT plist "
         "ANY>\n]>\n<plist><true/></plist>\n<!-- tail -->\n",
         Value(true)},
        {inPlist("<dict><key>a</key><!-- x --><false/></dict>"),
         Value(Value::Dictionary{{"a", Value(false)}})},
        {inPlist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
         Value(Value::Dictionary{{"a", Value(2)}})},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>cafe</string></plist>",
         Value("cafe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        LogCapture capture;
        // Set to the wrong format beforehand, so that the reader has to correct it.
        Format format = Format::binary;
        EXPECT_EQ(PropertyListSerialization::propertyList(Data::fromString(c.bytes), &format),
                  c.expected);
        EXPECT_EQ(format, Format::xml);
        // These inputs are unusual but within range, so no line is due: a line would mean that a
        // value had been changed.
        EXPECT_TRUE(capture.messages().empty());
    }
}

// Beyond what the values hold, with one line each; plistlib reads these as they are written.
TEST(PropertyListSerialization, NumbersAndDatesBeyondTheirRangeAreTheNearestEndWithOneLine) {
    const double first = -63113904000.0;
    const double last = 252423993599.0;
    struct Case {
        std::string element;
        Value expected;
        std::string line;
    };
    // The first integer is 2^64, one past the largest that fits, and the second 2^100, far past
    // it; the negative pair does the same at the lower end. Each line repeats the number or date
    // as the file spells it, so the hexadecimal one is not turned into decimal. The year 0 lies
    // before the year 1 and goes to the first day.
    const Case cases[] = {
        {"<integer>18446744073709551616</integer>",
         Value(std::numeric_limits<std::uint64_t>::max()),
         "The integer 18446744073709551616 lies beyond the 64-bit range; it is read as "
         "18446744073709551615."},
        {"<integer>1267650600228229401496703205376</integer>",
         Value(std::numeric_limits<std::uint64_t>::max()),
         "The integer 1267650600228229401496703205376 lies beyond the 64-bit range; it is read "
         "as 18446744073709551615."},
        {"<integer>0x10000000000000000</integer>", Value(std::numeric_limits<std::uint64_t>::max()),
         "The integer 0x10000000000000000 lies beyond the 64-bit range; it is read as "
         "18446744073709551615."},
        {"<integer>-9223372036854775809</integer>", Value(std::numeric_limits<std::int64_t>::min()),
         "The integer -9223372036854775809 lies beyond the 64-bit range; it is read as "
         "-9223372036854775808."},
        {"<integer>-1267650600228229401496703205376</integer>",
         Value(std::numeric_limits<std::int64_t>::min()),
         "The integer -1267650600228229401496703205376 lies beyond the 64-bit range; it is "
         "read as -9223372036854775808."},
        {"<date>10000-01-01T00:00:00Z</date>", Value(Date{last}),
         "The date 10000-01-01T00:00:00Z lies outside the years 1 to 9999; it is read as "
         "9999-12-31T23:59:59Z."},
        {"<date>+100000000000000000000-02-29T00:00:00Z</date>", Value(Date{last}),
         "The date +100000000000000000000-02-29T00:00:00Z lies outside the years 1 to 9999; it "
         "is read as 9999-12-31T23:59:59Z."},
        {"<date>-0001-06-01T00:00:00Z</date>", Value(Date{first}),
         "The date -0001-06-01T00:00:00Z lies outside the years 1 to 9999; it is read as "
         "0001-01-01T00:00:00Z."},
        {"<date>0000-12-31T23:59:59Z</date>", Value(Date{first}),
         "The date 0000-12-31T23:59:59Z lies outside the years 1 to 9999; it is read as "
         "0001-01-01T00:00:00Z."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        LogCapture capture;
        const Value read = readXml("<array>" + c.element + "</array>");
        EXPECT_EQ(read, Value(Value::Array{c.expected}));
        // The list is compared whole, so a second line would fail as well as a differently worded
        // one.
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.line});
        // The kept value is written and read back as it is, without a line.
        capture.clear();
        for (const Format format : {Format::xml, Format::binary})
            EXPECT_EQ(PropertyListSerialization::propertyList(
                          PropertyListSerialization::data(read, format)),
                      read);
        EXPECT_TRUE(capture.messages().empty());
    }
}

// Texts XML 1.0 cannot hold: earlier versions of the saver wrote them into XML files raw, so
// they are read; they are written only in the binary form.
TEST(PropertyListSerialization, TextsXmlCannotHoldAreReadButWrittenOnlyInTheBinaryForm) {
    using namespace std::string_literals;
    // U+FFFE and U+FFFF are here along with the control characters, since XML 1.0 excludes them
    // too. Texts with a NUL need the s suffix to keep what follows it.
    const std::string unholdable[] = {
        "bell\x07", "\x01", "esc\x1b[0m", "\x1f",           "\xEF\xBF\xBE",       "x\xEF\xBF\xBFy",
        "a\0b"s,    "\0"s,  "\0\x01"s,    "caf\xC3\xA9\0"s, "\0\xF0\x9F\x98\x80"s};
    for (const std::string& text : unholdable) {
        SCOPED_TRACE(text);
        // Once as a value and once as a key: a check that looked only at values would let the key
        // through into the XML.
        for (const Value& value :
             {Value(Value::Array{Value(text)}), Value(Value::Dictionary{{text, Value(1)}})}) {
            // xmlCanHold() must give the same answer as an attempt to write, so that a caller can
            // choose the binary form beforehand without catching an error.
            EXPECT_FALSE(PropertyListSerialization::xmlCanHold(value));
            EXPECT_THROW((void)PropertyListSerialization::data(value, Format::xml),
                         PropertyListSerialization::Error);
            EXPECT_EQ(PropertyListSerialization::propertyList(
                          PropertyListSerialization::data(value, Format::binary)),
                      value);
        }
        // XML has no way to write a NUL, raw or as a reference.
        if (text.find('\0') == std::string::npos) {
            EXPECT_EQ(readXml("<string>" + text + "</string>"), Value(text));
        }
    }
    // References to such characters are accepted as well as the raw characters, although XML 1.0
    // allows neither.
    EXPECT_EQ(readXml("<string>&#1;&#x1F;&#xFFFE;</string>"), Value("\x01\x1f\xEF\xBF\xBE"));
    // What XML holds, a CR included, is written as XML.
    const std::string holdable[] = {
        "tab\t", "lf\n", "cr\r", "crlf\r\n", "\x7f\xC2\x85", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF",
        "]]>"};
    for (const std::string& text : holdable) {
        SCOPED_TRACE(text);
        // The text is both key and value again, so that the escaping of both is checked.
        const Value value(Value::Dictionary{{text, Value(text)}});
        EXPECT_TRUE(PropertyListSerialization::xmlCanHold(value));
        EXPECT_EQ(PropertyListSerialization::propertyList(
                      PropertyListSerialization::data(value, Format::xml)),
                  value);
    }
    // The carriage return has to go out as a reference: written raw, it would come back as a line
    // feed, by XML's rule for line ends.
    EXPECT_NE(writtenXml(Value("a\rb")).find("<string>a&#13;b</string>"), std::string::npos);
}

// The character may stand at the start or at the end of the text. The code is given with four
// hexadecimal digits, so the bell is U+0007 and not U+7.
TEST(PropertyListSerialization, TheXmlWritersRefusalNamesTheCharacter) {
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"bell\x07", "U+0007"}, {"a\xEF\xBF\xBE", "U+FFFE"}, {"\xEF\xBF\xBFz", "U+FFFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        try {
            (void)PropertyListSerialization::data(Value(Value::Array{Value(c.text)}), Format::xml);
            ADD_FAILURE() << "written";
        } catch (const PropertyListSerialization::Error& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("The XML form cannot hold a text with the character ") + c.code +
                          "; the binary form can.");
        }
    }
}

// What we write, as another reader of the format takes it: every XML file well-formed, every
// value as we hold it.
TEST(PropertyListSerialization, WhatIsWrittenReadsAlikeInPlistlib) {
    // Begins with the whole-second dates, because the same value is written in both forms and XML
    // would drop a fraction.
    Value::Dictionary edges = *everyKind(false).dictionary();
    // Added for what another XML reader might take differently: line ends, markup in keys and
    // texts, "]]>", characters at the edge of what XML allows, and reals that have no ordinary
    // decimal form.
    edges.insert({
        {"cr", Value("a\rb\r\nc")},
        {"markup", Value("<x>&amp;]]>\"'")},
        {"tab and lines", Value("\tone\ntwo\n")},
        {"beyond the basic plane", Value("\xF4\x8F\xBF\xBF \xEF\xBF\xBD \xC2\x85")},
        {"key \r<&>", Value(true)},
        {"infinity", Value(std::numeric_limits<double>::infinity())},
        {"minus infinity", Value(-std::numeric_limits<double>::infinity())},
        {"nan", Value(std::numeric_limits<double>::quiet_NaN())},
        {"denormal", Value(std::numeric_limits<double>::denorm_min())},
        {"largest", Value(std::numeric_limits<double>::max())},
        {"large integer", Value(std::uint64_t{1} << 63)},
        {"long data", Value(Data(std::vector<std::uint8_t>(1000, 0xA5)))},
    });
    // Data of 300 bytes inside twelve arrays, so that its base64 text is also read from deep
    // inside the document.
    Value deep = Value(Data(std::vector<std::uint8_t>(300, 0x5A)));
    for (int i = 0; i < 12; ++i)
        deep = Value(Value::Array{std::move(deep)});
    edges.insert({"deep data", std::move(deep)});
    const Value value(std::move(edges));

    testing::ScratchFolder scratch;
    std::vector<std::string> files;
    // XML first, then binary, and the two binary-only files after them: the checks at the end go
    // by these positions.
    for (const Format format : {Format::xml, Format::binary}) {
        files.push_back(scratch
                            .write(format == Format::xml ? "xml.plist" : "binary.plist",
                                   PropertyListSerialization::data(value, format).asStringView())
                            .string());
    }
    // Control characters, U+0000 among them, go in the binary form only.
    using namespace std::string_literals;
    const Value control(Value::Dictionary{
        {"bell\x07", Value("\x01\x1f\xEF\xBF\xBF")},
        {"k\0ey"s, Value("a\0b"s)},
        {"\0"s, Value("gr\xC3\xBC\xC3\x9F\0\xF0\x9F\x98\x80"s)},
    });
    // Every width of integer, and enough objects and bytes for references of two bytes and
    // offsets of four, each with texts and data counted in more than one byte.
    const auto u64 = std::numeric_limits<std::uint64_t>::max();
    const auto i64 = std::numeric_limits<std::int64_t>::max();
    Value::Array integers;
    // The values lie on both sides of each change of width: 255 and 256 for one byte, 65535 and
    // 65536 for two, 4294967295 and 4294967296 for four. The negative ones need eight bytes
    // however small they are, and the last two, added below, lie above INT64_MAX.
    for (const std::int64_t n :
         {std::int64_t{0}, std::int64_t{255}, std::int64_t{256}, std::int64_t{65535},
          std::int64_t{65536}, std::int64_t{4294967295}, std::int64_t{4294967296}, i64,
          std::int64_t{-1}, std::int64_t{-256}, -i64 - 1})
        integers.emplace_back(n);
    integers.emplace_back(std::uint64_t{1} << 63);
    integers.emplace_back(u64);
    // The 70000 bytes alone make some offsets pass 65535, and the 300 elements after them make
    // more than 255 objects.
    Value::Array many{Value(Data(std::vector<std::uint8_t>(70000, 0x5A)))};
    // Even steps add data and odd ones text, each i long. Lengths from 0 to 299 cross both limits
    // of the count, 14 to 15 and 255 to 256, and no two elements are equal, so sharing cannot
    // lower the number of objects.
    for (int i = 0; i < 300; ++i)
        many.emplace_back(i % 2 ? Value(std::string(static_cast<std::size_t>(i), 'x'))
                                : Value(Data(std::vector<std::uint8_t>(i, 0xA5))));
    // The last letter is no ASCII, so the text cannot be stored as ASCII; in UTF-16 it has 40001
    // units, a count of more than one byte.
    const Value sizes(
        Value::Dictionary{{"integers", Value(std::move(integers))},
                          {"many", Value(std::move(many))},
                          {"wide text", Value(std::string(40000, '\x7F') + "\xC3\xA9")}});
    for (const auto& [name, binary] :
         {std::pair{"control.plist", &control}, {"sizes.plist", &sizes}})
        files.push_back(
            scratch
                .write(name,
                       PropertyListSerialization::data(*binary, Format::binary).asStringView())
                .string());

    const auto read = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, files);
    // Asserted before the fixed positions below are read. Four stands for the two forms of the
    // first value and the two binary-only files.
    ASSERT_EQ(read.size(), 4u) << "plistlib did not run";
    // The XML and the binary file are compared with the same expected text, so both forms must
    // mean the same to plistlib, and what we hold.
    EXPECT_EQ(read[0], floxwyn_test::plistlibForm(value)) << "xml";
    EXPECT_EQ(read[1], floxwyn_test::plistlibForm(value)) << "binary";
    EXPECT_EQ(read[2], floxwyn_test::plistlibForm(control));
    EXPECT_EQ(read[3], floxwyn_test::plistlibForm(sizes));
}

} // namespace
} // namespace plat
