/*
 * Turns the raw tables of an emoji font into an AppleColorEmojis bundle. Control enters at
 * process, which makes a font from a descriptor, copies out five tables by tag and gives each to
 * its own parser; the glyph count read from maxp sets how many offsets the sbix parser expects in
 * a strike. Damage that makes a table unusable is thrown as FontTableError and caught in process,
 * while damage to single records is counted in the parsed table and logged there, where the file's
 * name is known. The parsers share no state and can be called alone with a table's bytes.
 */
#include "emojis/sources/AppleEmojiFontParsers.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/foundation/ByteCountFormatter.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/values/DataTolvane.hpp"
#include "tolvane/values/SequenceRendering.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace emojis {

namespace {

// A function-local static is built at the first call, once even with several threads, so it does
// not depend on the initialisation order of other source files.
const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AppleEmojiFontParsers");
    return log;
}

const plat::Logger& descriptorLogger() {
    static const plat::Logger log = emojisLogger("CTFontDescriptor");
    return log;
}

// Seconds from 1904-01-01 to 2001-01-01, the start of the font's clock and of ours.
constexpr double secondsFrom1904To2001 = 3061152000.0;

// Reads one big-endian field and turns a read outside the table into a FontTableError that names
// table, field and offset. It suits places where no earlier length check covers the field; where
// one does, the parsers dereference the load directly.
template <class T>
T read(const plat::Data& data, std::int64_t offset, const char* table, const char* field) {
    const auto value = tz::load_unaligned_bigEndian<T>(data, offset);
    if (!value)
        throw FontTableError(table, std::string(field) + " at byte " + std::to_string(offset) +
                                        " lies outside the table's " +
                                        std::to_string(data.count()) + " bytes");
    return *value;
}

// Tells whether count bytes from offset lie within the data. The count is compared with what
// remains after offset, because offset + count could overflow. With 100 bytes, offset 96 and count
// 4 fit and count 5 does not; offset 100 fits only with count 0.
bool fits(const plat::Data& data, std::int64_t offset, std::int64_t count) {
    return offset >= 0 && count >= 0 && offset <= static_cast<std::int64_t>(data.count()) &&
           count <= static_cast<std::int64_t>(data.count()) - offset;
}

// Names a font in log lines: the file's path if there is one, else the family. The face index is
// added only above 0, so the first face of a collection reads like a single-face file.
std::string fontLabel(const plat::CTFontDescriptor& face) {
    std::string label = face.url() ? face.url()->path() : face.family();
    if (face.faceIndex() > 0)
        label += " (face " + std::to_string(face.faceIndex()) + ")";
    return label;
}

} // namespace

// An attribute the descriptor lacks leaves its member at the default: no url, an empty name, size
// -1.
CTFontDescriptorSwift::CTFontDescriptorSwift(const plat::CTFontDescriptor& fd) {
    if (const auto value = plat::CTFontDescriptorCopyAttribute(fd, plat::kCTFontURLAttribute))
        url = std::get<plat::URL>(*value);
    if (const auto value =
            plat::CTFontDescriptorCopyAttribute(fd, plat::kCTFontDisplayNameAttribute))
        name = std::get<std::string>(*value);
    if (const auto value = plat::CTFontDescriptorCopyAttribute(fd, plat::kCTFontSizeAttribute)) {
        const double number = std::get<double>(*value);
        // Only a finite whole number is converted: 40.0 gives 40, while 12.5 leaves -1. The bound
        // of 9.0e18 lies below the largest std::int64_t, about 9.22e18, since casting a double
        // beyond that range is undefined behaviour.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e18)
            size = static_cast<std::int64_t>(number);
    }
}

std::string CTFontDescriptorSwift::description() const {
    return "CTFontDescriptorSwift(name:" + name + ", size:" + std::to_string(size) + ", path:\"" +
           (url ? url->path() : std::string()) + "\")";
}

