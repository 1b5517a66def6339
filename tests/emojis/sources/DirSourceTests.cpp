/*
 * Tests the folder-backed image source from the bottom up. Tables first check the naming rules in
 * both directions, the choice of a rule from a listing and the classification of single names.
 * Later tests build a Dir over real files in a scratch folder and compare its identifiers, URLs,
 * images and log lines. A Dir lists its folder once, in its constructor, so a test that expects
 * parse messages starts its LogCapture before that, and a test of later changes on disk edits the
 * folder afterwards.
 */
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/SourceTestSupport.hpp"
#include "platform/log/Logger.hpp"
#include "support/DamagedImages.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace emojis {
namespace {

using AssetSourze::Dir;
using Rule = Dir::FilenameConstructionRule;
using Kind = Dir::FilenameKind;
using testing::folderOfPngs;
using testing::ScratchFolder;
using V = std::vector<std::uint32_t>;

EmojiIdentifier eid(V values) {
    return EmojiIdentifier(std::move(values));
}

// Leaves the scratch folder's path out of the comparison, so that an expectation can name the file
// alone.
std::string lastComponent(const plat::URL& url) {
    return std::filesystem::path(url.path()).filename().string();
}

TEST(DirFilenameRule, BuildsNamesByRule) {
    struct Case {
        Rule rule;
        V values;
        const char* name;
    };
    // Padding fills each value to four hex digits, so 0x23 becomes 0023 while the five digits of
    // 0x1F468 stay as they are. The prefixed rule pads as well, and writes its prefix once, before
    // the first value, not before each.
    const Case cases[] = {
        {Rule::regular, {0xA9}, "a9.png"},
        {Rule::regular, {0x1F468, 0x200D, 0x1F4BB}, "1f468-200d-1f4bb.png"},
        {Rule::regularPadded, {0xA9}, "00a9.png"},
        {Rule::regularPadded, {0x1F468, 0x200D, 0x1F4BB}, "1f468-200d-1f4bb.png"},
        {Rule::regularPadded, {0x23, 0xFE0F, 0x20E3}, "0023-fe0f-20e3.png"},
        {Rule::prefixEmojiUnderscoreSeparated, {0xA9}, "emoji_u00a9.png"},
        {Rule::prefixEmojiUnderscoreSeparated,
         {0x1F468, 0x200D, 0x1F4BB},
         "emoji_u1f468_200d_1f4bb.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rule.filename(c.values), c.name) << c.rule.name();
}

TEST(DirFilenameRule, ReadsNamesByRule) {
    struct Case {
        Rule rule;
        const char* base;
        std::optional<V> values;
    };
    // The base comes without its extension. Case and leading zeros do not matter, but an empty
    // part, a foreign letter or the other rule's separator refuses the whole name. Values that
    // parse yet are no Unicode scalar are dropped one by one: d800 is a surrogate and 110000 lies
    // past 10FFFF, so 1f600-d800-110000 keeps 1F600, while d800 alone leaves nothing and gives
    // nullopt. The prefix is optional when reading with the prefixed rule.
    const Case cases[] = {
        {Rule::regular, "1f600", V{0x1F600}},
        {Rule::regular, "1F600", V{0x1F600}},
        {Rule::regular, "0000001f600", V{0x1F600}},
        {Rule::regularPadded, "00a9-fe0f", V{0xA9, 0xFE0F}},
        {Rule::regular, "1f600--200d", std::nullopt},
        {Rule::regular, "1f60g", std::nullopt},
        {Rule::regular, "", std::nullopt},
        {Rule::regular, "100000000", std::nullopt}, // past 32 bits
        {Rule::regular, "1f600-d800-110000", V{0x1F600}},
        {Rule::regular, "d800", std::nullopt}, // nothing left
        {Rule::regular, "1f600_1f601", std::nullopt},
        {Rule::prefixEmojiUnderscoreSeparated, "emoji_u1f468_200d_1f4bb",
         V{0x1F468, 0x200D, 0x1F4BB}},
        {Rule::prefixEmojiUnderscoreSeparated, "1f601", V{0x1F601}},
        {Rule::prefixEmojiUnderscoreSeparated, "emoji_u1f600-1f601", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rule.uint32s(c.base), c.values) << c.rule.name() << " " << c.base;
}

TEST(DirFilenameRule, IsChosenFromTheNames) {
    struct Case {
        std::vector<std::string> names;
        Rule rule;
    };
    // The first name decides about the prefixed rule, so the same prefix in second place changes
    // nothing. Padding is recognised by exact spellings: 002a and 00AE select the padded rule,
    // whereas 00a9, 00ae and 002A leave the regular one in place.
    const Case cases[] = {
        {{"1f600.png", "00a9.png"}, Rule::regular},
        {{"002a.png", "1f600.png"}, Rule::regularPadded},
        {{"1f600.png", "00AE.png"}, Rule::regularPadded},
        {{"1f600.png", "00ae.png", "002A.png"}, Rule::regular},
        {{"emoji_u1f600.png", "002a.png"}, Rule::prefixEmojiUnderscoreSeparated},
        {{"1f600.png", "emoji_u1f601.png"}, Rule::regular},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rule::from(c.names), c.rule) << c.names.front();
}

TEST(DirFilenameHandler, ClassifiesNames) {
    struct Case {
        Rule rule;
        const char* name;
        Kind kind;
    };
    // A name whose values include a variation selector or a joiner keeps its raw values, because
    // the identifier alone could not rebuild that file name. Two leading dots make a name ignored,
    // but a bare .png is excess: its base is empty and holds no value. The extension is matched
    // without regard to case, and it must come last, so 1f600.png.bak is excess too.
    const Case cases[] = {
        {Rule::regular, "1f600.png", Kind::eid(eid({0x1F600}))},
        {Rule::regular, "1F600.PNG", Kind::eid(eid({0x1F600}))},
        {Rule::regular, "2764-fe0f.png",
         Kind::notNormalizedUint32s(UInt32sStruct({0x2764, 0xFE0F}))},
        {Rule::regular, "263a-fe0e.png",
         Kind::notNormalizedUint32s(UInt32sStruct({0x263A, 0xFE0E}))},
        {Rule::regular, "1f468-200d-1f4bb.png",
         Kind::notNormalizedUint32s(UInt32sStruct({0x1F468, 0x200D, 0x1F4BB}))},
        {Rule::regular, "..png", Kind::ignored("..png")},
        {Rule::regular, "..hidden.png", Kind::ignored("..hidden.png")},
        {Rule::regular, ".png", Kind::excess(".png")},
        {Rule::regular, "notes.txt", Kind::excess("notes.txt")},
        {Rule::regular, "1f600", Kind::excess("1f600")},
        {Rule::regular, "1f600.png.bak", Kind::excess("1f600.png.bak")},
        {Rule::regular, "1f600--200d.png", Kind::excess("1f600--200d.png")},
        {Rule::regular, "smile.png", Kind::excess("smile.png")},
        {Rule::regular, "emoji_u1f600.png", Kind::excess("emoji_u1f600.png")},
        {Rule::prefixEmojiUnderscoreSeparated, "emoji_u1f600.png", Kind::eid(eid({0x1F600}))},
    };
    for (const auto& c : cases) {
        const Kind kind = Dir::FilenameHandler{c.rule}.analyseFilename(c.name, "label");
        EXPECT_EQ(kind, c.kind) << c.name << ": " << kind.description();
    }
}

TEST(DirParsingData, DescribesItsParts) {
    Dir::ParsingData data(Dir::FilenameHandler{Rule::regular});
    for (std::uint32_t v = 0; v < 5; ++v)
        data.eids.insert(eid({0x1F600 + v}));
    // The combined list and the counts are derived from the parts, so this call has to follow
    // every change to them and come before the description or eids_all is read.
    data.updateDerivedPropreties();
    EXPECT_EQ(data.description(), "DirSourceParsingData(5 eids)");
    EXPECT_TRUE(data.isPure());
    for (std::uint32_t v = 5; v < 10; ++v)
        data.eids.insert(eid({0x1F600 + v}));
    data.eid2uintStruct.emplace(eid({0x2764}), UInt32sStruct({0x2764, 0xFE0F}));
    // This identifier is already among the ten plain ones. The total counts distinct identifiers,
    // so 10 + 2 gives 11 and not 12.
    data.eid2uintStruct.emplace(eid({0x1F600}), UInt32sStruct({0x1F600, 0xFE0F}));
    data.excessFilenames.push_back("notes.txt");
    data.updateDerivedPropreties();
    EXPECT_EQ(data.description(),
              "DirSourceParsingData(10 eids + 2 eid2uintStructs = 11 total, 1 excessFilenames)");
    EXPECT_FALSE(data.isPure());
    // The combined list is ordered by value, not by insertion or by part: 0x2764 was added after
    // the 1F6xx values and still comes first.
    EXPECT_EQ(data.eids_all.front(), eid({0x2764}));
    EXPECT_EQ(data.eids_all.size(), 11u);
}

TEST(DirSource, RegularFolderListsSortedAndNamesTheFilesItFound) {
    ScratchFolder scratch;
    // Has to exist before the Dir, whose constructor writes the parsing messages compared at the
    // end.
    plat::LogCapture capture;
    const Dir dir(folderOfPngs(scratch, "Twemoji/72", {"1f600.png", "00a9.png", "notes.txt"}));
    // 00a9.png looks padded but is not one of the spellings that select the padded rule. This is
    // what lets the listed file name and the rule's name differ further down.
    EXPECT_EQ(dir.parsingData().filenameHandler.constructionRule, Rule::regular);
    EXPECT_EQ(dir.eids(), (std::vector<EmojiIdentifier>{eid({0xA9}), eid({0x1F600})}));
    EXPECT_EQ(dir.count(), 2);
    EXPECT_EQ(dir.eids_set().size(), 2u);
    EXPECT_EQ(dir.excessFilenames(), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(dir.isStoredAsIndividualFiles());
    // The code joins the last two path components, so it does not depend on where the scratch
    // folder lies.
    EXPECT_EQ(dir.code(), "dir_Twemoji_72");
    EXPECT_EQ(dir.info(), "Dir " + scratch.path().string() + "/Twemoji/72");
    // The file on disk, not the rule's a9.png; unlisted identifiers get the rule's name.
    EXPECT_EQ(lastComponent(dir.url(eid({0xA9}))), "00a9.png");
    EXPECT_EQ(lastComponent(dir.url(eid({0xAE}))), "ae.png");
    EXPECT_TRUE(dir.hasImage(eid({0xA9})));
    EXPECT_FALSE(dir.hasImage(eid({0xAE})));
    // An assertion and not an expectation, because the next line dereferences the result.
    ASSERT_TRUE(dir.cgImage(eid({0xA9})));
    EXPECT_EQ(dir.cgImage(eid({0xA9}))->width(), 4u);
    ASSERT_TRUE(dir.image(eid({0x1F600})));
    EXPECT_EQ(dir.image(eid({0x1F600}))->size(), (plat::CGSize{4, 4}));

    std::vector<std::string> lines;
    for (const auto& e : capture.entries())
        if (e.category == "AssetSourze.Dir")
            lines.push_back(logLevelName(e.level).data() + std::string(" ") + e.revealedMessage);
    // The capture has also seen the URL, hasImage and image calls above, including those for the
    // unlisted 0xAE. Three lines in all means that these calls add nothing to this category.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "debug parsing dir \"" + scratch.path().string() + "/Twemoji/72\"",
                  "debug Excess file \"notes.txt\" ...",
                  "debug parsing dir result: DirSourceParsingData(2 eids, 1 excessFilenames)",
              }));
}

TEST(DirSource, PaddedFolderBuildsPaddedNames) {
    ScratchFolder scratch;
    // 002a.png is the name that turns the folder to the padded rule. The unlisted 0xAE therefore
    // becomes 00ae.png here, where the regular folder gives ae.png.
    const Dir dir(folderOfPngs(scratch, "b/1", {"1f600.png", "00a9.png", "002a.png"}));
    EXPECT_EQ(dir.parsingData().filenameHandler.constructionRule, Rule::regularPadded);
    EXPECT_EQ(lastComponent(dir.url(eid({0xA9}))), "00a9.png");
    EXPECT_EQ(lastComponent(dir.url(eid({0xAE}))), "00ae.png");
    EXPECT_EQ(dir.code(), "dir_b_1");
}

TEST(DirSource, UpperCaseNamesAreFoundUnderTheirOwnSpelling) {
    ScratchFolder scratch;
    const Dir dir(folderOfPngs(scratch, "u/8", {"1F600.PNG"}));
    EXPECT_EQ(dir.eids(), std::vector<EmojiIdentifier>{eid({0x1F600})});
    // The rule would build 1f600.png, which a case-sensitive file system does not find. The URL
    // must repeat the spelling from the listing for hasImage and cgImage to work.
    EXPECT_EQ(lastComponent(dir.url(eid({0x1F600}))), "1F600.PNG");
    EXPECT_TRUE(dir.hasImage(eid({0x1F600})));
    EXPECT_TRUE(dir.cgImage(eid({0x1F600})));
}

TEST(DirSource, PrefixedFolderReadsEveryNameWithItsRule) {
    ScratchFolder scratch;
    const Dir dir(folderOfPngs(scratch, "noto/128",
                               {"emoji_u1f600.png", "f8ff.png", "emoji_u1f468_200d_1f4bb.png"}));
    EXPECT_EQ(dir.parsingData().filenameHandler.constructionRule,
              Rule::prefixEmojiUnderscoreSeparated);
    // Sorted listings put a name without the prefix first when it starts with a digit, so
    // this one starts with a letter after "e".
    EXPECT_EQ(dir.eids(), (std::vector<EmojiIdentifier>{eid({0xF8FF}), eid({0x1F468, 0x1F4BB}),
                                                        eid({0x1F600})}));
    EXPECT_EQ(lastComponent(dir.url(eid({0xF8FF}))), "f8ff.png");
    // The identifier leaves out the joiner 200D, so the file is reachable only because its raw
    // values were kept during parsing. Building the name from the identifier would give
    // emoji_u1f468_1f4bb.png.
    EXPECT_EQ(lastComponent(dir.url(eid({0x1F468, 0x1F4BB}))), "emoji_u1f468_200d_1f4bb.png");
    EXPECT_EQ(lastComponent(dir.url(eid({0x1F602}))), "emoji_u1f602.png");
    for (const auto& e : dir.eids())
        EXPECT_TRUE(dir.hasImage(e)) << e.description();
}

TEST(DirSource, NotNormalisedNamesWinAndDuplicatesAreLogged) {
    ScratchFolder scratch;
    plat::LogCapture capture;
    const Dir dir(folderOfPngs(scratch, "x/72",
                               {"2764.png", "2764-fe0f.png", "263a-fe0e.png", "263a-fe0f.png",
                                "1f600.png", "01f600.png", "1F600.PNG"}));
    // Seven files make three identifiers. 2764 is present both as a plain name and with FE0F; the
    // one with the selector wins the URL although 2764-fe0f.png is listed before 2764.png, since
    // '-' sorts before '.'. Listing order therefore settles conflicts within one kind, not between
    // the two kinds.
    EXPECT_EQ(dir.eids(),
              (std::vector<EmojiIdentifier>{eid({0x263A}), eid({0x2764}), eid({0x1F600})}));
    EXPECT_EQ(lastComponent(dir.url(eid({0x2764}))), "2764-fe0f.png");
    // The later of two not-normalised names replaces the earlier; listings are sorted.
    EXPECT_EQ(lastComponent(dir.url(eid({0x263A}))), "263a-fe0f.png");
    EXPECT_EQ(dir.parsingData().eid2uintStruct.at(eid({0x263A})), UInt32sStruct({0x263A, 0xFE0F}));
    // "01f600.png" sorts first, then "1F600.PNG", then "1f600.png".
    EXPECT_EQ(lastComponent(dir.url(eid({0x1F600}))), "01f600.png");
    EXPECT_EQ(dir.parsingData().description(),
              "DirSourceParsingData(2 eids + 2 eid2uintStructs = 3 total)");

    std::vector<std::string> errors;
    for (const auto& e : capture.entries())
        if (e.level == plat::LogLevel::error)
            errors.push_back(e.revealedMessage);
    // The plain 1F600 appears three times, so the second and third file each log a line. 2764 logs
    // nothing, because its two names land in different containers and having both is not treated
    // as a conflict.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "☢️ .eid(EID[1F600]) already found in eids array. Not adding.",
                  "☢️ .eid(EID[1F600]) already found in eids array. Not adding.",
                  "☢️ Multiple emojis with same eid in eid2uintStruct: ☺︎ [263A FE0E] / "
                  "☺️ [263A FE0F]",
              }));
}

