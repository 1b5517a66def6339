// Stored and exchanged text under locales whose decimal separator is not ".", set
// process-wide as GTK's start-up sets one: every reader and writer gives what it gives in the
// C locale.

#include "platform/foundation/ByteCountFormatter.hpp"
#include "platform/foundation/JSONSerialization.hpp"
#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/StringsTable.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "support/TestLocales.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plat {
namespace {

using plat::testing::decimalSeparatorLocales;
using plat::testing::ProcessLocale;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using Value = PropertyListValue;

const char* const xmlList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>dates</key><array><date>2024-03-05T12:30:00Z</date></array>
	<key>integer</key><integer>-42</integer>
	<key>list</key><array><real>1.25</real><real>-3.5</real></array>
	<key>real</key><real>2.75</real>
	<key>reals</key><array><real>0.5</real><real>1.25e-3</real><real>-1e300</real><real>123456.5</real><real>-0.0</real></array>
	<key>text</key><string>2,75 or 2.75</string>
</dict>
</plist>
)";

std::string text(const Data& data) {
    return std::string(data.asStringView());
}

TEST(StoredTextInEveryLocale, PropertyListsReadAndWriteAsInTheCLocale) {
    const Value inC = PropertyListSerialization::propertyList(Data::fromString(xmlList));
    ASSERT_EQ(inC.dictionary()->at("real").doubleValue(), 2.75);
    const std::string xmlInC = text(PropertyListSerialization::data(inC, PropertyListFormat::xml));
    const Data binaryInC = PropertyListSerialization::data(inC, PropertyListFormat::binary);
    ASSERT_NE(xmlInC.find("<real>2.75</real>"), std::string::npos) << xmlInC;
    for (const char* name : decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        const Value read = PropertyListSerialization::propertyList(Data::fromString(xmlList));
        EXPECT_EQ(read.dictionary()->at("real").doubleValue(), 2.75);
        EXPECT_EQ(read.dictionary()->at("list"), Value(Value::Array{Value(1.25), Value(-3.5)}));
        EXPECT_EQ(read, inC);
        EXPECT_EQ(text(PropertyListSerialization::data(inC, PropertyListFormat::xml)), xmlInC);
        EXPECT_EQ(PropertyListSerialization::data(inC, PropertyListFormat::binary), binaryInC);
        EXPECT_EQ(PropertyListSerialization::propertyList(binaryInC), inC);
    }
}

// The user's case: a settings file holding reals, some of another program's, read and written
// back by a change of one setting.
TEST(StoredTextInEveryLocale, ASettingsFileKeepsItsRealsThroughARewrite) {
    for (const char* name : decimalSeparatorLocales) {
        ScratchFolder scratch;
        ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.path().string()};
        const std::string domain = std::string("org.example.locale.") + name;
        const auto file = scratch.write("floxwyn/preferences/" + domain + ".plist", xmlList);
        {
            SCOPED_TRACE(name);
            ProcessLocale locale(name);
            ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
            const auto defaults = UserDefaults::suite(domain);
            EXPECT_EQ(defaults->doubleForKey("real"), 2.75);
            EXPECT_EQ(defaults->arrayForKey("list"), (Value::Array{Value(1.25), Value(-3.5)}));
            defaults->set(0.5, "half");
        }
        const Value written =
            PropertyListSerialization::propertyList(Data::fromString(readWholeFile(file)));
        auto expected =
            *PropertyListSerialization::propertyList(Data::fromString(xmlList)).dictionary();
        expected.insert_or_assign("half", Value(0.5));
        EXPECT_EQ(*written.dictionary(), expected) << readWholeFile(file);
    }
}

TEST(StoredTextInEveryLocale, JSONStringsTablesAndByteCountsAsInTheCLocale) {
    const std::string json = R"({"a":2.75,"b":[0.5,-3.5,1.25e-3,1e300],"c":"2,75"})";
    const auto written = [](std::string_view json) {
        return text(JSONSerialization::data(JSONSerialization::jsonObject(Data::fromString(json)),
                                            JSONSerialization::WritingOptions::sortedKeys));
    };
    const std::string jsonInC = written(json);
    ASSERT_EQ(jsonInC, R"({"a":2.75,"b":[0.5,-3.5,0.00125,1e+300],"c":"2,75"})");
    const std::string strings = "/* prices */\n\"price\" = \"%.2f EUR\";\n\"half\" = \"0.5\";\n";
    const auto stringsBytes =
        std::span(reinterpret_cast<const std::uint8_t*>(strings.data()), strings.size());
    const auto stringsInC = StringsTable::parse(stringsBytes);
    ASSERT_TRUE(stringsInC);
    const std::vector<std::int64_t> byteCounts{1234567, 3250000000, -1500000, 5000000000000};
    std::vector<std::string> byteCountsInC;
    for (const auto count : byteCounts)
        byteCountsInC.push_back(
            ByteCountFormatter::string(count, ByteCountFormatter::CountStyle::file));
    ASSERT_EQ(byteCountsInC.front(), "1.2 MB");
    for (const char* name : decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        EXPECT_EQ(written(json), jsonInC);
        const AnyObject read = JSONSerialization::jsonObject(Data::fromString("[2.75]"));
        EXPECT_EQ((*read.array())[0]->number()->doubleValue(), 2.75);
        EXPECT_EQ(StringsTable::parse(stringsBytes), stringsInC);
        for (std::size_t i = 0; i < byteCounts.size(); ++i)
            EXPECT_EQ(
                ByteCountFormatter::string(byteCounts[i], ByteCountFormatter::CountStyle::file),
                byteCountsInC[i]);
    }
}

} // namespace
} // namespace plat