namespace ctFontDescriptor {

const plat::CTFontDescriptor& appleColorEmoji() {
    static const plat::CTFontDescriptor descriptor =
        plat::CTFontDescriptorCreateWithNameAndSize("Apple Color Emoji", 40.0);
    return descriptor;
}

std::optional<plat::CTFontDescriptor> from(const plat::URL& fileURL) {
    const auto descriptors = plat::CTFontManagerCreateFontDescriptorsFromURL(fileURL);
    if (descriptors.empty()) {
        // A file that does not exist yields nullopt without a log line; only one that is there and
        // gives no descriptors is reported.
        if (tz::fileExists(*tz::Fm(), fileURL))
            descriptorLogger().error("☢️ %{public}s holds no font that can be read.",
                                     fileURL.path());
        return std::nullopt;
    }
    // The rendered lines are joined into one string so that the whole list is a single log entry.
    std::string rendered;
    for (const auto& line :
         tz::tzRender(descriptors, std::string("Font Descriptors"), true, std::nullopt))
        rendered += (rendered.empty() ? "" : "\n") + line;
    descriptorLogger().error("%s", rendered);
    // Of a collection the second face is the emoji face; a single face is taken as it is.
    return descriptors.size() >= 2 ? descriptors[1] : descriptors[0];
}

} // namespace ctFontDescriptor

// Gives either a complete bundle or nullopt. Only FontTableError is caught, so an exception of
// another type passes to the caller.
std::optional<AppleColorEmojis>
AppleEmojiFontParsers::process(const plat::CTFontDescriptor& fontDescriptor) {
    // The check spares building the description string when info lines are not logged.
    if (logger().isEnabled(plat::LogLevel::info))
        logger().info("Processing %s", CTFontDescriptorSwift(fontDescriptor).description());

    const auto font = plat::CTFontCreateWithFontDescriptor(fontDescriptor, 0.0, nullptr);
    if (!font) {
        // A descriptor that is not a face asked for a family by name, and not finding one is
        // logged as a notice; a given face that cannot be read is an error.
        if (!fontDescriptor.isFace())
            logger().notice("No \"%{public}s\" font with an sbix table is installed.",
                            fontDescriptor.family());
        else
            logger().error(
                "☢️ Cannot read the emoji font %{public}s: it has no table directory "
                "that lies within the file.",
                fontLabel(fontDescriptor));
        return std::nullopt;
    }
    const auto graphicsFont = plat::CTFontCopyGraphicsFont(font, nullptr);
    // The label comes from the font that was made, not from the descriptor passed in, which may
    // name only a family.
    const std::string file = fontLabel(font->face());
    // Throws when the font lacks the table, so it has to be called inside the try block below. The
    // tag passed in also names the table in the error.
    const auto table = [&](const char* tag) {
        auto bytes = plat::CGFontCopyTableForTag(graphicsFont, tz::fourCharCode(tag));
        if (!bytes)
            throw FontTableError(tag, "missing");
        return std::move(*bytes);
    };

    try {
        const TtfHeadTable head = parseHeadTable(table("head"));
        TtfNameTable name = parseNameTable(table("name"));
        // maxp has to be parsed before sbix, because the length of a strike's offset array follows
        // from numGlyphs.
        const TtfMaxpTable maxp = parseMaxpTable(table("maxp"));
        TtfPostTable post = parsePostTable(table("post"));
        // The sbix bytes are kept and handed to the bundle along with the parsed table: glyph
        // pointers hold only offsets and lengths into these bytes, so without them no image could
        // be read.
        auto sbixData = std::make_shared<const plat::Data>(table("sbix"));
        TtfSbixTable sbix = parseSbixTable(*sbixData, maxp.numGlyphs);

        // Skipped or dropped records do not stop the reading. The parsers count them, and each
        // table concerned gets one line here however many records were lost.
        if (name.skippedRecords > 0)
            logger().error(
                "☢️ %{public}s: \"name\" table: skipped %ld records that lie outside "
                "the table.",
                file, name.skippedRecords);
        if (post.droppedNames > 0)
            logger().error(
                "☢️ %{public}s: \"post\" table: dropped %ld glyph names that run past "
                "the table's end.",
                file, post.droppedNames);
        if (sbix.droppedGlyphRecords > 0)
            logger().error("☢️ %{public}s: \"sbix\" table: dropped %ld glyph records that run "
                           "backwards, lie outside the table or are shorter than their 8-byte "
                           "header.",
                           file, sbix.droppedGlyphRecords);
        // Counts the strikes of each size, because a lookup by pixels per em cannot tell two equal
        // ones apart. Strikes of 20, 40 and 40 give one line, for 40 with count 2.
        std::map<std::uint16_t, std::int64_t> strikesPerPpem;
        for (const auto& strike : sbix.strikes)
            ++strikesPerPpem[strike.ppem];
        for (const auto& [ppem, count] : strikesPerPpem)
            if (count > 1)
                logger().error(
                    "☢️ %{public}s: \"sbix\" table: %ld strikes of %hu pixels per em; "
                    "the first is used.",
                    file, count, ppem);

        // Of the two dates in head only the modification date enters the bundle; the creation date
        // is just logged.
        return AppleColorEmojis(head.modificationDate, std::move(name), maxp.numGlyphs,
                                std::move(sbix), std::move(sbixData), std::move(post));
    } catch (const FontTableError& error) {
        logger().error("☢️ Cannot read the emoji font %{public}s: %{public}s", file,
                       error.what());
        return std::nullopt;
    }
}

