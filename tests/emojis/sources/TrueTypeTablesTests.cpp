/*
 * Checks how the emoji font parsers turn the head, name, maxp, post and sbix tables into values,
 * log lines and errors. Small tables are built with Bytes and handed to one parser, larger ones
 * are taken from fixture fonts with tableOf, and whole fonts go through tablesOf or process. Fatal
 * damage throws FontTableError, while a bad record in an otherwise readable table is dropped or
 * skipped and counted. A LogCapture must exist before the parse whose lines it collects. The two
 * tests that cut data byte by byte raise the shared log level and restore it afterwards.
 */
#include "emojis/sources/AppleEmojiFontParsers.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/values/DataTolvane.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace emojis {
namespace {

using namespace emojis::testing;

// Big-endian table bytes, written field by field.
struct Bytes {
    // Each writer appends here and returns the object, so a table is one chain of calls and the
    // order of the calls is the order of the fields.
    std::vector<std::uint8_t> bytes;
    Bytes& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // High byte first: 0x0102 is appended as 01 02. The wider writers are built on this one and so
    // keep the same order.
    Bytes& u16(std::uint16_t v) { return u8(std::uint8_t(v >> 8)).u8(std::uint8_t(v)); }
    Bytes& u16(std::initializer_list<std::uint16_t> values) {
        for (const auto v : values)
            u16(v);
        return *this;
    }
    Bytes& u32(std::uint32_t v) { return u16(std::uint16_t(v >> 16)).u16(std::uint16_t(v)); }
    Bytes& u32(std::initializer_list<std::uint32_t> values) {
        for (const auto v : values)
            u32(v);
        return *this;
    }
    // The value is made unsigned before the shift, so a negative date keeps its two's complement
    // bits and no sign bits are shifted in.
    Bytes& i64(std::int64_t v) {
        return u32(std::uint32_t(std::uint64_t(v) >> 32)).u32(std::uint32_t(std::uint64_t(v)));
    }
    Bytes& text(std::string_view t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    // The count and the 0 have different types, which selects the vector's fill overload and not
    // the one taking two iterators.
    Bytes& zeros(std::size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    plat::Data data() const { return plat::Data(bytes); }
};

// Lays out a full 54-byte head table: the magic number at byte 12, the creation date at 20, the
// modification date at 28 and 18 bytes of zeros after byte 36. The cut lengths used in the tests
// below depend on these positions.
plat::Data headTable(std::int64_t created, std::int64_t modified,
                     std::uint32_t magic = 0x5F0F3CF5) {
    return Bytes()
        .u32({0x00010000, 0x00010000, 0})
        .u32(magic)
        .u16({0, 1000})
        .i64(created)
        .i64(modified)
        .zeros(18)
        .data();
}

// Takes one raw table out of a fixture font by way of the CoreText-style calls. Callers
// dereference the result at once, so the named font has to contain the table.
std::optional<plat::Data> tableOf(const std::string& font, const char* tag) {
    const auto ctFont = plat::CTFontCreateWithFontDescriptor(faceOf(font), 0, nullptr);
    return plat::CGFontCopyTableForTag(plat::CTFontCopyGraphicsFont(ctFont, nullptr),
                                       tz::fourCharCode(tag));
}

// What a message says once private values are shown.
std::vector<std::string> errorLines(const plat::LogCapture& capture) {
    return linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::error);
}

TEST(TrueTypeTables, TheStandardNamesAreFontToolsStandardGlyphOrder) {
    FILE* pipe = ::popen("/usr/bin/python3 -c 'from fontTools.ttLib.standardGlyphOrder import "
                         "standardGlyphOrder as s; print(\"\\n\".join(s))'",
                         "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    // A return of 0 ends the loop both at the end of the output and on a read error; the exit
    // status checked next tells whether the command itself succeeded.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // Without fontTools the command exits with a non-zero status, so the test stops here and does
    // not compare against an empty list.
    ASSERT_EQ(::pclose(pipe), 0);
    std::vector<std::string> expected;
    // Python's print ends the last name with a newline too, so find succeeds for every name. The
    // loop relies on that: with no newline, end would be npos and end + 1 would wrap start back to
    // 0.
    for (std::size_t start = 0; start < output.size();) {
        const auto end = output.find('\n', start);
        expected.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(_ttfPostscriptNames(), expected);
    // The size matters beyond the list itself: in the post tests a name index of 258 is the first
    // one that refers to a name stored in the font.
    EXPECT_EQ(_ttfPostscriptNames().size(), 258u);
}

TEST(TrueTypeTables, HeadDatesCountFrom1904) {
    // 3061152000 is the number of seconds from the start of 1904 to the start of 2001, where
    // plat::Date counts from, so it must come out as Date{0}, and 0 as the first second of 1904.
    const auto head = AppleEmojiFontParsers::parseHeadTable(headTable(0, 3061152000));
    EXPECT_EQ(plat::describe(head.creationDate), "1904-01-01 00:00:00 +0000");
    EXPECT_EQ(head.modificationDate, plat::Date{0});
    // The fixture fonts carry both dates, once each way round.
    EXPECT_EQ(tablesOf("fixture.ttf")->modificationDate(), plat::Date{0});
    // With the dates swapped in the font the other value appears, which shows that
    // modificationDate() does not read the creation field.
    EXPECT_EQ(plat::describe(tablesOf("dates-swapped.ttf")->modificationDate()),
              "1904-01-01 00:00:00 +0000");

    plat::LogCapture capture;
    (void)AppleEmojiFontParsers::parseHeadTable(headTable(3061152000 + 86399, 0));
    // The creation date was given 86399 seconds more than the start of 2001, one second short of a
    // full day, hence 23:59:59.
    EXPECT_EQ(linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::info),
              (std::vector<std::string>{"\"head\" header data = 54 bytes",
                                        "Creation Date = 2001-01-01 23:59:59 +0000",
                                        "Modification Date = 1904-01-01 00:00:00 +0000"}));
}

TEST(TrueTypeTables, ADamagedHeadIsAnError) {
    // The magic number is tested before the length. A cut to 15 bytes removes its last byte and so
    // reports missing magic, as does empty data, while a cut to 35 keeps it and is one byte short
    // of the end of the modification date.
    const std::pair<plat::Data, const char*> cases[] = {
        {headTable(0, 0, 0x5F0F3CF4), "\"head\" table: missing 0x5F0F_3CF5"},
        {plat::Data(headTable(0, 0).bytes().data(), 15), "\"head\" table: missing 0x5F0F_3CF5"},
        {plat::Data(headTable(0, 0).bytes().data(), 35), "\"head\" table: shorter than 36 bytes"},
        {plat::Data(), "\"head\" table: missing 0x5F0F_3CF5"},
    };
    for (const auto& [data, message] : cases) {
        try {
            (void)AppleEmojiFontParsers::parseHeadTable(data);
            // Reached only if the parser returns normally, so a damaged table that is accepted
            // fails the test.
            ADD_FAILURE() << data.count() << " bytes read";
        } catch (const FontTableError& error) {
            EXPECT_STREQ(error.what(), message);
            EXPECT_EQ(error.table(), "head");
        }
    }
    // 36 bytes end exactly after the modification date. The 18 bytes that follow in a full table
    // are not needed.
    EXPECT_NO_THROW((void)AppleEmojiFontParsers::parseHeadTable(
        plat::Data(headTable(0, 0).bytes().data(), 36)));
}

TEST(TrueTypeTables, TheNameTableKeepsLanguageZeroRecordsAsMacRoman) {
    const auto name = AppleEmojiFontParsers::parseNameTable(*tableOf("fixture.ttf", "name"));
    // The Windows records (language 0x0409) and name ID 10 are left out; the Unicode-platform
    // manufacturer is replaced by the later Mac one, while the Unicode-platform trademark,
    // UTF-16 on disk, reads as Mac OS Roman; the designer loses its leading ".".
    const std::map<std::string, std::string> expected = {
        {"Copyright notice", "© Floxwyn test fonts"},
        {"Font Family", "Apple Color Emoji"},
        {"Font Subfamily", "Regular"},
        {"Unique subfamily identification", "Floxwyn; Apple Color Emoji; 2001-01-01"},
        {"Full name of the font", "Apple Color Emoji"},
        {"Version", "Version 1.000"},
        {"PostScript name of the font", "AppleColorEmoji"},
        {"Trademark notice",
         std::string("\0F\0l\0o\0x\0w\0y\0n\0 \0t\0r\0a\0d\0e\0m\0a\0r\0k", 34)},
        {"Manufacturer name", "Floxwyn"},
        {"Designer", "Floxwyn"},
    };
    // The trademark is built with an explicit length of 34, 17 characters of two bytes each,
    // because a plain literal would end at its first zero byte.
    EXPECT_EQ(name.dict, expected);
    EXPECT_EQ(name.skippedRecords, 0);
    // The date comes from the last part of the unique identification, and the version text is
    // joined on unchanged.
    EXPECT_EQ(name.string_date_version(), "2001-01-01_Version 1.000");

    // Only the Font Family record points outside the table in this font, so one entry goes
    // missing, one skip is counted and the other names stay readable.
    const auto damaged =
        AppleEmojiFontParsers::parseNameTable(*tableOf("name-record-outside.ttf", "name"));
    EXPECT_FALSE(damaged.dict.contains("Font Family"));
    EXPECT_EQ(damaged.dict.size(), expected.size() - 1);
    EXPECT_EQ(damaged.skippedRecords, 1);
}

TEST(TrueTypeTables, NameStorageStartsRightAfterTheRecords) {
    // The storage offset field says 200; the texts are read from 6 + 12 × 2 all the same. The
    // second record's text lies outside the table and is skipped.
    const auto table =
        Bytes()
            .u16({0, 2, 200})        // format, count, storage offset
            .u16({1, 0, 0, 5, 4, 0}) // platform, encoding, language, name ID, length, offset
            .u16({1, 0, 0, 1, 9, 2})
            .text("2.0a")
            .data();
    // The records end at byte 30 and the table at 34. The first text takes bytes 30 to 33; the
    // second would start at 32 and run for 9 bytes to 41, past the end.
    const auto name = AppleEmojiFontParsers::parseNameTable(table);
    EXPECT_EQ(name.dict, (std::map<std::string, std::string>{{"Version", "2.0a"}}));
    EXPECT_EQ(name.skippedRecords, 1);
    // Records running past the table count as skipped (here also the first one's empty
    // text, which would start past the end); a count of 0 gives nothing.
    EXPECT_EQ(AppleEmojiFontParsers::parseNameTable(Bytes().u16({0, 3, 0}).zeros(12).data())
                  .skippedRecords,
              3);
    const auto empty = AppleEmojiFontParsers::parseNameTable(Bytes().u16({0, 0, 6}).data());
    EXPECT_TRUE(empty.dict.empty());
    EXPECT_EQ(empty.skippedRecords, 0);
    // Two bytes are too few to hold the record count. That is reported as one skipped record and
    // not as an exception, unlike a short maxp or post table.
    EXPECT_EQ(AppleEmojiFontParsers::parseNameTable(Bytes().u16(0).data()).skippedRecords, 1);
}

TEST(TrueTypeTables, DateVersionText) {
    // The date is what follows the last semicolon, without the space. The fallback texts stand in
    // only for absent keys: an empty identification stays empty and gives "_1", and one without a
    // semicolon is used whole.
    const std::pair<std::map<std::string, std::string>, const char*> cases[] = {
        {{{"Unique subfamily identification", "a; b;c; 2023-05-01"}, {"Version", "18.4d1e3"}},
         "2023-05-01_18.4d1e3"},
        {{}, "1800-01-01_V_UNKNOWN"},
        {{{"Unique subfamily identification", ""}, {"Version", "1"}}, "_1"},
        {{{"Unique subfamily identification", "one"}}, "one_V_UNKNOWN"},
    };
    for (const auto& [dict, text] : cases) {
        TtfNameTable name;
        name.dict = dict;
        EXPECT_EQ(name.string_date_version(), text);
    }
}

TEST(TrueTypeTables, MaxpGivesTheGlyphCount) {
    EXPECT_EQ(AppleEmojiFontParsers::parseMaxpTable(*tableOf("fixture.ttf", "maxp")).numGlyphs, 28);
    // The count sits right after the 4-byte version, so 6 bytes are enough.
    EXPECT_EQ(AppleEmojiFontParsers::parseMaxpTable(Bytes().u32(0x5000).u16(7).data()).numGlyphs,
              7);
    // Five bytes leave only half of the count field, which must throw and not be read as a number.
    EXPECT_THROW((void)AppleEmojiFontParsers::parseMaxpTable(Bytes().u32(0x5000).u8(0).data()),
                 FontTableError);
}

TEST(TrueTypeTables, PostNamesAndTheirLookup) {
    const auto post = AppleEmojiFontParsers::parsePostTable(*tableOf("fixture.ttf", "post"));
    const auto& glyphs = fixtureGlyphNames();
    EXPECT_EQ(post.numberOfGlyphs(), 28);
    // The first two glyphs use standard names, so the font itself stores only the names from the
    // third glyph on, 26 of the 28.
    EXPECT_EQ(post.names(), std::vector<std::string>(glyphs.begin() + 2, glyphs.end()));
    EXPECT_EQ(post.glyphNameIndex()[0], 0);
    EXPECT_EQ(post.glyphNameIndex()[1], 3);
    // Indexes from 258 up select stored names after 258 is subtracted, so this one is entry 0 of
    // names(), "u1F600".
    EXPECT_EQ(post.glyphNameIndex()[2], 258);
    // Looking up both ways returns to the same glyph only because the fixture's glyph names are
    // all different; the edge case test below covers a repeated name.
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        EXPECT_EQ(post.nameForGlyphNumber(static_cast<std::int64_t>(g)), glyphs[g]);
        EXPECT_EQ(post.glyphNumberForName(glyphs[g]), static_cast<std::int64_t>(g));
    }
    EXPECT_EQ(post.nameForNameIndex(0), ".notdef");
    EXPECT_EQ(post.nameForNameIndex(258), "u1F600");
    EXPECT_FALSE(post.nameForGlyphNumber(28));
    EXPECT_FALSE(post.glyphNumberForName("u1F601"));

    plat::LogCapture capture;
    // 258 + 26 becomes shifted index 26, one past the last stored name at 25. The result is empty
    // and the shifted number, not the original one, is logged.
    EXPECT_FALSE(post.nameForNameIndex(258 + 26));
    // This message is logged under TrueTypeTables, not under the parsers' own name, so errorLines
    // would not find it.
    EXPECT_EQ(linesOf(capture, "TrueTypeTables", plat::LogLevel::error),
              std::vector<std::string>{"shifted name index out of bounds: 26"});
}

TEST(TrueTypeTables, PostTableEdgeCases) {
    // Names running to the table's end without a zero length byte are all read; two glyphs of
    // one name keep the first in the lookup; an index past the names gets a made-up name.
    const auto post = AppleEmojiFontParsers::parsePostTable(Bytes()
                                                                .u16({2, 0})
                                                                .zeros(28)
                                                                .u16({4, 258, 259, 258, 300})
                                                                .u8(1)
                                                                .text("a")
                                                                .u8(2)
                                                                .text("bc")
                                                                .data());
    // The count of 4 follows the 32-byte header, then four name indexes, then the names, each
    // after a length byte.
    EXPECT_EQ(post.names(), (std::vector<std::string>{"a", "bc"}));
    // Glyphs 0 and 2 both have index 258 and are both called "a"; the lookup keeps glyph 0.
    EXPECT_EQ(post.glyphNumberForName("a"), 0);
    EXPECT_EQ(post.glyphNumberForName("bc"), 1);
    // Index 300 shifts to 42 with only two names stored. The made-up name carries the glyph number
    // 3, not the index, so it stays distinct for each such glyph.
    EXPECT_EQ(post.glyphNumberForName("_noname_3"), 3);
    EXPECT_EQ(post.droppedNames, 0);

    // A name whose bytes run past the end is dropped; a name of Latin-1 bytes is decoded.
    const auto cut = AppleEmojiFontParsers::parsePostTable(Bytes()
                                                               .u16({2, 0})
                                                               .zeros(28)
                                                               .u16({1, 258})
                                                               .u8(2)
                                                               .text("\xe9\xff")
                                                               .u8(9)
                                                               .text("abc")
                                                               .data());
    EXPECT_EQ(cut.names(), std::vector<std::string>{"\u00e9\u00ff"});
    // The second name claims 9 bytes and has 3. The first name, read before it, is kept.
    EXPECT_EQ(cut.droppedNames, 1);

    // Format 3.0 has no names; any other version is read as 2.0.
    const auto three = AppleEmojiFontParsers::parsePostTable(*tableOf("post-format-3.ttf", "post"));
    EXPECT_EQ(three.numberOfGlyphs(), 0);
    EXPECT_TRUE(three.names().empty());
    const auto one = AppleEmojiFontParsers::parsePostTable(
        Bytes().u16({1, 0}).zeros(28).u16({1, 259}).u8(1).text("x").data());
    // names() lists what the table stores, whatever the indexes say: the only glyph has index 259,
    // which is past the single stored name.
    EXPECT_EQ(one.names(), std::vector<std::string>{"x"});

    // Both tables end inside fixed fields: the first has one byte of the two-byte glyph count, the
    // second announces two indexes and holds one. Without those fields nothing can be mapped, so
    // they throw and are not counted as dropped names.
    for (const auto& table : {Bytes().u16({2, 0}).zeros(29).data(),
                              Bytes().u16({2, 0}).zeros(28).u16({2, 258}).data()}) {
        try {
            (void)AppleEmojiFontParsers::parsePostTable(table);
            ADD_FAILURE() << table.count() << " bytes read";
        } catch (const FontTableError& error) {
            EXPECT_EQ(error.table(), "post");
        }
    }
}

TEST(TrueTypeTables, SbixStrikesAndGlyphPointers) {
    const auto data = *tableOf("fixture.ttf", "sbix");
    const auto sbix = AppleEmojiFontParsers::parseSbixTable(data, 28);
    EXPECT_EQ(sbix.version, 1);
    EXPECT_EQ(sbix.numStrikes, 3u);
    EXPECT_EQ(sbix.ppems(), (std::vector<std::int64_t>{20, 40, 64}));
    // The strike offsets follow an 8-byte header, so with three offsets of 4 bytes the first
    // strike can start at byte 20.
    EXPECT_EQ(sbix.strikeOffsets.front(), 20u);
    EXPECT_EQ(sbix.droppedGlyphRecords, 0);
    for (const auto& strike : sbix.strikes) {
        EXPECT_EQ(strike.resolution, 72);
        EXPECT_EQ(strike.numGlyphs(), 28);
        EXPECT_FALSE(strike.hasGlyph(0)) << ".notdef has no bitmap";
        EXPECT_FALSE(strike.hasGlyph(fixtureGlyph("u1F9E1")));
        // Glyph numbers run from 0 to 27. The first number past the end and a negative one must
        // give no glyph and not read outside the offsets.
        EXPECT_FALSE(strike.hasGlyph(28));
        EXPECT_FALSE(strike.glyphPointerForGlyphNumber(-1));
        const auto pointer = strike.glyphPointerForGlyphNumber(fixtureGlyph("u1F600"));
        ASSERT_TRUE(pointer);
        EXPECT_EQ(pointer->glyphNumber, 2);
        // Offsets count from the table's start: strike offset plus the glyph's own.
        const std::uint32_t own =
            *tz::load_unaligned_bigEndian<std::uint32_t>(data, strike.strikeOffset + 4 + 4 * 2);
        EXPECT_EQ(pointer->offset, strike.strikeOffset + own);
        // A glyph record starts with an 8-byte header whose last 4 bytes are the type tag. The
        // first range covers that tag, the second starts at the image itself.
        EXPECT_EQ(data.asStringView().substr(pointer->rangeInt_fourCharCode().first, 4), "png ");
        EXPECT_EQ(data.asStringView().substr(pointer->rangeInt().first, 8), "\x89PNG\r\n\x1a\n");
        // Of 28 glyphs, .notdef and u1F9E1 have no image in any strike, which leaves 26. The 20
        // strike also lacks u1F34E and the 64 strike u2764, so both have 25.
        EXPECT_EQ(strike.glyphPointers_nonZeroLength().size(), strike.ppem == 40 ? 26u : 25u);
        EXPECT_GT(strike.totalBytes(), 25 * 60);
    }
    EXPECT_FALSE(sbix.strikes[2].hasGlyph(fixtureGlyph("u2764")));
    EXPECT_FALSE(sbix.strikes[0].hasGlyph(fixtureGlyph("u1F34E")));
    EXPECT_EQ(sbix.strikes[0].description(),
              "Strike(strikeOffset:20, ppem:20, resolution:72, glyphPositions.count=28)");
    const TtfSbixTable::Strike::GlyphPointer pointer{7, 400, 120};
    EXPECT_EQ(pointer.description(), "GlyphPointer(glyphNumber:7, 120 bytes @ offset 400)");
}

TEST(TrueTypeTables, SbixEdgeCases) {
    // No strikes.
    const auto none = AppleEmojiFontParsers::parseSbixTable(Bytes().u16({1, 1}).u32(0).data(), 5);
    // Zero strikes is a valid table and gives empty lists, not an error.
    EXPECT_TRUE(none.strikes.empty());
    EXPECT_TRUE(none.strikeOffsets.empty());

    // One strike of three glyphs: equal offsets leave glyph 0 empty, a non-PNG record of 10
    // bytes still counts, a 4-byte record is dropped.
    const auto sbix = AppleEmojiFontParsers::parseSbixTable(
        Bytes().u16({1, 1}).u32({1, 12}).u16({32, 72}).u32({20, 20, 30, 34}).zeros(14).data(), 3);
    // The strike starts at byte 12, after the header and its single offset. Its own offsets count
    // from there: 4 bytes of header and four offsets put the first record at 20. Three glyphs need
    // four offsets, since each length is the next offset minus the glyph's own.
    ASSERT_EQ(sbix.strikes.size(), 1u);
    const auto& strike = sbix.strikes[0];
    EXPECT_EQ(strike.ppem, 32);
    EXPECT_FALSE(strike.hasGlyph(0));
    // Glyph 1 runs from 20 to 30 within the strike, so its table offset is 12 + 20 = 32 and its
    // length is 10.
    EXPECT_EQ(strike.glyphPointerForGlyphNumber(1),
              (TtfSbixTable::Strike::GlyphPointer{1, 32, 10}));
    EXPECT_FALSE(strike.hasGlyph(2));
    // Only glyph 2 counts as dropped, as its 4 bytes cannot hold the 8-byte header. The empty
    // glyph 0 is normal and is not counted.
    EXPECT_EQ(sbix.droppedGlyphRecords, 1);
}

TEST(TrueTypeTables, ACutSbixTableKeepsOnlyWholeRecords) {
    const auto data = *tableOf("fixture.ttf", "sbix");
    const auto whole = AppleEmojiFontParsers::parseSbixTable(data, 28);
    const auto level = plat::logMinimumLevel();
    // Nearly every length produces errors, which would otherwise flood the test output.
    plat::setLogMinimumLevel(plat::LogLevel::fault);
    std::size_t readable = 0;
    for (std::size_t length = 0; length < data.count(); ++length) {
        // Each pass parses only the first length bytes but still asks for 28 glyphs, as if the
        // font had lost the tail of the table.
        const plat::Data cut(data.bytes().data(), length);
        try {
            const auto sbix = AppleEmojiFontParsers::parseSbixTable(cut, 28);
            ++readable;
            // A table that can be read at all has every strike. Losing part of a strike's offsets
            // is an error; only glyph records may go missing.
            ASSERT_EQ(sbix.strikes.size(), whole.strikes.size());
            for (std::size_t s = 0; s < sbix.strikes.size(); ++s)
                for (std::int64_t g = 0; g < 28; ++g) {
                    const auto pointer = sbix.strikes[s].glyphPointerForGlyphNumber(g);
                    if (!pointer)
                        continue;
                    // A cut drops records, never makes or moves one.
                    ASSERT_EQ(pointer, whole.strikes[s].glyphPointerForGlyphNumber(g)) << length;
                    // The record's last byte must lie within the cut data, so a reader can use the
                    // range without checking it again.
                    ASSERT_LE(pointer->offset + pointer->length, static_cast<std::int64_t>(length));
                }
        } catch (const FontTableError& error) {
            ASSERT_EQ(error.table(), "sbix");
        }
    }
    plat::setLogMinimumLevel(level);
    // If every length threw, none of the comparisons above would run and the test would pass
    // without proving anything.
    EXPECT_GT(readable, 0u);
}

TEST(TrueTypeTables, ProcessReadsTheFiveTables) {
    plat::LogCapture capture;
    const auto ace = tablesOf("fixture.ttf");
    ASSERT_TRUE(ace);
    EXPECT_EQ(ace->numGlyphs(), 28);
    EXPECT_EQ(ace->ppems(), (std::vector<std::int64_t>{20, 40, 64}));
    EXPECT_EQ(ace->nameTable().dict.at("Font Family"), "Apple Color Emoji");
    EXPECT_EQ(ace->sbixData(), *tableOf("fixture.ttf", "sbix"));
    EXPECT_TRUE(errorLines(capture).empty());
    const auto notices = linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::notice);
    // Exactly three notices are expected, in this order; one more at this level would fail the
    // test.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], "Parsing Sbix Table of Version 1 for 28 number of glyphs.");
    EXPECT_EQ(ace->sbixData_count(), 6561);
    // 6,561 bytes appear as 7 KB because the short figure is rounded, while the exact count stands
    // in brackets.
    EXPECT_EQ(notices[1], "Sbix Data Size: 7 KB (6,561 bytes)");
    EXPECT_EQ(notices[2], "Ppems: [20, 40, 64]");
    const auto infos = linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::info);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos[0],
              "Processing CTFontDescriptorSwift(name:Apple Color Emoji, size:-1, path:\"" +
                  testFont("fixture.ttf").string() + "\")");
    // Apart from the first info line, only presence is checked, so lines may be added between. The
    // text must match what the parser logs letter for letter.
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Number of Glypths: 28"), infos.end());
    EXPECT_NE(std::find(infos.begin(), infos.end(),
                        "POST table for 28 numberOfGlyphs and 26 in this table defined names."),
              infos.end());
}

