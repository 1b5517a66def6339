/*
 * Checks how pixel fonts kept as JSON are read and written. A font can be parsed whole, or header
 * first with the letters fetched later from the same file. Tables of JSON texts go through the one
 * parser, and the resulting letters are compared as rows of X for lit and _ for unlit cells. The
 * writer is checked by its members and then by reading its output back. Input that is no font
 * gives an empty optional when parsed, but late loading of letters stops the process, hence the
 * death tests.
 */
#include "emojis/rendering/BitmapFont.hpp"

#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/log/Logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using emojis::BitmapFont;
using rendering_test::gridFromRows;
using rendering_test::rowsOf;
using rendering_test::ScratchFolder;

plat::Data bytes(const std::string& text) {
    return plat::Data::fromString(text);
}

// Header reading: defaults, the Boolean-as-number rule, what rejects a font.
struct HeaderCase {
    const char* what;
    std::string json;
    bool parses;
    // These defaults are what a font must report when the JSON leaves the member out or, for the
    // spacings and the lower-case flag, gives it another type. Cases that must not parse leave
    // them unused.
    std::int64_t height = 0;
    std::int64_t letterSpacing = 1;
    std::int64_t lineSpacing = 1;
    bool hasLowercaseLetters = false;
};

// Closes the object with an empty letters member. It begins with a comma, so at least one member
// has to stand before it.
const std::string tail = R"(, "letters": {}})";

// Nested empty arrays: a depth of 2 gives "[[]]". The font's own object adds one level, so 511
// arrays reach the limit of 512 and 512 arrays pass it.
std::string arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Name, height and letters are required, and a wrong type for one of them rejects the font. A
// spacing of the wrong type falls back to 1 instead. The height takes a Boolean as 1 or 0 and cuts
// 7.9 to 7, while the lower-case flag accepts nothing but JSON true.
std::vector<HeaderCase> headerCases() {
    return {
        {"spacings absent default to 1", R"({"name": "Tiny", "height": 5)" + tail, true, 5},
        {"height true counts 1", R"({"name": "T", "height": true)" + tail, true, 1},
        {"height false counts 0", R"({"name": "T", "height": false)" + tail, true, 0},
        {"a float height is cut", R"({"name": "T", "height": 7.9)" + tail, true, 7},
        {"spacings as numbers",
         R"({"name": "T", "height": 3, "letterSpacing": 0, "lineSpacing": 2)" + tail, true, 3, 0,
         2},
        {"spacings of another type", R"({"name": "T", "height": 3, "letterSpacing": "2",
           "lineSpacing": null)" + tail,
         true, 3},
        {"only JSON true is lower case", R"({"name": "T", "height": 3,
           "hasLowercaseLetters": true)" + tail,
         true, 3, 1, 1, true},
        {"the string true is not",
         R"({"name": "T", "height": 3,
           "hasLowercaseLetters": "true")" +
             tail,
         true, 3},
        {"the number 1 is not", R"({"name": "T", "height": 3, "hasLowercaseLetters": 1)" + tail,
         true, 3},
        {"bad letter keys do not matter for the header",
         R"({"name": "T", "height": 3, "letters": {"41": {}, "0X41": 5}})", true, 3},
        {"name missing", R"({"height": 3)" + tail, false},
        {"name not a string", R"({"name": 5, "height": 3)" + tail, false},
        {"height missing", R"({"name": "T")" + tail, false},
        {"height a string", R"({"name": "T", "height": "3")" + tail, false},
        {"height past Int", R"({"name": "T", "height": 1e300)" + tail, false},
        {"letters missing", R"({"name": "T", "height": 3})", false},
        {"letters an array", R"({"name": "T", "height": 3, "letters": []})", false},
        {"top level an array", R"([{"name": "T", "height": 3, "letters": {}}])", false},
        {"truncated", R"({"name": "T", "height": 3, "letters": {)", false},
        {"not JSON", "name=T", false},
        // The limits of every JSON reader: 512 levels in all, and no NUL.
        {"a member 511 levels deep", R"({"name": "T", "height": 3, "x": )" + arrays(511) + tail,
         true, 3},
        {"a member 512 levels deep", R"({"name": "T", "height": 3, "x": )" + arrays(512) + tail,
         false},
        {"a NUL after the font", R"({"name": "T", "height": 3)" + tail + std::string(1, '\0'),
         false},
    };
}