TtfHeadTable AppleEmojiFontParsers::parseHeadTable(const plat::Data& data) {
    logger().info("\"head\" header data = %s", std::to_string(data.count()) + " bytes");
    // The magic number is checked before the length, so a table under 16 bytes is reported as
    // lacking it, and one of 16 to 35 bytes with the right number as too short.
    const auto magic = tz::load_unaligned_bigEndian<std::uint32_t>(data, 12);
    if (!magic || *magic != 0x5F0F3CF5)
        throw FontTableError("head", "missing 0x5F0F_3CF5");
    // 36 is the end of the last field read: the modification date starts at byte 28 and takes 8
    // bytes.
    if (data.count() < 36)
        throw FontTableError("head", "shorter than 36 bytes");
    // Font dates count seconds from 1904, so a stored 3061152000 becomes 0, the start of 2001;
    // smaller values become negative and stand for earlier dates.
    const auto date = [&](std::int64_t offset) {
        const auto seconds = read<std::int64_t>(data, offset, "head", "time");
        return plat::Date{static_cast<double>(seconds) - secondsFrom1904To2001};
    };
    TtfHeadTable head;
    head.creationDate = date(20);
    logger().info("Creation Date = %s", plat::describe(head.creationDate));
    head.modificationDate = date(28);
    logger().info("Modification Date = %s", plat::describe(head.modificationDate));
    return head;
}

