/*
 * Tests the JSON file that stores base records, in both directions. Records are persisted into a
 * temporary folder, and the written text is examined as plain JSON and read back through
 * basesFromJsonData. For reading alone, document builds a small valid text and lets each case
 * change it, either into another accepted form or into a damaged one whose error kind and location
 * are checked. The remaining tests cover failing writes and compare the committed file with fresh
 * output of the generator, whose path, like those of the data files, is a macro from the build.
 */
#include "emojis/database/Base3Persistence.hpp"

#include "platform/foundation/FileHandle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using emojis::Base3;
using emojis::Base3Persistence;
using Kind = Base3::Kind;

namespace {

// A folder of its own for each object, deleted with everything in it when the object goes out of
// scope. Whatever a test still needs must be read before that.
class TempDir {
public:
    TempDir() {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place with a unique ending and creates the folder.
        char pattern[] = "/tmp/emojis_bases_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty text, so callers for whom
// that matters have to check.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Persists the records, reads the file into memory and decodes it from there; the folder is gone
// on return. A caller who wants to look at the raw JSON passes a string for it.
std::vector<Base3> roundTrip(const std::vector<Base3>& bases, std::string* text = nullptr) {
    TempDir dir;
    const auto url = plat::URL::fileURLWithPath(dir.file("bases.json"));
    Base3Persistence::persist(bases, url);
    const std::string written = readFile(dir.file("bases.json"));
    if (text)
        *text = written;
    return Base3Persistence::basesFromJsonData(plat::Data::fromString(written));
}

// Goes field by field because == on records compares the text alone and would accept a wrong name,
// kind or version.
void expectSameRecord(const Base3& a, const Base3& b) {
    EXPECT_EQ(a.kind(), b.kind()) << a.desc();
    EXPECT_EQ(a.string(), b.string());
    EXPECT_EQ(a.uint32s(), b.uint32s());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.status(), b.status());
    EXPECT_EQ(a.versions(), b.versions());
    EXPECT_EQ(a.group(), b.group());
    EXPECT_EQ(a.subgroup(), b.subgroup());
}

// The records cover all four kinds and both statuses used here, so a default that is left out and
// a value that is written are both seen to come back.
TEST(BasesFile, WritesKindAndStatusOnlyWhenNotTheDefaultAndReadsEveryFieldBack) {
    const std::vector<Base3> bases = {
        Base3(Kind::unfancy(), "😀", "Grinning Face", Base3::Status::fullyQualified, {10},
              "Smileys & Emotion", "face-smiling"),
        Base3(Kind::sixer(), "👍", "Thumbs Up", Base3::Status::fullyQualified, {6}, "People & Body",
              "hand-fingers-closed"),
        Base3(Kind::sixPlusTwenty({0x1FAF1, 0x1F3FB, 0x200D, 0x1FAF2, 0x1F3FC}), "🤝",
              "Handshake", Base3::Status::fullyQualified, {140, 30}, "People & Body", "hands"),
        Base3(Kind::twentySix(), "🧑‍🤝‍🧑", "People Holding Hands",
              Base3::Status::fullyQualified, {120, 100}, "People & Body", "family"),
        Base3(Kind::unfancy(), "🏻", "Light Skin Tone", Base3::Status::component, {10},
              "Component", "skin-tone"),
    };
    std::string text;
    const auto read = roundTrip(bases, &text);
    // The loop below indexes both lists, so a different length has to stop the test first.
    ASSERT_EQ(read.size(), bases.size());
    for (std::size_t i = 0; i < bases.size(); ++i)
        expectSameRecord(read[i], bases[i]);

    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.at("count"), 5);
    EXPECT_EQ(json.at("_description"), Base3Persistence::description());
    // Keys sorted: "_description", "count", "emojis", "sortOrder".
    EXPECT_LT(text.find("\"_description\""), text.find("\"count\""));
    // Searches the raw text, since a parsed nlohmann object sorts its keys by itself and would
    // hide the order in the file.
    EXPECT_LT(text.find("\"count\""), text.find("\"emojis\""));
    EXPECT_LT(text.find("\"emojis\""), text.find("\"sortOrder\""));
    for (const auto& record : json.at("emojis")) {
        const std::string string = record.at("string");
        // Two of the records are unfancy, the default kind, and have no "kind" key; the skin-tone
        // component alone has a status that is written.
        EXPECT_EQ(record.contains("kind"), string != "😀" && string != "🏻") << string;
        EXPECT_EQ(record.contains("status"), string == "🏻") << string;
        // The reader accepts these two keys as alternatives to "kind" and "versions", but the
        // writer does not produce them.
        EXPECT_FALSE(record.contains("skinToneSupport"));
        EXPECT_FALSE(record.contains("version"));
    }
    // In code-point order: 🏻 👍 😀 🤝 🧑‍🤝‍🧑.
    const auto& handshake = json.at("emojis")[std::size_t{3}];
    EXPECT_EQ(handshake.at("string").get<std::string>(), "🤝");
    EXPECT_EQ(handshake.at("scalars").get<std::string>(), "1f91d");
    // Given as {140, 30}: the record sorted the list on construction, and the file holds it as one
    // comma-separated text, not as a JSON list.
    EXPECT_EQ(handshake.at("versions").get<std::string>(), "30,140");
    EXPECT_EQ(handshake.at("kind").get<std::string>(),
              "sixPlusTwenty_1faf1-1f3fb-200d-1faf2-1f3fc");
    EXPECT_EQ(json.at("emojis")[std::size_t{4}].at("scalars").get<std::string>(),
              "1f9d1-200d-1f91d-200d-1f9d1");
}

// The records are stored by code point, U+1F44D before U+1F600, while "sortOrder" keeps the order
// the caller gave. The reader puts the records back into that second order.
TEST(BasesFile, StoresCodePointOrderAndRestoresTheGivenOrder) {
    const std::vector<Base3> bases = {
        Base3(Kind::unfancy(), "😀", "Grinning Face", Base3::Status::fullyQualified, {10}, "g", "s"),
        Base3(Kind::sixer(), "👍", "Thumbs Up", Base3::Status::fullyQualified, {6}, "g", "s"),
    };
    std::string text;
    const auto read = roundTrip(bases, &text);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.at("emojis")[0].at("string"), "👍");
    EXPECT_EQ(json.at("sortOrder")[0], "😀");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].string(), "😀");
    EXPECT_EQ(read[1].string(), "👍");
}

