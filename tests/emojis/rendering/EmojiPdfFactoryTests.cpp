// Printable emoji sheets of real Twemoji pictures with their names from the emoji database,
// written under the build folder and read back with the poppler tools; their pages as PNG for
// looking.

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/rendering/EmojiPdfFactory.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "support/Poppler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace emojis {
namespace {

namespace fs = std::filesystem;
using test_support::commandOutput;
using test_support::pdfInfoValue;

// Each test writes under its own file name here and nothing deletes the files afterwards, so the
// sheets can be opened after a run; the next run overwrites them.
const fs::path outputFolder = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "sheets";

// The 160 in the type's code and the name of the folder have to agree: the code is what the
// notices print as "Twemoji_160", the folder is where the pictures come from.
EmojiType twemoji160() {
    const fs::path folder = fs::path(FLOXWYN_EMOJI_ASSETS) / "Twemoji" / "160";
    return EmojiType(EmojiType::Code(Brand::Twemoji(), 160),
                     AssetSourze::Dir(plat::URL::fileURLWithPath(folder.string(), true)));
}

const EmojiInfoManager& database() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid and repeated calls of named() share one database.
    static const EmojiInfoManager instance(builtInEmojiInfos());
    return instance;
}

// The first count emojis of the database whose subgroup starts with the prefix, named.
std::vector<tz::NamedThingy<Emoji>> named(const std::string& subgroupPrefix, std::size_t count) {
    std::vector<tz::NamedThingy<Emoji>> tuples;
    // The rfind from position 0 is a starts-with test. Toned variants are left out so that one
    // animal does not fill several cells. The result keeps the order of the database, so a shorter
    // list is the beginning of a longer one with the same prefix. It can hold fewer than count
    // entries, which is why the page tests assert the size before they rely on page numbers.
    for (const auto& info : database().all())
        if (tuples.size() < count && info.subgroup().rfind(subgroupPrefix, 0) == 0 &&
            !info.emoji().containsSkinToneScalar())
            tuples.emplace_back(info.emoji(), info.unicodeName());
    return tuples;
}

fs::path write(const plat::Data& pdf, const std::string& name) {
    fs::create_directories(outputFolder);
    const fs::path path = outputFolder / name;
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the poppler tools open it. Binary mode keeps the PDF bytes as they are.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    return path;
}

// Every page as <stem>-<n>.png beside the file, for looking.
void pagesAsPng(const fs::path& pdf) {
    const fs::path stem = pdf.parent_path() / pdf.stem();
    // At 72 dots per inch one pixel is one point, so positions measured in the PNG can be used
    // directly as crop values for textOf().
    commandOutput("pdftoppm -png -r 72 '" + pdf.string() + "' '" + stem.string() + "'");
}

// The same number as first and last page limits the output to that page, and the final dash sends
// it to standard output. The crop takes pdftotext's -x, -y, -W and -H options, measured from the
// top left corner in points at the tool's default resolution; an empty crop reads the whole page.
std::string textOf(const fs::path& pdf, int page, const std::string& crop = "") {
    return commandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                         " " + crop + " '" + pdf.string() + "' -");
}

// The page count is passed as text because it is compared with pdfinfo's printed value. These are
// EXPECT checks, so one wrong field does not hide the others.
void expectSheetInformation(const fs::path& pdf, const std::string& pages) {
    const std::string info = commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_EQ(pdfInfoValue(info, "Pages"), pages);
    EXPECT_EQ(pdfInfoValue(info, "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(pdfInfoValue(info, "Title"), "Emoji Alphabet Learning Sheet");
    EXPECT_EQ(pdfInfoValue(info, "Author"), "Floxwyn");
    EXPECT_EQ(pdfInfoValue(info, "Subject"), FLOXWYN_SITE_URL_FOR_TESTS);
    EXPECT_EQ(pdfInfoValue(info, "Encrypted"), "no");
}

class EmojiPdfFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so a missing asset folder is reported as such
        // and not as a series of blank cells and wrong page counts.
        ASSERT_TRUE(fs::is_directory(fs::path(FLOXWYN_EMOJI_ASSETS) / "Twemoji" / "160"));
        cacher = EmojiImageCacher::make();
    }
    // The generate calls take no cacher as an argument, yet give no document when none has been
    // made, as the death test at the end shows. The fixture therefore makes one before each test
    // and holds it until the test is over.
    std::shared_ptr<EmojiImageCacher> cacher;
};