TtfNameTable AppleEmojiFontParsers::parseNameTable(const plat::Data& data) {
    TtfNameTable table;
    // A table too short for its 6-byte header counts as one skipped record, so that process still
    // logs something although the number of records is unknown.
    const auto count = tz::load_unaligned_bigEndian<std::uint16_t>(data, 2);
    if (!count || data.count() < 6) {
        table.skippedRecords = 1;
        return table;
    }
    const std::int64_t storage = 6 + TtfNameTable::nameRecordLength * *count;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::int64_t record = 6 + TtfNameTable::nameRecordLength * i;
        // Records follow one another without gaps, so once one does not fit, none after it can.
        // With a count of 5 and a misfit at i = 3, the 2 remaining records are added and the loop
        // ends.
        if (!fits(data, record, TtfNameTable::nameRecordLength)) {
            table.skippedRecords += *count - i;
            break;
        }
        // Dereferences without a test of its own; the fits check on the whole record has to come
        // first.
        const auto field = [&](std::int64_t at) {
            return *tz::load_unaligned_bigEndian<std::uint16_t>(data, record + at);
        };
        const std::uint16_t languageID = field(4);
        const auto key = TtfNameTable::keyForNameID(field(6));
        // Records in another language or with a name ID that has no key are passed over on purpose
        // and are not counted as skipped.
        if (languageID != 0 || !key)
            continue;
        const std::int64_t length = field(8);
        const std::int64_t start = storage + field(10);
        // Length and start come from the font, so they are checked before subspan, which has
        // undefined behaviour for a range outside the span. Here only this record is lost, as the
        // next one may still be whole.
        if (!fits(data, start, length)) {
            ++table.skippedRecords;
            continue;
        }
        std::string text = plat::unicode::decodeMacRoman(
            data.span().subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
        // Removes a single leading dot: ".Name" is stored as "Name", "..Name" as ".Name".
        if (text.starts_with("."))
            text.erase(0, 1);
        // When several records map to the same key, the last one in the table wins.
        table.dict[*key] = std::move(text);
    }
    return table;
}

TtfMaxpTable AppleEmojiFontParsers::parseMaxpTable(const plat::Data& data) {
    // numGlyphs occupies bytes 4 and 5, hence the minimum of 6.
    if (data.count() < 6)
        throw FontTableError("maxp", "shorter than 6 bytes");
    TtfMaxpTable maxp;
    maxp.numGlyphs = read<std::uint16_t>(data, 4, "maxp", "numGlyphs");
    logger().info("Number of Glypths: %hu", maxp.numGlyphs);
    return maxp;
}

TtfPostTable AppleEmojiFontParsers::parsePostTable(const plat::Data& data) {
    const auto major = tz::load_unaligned_bigEndian<std::uint16_t>(data, 0);
    const auto minor = tz::load_unaligned_bigEndian<std::uint16_t>(data, 2);
    // On a table too short for its version the optionals are empty and compare unequal to any
    // number, so it falls through to the length check below and throws there.
    if (major == 3 && minor == 0) {
        logger().info("POST table of format 3.0 holds no glyph names.");
        return TtfPostTable({}, {});
    }
    const auto numGlyphs = tz::load_unaligned_bigEndian<std::uint16_t>(data, 32);
    // Checks the whole index array at once, which lets the loop below dereference each load. With
    // 10 glyphs the table needs 34 + 20 = 54 bytes.
    if (!numGlyphs || !fits(data, 34, 2 * std::int64_t{*numGlyphs}))
        throw FontTableError("post", "shorter than its glyph name index (34 + 2 × numGlyphs "
                                     "bytes)");
    std::vector<std::int64_t> glyphNameIndex(*numGlyphs);
    for (std::int64_t g = 0; g < *numGlyphs; ++g)
        glyphNameIndex[static_cast<std::size_t>(g)] =
            *tz::load_unaligned_bigEndian<std::uint16_t>(data, 34 + 2 * g);

    std::vector<std::string> names;
    std::int64_t dropped = 0;
    std::int64_t position = 34 + 2 * std::int64_t{*numGlyphs};
    const auto end = static_cast<std::int64_t>(data.count());
    // Names are stored back to back, each as a length byte followed by that many characters. A
    // length of 5 at byte 100 puts the next length byte at 106. The list ends at the table's end
    // or at a zero length.
    while (position < end) {
        const std::int64_t length = data[static_cast<std::size_t>(position)];
        if (length == 0)
            break;
        if (!fits(data, position + 1, length)) {
            // A name that runs past the end also hides where another would start, so reading stops
            // and the count is at most 1. Names read before it are kept.
            ++dropped;
            break;
        }
        names.push_back(plat::unicode::decodeLatin1(data.span().subspan(
            static_cast<std::size_t>(position + 1), static_cast<std::size_t>(length))));
        position += 1 + length;
    }
    logger().info("POST table for %hu numberOfGlyphs and %ld in this table defined names.",
                  *numGlyphs, static_cast<std::int64_t>(names.size()));
    TtfPostTable post(std::move(glyphNameIndex), std::move(names));
    post.droppedNames = dropped;
    return post;
}