// A document of two records, the second one damaged by the change.
std::string document(const std::function<void(nlohmann::json&)>& change) {
    // nlohmann turns a braced list into an object when each element is a pair that starts with a
    // text, and into an array otherwise, so "sortOrder" is an array here. The heart has U+FE0F in
    // "sortOrder" but not in its record, so every case that reads successfully also tests that the
    // two match.
    nlohmann::json doc = {{"count", 2},
                          {"sortOrder", {"❤️", "👍"}},
                          {"emojis",
                           {{{"string", "❤"},
                             {"scalars", "2764"},
                             {"name", "Red Heart"},
                             {"versions", "6"},
                             {"group", "Smileys & Emotion"},
                             {"subgroup", "heart"}},
                            {{"string", "👍"},
                             {"scalars", "1f44d"},
                             {"name", "Thumbs Up"},
                             {"kind", "sixer"},
                             {"versions", "6"},
                             {"group", "People & Body"},
                             {"subgroup", "hand-fingers-closed"}}}}};
    // The change works on the parsed form, before the dump, so the result is always well-formed
    // JSON; broken syntax needs a literal text instead.
    change(doc);
    return doc.dump();
}

// Covers the accepted alternatives and which key wins when two of them are present.
TEST(BasesFile, ReadsTheOtherFormsOfKindAndVersions) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        Kind kind;
        std::vector<std::int64_t> versions;
    };
    // "skinToneSupport" wins over "kind", true meaning sixer and false unfancy, and the losing key
    // is not even checked: "nonsense" does no harm. Likewise "version" wins over "versions", so
    // "E13.1" beside "60" gives 131. A list from the file keeps its order and repeats, {140, 60,
    // 140}, unlike one given to the constructor.
    const std::vector<Case> cases = {
        {"as written", [](nlohmann::json&) {}, Kind::sixer(), {6}},
        {"skinToneSupport decides over kind",
         [](nlohmann::json& d) {
             d["emojis"][1]["skinToneSupport"] = true;
             d["emojis"][1]["kind"] = "twentySix";
         },
         Kind::sixer(),
         {6}},
        {"skinToneSupport false",
         [](nlohmann::json& d) { d["emojis"][1]["skinToneSupport"] = false; },
         Kind::unfancy(),
         {6}},
        {"skinToneSupport keeps an unreadable kind unread",
         [](nlohmann::json& d) {
             d["emojis"][1]["skinToneSupport"] = true;
             d["emojis"][1]["kind"] = "nonsense";
         },
         Kind::sixer(),
         {6}},
        {"no kind is unfancy",
         [](nlohmann::json& d) { d["emojis"][1].erase("kind"); },
         Kind::unfancy(),
         {6}},
        {"the second name of sixer",
         [](nlohmann::json& d) { d["emojis"][1]["kind"] = "singleSkinTone"; },
         Kind::sixer(),
         {6}},
        {"version decides over versions",
         [](nlohmann::json& d) {
             d["emojis"][1]["version"] = "E13.1";
             d["emojis"][1]["versions"] = "60";
         },
         Kind::sixer(),
         {131}},
        {"version without versions",
         [](nlohmann::json& d) {
             d["emojis"][1]["version"] = "E0.6";
             d["emojis"][1].erase("versions");
         },
         Kind::sixer(),
         {6}},
        {"versions kept as written",
         [](nlohmann::json& d) { d["emojis"][1]["versions"] = "140,60,140"; },
         Kind::sixer(),
         {140, 60, 140}},
    };
    for (const auto& c : cases) {
        const auto read =
            Base3Persistence::basesFromJsonData(plat::Data::fromString(document(c.change)));
        ASSERT_EQ(read.size(), 2u) << c.name;
        // The "sortOrder" entry with U+FE0F matches the record without it.
        EXPECT_EQ(read[0].string(), "❤") << c.name;
        // "sortOrder" names the thumb second, so index 1 is the record that was changed.
        EXPECT_EQ(read[1].kind(), c.kind) << c.name;
        EXPECT_EQ(read[1].versions(), c.versions) << c.name;
    }
}