TEST_F(EmojiPdfFactoryTest, TwentySixAnimalsMakeTwoCardPages) {
    // One more than the 25 cards of a page, the smallest number that needs a second one. The last
    // argument of the generate calls is the font size of the names.
    const auto animals = named("animal-", 26);
    ASSERT_EQ(animals.size(), 26U);
    const auto pdf = EmojiPdfFactory::generatePdfCards(
        {EmojiPdfFactory::EmojiSetPdfDesc("Animals", animals, twemoji160())}, std::nullopt, 9);
    ASSERT_TRUE(pdf);
    const fs::path file = write(*pdf, "cards-animals.pdf");
    expectSheetInformation(file, "2");
    const std::string first = textOf(file, 1), second = textOf(file, 2);
    EXPECT_NE(first.find("Animals (1/2)"), std::string::npos);
    EXPECT_NE(second.find("Animals (2/2)"), std::string::npos);
    // Names under the pictures; the 26th is the only card of the second page, at the top left.
    EXPECT_NE(first.find(animals[0].name()), std::string::npos);
    EXPECT_EQ(second.find(animals[0].name()), std::string::npos);
    // The crop covers just the top left card. Six characters of the name are enough to recognise
    // it and keep the check independent of where a longer name is broken into lines.
    EXPECT_NE(textOf(file, 2, "-x 0 -y 0 -W 130 -H 190").find(animals[25].name().substr(0, 6)),
              std::string::npos);
    pagesAsPng(file);
}

TEST_F(EmojiPdfFactoryTest, ThirtySixEmojisMakeTwoPairsOfQuadPagesWithMirroredBacks) {
    // The pages come in pairs, a front with pictures followed by its back with names: 1 and 2,
    // then 3 and 4. The header counts pairs and not pages, so four pages carry "1/2" twice and
    // "2/2" twice.
    const auto animals = named("animal-", 36);
    ASSERT_EQ(animals.size(), 36U);
    const auto pdf = EmojiPdfFactory::generatePdfQuads(
        {EmojiPdfFactory::EmojiSetPdfDesc("Animals", animals, twemoji160())}, std::nullopt, 9);
    ASSERT_TRUE(pdf);
    const fs::path file = write(*pdf, "quads-animals.pdf");
    expectSheetInformation(file, "4");
    for (const auto& [page, header] :
         {std::pair{1, "Animals (1/2)"}, std::pair{2, "Animals (1/2)"},
          std::pair{3, "Animals (2/2)"}, std::pair{4, "Animals (2/2)"}})
        EXPECT_NE(textOf(file, page).find(header), std::string::npos) << page;
    // Fronts carry no names; the first front cell's name is in the back's top right cell.
    EXPECT_EQ(textOf(file, 1).find(animals[0].name()), std::string::npos);
    // Turning the paper over its long edge puts the left column of the front behind the right
    // column of the back. The two crops are the outer cells of the top row: one starts at 14
    // points, the other ends at 467 + 114 = 581, which is 14 points from the right edge of a page
    // 595 points wide.
    EXPECT_NE(textOf(file, 2, "-x 467 -y 21 -W 114 -H 115").find(animals[0].name().substr(0, 6)),
              std::string::npos);
    EXPECT_EQ(textOf(file, 2, "-x 14 -y 21 -W 114 -H 115").find(animals[0].name()),
              std::string::npos);
    // Index 35 is the last of the 36, so its name has to be on the back of the second pair.
    EXPECT_NE(textOf(file, 4).find(animals[35].name().substr(0, 6)), std::string::npos);
    pagesAsPng(file);
}

TEST_F(EmojiPdfFactoryTest, MissingPicturesAndNamesWithoutRoomLeaveTheirCellsBlank) {
    auto tuples = named("animal-", 3);
    // The same scalar twice is a sequence for which the folder has no picture; the notice shows
    // the name it was looked up by, 1f9ff-1f9ff.
    const Emoji unknown(std::vector<std::uint32_t>{0x1F9FF, 0x1F9FF});
    // Placed second, so that tuples[2] is a real animal after the gap: its name in the text shows
    // that a missing picture does not end the page.
    tuples.insert(tuples.begin() + 1, tz::NamedThingy<Emoji>(unknown, "nothing"));
    const EmojiPdfFactory::EmojiSetPdfDesc desc("Some", tuples, twemoji160());
    ::testing::internal::CaptureStdout();
    const auto cards = EmojiPdfFactory::generatePdfCards({desc}, std::nullopt, 9);
    // The whole output is compared, so this also shows that the three animals with pictures cause
    // no notice.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "📮 📮 📮  Type \"Twemoji_160\" has missing image for Emoji(" + unknown.string() +
                  ", 1f9ff-1f9ff)\n");
    ASSERT_TRUE(cards);
    const fs::path file = write(*cards, "cards-missing.pdf");
    EXPECT_NE(textOf(file, 1).find(tuples[2].name()), std::string::npos);
    // A card without its picture loses its name as well.
    EXPECT_EQ(textOf(file, 1).find("nothing"), std::string::npos);

    // The quad sheet reports the missing picture once per side.
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(EmojiPdfFactory::generatePdfQuads({desc}, std::nullopt, 9));
    const std::string quadLines = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(quadLines.begin(), quadLines.end(), '\n'), 2);

    // A font too large for one line of a name: one notice per card, cards without names.
    ::testing::internal::CaptureStdout();
    const auto large = EmojiPdfFactory::generatePdfCards(
        {EmojiPdfFactory::EmojiSetPdfDesc("Large", named("animal-", 2), twemoji160())},
        std::nullopt, 200);
    const std::string lines = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(large);
    // Just the start of the output is fixed, as the emoji follows it; the line count below covers
    // the second card.
    EXPECT_EQ(lines.rfind("📮 📮 📮  lineCount == 0, Emoji(", 0), 0U) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    const fs::path largeFile = write(*large, "cards-large-font.pdf");
    // named() keeps the database order, so this is the first of the two animals on the sheet.
    EXPECT_EQ(textOf(largeFile, 1).find(named("animal-", 1)[0].name()), std::string::npos);
    pagesAsPng(largeFile);
}