TEST(DirSource, FoldersThatMakeNoSourceThrow) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.path() / "empty");
    scratch.write("hidden/.DS_Store", "x");
    // A valid picture under a hidden name: the leading dot alone excludes it, so the folder counts
    // as empty just like the one without entries.
    scratch.write("hidden/.1f600.png", testing::pngBytes(2, 2));
    for (const char* name : {"empty", "hidden"}) {
        try {
            Dir dir(testing::folderURL(scratch.path() / name));
            // Reached when the constructor does not throw. An exception of another type is not
            // caught below and fails the test by itself.
            ADD_FAILURE() << name << " made a source";
        } catch (const Dir::DirEnumeratorError& error) {
            EXPECT_EQ(error.kind(), Dir::DirEnumeratorError::Case::emptyAssetsDirectory);
            EXPECT_EQ(error.url().path(), (scratch.path() / name).string());
        }
    }
    // A path that cannot be listed as a folder is a file error, distinct from the error for a
    // folder that was listed and held nothing visible.
    EXPECT_THROW(Dir(testing::folderURL(scratch.path() / "missing")), plat::FileError);
    scratch.write("file", "x");
    EXPECT_THROW(Dir(testing::folderURL(scratch.path() / "file")), plat::FileError);
}

std::vector<std::string> errorLines(const plat::LogCapture& capture) {
    std::vector<std::string> lines;
    // Compares with >= so that levels above error are collected too; this relies on the
    // enumerators being ordered by severity.
    for (const auto& e : capture.entries())
        if (e.level >= plat::LogLevel::error)
            lines.push_back(e.revealedMessage);
    return lines;
}

