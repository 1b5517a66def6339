/*
 * Checks the JSON encoding helpers, two wrappers that hold one value under one member, a result
 * record and a bridge to property-list dictionaries, mostly by exact text and by round trips.
 * Settings carries fields of several kinds through both the JSON and the dictionary route and is
 * compared field by field at the end. Failures come in two forms: the ordinary helpers throw, and
 * decodingFailure turns such an error into searchable text, while the helpers with Forced in their
 * name end the process and need death tests.
 */
#include "tolvane/coding/TolvaneFoundation.hpp"

#include "tolvane/coding/ResultDto.hpp"

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

using plat::Data;
using tz::FeskWrappedDto;
using tz::FeskWrappedDto2;

namespace {

std::string text(const Data& data) {
    return std::string(data.asStringView());
}

Data bytes(std::string_view text) {
    return Data::fromString(text);
}

// A sample record whose encode and decode must use the same member names. The optional note is
// left out when it is empty and read back as empty when it is absent, so both states survive a
// round trip.
struct Settings {
    std::string name;
    std::int64_t level = 0;
    double ratio = 0;
    bool on = false;
    plat::Date when;
    std::vector<std::string> tags;
    std::optional<std::string> note;

    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(name, "name");
        c.encode(level, "level");
        c.encode(ratio, "ratio");
        c.encode(on, "on");
        c.encode(when, "when");
        c.encode(tags, "tags");
        c.encodeIfPresent(note, "note");
    }
    static Settings decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        // The values fill the fields by position, so this list has to keep the order in which the
        // fields are declared.
        return {c.decode<std::string>("name"),
                c.decode<std::int64_t>("level"),
                c.decode<double>("ratio"),
                c.decode<bool>("on"),
                c.decode<plat::Date>("when"),
                c.decode<std::vector<std::string>>("tags"),
                c.decodeIfPresent<std::string>("note")};
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// 0.25 and 12.5 have exact binary forms, so the round trips can be compared with plain equality.
const Settings settings{"rain", 3, 0.25, true, plat::Date{12.5}, {"a", "b"}, std::nullopt};

// Owns a fresh temporary folder for one test and deletes it with all its contents when the test
// leaves its scope.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "tzf-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the six X characters in place, so it needs a
        // writable buffer and the finished name is taken from its result.
        path_ = ::mkdtemp(templ.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    plat::URL url(const std::string& name) const {
        return plat::URL::fileURLWithPath((path_ / name).string(), false);
    }

private:
    std::filesystem::path path_;
};

// Returns the error's description, or an empty string when decoding succeeds. A caller that
// searches the result for an error name therefore fails on an unexpected success too.
template <class T>
std::string decodingFailure(std::string_view json) {
    try {
        tz::tzDecoded<T>(bytes(json));
    } catch (const std::exception& error) {
        return tz::properDescription(error);
    }
    return {};
}

} // namespace

TEST(TolvaneFoundation, PerCallEncodingMatchesThePresets) {
    // The flag picks the preset: true is the nice style and false the plain one.
    EXPECT_EQ(tz::tzEncoded(settings, true),
              tz::feskEncoded(settings, tz::FeskEncodableStyle::nice));
    EXPECT_EQ(tz::tzEncoded(settings, false),
              tz::feskEncoded(settings, tz::FeskEncodableStyle::plain));
    EXPECT_EQ(tz::tzEncodedString(std::vector<int>{1, 2}, false), "[1,2]");
    EXPECT_EQ(tz::tzEncodedStringForced(std::vector<int>{1, 2}, true), "[\n  1,\n  2\n]");
    EXPECT_EQ(tz::tzEncodedForced(3, false), bytes("3"));
    EXPECT_EQ(tz::tzDecoded<Settings>(tz::tzEncoded(settings, true)), settings);
}

TEST(TolvaneFoundation, PerCallFilesRoundTrip) {
    ScratchFolder folder;
    const auto file = folder.url("settings.json");
    tz::tzEncode(settings, true, file);
    EXPECT_EQ(tz::tzDecoded<Settings>(file), settings);
    // Both directions report file trouble by throwing. Writing does not create a missing parent
    // folder.
    EXPECT_THROW(tz::tzDecoded<Settings>(folder.url("absent.json")), plat::FileError);
    EXPECT_THROW(tz::tzEncode(settings, true, folder.url("missing/x.json")), plat::FileError);
}

TEST(TolvaneFoundationDeathTest, ForcedEncodingStopsWithTheError) {
    // JSON has no form for NaN or infinity, so encoding must fail. EXPECT_DEATH runs the statement
    // in a child process and matches the pattern against its error output.
    EXPECT_DEATH(tz::tzEncodedForced(std::numeric_limits<double>::quiet_NaN(), false),
                 "Unexpectedly raised an error: EncodingError");
    EXPECT_DEATH(tz::tzEncodedStringForced(std::numeric_limits<double>::infinity(), true),
                 "Unexpectedly raised an error: EncodingError");
}

TEST(FeskWrappedDto2, OneMemberUnderTheChosenName) {
    const FeskWrappedDto2<int> count("count", 3);
    EXPECT_EQ(text(tz::tzEncoded(count, false)), R"({"count":3})");
    EXPECT_EQ(count.key.stringValue, "count");
    EXPECT_EQ(count.key.intValue, std::nullopt);

    // Decoding accepts whatever name the single member has and keeps it as the key, so the name
    // need not be known beforehand.
    const auto any = tz::tzDecoded<FeskWrappedDto2<int>>(bytes(R"({"any":5})"));
    EXPECT_EQ(any.key.stringValue, "any");
    EXPECT_EQ(any.key.intValue, std::nullopt);
    EXPECT_EQ(any.value, 5);
    EXPECT_EQ(any, FeskWrappedDto2<int>("any", 5));
    EXPECT_NE(any, FeskWrappedDto2<int>("other", 5));
    EXPECT_NE(any, FeskWrappedDto2<int>("any", 6));

    using Key = FeskWrappedDto2<int>::GenericCodingKey;
    // A key made from a number also gets its text form, 4 and "4", while a key made from text has
    // no number.
    EXPECT_EQ(Key::fromIntValue(4), (Key{"4", 4}));
    EXPECT_EQ(Key::fromStringValue("x").description(),
              "GenericCodingKey(stringValue: \"x\", intValue: nil)");
    EXPECT_EQ(Key::fromIntValue(4).description(),
              "GenericCodingKey(stringValue: \"4\", intValue: 4)");
}

