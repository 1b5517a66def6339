/*
 * Answers questions about font tables that have already been read into values; no font bytes are
 * touched here. TtfPostTable resolves a name index first in the fixed standard list and then in
 * the font's own names, and its constructor sends every glyph through that path to build the
 * reverse lookup. Glyph numbers are positions in vectors, so access by number is checked against
 * the size and a miss comes back as an empty optional.
 */
#include "emojis/sources/TrueTypeTables.hpp"

#include "emojis/database/EmojisLog.hpp"

#include <array>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("TrueTypeTables");
    return log;
}

} // namespace

// The message is built from the members because the parameters have been moved from by then. This
// relies on table_ and check_ being declared before what_, as members are initialised in
// declaration order. Keeping the text in a member lets what() return a pointer that lives as long
// as the exception.
FontTableError::FontTableError(std::string table, std::string check)
    : table_(std::move(table))
    , check_(std::move(check))
    , what_("\"" + table_ + "\" table: " + check_) {}

std::optional<std::string> TtfNameTable::keyForNameID(std::uint16_t nameID) {
    // The position is the name ID, so the order must stay: ID 5 gives "Version" and ID 10 gives
    // nothing. string_date_version looks up two of these texts by their spelling, so a changed key
    // has to be changed there as well.
    static const std::array<const char*, 10> keys = {
        "Copyright notice",
        "Font Family",
        "Font Subfamily",
        "Unique subfamily identification",
        "Full name of the font",
        "Version",
        "PostScript name of the font",
        "Trademark notice",
        "Manufacturer name",
        "Designer",
    };
    if (nameID >= keys.size())
        return std::nullopt;
    return keys[nameID];
}

// The two parts fall back separately. A "Version" of "13.0" with the identification "Font; 13.0;
// 2020-05-01" gives "2020-05-01_13.0"; without the identification the result is "1800-01-01_13.0".
std::string TtfNameTable::string_date_version() const {
    std::string version = "V_UNKNOWN";
    if (const auto it = dict.find("Version"); it != dict.end())
        version = it->second;
    std::string date = "1800-01-01";
    if (const auto it = dict.find("Unique subfamily identification"); it != dict.end()) {
        const std::string& text = it->second;
        // Searching from the end skips earlier separators, and the 2 steps over the semicolon and
        // the space. A text without a separator is taken whole, and one that ends in a separator
        // gives an empty date.
        const auto last = text.rfind("; ");
        date = last == std::string::npos ? text : text.substr(last + 2);
    }
    return date + "_" + version;
}