namespace {

// Every strike is a record of its own: its header and glyph offsets take bytes of the table no
// other strike or the table's header takes. Strikes sharing bytes would let a small file list
// one strike thousands of times, each costing the memory of a whole strike; apart, they cost
// at most a few times the table's size together.
void refuseOverlappingStrikes(const std::vector<std::uint32_t>& offsets, std::int64_t length) {
    // Sorts a copy that carries each strike's index, so the caller's order stays as it was and
    // errors can name a strike by its place in the table. As all strikes have the same length,
    // comparing neighbours in sorted order finds every overlap.
    std::vector<std::pair<std::int64_t, std::size_t>> byOffset;
    byOffset.reserve(offsets.size());
    for (std::size_t s = 0; s < offsets.size(); ++s)
        byOffset.emplace_back(offsets[s], s);
    std::sort(byOffset.begin(), byOffset.end());
    // The table's header is 8 bytes plus 4 for each strike offset: with 3 strikes, none may start
    // before byte 20. Only the lowest offset needs the test.
    const std::int64_t header = 8 + 4 * static_cast<std::int64_t>(offsets.size());
    if (!byOffset.empty() && byOffset.front().first < header)
        throw FontTableError("sbix", "strike " + std::to_string(byOffset.front().second) +
                                         " at byte " + std::to_string(byOffset.front().first) +
                                         " lies in the table's header of " +
                                         std::to_string(header) + " bytes");
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        const auto& [previous, first] = byOffset[i - 1];
        const auto& [offset, second] = byOffset[i];
        if (offset == previous)
            throw FontTableError("sbix", "strikes " + std::to_string(std::min(first, second)) +
                                             " and " + std::to_string(std::max(first, second)) +
                                             " share the offset " + std::to_string(offset));
        // Strikes may touch but not overlap. With 3 glyphs the length is 4 + 4 × 4 = 20, so after
        // a strike at byte 100 the next may start at 120 but not at 119.
        if (offset < previous + length)
            throw FontTableError("sbix", "strike " + std::to_string(second) + " at byte " +
                                             std::to_string(offset) + " overlaps strike " +
                                             std::to_string(first) + " at byte " +
                                             std::to_string(previous));
    }
}

} // namespace

