#pragma once
// Reads an emoji font's head, name, maxp, post and sbix tables through the platform's font
// machinery into an AppleColorEmojis bundle, and names the fonts to read: the installed
// "Apple Color Emoji" font, or a face of a font file.
//
// Any TrueType font or collection face with the five tables will do. A font that cannot be
// made, lacks a table or has a table whose header is damaged gives no bundle and one error
// line naming the file, the table and the check; dropped records give one line per table.

#include "emojis/sources/AppleColorEmojis.hpp"
#include "emojis/sources/TrueTypeTables.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CTFont.hpp"
#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace emojis {

// What the log says about a font descriptor.
struct CTFontDescriptorSwift {
    // Empty when the descriptor names no file (or a family that is not installed).
    std::optional<plat::URL> url;
    std::string name;
    // The size when it is a whole number, else -1.
    std::int64_t size = -1;

    explicit CTFontDescriptorSwift(const plat::CTFontDescriptor& fd);
    // "CTFontDescriptorSwift(name:N, size:40, path:"/f.ttc")".
    std::string description() const;
};

namespace ctFontDescriptor {

// The font named "Apple Color Emoji" at size 40, made once.
const plat::CTFontDescriptor& appleColorEmoji();

// The face of a font file to read: of a collection its second face, of a single-face file that
// face. None when the file holds no face FreeType can open (one error line when the file
// exists).
std::optional<plat::CTFontDescriptor> from(const plat::URL& fileURL);

} // namespace ctFontDescriptor

struct AppleEmojiFontParsers {
    AppleEmojiFontParsers() = delete;

    // None when the font cannot be read (see the header comment).
    static std::optional<AppleColorEmojis> process(const plat::CTFontDescriptor& fontDescriptor);

    // Each takes the bytes of one table and throws FontTableError for a damaged header.
    static TtfHeadTable parseHeadTable(const plat::Data& data);
    // Never throws: only diagnostics read the texts.
    static TtfNameTable parseNameTable(const plat::Data& data);
    static TtfMaxpTable parseMaxpTable(const plat::Data& data);
    // Format 3.0 has no names; every other version is read as 2.0.
    static TtfPostTable parsePostTable(const plat::Data& data);
    static TtfSbixTable parseSbixTable(const plat::Data& data, std::uint16_t numGlyphs);
};

} // namespace emojis