TEST(BitmapFontHeader, ReadsDefaultsAndRejectsWhatIsNoFont) {
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.what);
        // The second argument chooses whether the letters are parsed too; false reads the header
        // alone.
        const auto font = BitmapFont::from(bytes(c.json), false);
        // Fatal on a mismatch, and rejected fonts are skipped next, so the optional is not read
        // while empty.
        ASSERT_EQ(font.has_value(), c.parses);
        if (!font)
            continue;
        EXPECT_EQ(font->height, c.height);
        EXPECT_EQ(font->letterSpacing, c.letterSpacing);
        EXPECT_EQ(font->lineSpacing, c.lineSpacing);
        EXPECT_EQ(font->hasLowercaseLetters, c.hasLowercaseLetters);
        // Even an empty letters object does not count as loaded after a header-only reading.
        EXPECT_FALSE(font->fontLoaded());
        // A font made from bytes has no file behind it, so its letters cannot be fetched later.
        EXPECT_FALSE(font->dataUrl.has_value());
    }
}

TEST(BitmapFontHeader, CodeIsTheNameLowerCased) {
    const auto font =
        BitmapFont::from(bytes(R"({"name": "BaseFontBold", "height": 1)" + tail), false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "BaseFontBold");
    EXPECT_EQ(font->code(), "basefontbold");
}

// Letter parsing: each case is a "letters" object in a font of the given height; the expected
// rows of the letter "A" (0x41), or nothing when the font is rejected.
struct LetterCase {
    const char* what;
    std::string letters;
    // Without a value the whole font must be rejected; an empty list of rows would mean something
    // else.
    std::optional<std::vector<std::string>> a;
    // A height of 2 means that the members line1 and line2 are required and that a line3 is
    // ignored.
    std::int64_t height = 2;
};

// line1 sets the width: a later row may be shorter and is filled with unlit cells, but a longer
// one rejects the font. Columns count what a reader sees as one character, so "e" with a combining
// accent takes one column, as does a thumbs-up with its skin tone. Keys need a lower-case "0x" and
// a value within 32 bits; leading zeros do not matter, so "0x41" and "0x0041" name the same
// letter.
std::vector<LetterCase> letterCases() {
    using Rows = std::vector<std::string>;
    return {
        {"every character but a space is lit", R"({"0x41": {"line1": "F#. ", "line2": "    "}})",
         Rows{"XXX_", "____"}},
        {"a shorter row leaves its last cells unlit",
         R"({"0x41": {"line1": "FFF", "line2": "FF"}})", Rows{"XXX", "XX_"}},
        {"upper- and lower-case digits, any number of them",
         R"({"0x00000041": {"line1": "F", "line2": "F"}})", Rows{"X", "X"}},
        {"a later member for the same letter wins",
         R"({"0x41": {"line1": "F", "line2": "F"}, "0x0041": {"line1": "  ", "line2": "FF"}})",
         Rows{"__", "XX"}},
        {"other members are ignored",
         R"({"0x41": {"char": "A", "note": 5, "line1": "F", "line2": "F", "line3": "FFFF"}})",
         Rows{"X", "X"}},
        {"columns are user-perceived characters",
         "{\"0x41\": {\"line1\": \"e\xCC\x81 \", \"line2\": \" "
         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"}}",
         Rows{"X_", "_X"}},
        {"a key without 0x", R"({"41": {"line1": "F", "line2": "F"}})", std::nullopt},
        {"a key with an upper-case X", R"({"0X41": {"line1": "F", "line2": "F"}})", std::nullopt},
        {"a key without digits", R"({"0x": {"line1": "F", "line2": "F"}})", std::nullopt},
        {"a key past 32 bits", R"({"0x100000000": {"line1": "F", "line2": "F"}})", std::nullopt},
        {"a letter that is no object", R"({"0x41": "F"})", std::nullopt},
        {"line1 missing", R"({"0x41": {"line2": "F"}})", std::nullopt},
        {"a row missing", R"({"0x41": {"line1": "F"}})", std::nullopt},
        {"a row not a string", R"({"0x41": {"line1": "F", "line2": 1}})", std::nullopt},
        {"a row longer than line1", R"({"0x41": {"line1": "F", "line2": "FF"}})", std::nullopt},
        {"height 0", R"({"0x41": {}})", std::nullopt, 0},
        {"height past 1000", R"({"0x41": {}})", std::nullopt, 1001},
    };
}