// The error kind follows from the damage: keyNotFound for an absent key, typeMismatch for the
// wrong JSON type, dataCorrupted for the right type with unreadable content.
TEST(BasesFile, DamagedDocumentsAreRejectedWithTheirError) {
    using E = plat::DecodingError::Kind;
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        E kind;
        const char* where; // in the message: the path of the record, and the key
    };
    // The inner lambda copies key and value because it runs long after this call has returned.
    // Copying the pointer is enough for the key, as the callers pass string literals.
    const auto set = [](const char* key, nlohmann::json value) {
        return [key, value](nlohmann::json& d) { d["emojis"][1][key] = value; };
    };
    const auto drop = [](const char* key) {
        return [key](nlohmann::json& d) { d["emojis"][1].erase(key); };
    };
    // The second record is the one damaged, so its paths read "emojis[1]"; for most absent keys
    // the quoted key is looked for instead. Carried sequences need two or more hexadecimal
    // elements, each within 32 bits; 100000000 is 2^32, just outside. Entries of "versions" are
    // whole numbers, which makes "13.1" wrong there although "version" takes decimals.
    const std::vector<Case> cases = {
        {"no emojis", [](nlohmann::json& d) { d.erase("emojis"); }, E::keyNotFound, "\"emojis\""},
        {"no sortOrder", [](nlohmann::json& d) { d.erase("sortOrder"); }, E::keyNotFound,
         "\"sortOrder\""},
        {"no count", [](nlohmann::json& d) { d.erase("count"); }, E::keyNotFound, "\"count\""},
        {"a text count", [](nlohmann::json& d) { d["count"] = "2"; }, E::typeMismatch, "count"},
        {"sortOrder not a list", [](nlohmann::json& d) { d["sortOrder"] = "👍"; }, E::typeMismatch,
         "sortOrder"},
        {"no string", drop("string"), E::keyNotFound, "emojis[1]"},
        {"an empty string", set("string", ""), E::dataCorrupted, "emojis[1].string"},
        {"a numeric string", set("string", 1), E::typeMismatch, "emojis[1].string"},
        {"no scalars", drop("scalars"), E::keyNotFound, "\"scalars\""},
        {"numeric scalars", set("scalars", 1), E::typeMismatch, "emojis[1].scalars"},
        {"no name", drop("name"), E::keyNotFound, "\"name\""},
        {"a list for a name", set("name", {"a"}), E::typeMismatch, "emojis[1].name"},
        {"no group", drop("group"), E::keyNotFound, "\"group\""},
        {"no subgroup", drop("subgroup"), E::keyNotFound, "\"subgroup\""},
        {"an unknown status", set("status", "Component"), E::dataCorrupted, "emojis[1].status"},
        {"a numeric status", set("status", 1), E::typeMismatch, "emojis[1].status"},
        {"an unknown kind", set("kind", "sixers"), E::dataCorrupted, "emojis[1].kind"},
        {"a numeric kind", set("kind", 6), E::typeMismatch, "emojis[1].kind"},
        {"an empty carried list", set("kind", "sixPlusTwenty_"), E::dataCorrupted,
         "emojis[1].kind"},
        {"an empty element", set("kind", "sixPlusTwenty_1f9d1--1f3fb"), E::dataCorrupted,
         "emojis[1].kind"},
        {"a non-hexadecimal element", set("kind", "sixPlusTwenty_1f9d1-1g"), E::dataCorrupted,
         "emojis[1].kind"},
        {"an element over 32 bits", set("kind", "sixPlusTwenty_1f9d1-100000000"), E::dataCorrupted,
         "emojis[1].kind"},
        {"one element", set("kind", "sixPlusTwenty_1f9d1"), E::dataCorrupted, "emojis[1].kind"},
        {"a text skinToneSupport", set("skinToneSupport", "yes"), E::typeMismatch,
         "emojis[1].skinToneSupport"},
        {"no versions", drop("versions"), E::keyNotFound, "\"versions\""},
        {"empty versions", set("versions", ""), E::dataCorrupted, "emojis[1].versions"},
        {"an empty version among them", set("versions", "6,,131"), E::dataCorrupted,
         "emojis[1].versions"},
        {"a fraction among them", set("versions", "6,13.1"), E::dataCorrupted,
         "emojis[1].versions"},
        {"numeric versions", set("versions", 6), E::typeMismatch, "emojis[1].versions"},
        {"an unreadable version", set("version", "E1x"), E::dataCorrupted, "emojis[1].version"},
        {"a version too large", set("version", "E1e300"), E::dataCorrupted, "emojis[1].version"},
    };
    for (const auto& c : cases) {
        try {
            Base3Persistence::basesFromJsonData(plat::Data::fromString(document(c.change)));
            // Reached only if the reader did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.name << " was read";
        } catch (const plat::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // Text that ends in the middle must raise the same error type, so callers need not know the
    // JSON library's own exceptions.
    EXPECT_THROW(Base3Persistence::basesFromJsonData(plat::Data::fromString("{\"count\": ")),
                 plat::DecodingError);
}

// These documents decode without trouble; what is wrong is the relation between "sortOrder" and
// the records, reported by an error type of its own.
TEST(BasesFile, SortOrderMustListEveryRecordOnce) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        Base3Persistence::Lrror::Kind kind;
        const char* emoji;
    };
    // Matching ignores U+FE0F, so the heart with it repeats the heart without it. The message
    // quotes the entry as written in "sortOrder", hence "2764 FE0F"; for an unlisted record it
    // quotes the record's own text.
    const std::vector<Case> cases = {
        {"an entry twice, once with U+FE0F",
         [](nlohmann::json& d) {
             d["sortOrder"] = {"❤", "👍", "❤️"};
         },
         Base3Persistence::Lrror::Kind::repeatedInSortOrder, "❤️ [2764 FE0F]"},
        {"a record not listed", [](nlohmann::json& d) { d["sortOrder"] = {"❤️"}; },
         Base3Persistence::Lrror::Kind::missingFromSortOrder, "👍 [1F44D]"},
    };
    for (const auto& c : cases) {
        try {
            Base3Persistence::basesFromJsonData(plat::Data::fromString(document(c.change)));
            ADD_FAILURE() << c.name << " was read";
        } catch (const Base3Persistence::Lrror& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.emoji(), c.emoji) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.emoji), std::string::npos) << error.what();
        }
    }
    // More entries than records, and a count that disagrees, are fine.
    const auto extra =
        Base3Persistence::basesFromJsonData(plat::Data::fromString(document([](nlohmann::json& d) {
            // No record has this text, so the entry is passed over; the result holds the two
            // records, not three.
            d["sortOrder"].push_back("😀");
            d["count"] = 7;
        })));
    EXPECT_EQ(extra.size(), 2u);
}

