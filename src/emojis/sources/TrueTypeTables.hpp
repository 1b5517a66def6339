#pragma once
// The five tables of a TrueType font that the emoji font reader needs, as small values: head
// (dates), name (descriptive texts), maxp (glyph count), post (glyph names) and sbix (bitmap
// strikes and where every glyph's image lies). Multi-byte integers in a font are big-endian;
// offsets count from the start of their table.
//
// Fonts come from the user's machine, so the readers check every read against the table's
// length. Damage to a table's header (FontTableError) makes the font unreadable; damage to one
// record drops that record and is counted in the table value, for one summary line per table.

#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace emojis {

// A table too damaged to read: its tag ("head") and the check that failed.
class FontTableError final : public std::exception {
public:
    FontTableError(std::string table, std::string check);
    const std::string& table() const noexcept { return table_; }
    const std::string& check() const noexcept { return check_; }
    // "\"head\" table: missing 0x5F0F_3CF5".
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string table_;
    std::string check_;
    std::string what_;
};

struct TtfHeadTable {
    plat::Date modificationDate;
    plat::Date creationDate;
    friend bool operator==(const TtfHeadTable&, const TtfHeadTable&) = default;
};

struct TtfNameTable {
    // Key of the name-ID key table -> text.
    std::map<std::string, std::string> dict;
    // Records of language 0 with a known name ID whose record or text lies outside the table
    // (a table too short for its record count counts as one).
    std::int64_t skippedRecords = 0;

    // Date part (last "; " component of the unique identification, else "1800-01-01"), "_",
    // version (else "V_UNKNOWN").
    std::string string_date_version() const;

    // Name ID -> key, for the ten name IDs 0 ... 9; none for any other.
    static std::optional<std::string> keyForNameID(std::uint16_t nameID);
    static constexpr std::int64_t nameRecordLength = 12;
};

struct TtfMaxpTable {
    std::uint16_t numGlyphs = 0;
};

// The 258 standard Macintosh glyph names, ".notdef" first.
const std::vector<std::string>& _ttfPostscriptNames();

class TtfPostTable {
public:
    // Of two glyphs with one name the lookup keeps the first; a glyph whose name index points
    // past the stored names is named "_noname_" + its number (one error line each).
    TtfPostTable(std::vector<std::int64_t> glyphNameIndex, std::vector<std::string> names);

    const std::vector<std::int64_t>& glyphNameIndex() const { return glyphNameIndex_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::unordered_map<std::string, std::int64_t>& lookup_name2glyphNumber() const {
        return lookup_;
    }
    std::int64_t numberOfGlyphs() const {
        return static_cast<std::int64_t>(glyphNameIndex_.size());
    }

    std::optional<std::string> nameForNameIndex(std::int64_t nameIndex) const;
    std::optional<std::string> nameForGlyphNumber(std::int64_t glyphNumber) const;
    std::optional<std::int64_t> glyphNumberForName(const std::string& name) const;

    // Stored names that ran past the table's end and were dropped.
    std::int64_t droppedNames = 0;

private:
    std::vector<std::int64_t> glyphNameIndex_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::int64_t> lookup_;
};

struct TtfSbixTable {
    struct Strike {
        struct GlyphPointer {
            std::int64_t glyphNumber = 0;
            // Of the glyph's data record, from the start of the sbix table.
            std::int64_t offset = 0;
            // Of the record, its 8-byte header included.
            std::int64_t length = 0;

            // The image bytes: offset + 8 ..< offset + length.
            std::pair<std::int64_t, std::int64_t> rangeInt() const {
                return {offset + 8, offset + length};
            }
            // The graphic type: offset + 4 ..< offset + 8.
            std::pair<std::int64_t, std::int64_t> rangeInt_fourCharCode() const {
                return {offset + 4, offset + 8};
            }
            // "GlyphPointer(glyphNumber:7, 120 bytes @ offset 400)".
            std::string description() const;
            friend bool operator==(const GlyphPointer&, const GlyphPointer&) = default;
        };

        std::uint32_t strikeOffset = 0;
        std::uint16_t ppem = 0;
        std::uint16_t resolution = 0;
        // By glyph number, one per glyph of the font; empty where the strike has no data.
        std::vector<std::optional<GlyphPointer>> glyphPointers;

        std::int64_t numGlyphs() const { return static_cast<std::int64_t>(glyphPointers.size()); }
        std::vector<GlyphPointer> glyphPointers_nonZeroLength() const;
        std::int64_t totalBytes() const;
        bool hasGlyph(std::int64_t glyphNumber) const;
        std::optional<GlyphPointer> glyphPointerForGlyphNumber(std::int64_t glyphNumber) const;
        // "Strike(strikeOffset:16, ppem:20, resolution:72, glyphPositions.count=30)".
        std::string description() const;
    };

    std::uint16_t version = 0;
    std::uint32_t numStrikes = 0;
    std::vector<std::uint32_t> strikeOffsets;
    std::vector<Strike> strikes;
    // Glyph records that run backwards, lie outside the table or are shorter than their
    // 8-byte header, over all strikes.
    std::int64_t droppedGlyphRecords = 0;

    std::vector<std::int64_t> ppems() const;
};

} // namespace emojis