// Works in two passes: all strike offsets are checked first, and only then is memory taken for
// glyph pointers. A bad strike therefore rejects the table, while a bad glyph record is only
// counted and left without a pointer.
TtfSbixTable AppleEmojiFontParsers::parseSbixTable(const plat::Data& data,
                                                   std::uint16_t numGlyphs) {
    TtfSbixTable sbix;
    if (data.count() < 8)
        throw FontTableError("sbix", "shorter than its 8-byte header");
    sbix.version = *tz::load_unaligned_bigEndian<std::uint16_t>(data, 0);
    logger().notice("Parsing Sbix Table of Version %hu for %hu number of glyphs.", sbix.version,
                    numGlyphs);
    sbix.numStrikes = *tz::load_unaligned_bigEndian<std::uint32_t>(data, 4);
    // Must precede the reserve below: numStrikes is a 32-bit value from the font, and this check
    // limits it to what the table's bytes can hold.
    if (!fits(data, 8, 4 * std::int64_t{sbix.numStrikes}))
        throw FontTableError("sbix", "the offsets of its " + std::to_string(sbix.numStrikes) +
                                         " strikes lie outside the table's " +
                                         std::to_string(data.count()) + " bytes");
    sbix.strikeOffsets.reserve(sbix.numStrikes);
    for (std::int64_t i = 0; i < sbix.numStrikes; ++i)
        sbix.strikeOffsets.push_back(*tz::load_unaligned_bigEndian<std::uint32_t>(data, 8 + 4 * i));

    plat::ByteCountFormatter formatter(plat::ByteCountFormatter::useAll,
                                       plat::ByteCountFormatter::CountStyle::file, false);
    formatter.includesActualByteCount = true;
    logger().notice("Sbix Data Size: %s",
                    formatter.string(static_cast<std::int64_t>(data.count())));
    logger().debug("numStrikes = %u", sbix.numStrikes);

    // A strike stores one offset more than there are glyphs, because a glyph's length is the
    // distance to the next offset and the last glyph needs an end too. 3 glyphs take 4 offsets, 16
    // bytes.
    const std::int64_t offsetsLength = 4 * (std::int64_t{numGlyphs} + 1);
    for (std::size_t s = 0; s < sbix.strikeOffsets.size(); ++s) {
        const std::int64_t p = sbix.strikeOffsets[s];
        if (!fits(data, p, 4 + offsetsLength))
            throw FontTableError("sbix", "strike " + std::to_string(s) + " at byte " +
                                             std::to_string(p) +
                                             ": its glyph offsets lie outside the table's " +
                                             std::to_string(data.count()) + " bytes");
    }
    // Has to run before the next loop, which allocates numGlyphs pointers for each strike.
    refuseOverlappingStrikes(sbix.strikeOffsets, 4 + offsetsLength);
    for (std::size_t s = 0; s < sbix.strikeOffsets.size(); ++s) {
        const std::int64_t p = sbix.strikeOffsets[s];
        TtfSbixTable::Strike strike;
        strike.strikeOffset = sbix.strikeOffsets[s];
        strike.ppem = *tz::load_unaligned_bigEndian<std::uint16_t>(data, p);
        strike.resolution = *tz::load_unaligned_bigEndian<std::uint16_t>(data, p + 2);
        strike.glyphPointers.resize(numGlyphs);
        // a is where glyph i starts and b where it ends, both counted from the strike's start p.
        // With p = 100, a = 40 and b = 60, the pointer names byte 140 of the table and a length of
        // 20.
        std::int64_t a = *tz::load_unaligned_bigEndian<std::uint32_t>(data, p + 4);
        for (std::int64_t i = 0; i < numGlyphs; ++i) {
            const std::int64_t b =
                *tz::load_unaligned_bigEndian<std::uint32_t>(data, p + 8 + 4 * i);
            if (b == a) {
                // Equal offsets mean a glyph without an image, which is normal and not counted as
                // dropped. The test on i only limits the debug lines.
                if (i > 75)
                    logger().debug("ppem %hu: glyphNumber=%ld: no glyph length", strike.ppem, i);
            } else if (b < a || !fits(data, p + a, b - a) || b - a < 8) {
                // The pointer stays as resize made it, so the other glyphs keep their positions in
                // the vector.
                ++sbix.droppedGlyphRecords;
            } else {
                strike.glyphPointers[static_cast<std::size_t>(i)] =
                    TtfSbixTable::Strike::GlyphPointer{i, p + a, b - a};
            }
            // Moves on after a dropped record too, so each pair of offsets is judged by itself.
            // Offsets 40, 20, 60 drop the first glyph for running backwards, yet keep the second
            // with 40 bytes if they lie within the table.
            a = b;
        }
        // Strikes keep the order of the table's offsets, not that of their sizes.
        sbix.strikes.push_back(std::move(strike));
    }

    std::string ppems = "[";
    // The string already holds "[", so a size above 1 means that a number precedes and a comma is
    // due.
    for (const auto ppem : sbix.ppems())
        ppems += (ppems.size() > 1 ? ", " : "") + std::to_string(ppem);
    logger().notice("Ppems: %s", ppems + "]");
    for (const auto& strike : sbix.strikes)
        logger().debug("    PPEM %hu: %ld of %ld are non-zero-length pngs.", strike.ppem,
                       static_cast<std::int64_t>(strike.glyphPointers_nonZeroLength().size()),
                       strike.numGlyphs());
    return sbix;
}

} // namespace emojis