TEST(TrueTypeTables, DamagedFontsGiveNoTablesOrDropRecords) {
    struct Case {
        const char* font;
        // Tells damage that costs the whole font from damage that costs only single records.
        bool readable;
        std::string line; // after the file's path
    };
    // The amplified font lists its strikes at byte 64008, which is 8 + 16,000 × 4, right after the
    // list itself; the shared offset is refused before the strikes multiply. In the overlapping
    // font strike 1 begins 4 bytes after strike 0, where that strike's glyph offsets begin.
    const Case cases[] = {
        {"bad-head-magic.ttf", false, ": \"head\" table: missing 0x5F0F_3CF5"},
        {"no-sbix.ttf", false, ": \"sbix\" table: missing"},
        {"sbix-strike-count.ttf", false,
         ": \"sbix\" table: the offsets of its 4294967295 strikes lie outside the table's "},
        {"sbix-strike-past-end.ttf", false, ": \"sbix\" table: strike 1 at byte "},
        // One strike listed 16,000 times: 1 GB of strikes from a file of about 100 KB.
        {"sbix-amplified.ttf", false, ": \"sbix\" table: strikes 0 and 1 share the offset 64008"},
        {"sbix-overlapping-strikes.ttf", false,
         ": \"sbix\" table: strike 1 at byte 24 overlaps strike 0 at byte 20"},
        {"sbix-decreasing-offsets.ttf", true,
         ": \"sbix\" table: dropped 1 glyph records that run backwards, lie outside the table or "
         "are shorter than their 8-byte header."},
        {"sbix-four-byte-record.ttf", true, ": \"sbix\" table: dropped 1 glyph records"},
        // The record running past the end, and the next one, which now runs backwards.
        {"sbix-record-past-end.ttf", true, ": \"sbix\" table: dropped 2 glyph records"},
        {"sbix-same-ppem.ttf", true,
         ": \"sbix\" table: 2 strikes of 20 pixels per em; the first is used."},
        {"post-names-past-end.ttf", true,
         ": \"post\" table: dropped 1 glyph names that run past the table's end."},
        {"name-record-outside.ttf", true,
         ": \"name\" table: skipped 1 records that lie outside the table."},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        const auto ace = tablesOf(c.font);
        EXPECT_EQ(ace.has_value(), c.readable) << c.font;
        const auto lines = errorLines(capture);
        // One line for each font, even when several records are bad: drops are summed up in a
        // single message.
        ASSERT_EQ(lines.size(), 1u) << c.font;
        const std::string prefix = (c.readable ? "☢️ " : "☢️ Cannot read the emoji font ") +
                                   testFont(c.font).string();
        // Only the start of the line is compared, so a case can stop before details such as byte
        // positions.
        EXPECT_EQ(lines[0].substr(0, prefix.size() + c.line.size()), prefix + c.line) << c.font;
        // The file is named publicly.
        EXPECT_EQ(linesOf(capture, "AppleEmojiFontParsers", plat::LogLevel::error, false)[0],
                  lines[0]);
    }

    const auto sameSize = tablesOf("sbix-same-ppem.ttf");
    // Both strikes of size 20 remain in the list; the logged message says the first one is used.
    EXPECT_EQ(sameSize->ppems(), (std::vector<std::int64_t>{20, 20, 64}));
    const auto pastEnd = tablesOf("post-names-past-end.ttf");
    // One of the 26 stored names is lost, and the last glyph, 27, gets a made-up name so that it
    // can still be looked up.
    EXPECT_EQ(pastEnd->post().names().size(), 25u);
    EXPECT_EQ(pastEnd->post().glyphNumberForName("_noname_27"), 27);
    EXPECT_TRUE(tablesOf("post-format-3.ttf")->post_names_thatHaveImage().empty());

    plat::LogCapture capture;
    const auto face = plat::CTFontDescriptor::forFace(fontURL("collection-face-past-end.ttc"), 1,
                                                      "Apple Color Emoji", "Apple Color Emoji");
    // A damaged collection face gives no tables, and the message adds the face number because the
    // path alone would not tell which face failed.
    EXPECT_FALSE(AppleEmojiFontParsers::process(face));
    EXPECT_EQ(errorLines(capture),
              std::vector<std::string>{"☢️ Cannot read the emoji font " +
                                       testFont("collection-face-past-end.ttc").string() +
                                       " (face 1): it has no table directory that lies within "
                                       "the file."});
}

