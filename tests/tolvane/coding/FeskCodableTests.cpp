/*
 * Checks the JSON helpers that encode and decode values through named presets, by way of text,
 * data and files. One sample value passes through nearly every route, so a preset shows itself
 * only in key order, spacing and the form of the date. Failures are followed to their source: bad
 * UTF-8, malformed JSON, a date in the wrong form, a file that can't be read or written. The
 * forced twins are tested last and in child processes, because they end the program instead of
 * throwing.
 */
#include "tolvane/coding/FeskCodable.hpp"

#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using plat::Date;
using tz::FeskDecodableStyle;
using tz::FeskEncodableStyle;

namespace {

struct Sample {
    std::string zeta;
    int alpha = 0;
    Date when;

    // The keys are written out of alphabetical order on purpose: plain output keeps zeta, alpha,
    // when, and the presets that sort give alpha, when, zeta.
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(zeta, "zeta");
        c.encode(alpha, "alpha");
        c.encode(when, "when");
    }
    // The braces fill the members in their declared order, so the three reads must stay in step
    // with the fields above.
    static Sample decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<std::string>("zeta"), c.decode<int>("alpha"), c.decode<Date>("when")};
    }
    friend bool operator==(const Sample&, const Sample&) = default;
};

// 86400 seconds are one day after the 2001 reference date, hence 2001-01-02T00:00:00Z in the ISO
// form.
const Sample sample{"z", 7, Date{86400}};