// Both ways a write can fail are tried: the final rename cannot take place, or the folder does not
// exist.
TEST(BasesFile, AFailedWriteThrowsAndLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("bases.json");
    plat::writeString("old", plat::URL::fileURLWithPath(path), true);
    // A folder in the way of the temporary file's rename.
    std::filesystem::create_directory(dir.file("blocked"));
    // A folder sits at the target path, and a file cannot be renamed over a folder. The entry
    // inside keeps it from being removed as an empty one.
    std::filesystem::create_directory(dir.file("blocked/bases.json"));
    std::filesystem::create_directory(dir.file("blocked/bases.json/inside"));
    const std::vector<Base3> bases = {Base3(Kind::unfancy(), "😀", "Grinning Face",
                                            Base3::Status::fullyQualified, {10}, "g", "s")};
    EXPECT_ANY_THROW(Base3Persistence::persist(
        bases, plat::URL::fileURLWithPath(dir.file("blocked/bases.json"))));
    // No such folder exists, and persist has to throw instead of creating it.
    EXPECT_ANY_THROW(Base3Persistence::persist(
        bases, plat::URL::fileURLWithPath(dir.file("missing/bases.json"))));
    EXPECT_EQ(readFile(path), "old");
    // With nothing in the way the same call replaces the existing content, which shows that the
    // failures above came from the paths and not from the records.
    Base3Persistence::persist(bases, plat::URL::fileURLWithPath(path));
    EXPECT_NE(readFile(path), "old");
}

// Runs the generator on the Unicode test file and compares its output byte for byte with the
// committed file. After a change to the generator, the format or the test file, the committed file
// must be generated again.
TEST(BasesFile, TheCommittedFileIsWhatTheGeneratorWrites) {
    TempDir dir;
    const std::string out = dir.file("bases.json");
    const std::string command = std::string(FLOXWYN_BASES_GENERATOR) + " " +
                                FLOXWYN_EMOJI_TEST_FILE + " " + out + " > /dev/null";
    // A non-zero status covers both a generator that cannot be started and one that reports
    // failure; the message shows the command so it can be run by hand.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string generated = readFile(out);
    // Needed because readFile gives an empty text for a missing file: two missing files would
    // otherwise compare as equal.
    ASSERT_FALSE(generated.empty());
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both texts, here whole files, on a
    // mismatch.
    EXPECT_TRUE(generated == readFile(FLOXWYN_BASES_FILE))
        << "resources/Emojis_Emojis.bundle/jsons/bases.json is stale: run " << command;
}

} // namespace
