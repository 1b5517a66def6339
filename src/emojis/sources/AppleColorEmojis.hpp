#pragma once
// The parsed tables of one emoji font with the raw bytes of its sbix table: which glyphs carry
// a bitmap and the bytes of any glyph's image in any strike. The sbix bytes hold every bitmap
// of every strike; they are one immutable buffer that every copy shares, and a glyph's bytes
// are copied out only when asked for. Images are handed out as stored, whatever their graphic
// type.

#include "emojis/sources/TrueTypeTables.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class AppleColorEmojis {
public:
    // A null sbixData is taken as empty bytes.
    AppleColorEmojis(plat::Date modificationDate, TtfNameTable nameTable, std::int64_t numGlyphs,
                     TtfSbixTable sbix, std::shared_ptr<const plat::Data> sbixData,
                     TtfPostTable post);

    plat::Date modificationDate() const { return modificationDate_; }
    std::int64_t numGlyphs() const { return numGlyphs_; }
    const TtfNameTable& nameTable() const { return nameTable_; }
    const TtfSbixTable& sbix() const { return sbix_; }
    const plat::Data& sbixData() const { return *sbixData_; }
    const std::shared_ptr<const plat::Data>& sharedSbixData() const { return sbixData_; }
    const TtfPostTable& post() const { return post_; }
    // The stored post names, in table order, whose glyph has a record in the first strike.
    const std::vector<std::string>& post_names_thatHaveImage() const { return namesWithImage_; }

    std::int64_t numGlyphs_withImage() const {
        return static_cast<std::int64_t>(namesWithImage_.size());
    }
    std::vector<std::int64_t> ppems() const { return sbix_.ppems(); }
    const std::vector<std::string>& post_names() const { return post_.names(); }
    std::int64_t sbixData_count() const { return static_cast<std::int64_t>(sbixData_->count()); }

    // The record's bytes after its 8-byte header; none (with an error line) for a pointer
    // whose record is shorter than its header or lies outside the sbix bytes.
    std::optional<plat::Data> dataFor(const TtfSbixTable::Strike::GlyphPointer& gp) const;
    // The bytes of the named glyph in the first strike of that size (error lines when there is
    // none).
    std::optional<plat::Data> dataFor(std::int64_t ppem, std::string_view andName) const;
    std::optional<plat::Data> dataFor_forPpem(std::int64_t forPpem,
                                              std::int64_t atGlyphNumber) const;

    // A developer's look at the font: prints the glyph names and the graphic types of every
    // strike's records, and writes each strike's largest image as "<ppem>.png" into the folder.
    void printAnalysis(const plat::URL& intoDirectory) const;

private:
    plat::Date modificationDate_;
    std::int64_t numGlyphs_;
    TtfNameTable nameTable_;
    TtfSbixTable sbix_;
    std::shared_ptr<const plat::Data> sbixData_;
    TtfPostTable post_;
    std::vector<std::string> namesWithImage_;
};

} // namespace emojis