TEST(BitmapFontLetters, ParseStrictlyAndRejectTheWholeFont) {
    for (const LetterCase& c : letterCases()) {
        SCOPED_TRACE(c.what);
        const std::string json = R"({"name": "T", "height": )" + std::to_string(c.height) +
                                 R"(, "letters": )" + c.letters + "}";
        const auto full = BitmapFont::from(bytes(json), true);
        // One bad letter rejects the font as a whole; there is no font with the remaining letters.
        ASSERT_EQ(full.has_value(), c.a.has_value());
        // The header alone never looks at the letters.
        EXPECT_TRUE(BitmapFont::from(bytes(json), false).has_value());
        if (!c.a)
            continue;
        // The lookup by code gives an optional grid, empty when the font lacks the letter.
        const auto a = (*full)[0x41];
        ASSERT_TRUE(a);
        EXPECT_EQ(rowsOf(*a), *c.a);
    }
}

TEST(BitmapFontLetters, AHeightOf1000IsTheLargest) {
    // Builds line1 with one lit cell and line2 to line1000 with a space, giving a letter one
    // column wide. A height of 1001 is among the rejected cases above.
    std::string rows = R"("line1": "F")";
    for (int r = 2; r <= 1000; ++r)
        rows += R"(, "line)" + std::to_string(r) + R"(": " ")";
    const std::string json =
        R"({"name": "Tall", "height": 1000, "letters": {"0x41": {)" + rows + "}}}";
    const auto font = BitmapFont::from(bytes(json), true);
    ASSERT_TRUE(font);
    EXPECT_EQ((*font)[0x41]->size(), tz::MatrixSize(1, 1000));
}

TEST(BitmapFontLetters, WidthsAndTheLowerCaseAlphabet) {
    BitmapFont::Letters letters;
    // "m" is five cells wide and the other letters three; with "!" at one cell, the widest is 5
    // and the narrowest 1. The 26 letters and "!" make the 27 in the description.
    for (std::uint32_t c = 'a'; c <= 'z'; ++c)
        letters.emplace(c, gridFromRows({c == 'm' ? "XXXXX" : "XXX"}));
    letters.emplace('!', gridFromRows({"X"}));
    const BitmapFont all("Test", 1, 1, 1, true, letters);
    EXPECT_EQ(all.maxWidth(), 5);
    EXPECT_EQ(all.minWidth(), 1);
    EXPECT_TRUE(all.hasLettersAtoZinLowercase());
    EXPECT_EQ(all.description(), "BitmapFont(characterCount=27, height=1, name=\"Test\")");

    letters.erase('q');
    // One missing letter is enough for false although the flag passed in is true: the answer comes
    // from the letters themselves.
    EXPECT_FALSE(BitmapFont("Test", 1, 1, 1, true, letters).hasLettersAtoZinLowercase());
    const BitmapFont none("Test", 1, 1, 1, true, {});
    // -1 stands for no letters at all, since no width can be negative.
    EXPECT_EQ(none.maxWidth(), -1);
    EXPECT_EQ(none.minWidth(), -1);
    EXPECT_FALSE(none.hasLettersAtoZinLowercase());
    EXPECT_FALSE(none[0x41]);
}