TEST(DirSource, DamagedFilesGiveNoImageAndTheirBytesUnchanged) {
    ScratchFolder scratch;
    const std::string png = testing::pngBytes(8, 8);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The rows must stay in ascending order of their names, because the loop below finds each
    // identifier by the row's position. The third one claims 100000 by 100000 pixels, ten billion
    // in all, on the bytes of an 8 by 8 picture.
    const Case cases[] = {
        {"1f600.png", png.substr(0, png.size() / 2)},
        {"1f601.png", "GIF89a not a png at all"},
        {"1f602.png", floxwyn::testing::pngClaiming(png, 100000, 100000)},
        {"1f603.png", ""},
    };
    for (const auto& c : cases)
        scratch.write(std::filesystem::path("d/64") / c.name, c.bytes);
    const Dir dir(testing::folderURL(scratch.path() / "d/64"));
    // Listing goes by name and opens no picture, so all four files count, even the empty one. The
    // assertion also guards the indexing below.
    ASSERT_EQ(dir.count(), 4);
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so the pointer difference is the row's
        // index; a copy in the loop header would break it.
        const EmojiIdentifier id = dir.eids()[&c - cases];
        const std::string path = (scratch.path() / "d/64" / c.name).string();
        // A fresh capture per row keeps the messages of earlier rows out of the exact comparison.
        plat::LogCapture capture;
        EXPECT_TRUE(dir.hasImage(id));
        EXPECT_EQ(dir.image(id), nullptr) << c.name;
        EXPECT_EQ(dir.cgImage(id), nullptr) << c.name;
        // The raw bytes are returned without decoding, so a damaged picture comes back unchanged
        // and logs nothing further. Only the empty file gives no data, with a message of its own.
        const auto bytes = dir.pngData(id);
        const std::string notLoaded = "Could not load " + path + " although marked as existing.";
        if (c.bytes.empty()) {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(errorLines(capture),
                      (std::vector<std::string>{notLoaded, notLoaded,
                                                "☢️ Data is empty from " + path + " for " +
                                                    id.description() + "!"}));
        } else {
            ASSERT_TRUE(bytes) << c.name;
            EXPECT_EQ(std::string(bytes->asStringView()), c.bytes);
            EXPECT_EQ(errorLines(capture), (std::vector<std::string>{notLoaded, notLoaded}));
        }
    }
}