// A fresh folder for one test. The destructor deletes it with all its contents, also when an
// assertion or an exception leaves the test early.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp overwrites the six X's in place and creates the folder, so it needs a writable
        // buffer. The name it returns points into that local string and is copied into path_
        // before the string goes.
        std::string templ = (std::filesystem::temp_directory_path() / "fesk-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // Only builds the address and creates nothing, so tests can also use it for files and folders
    // that must not exist.
    plat::URL url(const std::string& name) const {
        return plat::URL::fileURLWithPath((path_ / name).string(), false);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

TEST(FeskCodableTest, NamedConstants) {
    EXPECT_EQ(FeskEncodableStyle::default_, FeskEncodableStyle::nice);
    EXPECT_EQ(FeskEncodableStyle::old, FeskEncodableStyle::plain);
    EXPECT_EQ(FeskDecodableStyle::default_, FeskDecodableStyle::plain);
}

TEST(FeskCodableTest, EachEncodingPresetWritesItsForm) {
    struct Case {
        FeskEncodableStyle style;
        const char* expected;
    };
    const Case cases[] = {
        {FeskEncodableStyle::plain, R"({"zeta":"z","alpha":7,"when":86400})"},
        {FeskEncodableStyle::nice,
         "{\n  \"alpha\" : 7,\n  \"when\" : 86400,\n  \"zeta\" : \"z\"\n}"},
        {FeskEncodableStyle::nice_iso8601,
         "{\n  \"alpha\" : 7,\n  \"when\" : \"2001-01-02T00:00:00Z\",\n  \"zeta\" : \"z\"\n}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tz::feskEncoded_string(sample, c.style), c.expected);
        // Encoding twice must give equal bytes, so nothing may be left over in an encoder from one
        // call to the next.
        EXPECT_EQ(tz::feskEncoded(sample, c.style), tz::feskEncoded(sample, c.style));
        EXPECT_EQ(tz::feskEncoded_stringForced(sample, c.style), c.expected);
    }
    // Comparing addresses shows that a preset has one encoder, handed out by reference. A change
    // to its settings would reach everyone who uses that preset.
    EXPECT_EQ(&tz::feskEncoder(FeskEncodableStyle::nice),
              &tz::feskEncoder(FeskEncodableStyle::nice));
}

TEST(FeskCodableTest, DatesDecodeAsTheirPresetExpects) {
    const std::string iso = R"({"zeta":"z","alpha":7,"when":"2001-01-02T00:00:00Z"})";
    const std::string seconds = R"({"zeta":"z","alpha":7,"when":86400})";
    EXPECT_EQ(tz::feskDecode<Sample>(iso, FeskDecodableStyle::iso8601), sample);
    EXPECT_EQ(tz::feskDecode<Sample>(seconds, FeskDecodableStyle::plain), sample);
    EXPECT_EQ(tz::feskDecode<Sample>(plat::Data::fromString(seconds)), sample);
    // A try block replaces EXPECT_THROW here because the kind of the error matters: the JSON is
    // sound and the date is of the wrong type. ADD_FAILURE covers the case where nothing is
    // thrown.
    try {
        tz::feskDecode<Sample>(iso, FeskDecodableStyle::plain);
        ADD_FAILURE() << "ISO text decoded without the ISO preset";
    } catch (const plat::DecodingError& error) {
        EXPECT_EQ(error.kind(), plat::DecodingError::Kind::typeMismatch);
    }
    EXPECT_THROW(tz::feskDecode<Sample>(seconds, FeskDecodableStyle::iso8601), plat::DecodingError);
}

TEST(FeskCodableTest, TextThatIsNotUtf8IsRefusedBeforeDecoding) {
    // The byte FF never occurs in UTF-8. The error must carry the text unchanged, with that byte
    // still in it.
    const std::string bad = "{\"zeta\":\"\xff\"}";
    try {
        tz::feskDecode<Sample>(bad);
        ADD_FAILURE();
    } catch (const tz::FeskDecodableLrror& error) {
        EXPECT_EQ(error.kind(), tz::FeskDecodableLrror::Case::couldNotCreateDataFromString);
        EXPECT_EQ(error.text(), bad);
    }
    // This text is valid UTF-8, so it passes the first check and fails in the JSON decoder, with
    // that decoder's own error type.
    EXPECT_THROW(tz::feskDecode<Sample>(std::string_view("not json")), plat::DecodingError);
}

TEST(FeskCodableTest, FilesRoundTripAndFailuresLeaveNothing) {
    ScratchFolder folder;
    const auto file = folder.url("sample.json");
    tz::feskEncode(sample, FeskEncodableStyle::nice, file);
    EXPECT_EQ(tz::feskDecode<Sample>(file), sample);
    EXPECT_EQ(tz::feskDecodeForced<Sample>(file), sample);

    // The parent folder doesn't exist, and writing must not create it on the way: the next check
    // looks for the folder itself, not just for the file.
    const auto missingFolder = folder.url("missing/sample.json");
    EXPECT_THROW(tz::feskEncode(sample, FeskEncodableStyle::nice, missingFolder), plat::FileError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));

    EXPECT_THROW(tz::feskDecode<Sample>(folder.url("absent.json")), plat::FileError);
    // This file exists and can be read, so the error has to come from parsing, unlike that of the
    // absent file above.
    plat::writeData(plat::Data::fromString("{oops"), folder.url("bad.json"), false);
    EXPECT_THROW(tz::feskDecode<Sample>(folder.url("bad.json")), plat::DecodingError);
    // A failed encode keeps the old file.
    struct Refuses {
        void encode(plat::Encoder& encoder) const {
            // JSON has no way to write infinity, so the encoder throws. The target is the file
            // written earlier, which must still decode to the sample afterwards.
            encoder.singleValueContainer().encode(std::numeric_limits<double>::infinity());
        }
        static Refuses decode(plat::Decoder&) { return {}; }
    };
    EXPECT_THROW(tz::feskEncode(Refuses{}, FeskEncodableStyle::plain, file), plat::EncodingError);
    EXPECT_EQ(tz::feskDecode<Sample>(file), sample);
}

TEST(FeskCodableTest, FactoriesApplyOnlyWhatIsGiven) {
    // With no arguments the factory must change nothing, so its encoder is held against a freshly
    // built one, both by output and by formatting options.
    const plat::JSONEncoder fromNothing = tz::jsonEncoderFrom();
    const plat::JSONEncoder platformDefault;
    struct WithData {
        plat::Data data{1, 2};
        Date when{5};
        std::string myValue = "v";
        void encode(plat::Encoder& encoder) const {
            auto c = encoder.container();
            c.encode(data, "data");
            c.encode(when, "when");
            c.encode(myValue, "myValue");
        }
        static WithData decode(plat::Decoder&) { return {}; }
    };
    EXPECT_EQ(fromNothing.encode(WithData{}), platformDefault.encode(WithData{}));
    EXPECT_EQ(fromNothing.outputFormatting, platformDefault.outputFormatting);

    // An empty optional leaves its setting alone, so the date is still the bare number 5. The
    // other two show in the result: data as a list of its bytes, and myValue as my_value.
    const auto snake =
        tz::jsonEncoderFrom(std::nullopt, plat::JSONEncoder::DataEncodingStrategy::deferredToData(),
                            plat::JSONEncoder::KeyEncodingStrategy::convertToSnakeCase());
    EXPECT_EQ(std::string(snake.encode(WithData{}).asStringView()),
              R"({"data":[1,2],"when":5,"my_value":"v"})");

    // The conversion happens before the lookup: my_value in the text is found by asking for
    // myValue, the name decode uses.
    const auto decoder = tz::jsonDecoderFrom(
        std::nullopt, std::nullopt, plat::JSONDecoder::KeyDecodingStrategy::convertFromSnakeCase());
    struct Named {
        std::string myValue;
        void encode(plat::Encoder&) const {}
        static Named decode(plat::Decoder& d) {
            return {d.container().decode<std::string>("myValue")};
        }
    };
    EXPECT_EQ(decoder.decode<Named>(plat::Data::fromString(R"({"my_value":"x"})")).myValue, "x");
}

TEST(FeskCodableTest, SharedPairHasTheIsoPrettySettings) {
    EXPECT_EQ(tz::TheJsonEncoder().encode(sample),
              tz::feskEncoded(sample, FeskEncodableStyle::nice_iso8601));
    // The settings match the preset's but the encoder is an object of its own.
    EXPECT_NE(&tz::TheJsonEncoder(), &tz::feskEncoder(FeskEncodableStyle::nice_iso8601));
    EXPECT_EQ(tz::TheJsonDecoder().decode<Sample>(tz::TheJsonEncoder().encode(sample)), sample);
}

// Googletest runs suites whose names end in DeathTest ahead of the others. Each statement dies in
// a child process and its error output is matched against the text, so the parent lives on to make
// the next check.
TEST(FeskCodableDeathTest, ForcedTwinsStopWithTheError) {
    EXPECT_DEATH(tz::feskDecodeForced<Sample>(std::string_view("nope")),
                 "Fatal error: Unexpectedly raised an error: DecodingError");
    ScratchFolder folder;
    EXPECT_DEATH(tz::feskEncodeForced(sample, FeskEncodableStyle::nice, folder.url("x/y.json")),
                 "Unexpectedly raised an error: FileError");
}
