/*
 * Follows emoji pictures from the glyph names of a font to the image bytes handed out for an emoji
 * and a pixel size. Names are parsed into scalar sequences, the bridge indexes these by strike,
 * and extra mappings let an emoji borrow the glyph of another sequence. Fixture fonts give each
 * picture a colour derived from its size and glyph, so a test can tell which bitmap came back. Log
 * lines are part of the checked behaviour, hence a capture is set up before the call that should
 * write them. The last tests cover damaged fonts, finding the installed font and choosing a face
 * within a file.
 */
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/sources/AppleColorEmojiFontBridge.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/NSImage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace emojis {
namespace {

using namespace emojis::testing;
using V = std::vector<std::uint32_t>;

// Narrows a capture to the bridge's own error lines, so that output of other categories or levels
// cannot disturb the exact counts below.
std::vector<std::string> bridgeErrors(const plat::LogCapture& capture) {
    return linesOf(capture, "AppleColorEmojiFontBridge", plat::LogLevel::error);
}

TEST(AppleGlyphNames, TheGrammar) {
    struct Case {
        const char* name;
        std::optional<V> values;
        const char* loggedComponent; // null: no line
    };
    // A name is cut at dots and underscores. A single digit from 1 to 5 puts a tone after what was
    // read so far: "u1F44B.3" gives 1F44B 1F3FD. Two digits tone a pair, the first digit going
    // after the first scalar and the second at the end, so ".25" puts 1F3FC after the first person
    // and 1F3FF after the last. The digits 0 and 6 add nothing, which is why "0" alone parses to
    // an empty sequence rather than failing.
    const Case cases[] = {
        {"u1F600", V{0x1F600}, nullptr},
        {"u1f600", V{0x1F600}, nullptr},
        {"uni2764", V{0x2764}, nullptr},
        {"uni1F600", V{0x1F600}, nullptr}, // one number, not groups of four
        {"u0000001F600", V{0x1F600}, nullptr},
        {"u1F1FA_u1F1F8", V{0x1F1FA, 0x1F1F8}, nullptr},
        {"u1F44B.3", V{0x1F44B, 0x1F3FD}, nullptr},
        {"u1F44B.0", V{0x1F44B}, nullptr},
        {"u1F44B.1.2", V{0x1F44B, 0x1F3FC, 0x1F3FB}, nullptr},
        {"u1F3C3.4.W", V{0x1F3C3, 0x1F3FE, 0x2640}, nullptr},
        {"u1F3C3.M", V{0x1F3C3, 0x2642}, nullptr},
        {"u1F9D1_u1F91D_u1F9D1.25", V{0x1F9D1, 0x1F3FC, 0x1F91D, 0x1F9D1, 0x1F3FF}, nullptr},
        {"u1F9D1_u1F91D_u1F9D1.66", V{0x1F9D1, 0x1F91D, 0x1F9D1}, nullptr},
        {"u1F46A.MWGB", V{0x1F468, 0x1F469, 0x1F467, 0x1F466}, nullptr},
        {"u1F46A.WM", V{0x1F469, 0x1F468}, nullptr},
        {"0", V{}, nullptr},
        {"66", V{}, nullptr},
        {"0.u1F44B", V{0x1F44B}, nullptr},
        {"u1F44B.L", std::nullopt, "L"},
        {"u1F46A.MW", std::nullopt, "MW"}, // no family code
        {"U1F600", std::nullopt, "U1F600"},
        {".u1F600", std::nullopt, ""},
        {"u1F600.", std::nullopt, ""},
        {"u1F600__u1F601", std::nullopt, ""},
        {"", std::nullopt, ""},
        // A tone with no scalar before it to modify.
        {"1.u1F44B", std::nullopt, "1"},
        {"25", std::nullopt, "25"},
        {"u1F4ZZ", std::nullopt, nullptr},
        {"uni", std::nullopt, nullptr},
        {"u", std::nullopt, nullptr},
        {"u100000000", std::nullopt, nullptr},
        {"u+1F600", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh capture for each name keeps the lines of earlier cases out of the exact
        // comparison at the end of the loop.
        plat::LogCapture capture;
        const auto parsed = parseAppleGlyphName(c.name);
        EXPECT_EQ(parsed.has_value(), c.values.has_value()) << c.name;
        if (parsed && c.values) {
            EXPECT_EQ(parsed->uint32s(), *c.values) << c.name;
        }
        // Stays empty when no component is named. This also checks that bad hex digits, as in
        // "u1F4ZZ", reject the name without a log line, unlike a component that fits no rule.
        std::vector<std::string> expected;
        if (c.loggedComponent)
            expected.push_back("Cannot parse component \"" + std::string(c.loggedComponent) +
                               "\" of glyphName \"" + c.name + "\"");
        EXPECT_EQ(bridgeErrors(capture), expected) << c.name;
    }
}

TEST(AppleGlyphNames, ToneDigits) {
    // Digit n stands for type n+1, because types 1 and 2 share one modifier: "1" gives type12 and
    // "5" gives type6. The text must be exactly that one character, so "01" and " 1" give no tone.
    const std::pair<const char*, std::optional<SkinTone>> cases[] = {
        {"1", SkinTone::type12}, {"2", SkinTone::type3}, {"3", SkinTone::type4},
        {"4", SkinTone::type5},  {"5", SkinTone::type6}, {"0", std::nullopt},
        {"6", std::nullopt},     {"01", std::nullopt},   {" 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, tone] : cases)
        EXPECT_EQ(skinToneFromAppleFilenameNumber(text), tone) << text;
}

TEST(AppleGlyphNames, TheTwoConstantTables) {
    const auto& ignored = _ignored_AppleColorEmoji14_0();
    EXPECT_EQ(ignored.size(), 133u);
    for (const char* name :
         {"hiddenglyph", "silhouette.u1FAF1.L", "u1F9D1.5.u1F48B.R", "u1F46A.WWBG"})
        EXPECT_TRUE(ignored.contains(name)) << name;
    const auto& mappings =
        _additionalMappings_Unicode13_1_needesEmojiIdentifier_2_appleFontEmojiIdentifier();
    EXPECT_EQ(mappings.size(), 35u);
    // The left side is the emoji asked for, the right side the sequence whose glyph is shown for
    // it.
    std::set<EmojiIdentifier> needed, shown;
    for (const auto& [left, right] : mappings) {
        needed.insert(left);
        shown.insert(right);
    }
    // As many distinct left sides as entries means no emoji is mapped twice.
    EXPECT_EQ(needed.size(), 35u);
    // No right side is itself a left side, so one lookup is enough and the result cannot depend on
    // the order in which the mappings are applied.
    for (const auto& right : shown)
        EXPECT_FALSE(needed.contains(right)) << right.description();
    EXPECT_EQ(mappings.back(), std::make_pair(eid({0x1F46D, 0x1F3FF}),
                                              eid({0x1F469, 0x1F3FF, 0x1F91D, 0x1F469, 0x1F3FF})));
}

TEST(FontBridge, WhatTheFixtureShows) {
    plat::LogCapture capture;
    const auto bridge = bridgeOf("fixture.ttf");
    std::vector<EmojiIdentifier> expected = {
        eid({0x1F600}),
        eid({0x1F44B, 0x1F3FD}),
        eid({0x1F44B, 0x1F3FC, 0x1F3FB}),
        eid({0x1F44B}),
        eid({0x1F3C3, 0x1F3FE, 0x2640}),
        eid({0x1F9D1, 0x1F3FC, 0x1F91D, 0x1F9D1, 0x1F3FF}),
        eid({0x1F468, 0x1F469, 0x1F467, 0x1F466}),
        eid({0x1F1FA, 0x1F1F8}),
        eid({0x1F1F8, 0x1F1ED}),
        eid({0x1F3C2}),
        eid({0x1F3C2, 0x1F3FB}),
        eid({0x1F469, 0x1F3FB, 0x1F91D, 0x1F468, 0x1F3FB}),
        eid({0x2764}),
        // Added through the extra mappings.
        eid({0x1F1E6, 0x1F1E8}),
        eid({0x1F1F9, 0x1F1E6}),
        eid({0x1F1FA, 0x1F1F2}),
        eid({0x1F3C2, 0x1F3FC}),
        eid({0x1F3C2, 0x1F3FD}),
        eid({0x1F3C2, 0x1F3FE}),
        eid({0x1F3C2, 0x1F3FF}),
        eid({0x1F46B, 0x1F3FB}),
    };
    // The list above is grouped for reading, while the bridge returns its identifiers sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bridge.eids(), expected);
    // An equal size in the set shows that no identifier is listed twice, even where several glyph
    // names or a mapping lead to the same emoji.
    EXPECT_EQ(bridge.eids_set().size(), expected.size());
    // Ignored names are not reported; of the rejected ones four had a component fitting no
    // rule.
    EXPECT_EQ(
        bridge.unhandledNames(),
        (std::vector<std::string>{"u1F44B.L", "u1F4ZZ", "uni", "U1F600", "1.u1F44B", "u1F600..1"}));
    // The six unhandled names are enough to make this false.
    EXPECT_FALSE(bridge.verify());
    const auto errors = bridgeErrors(capture);
    // Four unparsable components, one summary of the unhandled names, and 26 mappings without a
    // target. Of the 35 mappings nine find their glyph: the eight emojis added above and 1F3C2
    // 1F3FB, which the list already had from the font.
    ASSERT_EQ(errors.size(), 4u + 1u + 26u);
    EXPECT_EQ(errors[0], "Cannot parse component \"L\" of glyphName \"u1F44B.L\"");
    EXPECT_EQ(errors[3], "Cannot parse component \"\" of glyphName \"u1F600..1\"");
    // The summary sorts the names by byte value, so digits come before capitals and capitals
    // before small letters, whereas unhandledNames() above has a different order.
    EXPECT_EQ(
        errors[4],
        "☢️ 6 unhandled glyph names:\n1.u1F44B\nU1F600\nu1F44B.L\nu1F4ZZ\nu1F600..1\nuni");
    // The extra mappings whose target the fixture lacks.
    EXPECT_EQ(errors[5], "Cannot find name for EID[1F1E6 1F1FA] 🇦🇺");
    for (std::size_t i = 5; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].starts_with("Cannot find name for EID[")) << errors[i];

    // The measured time differs from run to run, so only the text before it is compared.
    const auto stopwatch = linesOf(capture, "LokStopwatch", plat::LogLevel::info);
    ASSERT_EQ(stopwatch.size(), 1u);
    EXPECT_TRUE(stopwatch[0].starts_with("LokStopWatch ⏱ \"📟\" took ")) << stopwatch[0];
}

TEST(FontBridge, BytesComeFromTheRightGlyphAndStrike) {
    const auto bridge = bridgeOf("fixture.ttf");
    struct Case {
        EmojiIdentifier eid;
        const char* glyph; // whose bitmap it shows
    };
    // Mapped emojis name the glyph they borrow: 1F1E6 1F1E8 has to show the picture of
    // u1F1F8_u1F1ED.
    const Case cases[] = {
        {eid({0x1F600}), "uni1F600"}, // the later of two names wins
        {eid({0x1F44B, 0x1F3FD}), "u1F44B.3"},
        {eid({0x1F1E6, 0x1F1E8}), "u1F1F8_u1F1ED"},
        {eid({0x1F1F9, 0x1F1E6}), "u1F1F8_u1F1ED"},
        {eid({0x1F1FA, 0x1F1F2}), "u1F1FA_u1F1F8"},
        {eid({0x1F3C2, 0x1F3FB}), "u1F3C2"}, // mapped although the font has a glyph of its own
        {eid({0x1F3C2, 0x1F3FF}), "u1F3C2"},
        {eid({0x1F46B, 0x1F3FB}), "u1F469_u1F91D_u1F468.11"},
    };
    // The expected colour depends on both size and glyph, so bytes from the right glyph in the
    // wrong strike would fail too.
    for (const auto& c : cases)
        for (const int ppem : {20, 40, 64}) {
            ASSERT_TRUE(bridge.hasImageFor(c.eid, ppem)) << c.eid.description();
            const auto bytes = bridge.dataFor(c.eid, ppem);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(colourOf(*bytes), glyphColour(ppem, fixtureGlyph(c.glyph)))
                << c.eid.description() << " at " << ppem;
        }
    // A mapped emoji holds the very position of its target, so both lead to the same bitmap.
    const auto mapped = bridge._ppem_2_eid_2_GlyphPosition().at(40).at(eid({0x1F1E6, 0x1F1E8}));
    EXPECT_EQ(mapped, bridge._ppem_2_eid_2_GlyphPosition().at(40).at(eid({0x1F1F8, 0x1F1ED})));
    EXPECT_EQ(mapped.glyphNumber, fixtureGlyph("u1F1F8_u1F1ED"));

    // A size that is no strike, a glyph the last strike lacks, a glyph only later strikes have.
    EXPECT_FALSE(bridge.dataFor(eid({0x1F600}), 30));
    // Sizes must match a strike exactly. 30 lies between the strikes 20 and 40 but is not rounded
    // to either.
    EXPECT_FALSE(bridge.hasImageFor(eid({0x1F600}), 30));
    EXPECT_TRUE(bridge.hasImageFor(eid({0x2764}), 40));
    // Having a picture at 40 says nothing about 64: the answer is given per strike.
    EXPECT_FALSE(bridge.hasImageFor(eid({0x2764}), 64));
    EXPECT_FALSE(bridge.dataFor(eid({0x2764}), 64));
    EXPECT_FALSE(bridge.hasImageFor(eid({0x1F34E})));
    EXPECT_FALSE(bridge.hasImageFor(eid({0x1F34E}), 40));
    // Whatever eids() lists must also be found when no size is given.
    for (const auto& e : bridge.eids())
        EXPECT_TRUE(bridge.hasImageFor(e));
    EXPECT_FALSE(bridge.hasImageFor(eid({0x1F9E1})));
}

TEST(FontBridgeDeathTest, ASizeOutsideSixteenBitsStops) {
    const auto bridge = bridgeOf("fixture.ttf");
    // 65535 is the largest value of sixteen unsigned bits, so 65536 is the first one too large.
    // Such a size ends the process with a message, while a size in range that is no strike, such
    // as 30, just gives an empty result.
    EXPECT_DEATH((void)bridge.dataFor(eid({0x1F600}), 65536), "no strike can have 65536 pixels");
    EXPECT_DEATH((void)bridge.hasImageFor(eid({0x1F600}), -1), "no strike can have -1 pixels");
}

TEST(FontBridge, EveryEmojiOfTheDatabaseInTwoStrikes) {
    plat::LogCapture capture;
    const auto bridge = bridgeOf("every-emoji.ttf");
    // True even though fifteen mapping targets are missing, so a missing target is logged without
    // failing the verification.
    EXPECT_TRUE(bridge.verify());
    // No unhandled names; Unicode's list has the holding-hands emojis of one tone only as
    // U+1F46B ... U+1F46D with a modifier, so the fifteen two-person targets are missing.
    const auto errors = bridgeErrors(capture);
    // Fifteen is three kinds of pair times five tones.
    EXPECT_EQ(errors.size(), 15u);
    for (const auto& line : errors)
        EXPECT_TRUE(line.starts_with("Cannot find name for EID[1F46")) << line;
    EXPECT_EQ(bridge.ace().ppems(), (std::vector<std::int64_t>{40, 160}));
    std::size_t rows = 0;
    for (const auto& info : builtInEmojiInfos()) {
        ++rows;
        // Stops at the first emoji that is missing instead of reporting thousands of them.
        ASSERT_TRUE(bridge.eids_set().contains(info.emoji().eid()))
            << info.emoji().eid().description();
        ASSERT_TRUE(bridge.hasImageFor(info.emoji().eid(), 160));
    }
    EXPECT_EQ(rows, 3360u);
    // Not an equality, since the bridge may also know sequences that the database has no row for.
    EXPECT_GE(bridge.eids().size(), rows);
    EXPECT_TRUE(std::is_sorted(bridge.eids().begin(), bridge.eids().end()));
}

TEST(FontBridge, DamagedFontsGiveNoBridgeOrOneWithoutTheDroppedRecords) {
    // The flag tells whether a bridge is made at all. With false the damage makes the font
    // unusable as a whole; with true a bridge still comes back, built from what remains readable.
    const std::pair<const char*, bool> cases[] = {
        {"bad-head-magic.ttf", false},         {"no-sbix.ttf", false},
        {"sbix-amplified.ttf", false},         {"sbix-overlapping-strikes.ttf", false},
        {"sbix-strike-count.ttf", false},      {"sbix-strike-past-end.ttf", false},
        {"sbix-decreasing-offsets.ttf", true}, {"sbix-four-byte-record.ttf", true},
        {"sbix-record-past-end.ttf", true},    {"sbix-same-ppem.ttf", true},
        {"post-names-past-end.ttf", true},     {"name-record-outside.ttf", true},
        {"post-format-3.ttf", true},
    };
    for (const auto& [font, readable] : cases) {
        const auto bridge = AppleColorEmojiFontBridge::make(faceOf(font));
        ASSERT_EQ(bridge.has_value(), readable) << font;
        if (!bridge)
            continue;
        // Every picture the bridge offers can be asked for; undecodable ones give no image.
        for (const auto ppem : bridge->ace().ppems())
            for (const auto& e : bridge->eids())
                if (const auto bytes = bridge->dataFor(e, ppem))
                    (void)plat::NSImage::fromData(*bytes);
    }
    // A format 3 post table carries no glyph names, so there is nothing to derive emojis from: the
    // bridge exists but is empty.
    EXPECT_TRUE(AppleColorEmojiFontBridge::make(faceOf("post-format-3.ttf"))->eids().empty());
    // The damaged name record must not cost any emoji, so the result equals that of the intact
    // fixture.
    EXPECT_EQ(AppleColorEmojiFontBridge::make(faceOf("name-record-outside.ttf"))->eids(),
              bridgeOf("fixture.ttf").eids());
}

TEST(FontBridge, TwoStrikesOfOneSizeServeTheFirst) {
    const auto bridge = bridgeOf("sbix-same-ppem.ttf");
    // Positions are keyed by pixel size, so strikes of equal size share one entry and two distinct
    // sizes remain.
    EXPECT_EQ(bridge._ppem_2_eid_2_GlyphPosition().size(), 2u);
    EXPECT_EQ(colourOf(*bridge.dataFor(eid({0x1F600}), 20)),
              glyphColour(20, fixtureGlyph("uni1F600")));
}

TEST(FontBridge, TheInstalledFont) {
    {
        // The blocks limit how long each set of installed fonts lives, so that the first set is
        // gone before the second one is put in place.
        const InstalledTestFonts installed({"no-sbix.ttf", "fixture.ttf"});
        plat::LogCapture capture;
        const auto bridge = AppleColorEmojiFontBridge::make(std::nullopt);
        ASSERT_TRUE(bridge);
        EXPECT_EQ(bridge->ace().ppems(), (std::vector<std::int64_t>{20, 40, 64}));
        // The same 21 emojis as in the list for fixture.ttf above: 13 from its own names and 8
        // through mappings.
        EXPECT_EQ(bridge->eids().size(), 21u);
        const auto infos = linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::info);
        ASSERT_FALSE(infos.empty());
        // The logged path proves which file was picked, although no-sbix.ttf is listed first.
        EXPECT_EQ(infos[0], "Processing CTFontDescriptorSwift(name:Apple Color Emoji, size:40, "
                            "path:\"" +
                                (installed.folder() / "fixture.ttf").string() + "\")");
    }
    {
        const InstalledTestFonts installed({"no-sbix.ttf", "other-family.ttf"});
        plat::LogCapture capture;
        EXPECT_FALSE(AppleColorEmojiFontBridge::make(std::nullopt));
        // Finding no suitable font is reported as a notice and not as an error, and make() returns
        // nothing.
        EXPECT_EQ(linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::notice),
                  std::vector<std::string>{
                      "No \"Apple Color Emoji\" font with an sbix table is installed."});
        EXPECT_TRUE(linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::error).empty());
        const auto infos = linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::info);
        // The only info line has an empty name and path, since no descriptor was found to fill
        // them.
        EXPECT_EQ(infos, std::vector<std::string>{
                             "Processing CTFontDescriptorSwift(name:, size:40, path:\"\")"});
    }
}

