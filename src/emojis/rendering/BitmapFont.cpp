/*
 * Reads bitmap fonts from JSON, holds their letters as Bool grids keyed by code point and writes
 * them back as JSON. Loading has two stages: fromContentsOf() takes just the descriptive members
 * and remembers the URL, then setupFontData() reads that file again and takes over the letters.
 * Both use from(), whose flag decides whether the letters are parsed. A damaged letter therefore
 * goes unnoticed in the first stage and stops the program in the second.
 */
#include "emojis/rendering/BitmapFont.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/JSONText.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/values/IntegerTexts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace emojis {

namespace {

using Json = nlohmann::ordered_json;

// A height past this is a damaged file, not a font: its letters would allocate without bound.
constexpr std::int64_t maximumHeight = 1000;

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("BitmapFont");
    return instance;
}

// A JSON number, or a Boolean as 1 or 0; a float is cut toward zero. Nothing for any other
// value and for a number outside Int's range.
std::optional<std::int64_t> integerOf(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Tested before the signed case because the JSON library also reports unsigned numbers as
    // integers; a value above the signed maximum would then be converted without a range check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The bounds are uneven because -2^63 fits into the signed type and 2^63 does not.
        // Converting a double outside them would be undefined behaviour. Truncation comes first,
        // so 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(d) || d >= 0x1p63 || d < -0x1p63)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// UInt32.from0xHex(string:): "0x" and at least one hexadecimal digit of either case, the
// value within 32 bits however many leading zeros it has.
std::optional<std::uint32_t> from0xHex(std::string_view string) {
    // Three characters are the least, which rules out a bare "0x". The x must be lower case,
    // unlike the digits.
    if (string.size() < 3 || string[0] != '0' || string[1] != 'x')
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : string.substr(2)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value entering a step is below 2^32 and the product
        // stays below 2^36, far from overflowing 64 bits. "0x000000000041" thus passes and gives
        // 65.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Rows count from 0 in the grid and from 1 in the file: row 0 is "line1".
std::string rowKey(std::int64_t row) {
    return "line" + plat::describe(row + 1);
}

// The first line sets the width of the letter. Later lines may be shorter, their missing cells
// staying false, but a longer or absent one rejects the letter. With height 2, "F F" and "F" give
// the rows true, false, true and true, false, false. Lines beyond the height are not looked at.
std::optional<tz::Matrix<bool>> letterFrom(const Json& letter, std::int64_t height) {
    const auto first = letter.find("line1");
    if (first == letter.end() || !first->is_string())
        return std::nullopt;
    // Characters are counted, not bytes, so a mark that takes several bytes in UTF-8 still fills
    // one cell.
    const auto width = static_cast<std::int64_t>(
        plat::unicode::characterCount(first->get_ref<const std::string&>()));
    tz::Matrix<bool> bitmap(width, height, false);
    for (std::int64_t r = 0; r < height; ++r) {
        const auto row = letter.find(rowKey(r));
        if (row == letter.end() || !row->is_string())
            return std::nullopt;
        const auto characters = plat::unicode::characters(row->get_ref<const std::string&>());
        if (static_cast<std::int64_t>(characters.size()) > width)
            return std::nullopt;
        // Whatever is not a single space sets the cell, an underscore included.
        for (std::size_t c = 0; c < characters.size(); ++c)
            bitmap.set({static_cast<std::int64_t>(c), r}, characters[c] != " ");
    }
    return bitmap;
}

} // namespace

// Members are initialised in the order the class declares them, so name_ must be declared before
// code_, which reads it. The name parameter has been moved from by then and cannot serve instead.
BitmapFont::BitmapFont(std::string name, std::int64_t height, std::int64_t letterSpacing,
                       std::int64_t lineSpacing, bool hasLowercaseLetters, Letters letters2Bitmaps)
    : height(height)
    , letterSpacing(letterSpacing)
    , lineSpacing(lineSpacing)
    , hasLowercaseLetters(hasLowercaseLetters)
    , letters2Bitmaps(std::move(letters2Bitmaps))
    , name_(std::move(name))
    , code_(plat::unicode::lowercased(name_)) {}

std::optional<BitmapFont> BitmapFont::fromContentsOf(const plat::URL& url) {
    plat::Data data;
    try {
        data = plat::readData(url, maximumFileSize);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto font = from(data, false);
    // The URL is recorded for setupFontData(), which cannot load the letters without it.
    if (font)
        font->dataUrl = url;
    return font;
}

// A string name, an integer height and a "letters" object are required; the other members fall
// back to defaults. With loadFontData false the contents of "letters" are not examined and the
// returned font has none.
std::optional<BitmapFont> BitmapFont::from(const plat::Data& jsonData, bool loadFontData) {
    const auto parsed = plat::parseJSONText<Json>(jsonData.asStringView());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& json = *parsed;
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string())
        return std::nullopt;
    const auto heightMember = json.find("height");
    if (heightMember == json.end())
        return std::nullopt;
    const auto height = integerOf(*heightMember);
    if (!height)
        return std::nullopt;
    const auto letters = json.find("letters");
    if (letters == json.end() || !letters->is_object())
        return std::nullopt;

    // Only a Boolean true counts; an absent member or one of another type, such as the number 1,
    // means false.
    const auto lowercase = json.find("hasLowercaseLetters");
    const bool hasLowercaseLetters =
        lowercase != json.end() && lowercase->is_boolean() && lowercase->get<bool>();
    // A missing or unusable value gives 1. The rules of integerOf() apply, so 2.7 gives 2 and
    // false gives 0.
    const auto spacing = [&json](const char* key) {
        const auto member = json.find(key);
        if (member == json.end())
            return std::int64_t{1};
        return integerOf(*member).value_or(1);
    };
    const std::int64_t letterSpacing = spacing("letterSpacing");
    const std::int64_t lineSpacing = spacing("lineSpacing");

    Letters letters2Bitmaps;
    if (loadFontData) {
        // The height sizes each letter's grid, so it is checked before the first one is allocated.
        // The first stage makes no grids and accepts any integer height.
        if (*height < 1 || *height > maximumHeight)
            return std::nullopt;
        for (const auto& [key, value] : letters->items()) {
            if (!value.is_object())
                return std::nullopt;
            const auto letter = from0xHex(key);
            if (!letter)
                return std::nullopt;
            auto bitmap = letterFrom(value, *height);
            if (!bitmap)
                return std::nullopt;
            // Different keys can name one letter, such as "0x41" and "0x0041"; the later one
            // replaces the earlier.
            letters2Bitmaps.insert_or_assign(*letter, std::move(*bitmap));
        }
    }
    return BitmapFont(name->get<std::string>(), *height, letterSpacing, lineSpacing,
                      hasLowercaseLetters, std::move(letters2Bitmaps));
}

// Returns a copy of the grid, so changing it leaves the font as it was. Before setupFontData() a
// font from fromContentsOf() has no letters to find.
std::optional<tz::Matrix<bool>> BitmapFont::operator[](std::uint32_t letter) const {
    const auto found = letters2Bitmaps.find(letter);
    if (found == letters2Bitmaps.end())
        return std::nullopt;
    return found->second;
}

// Calling it again after letters were loaded only logs a notice. An unset URL, an unreadable file
// or a parse failure stops the program.
void BitmapFont::setupFontData() {
    if (!letters2Bitmaps.empty()) {
        logger().notice("Data of font %{public}s already setup", code_);
        return;
    }
    if (!dataUrl)
        plat::fatalError("font.dataUrl not set");
    const std::string corrupted = "FontData corrupted at " + dataUrl->path();
    plat::Data data;
    try {
        data = plat::readData(*dataUrl, maximumFileSize);
    } catch (const std::exception&) {
        plat::fatalError(corrupted);
    }
    auto parsed = from(data, true);
    if (!parsed)
        plat::fatalError(corrupted);
    // Only the letters are taken over; name, height and spacings stay as read in the first stage,
    // even if the file has changed since.
    letters2Bitmaps = std::move(parsed->letters2Bitmaps);
}

std::int64_t BitmapFont::maxWidth() const {
    // The start value doubles as the answer for a font without letters, as widths are not
    // negative.
    std::int64_t widest = -1;
    for (const auto& [letter, bitmap] : letters2Bitmaps)
        widest = std::max(widest, bitmap.size().width);
    return widest;
}

std::int64_t BitmapFont::minWidth() const {
    // Needs its own test, unlike maxWidth(): the search starts at the largest integer, which would
    // otherwise be returned for a font without letters.
    if (letters2Bitmaps.empty())
        return -1;
    std::int64_t narrowest = std::numeric_limits<std::int64_t>::max();
    for (const auto& [letter, bitmap] : letters2Bitmaps)
        narrowest = std::min(narrowest, bitmap.size().width);
    return narrowest;
}

// Looks at the loaded letters and not at the hasLowercaseLetters flag, so it is false until the
// font data is set up.
bool BitmapFont::hasLettersAtoZinLowercase() const {
    for (std::uint32_t letter = 'a'; letter <= 'z'; ++letter)
        if (!letters2Bitmaps.contains(letter))
            return false;
    return true;
}

std::string BitmapFont::description() const {
    return "BitmapFont(characterCount=" + plat::describe(letters2Bitmaps.size()) +
           ", height=" + plat::describe(height) + ", name=\"" + name_ + "\")";
}

// Writes the form that from() reads. Only loaded letters are included, so a font still in its
// first stage gives an empty "letters" object.
nlohmann::ordered_json BitmapFont::jsonRepresentation() const {
    Json json = Json::object();
    json["name"] = name_;
    json["height"] = height;
    json["hasLowercaseLetters"] = hasLowercaseLetters;
    // A spacing of 1 is left out because from() assumes 1 for a missing member.
    if (lineSpacing != 1)
        json["lineSpacing"] = lineSpacing;
    if (letterSpacing != 1)
        json["letterSpacing"] = letterSpacing;
    Json letters = Json::object();
    for (const auto& [letter, bitmap] : letters2Bitmaps) {
        Json entry = Json::object();
        // For human readers only: letterFrom() takes no notice of "char", and the code point comes
        // from the key.
        entry["char"] = (letter >= 32 && letter <= 126) || letter == 0x2010
                            ? plat::unicode::fromScalar(char32_t(letter))
                            : tz::hex(letter);
        const tz::MatrixSize size = bitmap.size();
        for (std::int64_t r = 0; r < size.height; ++r) {
            std::string row;
            // Each row is written at full width, trailing spaces included, because letterFrom()
            // takes the width from the first line. An empty cell is written like a false one and
            // reads back as false.
            for (std::int64_t c = 0; c < size.width; ++c) {
                const auto& cell = bitmap.get({c, r});
                row += cell.value_or(false) ? 'F' : ' ';
            }
            entry[rowKey(r)] = std::move(row);
        }
        // The "0x" prefix is required by from0xHex() when the key is read back.
        letters["0x" + tz::radixString(letter, 16, false, 4)] = std::move(entry);
    }
    json["letters"] = std::move(letters);
    return json;
}

} // namespace emojis
