/*
 * Checks that a type with its own encode and decode survives the trip through a property list, in
 * the binary and the XML format. Encoding fills a keyed container that becomes property list
 * bytes, and decoding reads the same keys back. One sample record holds values that are easy to
 * lose on the way. Failures must arrive as the error of the layer that found them.
 */
#include "platform/foundation/PropertyListCoding.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using plat::PropertyListValue;

namespace {

struct Record {
    std::string name;
    std::int64_t count = 0;
    std::uint64_t big = 0;
    double ratio = 0;
    float small = 0;
    bool flag = false;
    std::optional<std::string> note;
    plat::Date when;
    plat::Data bytes;
    std::vector<std::optional<int>> list;
    std::map<std::string, int> table;

    // Each key here must be spelled as in decode(), which looks the values up by it.
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(name, "name");
        c.encode(count, "count");
        c.encode(big, "big");
        c.encode(ratio, "ratio");
        c.encode(small, "small");
        c.encode(flag, "flag");
        c.encodeIfPresent(note, "note");
        c.encode(when, "when");
        c.encode(bytes, "bytes");
        c.encode(list, "list");
        c.encode(table, "table");
    }
    static Record decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        // The braces fill the fields by position, so these calls must stay in the order in which
        // the members are declared.
        return {c.decode<std::string>("name"),
                c.decode<std::int64_t>("count"),
                c.decode<std::uint64_t>("big"),
                c.decode<double>("ratio"),
                c.decode<float>("small"),
                c.decode<bool>("flag"),
                c.decodeIfPresent<std::string>("note"),
                c.decode<plat::Date>("when"),
                c.decode<plat::Data>("bytes"),
                c.decode<std::vector<std::optional<int>>>("list"),
                c.decode<std::map<std::string, int>>("table")};
    }
    friend bool operator==(const Record&, const Record&) = default;
};

// The unsigned value lies above INT64_MAX, 0.1 and 0.1f are different numbers, the list has a gap
// in its middle, and the table is given out of key order.
const Record sample{"n",
                    -3,
                    18446744073709551615u,
                    0.1,
                    0.1f,
                    true,
                    "x",
                    plat::Date{1.5},
                    plat::Data{1, 2, 3},
                    {1, std::nullopt, 3},
                    {{"b", 2}, {"a", 1}}};

} // namespace

TEST(PropertyListCoding, RoundTripsThroughBothFormats) {
    for (const auto format : {plat::PropertyListFormat::binary, plat::PropertyListFormat::xml}) {
        plat::PropertyListEncoder encoder;
        encoder.outputFormat = format;
        // Copied, because only the XML round needs a date of whole seconds.
        Record record = sample;
        if (format == plat::PropertyListFormat::xml)
            record.when = plat::Date{2}; // XML keeps whole seconds
        const plat::Data bytes = encoder.encode(record);
        EXPECT_EQ(plat::PropertyListDecoder().decode<Record>(bytes), record);
    }
}

TEST(PropertyListCoding, NativeDatesAndDataAndNullAsText) {
    const PropertyListValue value = plat::PropertyListEncoder().encodeToValue(sample);
    const auto& dictionary = *value.dictionary();
    EXPECT_TRUE(dictionary.at("when").isDate());
    EXPECT_TRUE(dictionary.at("bytes").isData());
    // A property list has no null, so a gap in a list is written as this text and the elements
    // after it keep their places.
    EXPECT_EQ(*dictionary.at("list").array()->at(1).string(), "$null");
    EXPECT_EQ(*dictionary.at("note").string(), "x");
}

TEST(PropertyListCoding, ErrorsAreTheCodingLayers) {
    const plat::Data bytes =
        plat::PropertyListEncoder().encode(std::map<std::string, int>{{"a", 1}});
    // Well-formed bytes of the wrong shape: the dictionary holds only "a", so the record's "name"
    // is missing. The garbage below fails earlier, before there is a value to decode.
    EXPECT_THROW(plat::PropertyListDecoder().decode<Record>(bytes), plat::DecodingError);
    EXPECT_THROW(plat::PropertyListDecoder().decode<Record>(plat::Data::fromString("garbage")),
                 plat::PropertyListSerialization::Error);
}