TEST_F(EmojiPdfFactoryTest, WithoutAnyPictureThereIsNoDocument) {
    // Three ways to have nothing to draw: no sets at all, a set without emojis, and a set whose
    // three emojis have no picture in their type. Each gives an empty result and not a document
    // with blank pages.
    EXPECT_FALSE(EmojiPdfFactory::generatePdfCards({}, std::nullopt, 9));
    EXPECT_FALSE(EmojiPdfFactory::generatePdfQuads({}, std::nullopt, 9));
    const EmojiPdfFactory::EmojiSetPdfDesc empty("Empty", {}, twemoji160());
    EXPECT_FALSE(EmojiPdfFactory::generatePdfCards({empty}, std::nullopt, 9));
    const EmojiPdfFactory::EmojiSetPdfDesc nothing("Nothing", named("animal-", 3),
                                                   EmojiType::vospel(160, {}));
    ::testing::internal::CaptureStdout();
    // The missing pictures are reported on standard output; the capture keeps those lines out of
    // the test log and its text is dropped.
    EXPECT_FALSE(EmojiPdfFactory::generatePdfQuads({nothing}, std::nullopt, 9));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(EmojiPdfFactoryTest, TheSkinToneArgumentTonesOnlyTonedEmojis) {
    // A type without pictures names each emoji as printed.
    const EmojiType none = EmojiType::vospel(160, {});
    const Emoji wave = Emoji::fromString("👋🏽");
    const Emoji couple = Emoji::fromString("🧑🏻‍🤝‍🧑🏿");
    const Emoji dog = Emoji::fromString("🐶");
    const std::vector<tz::NamedThingy<Emoji>> tuples{
        {wave, "wave"}, {couple, "couple"}, {dog, "dog"}};
    struct Case {
        std::optional<SkinTone> tone;
        std::vector<std::string> hexes;
    };
    // A tone replaces the one an emoji already has: the couple's two different tones both become
    // 1f3ff, and neutral removes them. The dog carries no tone and stays 1f436 in both cases.
    const Case cases[] = {
        {SkinTone::neutral, {"1f44b", "1f9d1-200d-1f91d-200d-1f9d1", "1f436"}},
        {SkinTone::type6, {"1f44b-1f3ff", "1f9d1-1f3ff-200d-1f91d-200d-1f9d1-1f3ff", "1f436"}},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // No document is expected, since the type has no pictures; the notices are what the test
        // reads.
        EXPECT_FALSE(EmojiPdfFactory::generatePdfCards(
            {EmojiPdfFactory::EmojiSetPdfDesc("T", tuples, none)}, c.tone, 9));
        const std::string out = ::testing::internal::GetCapturedStdout();
        for (const auto& hex : c.hexes)
            EXPECT_NE(out.find(", " + hex + ")\n"), std::string::npos) << hex << "\n" << out;
    }
}

// A plain TEST, because the fixture would make the cacher whose absence is tested.
TEST(EmojiPdfFactoryDeathTest, WithoutAnImageCacherThereIsNoDocument) {
    // A fresh process, in which no cacher has been made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process turns the result into its exit code, 0 for no document and 1 for one, and
    // the message is matched against its standard error.
    EXPECT_EXIT(
        {
            const auto pdf = EmojiPdfFactory::generatePdfCards(
                {EmojiPdfFactory::EmojiSetPdfDesc("Animals", named("animal-", 2), twemoji160())},
                std::nullopt, 9);
            std::exit(pdf ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "No emoji sheet without an image cacher");
}

} // namespace
} // namespace emojis