TEST(FontBridge, TheFaceOfAFontFile) {
    plat::LogCapture capture;
    const auto second = ctFontDescriptor::from(fontURL("collection.ttc"));
    ASSERT_TRUE(second);
    // Faces count from 0, so 1 is the second face of the collection.
    EXPECT_EQ(second->faceIndex(), 1);
    const auto lines = linesOf(capture, "CTFontDescriptor", plat::LogLevel::error);
    ASSERT_EQ(lines.size(), 1u);
    // Both faces are listed with their index, which lets a reader of the log see what there was to
    // choose from.
    EXPECT_EQ(lines[0],
              "Font Descriptors (count=2):\n0: " + faceOf("collection.ttc", 0).description() +
                  "\n1: " + faceOf("collection.ttc", 1).description());
    // Building from this descriptor shows that the face index is carried through to the tables
    // that are read.
    const auto bridge = AppleColorEmojiFontBridge::make(second);
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->ace().ppems(), (std::vector<std::int64_t>{20, 40, 64}));

    const auto single = ctFontDescriptor::from(fontURL("fixture.ttf"));
    ASSERT_TRUE(single);
    EXPECT_EQ(*single, faceOf("fixture.ttf"));

    capture.clear();
    // A file that does not exist gives nothing and logs nothing, while a file that exists but
    // holds no font, as below, logs an error.
    EXPECT_FALSE(ctFontDescriptor::from(fontURL("no-such-font.ttf")));
    EXPECT_TRUE(capture.entries().empty());
    plat::testing::ScratchFolder scratch;
    const auto text = scratch.write("notes.ttc", "no font");
    EXPECT_FALSE(ctFontDescriptor::from(plat::URL::fileURLWithPath(text.string(), false)));
    EXPECT_EQ(
        linesOf(capture, "CTFontDescriptor", plat::LogLevel::error, false),
        std::vector<std::string>{"☢️ " + text.string() + " holds no font that can be read."});
    // A collection whose second face lies past its end is not read at all, rather than taking
    // the first face for the emoji face.
    capture.clear();
    EXPECT_FALSE(ctFontDescriptor::from(fontURL("collection-face-past-end.ttc")));
    EXPECT_EQ(linesOf(capture, "CTFontDescriptor", plat::LogLevel::error),
              std::vector<std::string>{"☢️ " +
                                       testFont("collection-face-past-end.ttc").string() +
                                       " holds no font that can be read."});

    // Equal addresses mean the descriptor is one shared object.
    EXPECT_EQ(&ctFontDescriptor::appleColorEmoji(), &ctFontDescriptor::appleColorEmoji());
    EXPECT_EQ(ctFontDescriptor::appleColorEmoji().family(), "Apple Color Emoji");
    EXPECT_EQ(ctFontDescriptor::appleColorEmoji().size(), 40.0);
}

TEST(FontBridge, DescriptorTexts) {
    // The descriptor of a font file shows -1 as its size.
    EXPECT_EQ(CTFontDescriptorSwift(faceOf("fixture.ttf")).description(),
              "CTFontDescriptorSwift(name:Apple Color Emoji, size:-1, path:\"" +
                  testFont("fixture.ttf").string() + "\")");
    // A size is shown only if it is a whole number that fits 64 bits: 40.0 gives 40 and -3.0 gives
    // -3, but 40.5 and 1e300 give -1. A shown -1 therefore need not mean that the size itself is
    // -1.
    const std::pair<double, std::int64_t> sizes[] = {
        {40.0, 40}, {40.5, -1}, {-3.0, -3}, {1e300, -1}};
    for (const auto& [size, shown] : sizes)
        EXPECT_EQ(CTFontDescriptorSwift(
                      plat::CTFontDescriptor::forFace(fontURL("fixture.ttf"), 0, "F", "F", size))
                      .size,
                  shown)
            << size;
}

} // namespace
} // namespace emojis