// The position of a name is the index that a font's post table stores, so order and length are
// fixed by the format. Adding or removing an entry would shift every later name, and also the
// point where the font's own names begin, because nameForNameIndex derives it from the size of
// this list.
const std::vector<std::string>& _ttfPostscriptNames() {
    static const std::vector<std::string> names = {
        ".notdef",
        ".null",
        "nonmarkingreturn",
        "space",
        "exclam",
        "quotedbl",
        "numbersign",
        "dollar",
        "percent",
        "ampersand",
        "quotesingle",
        "parenleft",
        "parenright",
        "asterisk",
        "plus",
        "comma",
        "hyphen",
        "period",
        "slash",
        "zero",
        "one",
        "two",
        "three",
        "four",
        "five",
        "six",
        "seven",
        "eight",
        "nine",
        "colon",
        "semicolon",
        "less",
        "equal",
        "greater",
        "question",
        "at",
        "A",
        "B",
        "C",
        "D",
        "E",
        "F",
        "G",
        "H",
        "I",
        "J",
        "K",
        "L",
        "M",
        "N",
        "O",
        "P",
        "Q",
        "R",
        "S",
        "T",
        "U",
        "V",
        "W",
        "X",
        "Y",
        "Z",
        "bracketleft",
        "backslash",
        "bracketright",
        "asciicircum",
        "underscore",
        "grave",
        "a",
        "b",
        "c",
        "d",
        "e",
        "f",
        "g",
        "h",
        "i",
        "j",
        "k",
        "l",
        "m",
        "n",
        "o",
        "p",
        "q",
        "r",
        "s",
        "t",
        "u",
        "v",
        "w",
        "x",
        "y",
        "z",
        "braceleft",
        "bar",
        "braceright",
        "asciitilde",
        "Adieresis",
        "Aring",
        "Ccedilla",
        "Eacute",
        "Ntilde",
        "Odieresis",
        "Udieresis",
        "aacute",
        "agrave",
        "acircumflex",
        "adieresis",
        "atilde",
        "aring",
        "ccedilla",
        "eacute",
        "egrave",
        "ecircumflex",
        "edieresis",
        "iacute",
        "igrave",
        "icircumflex",
        "idieresis",
        "ntilde",
        "oacute",
        "ograve",
        "ocircumflex",
        "odieresis",
        "otilde",
        "uacute",
        "ugrave",
        "ucircumflex",
        "udieresis",
        "dagger",
        "degree",
        "cent",
        "sterling",
        "section",
        "bullet",
        "paragraph",
        "germandbls",
        "registered",
        "copyright",
        "trademark",
        "acute",
        "dieresis",
        "notequal",
        "AE",
        "Oslash",
        "infinity",
        "plusminus",
        "lessequal",
        "greaterequal",
        "yen",
        "mu",
        "partialdiff",
        "summation",
        "product",
        "pi",
        "integral",
        "ordfeminine",
        "ordmasculine",
        "Omega",
        "ae",
        "oslash",
        "questiondown",
        "exclamdown",
        "logicalnot",
        "radical",
        "florin",
        "approxequal",
        "Delta",
        "guillemotleft",
        "guillemotright",
        "ellipsis",
        "nonbreakingspace",
        "Agrave",
        "Atilde",
        "Otilde",
        "OE",
        "oe",
        "endash",
        "emdash",
        "quotedblleft",
        "quotedblright",
        "quoteleft",
        "quoteright",
        "divide",
        "lozenge",
        "ydieresis",
        "Ydieresis",
        "fraction",
        "currency",
        "guilsinglleft",
        "guilsinglright",
        "fi",
        "fl",
        "daggerdbl",
        "periodcentered",
        "quotesinglbase",
        "quotedblbase",
        "perthousand",
        "Acircumflex",
        "Ecircumflex",
        "Aacute",
        "Edieresis",
        "Egrave",
        "Iacute",
        "Icircumflex",
        "Idieresis",
        "Igrave",
        "Oacute",
        "Ocircumflex",
        "apple",
        "Ograve",
        "Uacute",
        "Ucircumflex",
        "Ugrave",
        "dotlessi",
        "circumflex",
        "tilde",
        "macron",
        "breve",
        "dotaccent",
        "ring",
        "cedilla",
        "hungarumlaut",
        "ogonek",
        "caron",
        "Lslash",
        "lslash",
        "Scaron",
        "scaron",
        "Zcaron",
        "zcaron",
        "brokenbar",
        "Eth",
        "eth",
        "Yacute",
        "yacute",
        "Thorn",
        "thorn",
        "minus",
        "multiply",
        "onesuperior",
        "twosuperior",
        "threesuperior",
        "onehalf",
        "onequarter",
        "threequarters",
        "franc",
        "Gbreve",
        "gbreve",
        "Idotaccent",
        "Scedilla",
        "scedilla",
        "Cacute",
        "cacute",
        "Ccaron",
        "ccaron",
        "dcroat",
    };
    return names;
}

// Both vectors must be in place before the loop, since nameForNameIndex reads names_. For the
// indexes 0, 3, 258 and the single stored name "smile", the lookup becomes ".notdef" to 0, "space"
// to 1 and "smile" to 2.
TtfPostTable::TtfPostTable(std::vector<std::int64_t> glyphNameIndex, std::vector<std::string> names)
    : glyphNameIndex_(std::move(glyphNameIndex))
    , names_(std::move(names)) {
    lookup_.reserve(glyphNameIndex_.size());
    for (std::size_t g = 0; g < glyphNameIndex_.size(); ++g) {
        const auto glyph = static_cast<std::int64_t>(g);
        // The substitute name exists in the lookup alone: for such a glyph nameForGlyphNumber
        // returns nothing, while glyphNumberForName can find it by "_noname_" and its number.
        std::string name =
            nameForNameIndex(glyphNameIndex_[g]).value_or("_noname_" + std::to_string(glyph));
        // Glyphs come in ascending order and emplace does not overwrite, so a shared name leads to
        // the lowest glyph number.
        lookup_.emplace(std::move(name), glyph);
    }
}

