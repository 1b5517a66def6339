/*
 * Serves image bytes out of the raw sbix table held in memory. A request by name is resolved to a
 * glyph number, the number to a record in a strike, and the record to a checked byte range; a step
 * that fails logs an error and gives none. No method changes the object after construction, and
 * copies share the sbix bytes.
 */
#include "emojis/sources/AppleColorEmojis.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/values/DataTolvane.hpp"
#include "tolvane/values/SequenceRendering.hpp"

#include <map>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AppleColorEmojis");
    return log;
}

} // namespace

// Null bytes become an empty buffer, so the accessors can dereference without a check. When there
// is no strike, no name counts as having an image.
AppleColorEmojis::AppleColorEmojis(plat::Date modificationDate, TtfNameTable nameTable,
                                   std::int64_t numGlyphs, TtfSbixTable sbix,
                                   std::shared_ptr<const plat::Data> sbixData, TtfPostTable post)
    : modificationDate_(modificationDate)
    , numGlyphs_(numGlyphs)
    , nameTable_(std::move(nameTable))
    , sbix_(std::move(sbix))
    , sbixData_(sbixData ? std::move(sbixData) : std::make_shared<const plat::Data>())
    , post_(std::move(post)) {
    if (sbix_.strikes.empty())
        return;
    const auto& first = sbix_.strikes.front();
    for (const auto& name : post_.names()) {
        const auto glyph = post_.glyphNumberForName(name);
        if (glyph && first.hasGlyph(*glyph))
            namesWithImage_.push_back(name);
    }
}

std::optional<plat::Data>
AppleColorEmojis::dataFor(const TtfSbixTable::Strike::GlyphPointer& gp) const {
    const std::int64_t count = sbixData_count();
    // The length is compared with what is left after the offset, since offset + length could
    // overflow. With 100 bytes and offset 90, a length of 10 passes and 12 fails.
    if (gp.length < 8 || gp.offset < 0 || gp.offset > count || gp.length > count - gp.offset) {
        logger().error("☢️ %s lies outside the sbix table's %ld bytes or is shorter than its "
                       "8-byte header.",
                       gp.description(), count);
        return std::nullopt;
    }
    const auto [start, end] = gp.rangeInt();
    return sbixData_->subdata(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
}

std::optional<plat::Data> AppleColorEmojis::dataFor(std::int64_t ppem,
                                                    std::string_view andName) const {
    const auto glyph = post_.glyphNumberForName(std::string(andName));
    if (!glyph) {
        logger().error("Cannot lookup index for name %s.", "\"" + std::string(andName) + "\"");
        return std::nullopt;
    }
    return dataFor_forPpem(ppem, *glyph);
}

std::optional<plat::Data> AppleColorEmojis::dataFor_forPpem(std::int64_t forPpem,
                                                            std::int64_t atGlyphNumber) const {
    const TtfSbixTable::Strike* strike = nullptr;
    for (const auto& candidate : sbix_.strikes)
        if (candidate.ppem == forPpem) {
            strike = &candidate;
            break;
        }
    if (!strike) {
        logger().error("No strike with ppem %ld found.", forPpem);
        return std::nullopt;
    }
    // Checked while still signed: a negative number would become a huge index in the conversion
    // below.
    if (atGlyphNumber < 0 || atGlyphNumber >= strike->numGlyphs()) {
        logger().error("Index %ld out of bounds.", atGlyphNumber);
        return std::nullopt;
    }
    // The slots are indexed by glyph number; an empty one means that this strike has no record for
    // the glyph.
    const auto& pointer = strike->glyphPointers[static_cast<std::size_t>(atGlyphNumber)];
    if (!pointer) {
        logger().error("Index %ld in %ld: Glyph empty.", atGlyphNumber, forPpem);
        return std::nullopt;
    }
    return dataFor(*pointer);
}

void AppleColorEmojis::printAnalysis(const plat::URL& intoDirectory) const {
    tz::tzPrind(post_.names(), std::string("Glyph names"));
    for (const auto& strike : sbix_.strikes) {
        // An ordered map, so the types are listed in the same order on each run.
        std::map<std::string, std::int64_t> types;
        std::optional<TtfSbixTable::Strike::GlyphPointer> largest;
        for (const auto& pointer : strike.glyphPointers_nonZeroLength()) {
            const auto code = tz::load_unaligned_bigEndian<std::uint32_t>(
                *sbixData_, pointer.rangeInt_fourCharCode().first);
            ++types[code ? tz::fourCharCodeString(*code) : "????"];
            // Strictly greater, so the first of several equally long records is kept.
            if (!largest || pointer.length > largest->length)
                largest = pointer;
        }
        std::vector<std::string> lines;
        for (const auto& [type, count] : types)
            lines.push_back(type + ": " + std::to_string(count));
        tz::tzPrind(lines, "Graphic types of " + strike.description());
        if (!largest)
            continue;
        const auto bytes = dataFor(*largest);
        if (!bytes)
            continue;
        const plat::URL file =
            intoDirectory.appendingPathComponent(std::to_string(strike.ppem) + ".png", false);
        // A failed write is logged and the loop goes on with the remaining strikes.
        try {
            plat::writeData(*bytes, file, true);
        } catch (const plat::FileError& error) {
            logger().error("Cannot write %s: %s", file.path(), error.what());
        }
    }
}

} // namespace emojis