// Writer: keys, "char" texts, rows of "F" and spaces, spacings only when not 1.
TEST(BitmapFontWriter, KeysCharsAndRows) {
    // The cell emptied next was unlit before. A cell without a value is written as a space, just
    // as an unlit one is, so the expected rows are those of the plain grid.
    tz::Matrix<bool> withEmpty = gridFromRows({"X_", "_X"});
    withEmpty.set({1, 0}, std::nullopt);
    BitmapFont::Letters letters{
        {0x41, gridFromRows({"XX", "_X"})},  {0x20, withEmpty},
        {0x1F600, gridFromRows({"X", "X"})}, {0xE9, gridFromRows({"X", "_"})},
        {0x2010, gridFromRows({"_", "X"})},  {0x1A, gridFromRows({"X", "X"})},
        {0x7F, gridFromRows({"X", "X"})}};
    // The numbers are the height, the letter spacing and the line spacing: a letter spacing of 0
    // has to be written, a line spacing of 1 is left out.
    const auto json = BitmapFont("Sample", 2, 0, 1, false, letters).jsonRepresentation();

    EXPECT_EQ(json["name"], "Sample");
    EXPECT_EQ(json["height"], 2);
    EXPECT_EQ(json["hasLowercaseLetters"], false);
    EXPECT_EQ(json["letterSpacing"], 0);
    EXPECT_FALSE(json.contains("lineSpacing"));
    // Keys are padded to four hexadecimal digits, so 0x41 becomes 0x0041, while the five digits of
    // 0x1f600 stay. The char text is the character itself for some codes and the unpadded number
    // for others, such as 0xe9 for U+00E9.
    const struct {
        const char* key;
        const char* text;
        const char* line1;
        const char* line2;
    } expected[] = {
        {"0x0041", "A", "FF", " F"},      {"0x0020", " ", "F ", " F"},
        {"0x1f600", "0x1f600", "F", "F"}, {"0x00e9", "0xe9", "F", " "},
        {"0x2010", "\u2010", " ", "F"},   {"0x001a", "0x1a", "F", "F"},
        {"0x007f", "0x7f", "F", "F"},
    };
    // Equal sizes together with the lookups below mean that no further letter was written.
    ASSERT_EQ(json["letters"].size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(json["letters"].contains(e.key));
        const auto& letter = json["letters"][e.key];
        EXPECT_EQ(letter["char"], e.text);
        EXPECT_EQ(letter["line1"], e.line1);
        EXPECT_EQ(letter["line2"], e.line2);
        // The rows end at the font's height, which is 2 here.
        EXPECT_FALSE(letter.contains("line3"));
    }

    const auto both = BitmapFont("S", 2, 3, 4, true, {}).jsonRepresentation();
    EXPECT_EQ(both["letterSpacing"], 3);
    EXPECT_EQ(both["lineSpacing"], 4);
    const auto neither = BitmapFont("S", 2, 1, 1, true, {}).jsonRepresentation();
    // Leaving out a spacing of 1 loses nothing, because the reader puts 1 in for an absent member.
    EXPECT_FALSE(neither.contains("letterSpacing"));
    EXPECT_FALSE(neither.contains("lineSpacing"));
}

TEST(BitmapFontWriter, WrittenFontReadsBack) {
    tz::Matrix<bool> withEmpty = gridFromRows({"X_X", "_X_", "XXX"});
    withEmpty.set({0, 1}, std::nullopt);
    const BitmapFont font("RoundTrip", 3, 2, 0, true,
                          {{0x41, gridFromRows({"_X_", "X_X", "XXX"})},
                           {0x42, withEmpty},
                           {0x1F600, gridFromRows({"X", "X", "X"})}});
    // Written as indented JSON text and parsed in full, so both directions are tested against each
    // other.
    const auto back = BitmapFont::from(bytes(font.jsonRepresentation().dump(2)), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "RoundTrip");
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->letterSpacing, 2);
    // 0 differs from the default and must survive; if the writer dropped it, the reader would give
    // 1.
    EXPECT_EQ(back->lineSpacing, 0);
    EXPECT_TRUE(back->hasLowercaseLetters);
    ASSERT_EQ(back->letters2Bitmaps.size(), 3u);
    EXPECT_EQ(rowsOf(*(*back)[0x41]), rowsOf(*font[0x41]));
    // A cell without value comes back unlit.
    EXPECT_EQ(rowsOf(*(*back)[0x42]), (std::vector<std::string>{"X_X", "_X_", "XXX"}));
    EXPECT_EQ(rowsOf(*(*back)[0x1F600]), (std::vector<std::string>{"X", "X", "X"}));
}

