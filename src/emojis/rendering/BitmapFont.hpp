#pragma once
// A pixel font: letters as one-bit grids keyed by Unicode scalar value, stored as JSON, one
// font per file. Reading a file's header leaves the letters out; setupFontData() loads them
// from the file later, once.
//
// File: an object with "name" (string), "height" (number, or a boolean counting 1 or 0) and
// "letters" (object), optionally "letterSpacing" and "lineSpacing" (numbers, 1 otherwise) and
// "hasLowercaseLetters" (only the JSON true counts). Each letter is keyed "0x" + hexadecimal
// digits of either case and holds the rows "line1" ... "line" + height, one user-perceived
// character per column, a space unlit and anything else lit; its width is line1's. The writer
// adds "char", which the reader ignores.
//
// Letters are parsed strictly: a letter that is not an object or has a bad key, a row missing,
// not a string or longer than "line1", or a height outside 1 ... 1000 rejects the whole font.

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/values/Matrix.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace emojis {

class BitmapFont {
public:
    using Letters = std::map<std::uint32_t, tz::Matrix<bool>>;

    // A font file is tens of kilobytes; one beyond this is refused as damaged.
    static constexpr std::uint64_t maximumFileSize = std::uint64_t{16} << 20;

    // A font in memory: code is the name lower-cased, no dataUrl.
    BitmapFont(std::string name, std::int64_t height, std::int64_t letterSpacing,
               std::int64_t lineSpacing, bool hasLowercaseLetters, Letters letters2Bitmaps);

    // init(contentsOf:): the header of the file, with dataUrl set and no letters; nothing when
    // the file cannot be read or is not a font.
    static std::optional<BitmapFont> fromContentsOf(const plat::URL& url);
    // Nothing (and no message) when the bytes are not a font; no dataUrl.
    static std::optional<BitmapFont> from(const plat::Data& jsonData, bool loadFontData);

    const std::string& name() const { return name_; }
    const std::string& code() const { return code_; }

    std::optional<tz::Matrix<bool>> operator[](std::uint32_t letter) const;
    bool fontLoaded() const { return !letters2Bitmaps.empty(); }
    // Loads the letters from dataUrl unless some are present (then only logs). Stops with
    // "font.dataUrl not set" without a file, "FontData corrupted at " + path when it cannot be
    // read or parsed.
    void setupFontData();

    // Column counts of the widest and narrowest letter; -1 without letters.
    std::int64_t maxWidth() const;
    std::int64_t minWidth() const;
    bool hasLettersAtoZinLowercase() const;

    // "BitmapFont(characterCount=193, height=12, name="BaseFontBold")".
    std::string description() const;
    nlohmann::ordered_json jsonRepresentation() const;

    std::int64_t height;
    std::int64_t letterSpacing;
    std::int64_t lineSpacing;
    bool hasLowercaseLetters;
    Letters letters2Bitmaps;
    std::optional<plat::URL> dataUrl;

    friend bool operator==(const BitmapFont&, const BitmapFont&) = default;

private:
    std::string name_;
    std::string code_;
};

} // namespace emojis