std::optional<std::string> TtfPostTable::nameForNameIndex(std::int64_t nameIndex) const {
    const auto& standard = _ttfPostscriptNames();
    if (nameIndex >= 0 && nameIndex < static_cast<std::int64_t>(standard.size()))
        return standard[static_cast<std::size_t>(nameIndex)];
    // Indexes past the standard list count on into the stored names: 260 becomes 2, the third
    // stored name. A negative index stays negative and fails the same check. The log shows the
    // shifted value, so an index of -1 appears as -259.
    const std::int64_t shifted = nameIndex - static_cast<std::int64_t>(standard.size());
    if (shifted < 0 || shifted >= static_cast<std::int64_t>(names_.size())) {
        logger().error("shifted name index out of bounds: %ld", shifted);
        return std::nullopt;
    }
    return names_[static_cast<std::size_t>(shifted)];
}

// A glyph number out of range is answered silently, whereas a valid glyph with a bad name index
// logs an error at each call.
std::optional<std::string> TtfPostTable::nameForGlyphNumber(std::int64_t glyphNumber) const {
    if (glyphNumber < 0 || glyphNumber >= numberOfGlyphs())
        return std::nullopt;
    return nameForNameIndex(glyphNameIndex_[static_cast<std::size_t>(glyphNumber)]);
}

// Matches the exact spelling, case included. It uses the map built by the constructor, so no name
// index is resolved again and nothing is logged.
std::optional<std::int64_t> TtfPostTable::glyphNumberForName(const std::string& name) const {
    const auto it = lookup_.find(name);
    if (it == lookup_.end())
        return std::nullopt;
    return it->second;
}

std::string TtfSbixTable::Strike::GlyphPointer::description() const {
    return "GlyphPointer(glyphNumber:" + std::to_string(glyphNumber) + ", " +
           std::to_string(length) + " bytes @ offset " + std::to_string(offset) + ")";
}

// Leaves out glyphs without a pointer as well as those with a length below 1. The result keeps
// glyph order, but its positions are no longer glyph numbers, so callers have to read glyphNumber
// from each pointer.
std::vector<TtfSbixTable::Strike::GlyphPointer>
TtfSbixTable::Strike::glyphPointers_nonZeroLength() const {
    std::vector<GlyphPointer> present;
    for (const auto& pointer : glyphPointers)
        if (pointer && pointer->length >= 1)
            present.push_back(*pointer);
    return present;
}

// Adds up whole records, headers included. Two records of 120 and 80 bytes give 200, of which 184
// are image bytes.
std::int64_t TtfSbixTable::Strike::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& pointer : glyphPointers_nonZeroLength())
        total += pointer.length;
    return total;
}

// A pointer of length 0 counts as present here, although glyphPointers_nonZeroLength leaves that
// glyph out.
bool TtfSbixTable::Strike::hasGlyph(std::int64_t glyphNumber) const {
    return glyphPointerForGlyphNumber(glyphNumber).has_value();
}

// Empty both for a number outside the strike and for a glyph without data; a caller who must tell
// them apart compares with numGlyphs(). The pointer is returned as a copy, so it stays valid
// without the strike.
std::optional<TtfSbixTable::Strike::GlyphPointer>
TtfSbixTable::Strike::glyphPointerForGlyphNumber(std::int64_t glyphNumber) const {
    if (glyphNumber < 0 || glyphNumber >= numGlyphs())
        return std::nullopt;
    return glyphPointers[static_cast<std::size_t>(glyphNumber)];
}

// The count at the end covers every glyph slot, empty ones included, so it is not the number of
// images.
std::string TtfSbixTable::Strike::description() const {
    return "Strike(strikeOffset:" + std::to_string(strikeOffset) +
           ", ppem:" + std::to_string(ppem) + ", resolution:" + std::to_string(resolution) +
           ", glyphPositions.count=" + std::to_string(glyphPointers.size()) + ")";
}

// Keeps the order of the strikes and any repeated size, so position i belongs to strikes[i].
std::vector<std::int64_t> TtfSbixTable::ppems() const {
    std::vector<std::int64_t> result;
    result.reserve(strikes.size());
    for (const auto& strike : strikes)
        result.push_back(strike.ppem);
    return result;
}

} // namespace emojis