// Late loading from a file.
const std::string tinyFont = R"({"name": "Tiny", "height": 2, "letters": {
    "0x0041": {"line1": "FF", "line2": "F "}}})";

TEST(BitmapFontLoading, HeaderFirstThenLettersOnce) {
    ScratchFolder folder;
    folder.write("tiny.json", tinyFont);
    // Reads the header and remembers the file, which setupFontData() needs later to fetch the
    // letters.
    auto font = BitmapFont::fromContentsOf(folder.url("tiny.json"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->dataUrl, folder.url("tiny.json"));
    EXPECT_FALSE(font->fontLoaded());
    // No letters are held yet, so the width is that of an empty font.
    EXPECT_EQ(font->maxWidth(), -1);

    // Only the letters come from the second reading; the header stays as first read.
    folder.write("tiny.json", R"({"name": "Other", "height": 2, "letterSpacing": 5, "letters": {
        "0x0041": {"line1": "F ", "line2": "FF"}}})");
    font->setupFontData();
    EXPECT_TRUE(font->fontLoaded());
    EXPECT_EQ(font->name(), "Tiny");
    // The first reading had no letter spacing and so gave 1; the 5 in the rewritten file is not
    // taken over.
    EXPECT_EQ(font->letterSpacing, 1);
    EXPECT_EQ(rowsOf(*(*font)[0x41]), (std::vector<std::string>{"X_", "XX"}));

    plat::LogCapture capture;
    // With the file gone, a second reading would stop the process. That the call returns and the
    // letters stay proves that it does not read again.
    std::filesystem::remove(folder.file("tiny.json"));
    font->setupFontData();
    EXPECT_THAT(capture.messages(), testing::Contains("Data of font tiny already setup"));
    EXPECT_EQ(rowsOf(*(*font)[0x41]), (std::vector<std::string>{"X_", "XX"}));
}

TEST(BitmapFontLoading, UnreadableOrNoFontGivesNothing) {
    ScratchFolder folder;
    folder.write("broken.json", R"({"name": "Broken", "height": 2, "letters": )");
    // The header members are complete here, but the text as a whole is not valid JSON, so even the
    // header is refused.
    EXPECT_FALSE(BitmapFont::fromContentsOf(folder.url("broken.json")));
    EXPECT_FALSE(BitmapFont::fromContentsOf(folder.url("missing.json")));
}

TEST(BitmapFontLoadingDeathTest, StopsWithoutFileOrWithDamagedLetters) {
    ScratchFolder folder;
    BitmapFont inMemory("Mem", 1, 1, 1, false, {});
    // A font built from letters in memory has no dataUrl to read from, which stops the process
    // rather than being ignored.
    EXPECT_DEATH(inMemory.setupFontData(), "font.dataUrl not set");

    folder.write("bad.json",
                 R"({"name": "Bad", "height": 1, "letters": {"0X41": {"line1": "F"}}})");
    // The key with an upper-case X goes unnoticed here because the header reading leaves the
    // letters alone. It shows when they are loaded, and by then there is no optional to return.
    auto bad = BitmapFont::fromContentsOf(folder.url("bad.json"));
    ASSERT_TRUE(bad);
    EXPECT_DEATH(bad->setupFontData(), "FontData corrupted at " + folder.file("bad.json"));

    folder.write("gone.json", tinyFont);
    auto gone = BitmapFont::fromContentsOf(folder.url("gone.json"));
    ASSERT_TRUE(gone);
    // Removed between the two stages: the header was read, the letters cannot be. The message is
    // the same as for damaged letters.
    std::filesystem::remove(folder.file("gone.json"));
    EXPECT_DEATH(gone->setupFontData(), "FontData corrupted at " + folder.file("gone.json"));
}

} // namespace