TEST(DirSource, FilesAndFoldersRemovedAfterTheListing) {
    ScratchFolder scratch;
    const Dir dir(folderOfPngs(scratch, "gone/72", {"1f600.png", "1f601.png"}));
    const std::string path = (scratch.path() / "gone/72/1f600.png").string();
    std::filesystem::remove(path);
    plat::LogCapture capture;
    // The disk is asked at the time of the call, so a listed file that has gone gives false. This
    // adds no message: the two lines expected below belong to image and pngData.
    EXPECT_FALSE(dir.hasImage(eid({0x1F600})));
    EXPECT_EQ(dir.image(eid({0x1F600})), nullptr);
    EXPECT_FALSE(dir.pngData(eid({0x1F600})));
    EXPECT_EQ(
        errorLines(capture),
        (std::vector<std::string>{"Could not load " + path + " although marked as existing.",
                                  "☢️ Could not load data from " + path + " for EID[1F600]"}));
    EXPECT_TRUE(dir.hasImage(eid({0x1F601})));
    std::filesystem::remove_all(scratch.path() / "gone");
    EXPECT_FALSE(dir.hasImage(eid({0x1F601})));
    EXPECT_EQ(dir.cgImage(eid({0x1F601})), nullptr);
    EXPECT_EQ(dir.eids().size(), 2u); // the listing is not redone
}

TEST(DirSource, TheUrlOfAnImageIsAFileNameWhateverIsOnDisk) {
    ScratchFolder scratch;
    const Dir dir(folderOfPngs(scratch, "t/72", {"1f600.png"}));
    // A folder in the place of an image is not asked about: the URL names a file.
    std::filesystem::create_directories(scratch.path() / "t/72/1f601.png");
    // 1F600 is listed and 1F601 is not, because its folder was made after the listing. Both ways
    // of forming a URL are thus covered, the recorded name and the rule's name.
    for (const auto& e : {eid({0x1F600}), eid({0x1F601})}) {
        const auto url = dir.url(e);
        EXPECT_FALSE(url.hasDirectoryPath()) << url.path();
        EXPECT_EQ(url.path(), (scratch.path() / "t/72" / (e.filename() + ".png")).string());
    }
}

} // namespace
} // namespace emojis
