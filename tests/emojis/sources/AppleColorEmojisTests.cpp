/*
 * Checks how an emoji font's tables are joined: glyph names lead to glyph numbers, and these lead
 * through a strike to image bytes. A small hand-made bundle gives exact offsets and lengths for
 * the edge cases, while fixture fonts cover tables read from files. A failed lookup gives an empty
 * optional and logs one error, so the tests compare results and log lines side by side. The last
 * test covers the analysis that prints a report and writes one picture per strike.
 */
#include "emojis/sources/AppleColorEmojis.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace emojis {
namespace {

using namespace emojis::testing;
using GlyphPointer = TtfSbixTable::Strike::GlyphPointer;

// Takes the error lines of this one category, so messages logged elsewhere do not disturb the
// counts.
std::vector<std::string> bundleErrors(const plat::LogCapture& capture) {
    return linesOf(capture, "AppleColorEmojis", plat::LogLevel::error);
}

// Five glyphs: 1 "a", 2 "b", 3 "a" again and 4 "c" among the stored names ["a", "b", "a", "c"].
// Strike 20 has a PNG-typed record for glyph 1, a "jpg " one for glyph 2 and a bare header for
// glyph 3; strike 40 only a record for glyph 4.
AppleColorEmojis craftedBundle() {
    // The lengths are given because the literals contain zero bytes, at which a plain conversion
    // would stop. Each record is an 8-byte header, four zeros and a four-letter type, and then its
    // data: 8 + 8 = 16, 8 + 3 = 11 and 8 + 0 = 8, so the records start at 0, 16 and 27 and end at
    // 35.
    const std::string bytes = std::string("\0\0\0\0png PNGDATA!", 16) +
                              std::string("\0\0\0\0jpg xyz", 11) + std::string("\0\0\0\0png ", 8);
    TtfSbixTable sbix;
    sbix.version = 1;
    sbix.numStrikes = 2;
    sbix.strikeOffsets = {0, 0};
    TtfSbixTable::Strike first{0, 20, 72, {}};
    // One slot per glyph number, empty where the strike has no image. A pointer holds the glyph
    // number, the offset in the bytes above and the length including the header.
    first.glyphPointers = {std::nullopt, GlyphPointer{1, 0, 16}, GlyphPointer{2, 16, 11},
                           GlyphPointer{3, 27, 8}, std::nullopt};
    TtfSbixTable::Strike second{0, 40, 72, {}};
    // Glyph 4 reuses the first record, so "c" at size 40 yields the same bytes as "a" at size 20.
    second.glyphPointers = {std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            GlyphPointer{4, 0, 16}};
    sbix.strikes = {first, second};
    // In the post table, indices from 258 on select stored names: glyph 1 has 258, hence the first
    // name, and glyph 4 has 261, hence the fourth. Index 0 for glyph 0 is a standard name and not
    // one of the stored ones.
    return AppleColorEmojis(plat::Date{5}, TtfNameTable{}, 5, sbix,
                            std::make_shared<const plat::Data>(plat::Data::fromString(bytes)),
                            TtfPostTable({0, 258, 259, 260, 261}, {"a", "b", "a", "c"}));
}

TEST(AppleColorEmojis, NamesThatHaveAnImageInTheFirstStrike) {
    const auto crafted = craftedBundle();
    // "c" has a record only in the second strike; "a" is listed as often as it is stored.
    EXPECT_EQ(crafted.post_names_thatHaveImage(), (std::vector<std::string>{"a", "b", "a"}));
    // Glyphs 1, 2 and 3. The bare header of glyph 3 counts as an image here, though it has no
    // data.
    EXPECT_EQ(crafted.numGlyphs_withImage(), 3);
    EXPECT_EQ(crafted.post_names(), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(crafted.sbixData_count(), 35);
    EXPECT_EQ(crafted.ppems(), (std::vector<std::int64_t>{20, 40}));

    const auto fixture = tablesOf("fixture.ttf");
    ASSERT_TRUE(fixture);
    const auto& glyphs = fixtureGlyphNames();
    // The expected list leaves out the first two fixture glyphs as well as the two named at the
    // end.
    std::vector<std::string> expected(glyphs.begin() + 2, glyphs.end() - 2); // no u1F34E, u1F9E1
    EXPECT_EQ(fixture->post_names_thatHaveImage(), expected);

    // No strikes and no bytes: the names come back empty and a null data pointer counts as length
    // 0, so neither call may rely on a first strike or on the pointer.
    TtfSbixTable none;
    const AppleColorEmojis noStrikes(plat::Date{}, {}, 1, none, nullptr,
                                     TtfPostTable({258}, {"a"}));
    EXPECT_TRUE(noStrikes.post_names_thatHaveImage().empty());
    EXPECT_EQ(noStrikes.sbixData_count(), 0);
}

TEST(AppleColorEmojis, GlyphBytesAsStoredWithoutTheirHeader) {
    const auto crafted = craftedBundle();
    plat::LogCapture capture;
    // The name "a" belongs to glyphs 1 and 3. The lookup takes the first, as glyph 3 would have
    // given empty data.
    EXPECT_EQ(crafted.dataFor(20, "a"), plat::Data::fromString("PNGDATA!"));
    EXPECT_EQ(crafted.dataFor(20, "b"), plat::Data::fromString("xyz")) << "any graphic type";
    // Empty data is a result, distinct from the empty optional of a failed lookup, and it logs
    // nothing.
    EXPECT_EQ(crafted.dataFor_forPpem(20, 3), plat::Data()) << "a bare header";
    EXPECT_EQ(crafted.dataFor(40, "c"), plat::Data::fromString("PNGDATA!"));
    EXPECT_EQ(crafted.dataFor(GlyphPointer{2, 16, 11}), plat::Data::fromString("xyz"));
    EXPECT_TRUE(bundleErrors(capture).empty());

    // The entries of a braced list are evaluated in order, so the log lines arrive in the order of
    // the expected texts. Index 5 is one past the last glyph, 4. The first bad pointer is shorter
    // than a header and ends at 37; the second is long enough but ends at 39, beyond the 35 bytes.
    const std::pair<std::optional<plat::Data>, const char*> misses[] = {
        {crafted.dataFor(20, "nope"), "Cannot lookup index for name \"nope\"."},
        {crafted.dataFor_forPpem(30, 1), "No strike with ppem 30 found."},
        {crafted.dataFor_forPpem(20, 5), "Index 5 out of bounds."},
        {crafted.dataFor_forPpem(20, -1), "Index -1 out of bounds."},
        {crafted.dataFor_forPpem(20, 4), "Index 4 in 20: Glyph empty."},
        {crafted.dataFor(GlyphPointer{9, 30, 7}),
         "☢️ GlyphPointer(glyphNumber:9, 7 bytes @ offset 30) lies outside the sbix table's 35 "
         "bytes or is shorter than its 8-byte header."},
        {crafted.dataFor(GlyphPointer{9, 30, 9}),
         "☢️ GlyphPointer(glyphNumber:9, 9 bytes @ offset 30) lies outside the sbix table's 35 "
         "bytes or is shorter than its 8-byte header."},
    };
    const auto lines = bundleErrors(capture);
    // Exactly one line per miss; the loop below indexes lines and must not run when some are
    // absent.
    ASSERT_EQ(lines.size(), std::size(misses));
    for (std::size_t i = 0; i < std::size(misses); ++i) {
        EXPECT_FALSE(misses[i].first) << misses[i].second;
        EXPECT_EQ(lines[i], misses[i].second);
    }

    // Of two strikes of one size the first serves.
    const auto sameSize = tablesOf("sbix-same-ppem.ttf");
    ASSERT_TRUE(sameSize);
    EXPECT_EQ(colourOf(*sameSize->dataFor(20, "u2764")), glyphColour(20, fixtureGlyph("u2764")));
}

TEST(AppleColorEmojis, CopiesShareTheSbixBytes) {
    const auto tables = tablesOf("fixture.ttf");
    ASSERT_TRUE(tables);
    const AppleColorEmojis copy = *tables;
    // Equal addresses prove that the copy refers to the same bytes; equal contents would also hold
    // for a duplicate.
    EXPECT_EQ(&copy.sbixData(), &tables->sbixData());
}

TEST(AppleColorEmojis, TheDevelopersAnalysisWritesEachStrikesLargestImage) {
    plat::testing::ScratchFolder scratch;
    const auto tables = tablesOf("fixture.ttf");
    ASSERT_TRUE(tables);
    ::testing::internal::CaptureStdout();
    // The report goes to standard output, which is captured around this call, and the pictures go
    // to the scratch folder.
    tables->printAnalysis(plat::URL::fileURLWithPath(scratch.path().string(), true));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Glyph names (count=26):"), std::string::npos);
    // 28 glyph slots, of which 25 hold a record, all of the one type png.
    EXPECT_NE(printed.find("Graphic types of Strike(strikeOffset:20, ppem:20, resolution:72, "
                           "glyphPositions.count=28) (count=1):\n0: png : 25"),
              std::string::npos)
        << printed;
    // The files are named after the strike's pixel size, such as 20.png.
    for (const int ppem : {20, 40, 64}) {
        const auto png =
            plat::testing::readWholeFile(scratch.path() / (std::to_string(ppem) + ".png"));
        const auto colour = colourOf(plat::Data::fromString(png));
        // Stops the test before colour is read if the file did not decode.
        ASSERT_TRUE(colour) << ppem;
        EXPECT_EQ(colour->red, glyphColour(ppem, 0).red);
    }
}

} // namespace
} // namespace emojis