TEST(TrueTypeTables, ACutFontFileIsReadOnlyWhenItsTablesAreWhole) {
    const auto path = testFont("fixture.ttf");
    const auto records = plat::detail::sfntTableRecords(path.string(), 0);
    ASSERT_TRUE(records);
    // Becomes the end of the last of the five tables in the file, the shortest length at which all
    // of them are whole. Other tables may be cut off without harm.
    std::uint64_t needed = 0;
    for (const auto& record : *records)
        for (const char* tag : {"head", "name", "maxp", "post", "sbix"})
            if (record.tag == tz::fourCharCode(tag))
                needed = std::max(needed, record.offset + record.length);

    plat::testing::ScratchFolder scratch;
    const auto cut = scratch.path() / "fixture.ttf";
    // The cuts are made on a copy because resizing would destroy the shared fixture.
    std::filesystem::copy_file(path, cut);
    // The face is made once, while the copy is complete, so every later process call has to notice
    // the current length of the file by itself.
    const auto face =
        plat::CTFontDescriptor::forFace(plat::URL::fileURLWithPath(cut.string(), false), 0,
                                        "Apple Color Emoji", "Apple Color Emoji");
    const auto level = plat::logMinimumLevel();
    plat::setLogMinimumLevel(plat::LogLevel::fault);
    // The comparison sees the old value and the body the reduced one, so lengths run from one byte
    // less than the full size down to 0. Shrinking in this order means the file never needs its
    // bytes restored.
    for (auto length = std::filesystem::file_size(path); length-- > 0;) {
        std::filesystem::resize_file(cut, length);
        plat::LogCapture capture;
        const auto ace = AppleEmojiFontParsers::process(face);
        // Checked both ways: at or above the needed length the font must be read, and one byte
        // less must refuse it.
        ASSERT_EQ(ace.has_value(), length >= needed) << length;
        if (!ace) {
            // The capture still receives errors while the minimum level is fault, so the single
            // message can be counted.
            ASSERT_EQ(errorLines(capture).size(), 1u) << length;
        }
    }
    plat::setLogMinimumLevel(level);
}

} // namespace
} // namespace emojis