TEST(FeskWrappedDto2, AnyOtherNumberOfMembersIsKeyCountNotOne) {
    for (const char* json : {"{}", R"({"a":1,"b":2})"}) {
        try {
            tz::tzDecoded<FeskWrappedDto2<int>>(bytes(json));
            // Reached when nothing was thrown. The failure is not fatal, so the other text is
            // still tried.
            ADD_FAILURE() << json;
        } catch (const FeskWrappedDto2<int>::Lrror& error) {
            EXPECT_EQ(error.kind(), FeskWrappedDto2<int>::Lrror::Case::keyCountNotOne);
            EXPECT_EQ(error.textualForm(), "keyCountNotOne");
        }
    }
    // The value's own error passes through.
    EXPECT_NE(decodingFailure<FeskWrappedDto2<int>>(R"({"a":"x"})").find("typeMismatch"),
              std::string::npos);
}

TEST(FeskWrappedDto, UnderWrapped) {
    const FeskWrappedDto<int> seven(7);
    EXPECT_EQ(text(tz::tzEncoded(seven, false)), R"({"wrapped":7})");
    EXPECT_EQ(tz::tzDecoded<FeskWrappedDto<int>>(bytes(R"({"wrapped":7})")), seven);
    // Each level adds its own "wrapped" member, so a wrapped list of wrapped values nests twice.
    const auto nested = FeskWrappedDto<std::vector<FeskWrappedDto<int>>>({seven, seven});
    EXPECT_EQ(text(tz::tzEncoded(nested, false)), R"({"wrapped":[{"wrapped":7},{"wrapped":7}]})");
    try {
        // Unlike FeskWrappedDto2, this wrapper has a fixed member name, so a single member under
        // another name is refused.
        tz::tzDecoded<FeskWrappedDto<int>>(bytes(R"({"other":7})"));
        ADD_FAILURE();
    } catch (const plat::DecodingError& error) {
        EXPECT_EQ(error.kind(), plat::DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.key()->stringValue, "wrapped");
    }
}

TEST(ResultDto, CodedFormAndDescription) {
    // Without a message the member is left out altogether, not written as null.
    EXPECT_EQ(text(tz::tzEncoded(tz::ResultDto::success(), false)), R"({"rc":0})");
    EXPECT_EQ(text(tz::tzEncoded(tz::ResultDto::error(7, "bad"), true)),
              "{\n  \"message\" : \"bad\",\n  \"rc\" : 7\n}");
    // A bare truth value becomes a code: false gives -1 and true gives 0.
    EXPECT_EQ(tz::ResultDto::from(false).description(), "ResultDto(-1, no message)");
    EXPECT_EQ(tz::ResultDto::fromRc2(true, "ok").description(), "ResultDto(0, ok)");
    EXPECT_EQ(tz::ResultDto::success("fine"), tz::ResultDto(0, "fine"));

    // The message may be absent when decoding, but rc is required.
    EXPECT_EQ(tz::tzDecoded<tz::ResultDto>(bytes(R"({"rc":2})")), tz::ResultDto(2, std::nullopt));
    EXPECT_NE(decodingFailure<tz::ResultDto>(R"({"message":"x"})").find("keyNotFound"),
              std::string::npos);
}

TEST(PlistBridge, DictionariesRoundTrip) {
    // The shared sample has no note, so a copy with one is used to cover the optional field as
    // well.
    Settings withNote = settings;
    withNote.note = "n";
    const auto dictionary = tz::plistDict(withNote);
    EXPECT_EQ(*dictionary.at("name").string(), "rain");
    EXPECT_EQ(*dictionary.at("level").int64Value(), 3);
    EXPECT_EQ(*dictionary.at("on").booleanValue(), true);
    EXPECT_EQ(*dictionary.at("when").date(), plat::Date{12.5});
    EXPECT_EQ(dictionary.at("tags").array()->size(), 2u);
    EXPECT_EQ(tz::decodeToPlistDict<Settings>(dictionary), withNote);
    EXPECT_EQ(tz::decodeToPlistDict<Settings>(tz::plistDict(settings)), settings);

    const std::map<std::string, int> table{{"a", 1}, {"b", 2}};
    // The inner parentheses keep the comma in the map type from splitting the macro's arguments.
    EXPECT_EQ((tz::decodeToPlistDict<std::map<std::string, int>>(tz::plistDict(table))), table);
}

TEST(PlistBridge, FailuresAreThrown) {
    // The top level must be a dictionary, so a list and a bare number are refused even though both
    // are valid values inside one.
    EXPECT_THROW(tz::plistDict(std::vector<int>{1, 2}), plat::EncodingError);
    EXPECT_THROW(tz::plistDict(5), plat::EncodingError);
    auto dictionary = tz::plistDict(settings);
    // The name is a required field, so removing its entry has to make decoding fail, not yield an
    // empty string.
    dictionary.erase("name");
    EXPECT_THROW(tz::decodeToPlistDict<Settings>(dictionary), plat::DecodingError);
}
