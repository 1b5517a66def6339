#pragma once
// The emoji library's operations on grids: painting one-bit pictures (bitmap-font letters and
// texts, artworks) and rectangle outlines, block scaling, and the stored form of a grid.
//
// Providers: any sequence with begin() and end() whose elements convert to the grid's element
// type. Every call makes a fresh iterator, so an array starts again from its first element for
// every letter. A cell whose turn comes after the provider has run out is emptied.
//
// Stored grid: a JSON object with one member per row, "line" + the row number in decimal, at
// least three digits (line000, line001, ... line999, line1000), each a string of one
// user-perceived character per column. Reading is lenient where nothing is lost and strict
// where the file is damaged:
// - members whose key is not "line" + decimal digits are ignored (one log line);
// - the row count is one more than the largest row number, the width the longest row's
//   (so a one-row grid, which has no line001, reads back); shorter and missing rows stay empty;
// - a row that is not a string, a row number or width above 9999, or a character the element
//   type does not know rejects the grid with an error line;
// - when two keys name the same row (line5 and line005), the three-digit form is read.

#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/PersistableMatrixElement.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace emojis {

template <class P, class T>
concept ElementProvider = !std::convertible_to<const P&, const T&> && requires(const P& p) {
    { *std::begin(p) } -> std::convertible_to<T>;
    std::begin(p) != std::end(p);
};

namespace detail {

// The rows of a stored grid, each split into its characters; nothing when the file is not a
// JSON object or is damaged (logged).
struct StoredGridRows {
    std::vector<std::vector<std::string>> rows;
    std::int64_t width = 0;
};
std::optional<StoredGridRows> readStoredGridRows(const plat::Data& jsonData);
void logUnknownStoredCharacter(std::string_view character, std::int64_t row);
// line000, line001, ... line1000.
std::string storedRowKey(std::int64_t row);
// The two messages of a letter the font lacks, on standard output.
void printMissingLetter(int which, std::uint32_t letter);

template <class T, class Iterator, class Sentinel>
std::optional<T> nextElement(Iterator& it, const Sentinel& end) {
    if (it == end)
        return std::nullopt;
    std::optional<T> element{T(*it)};
    ++it;
    return element;
}

} // namespace detail

// Matrix.from(jsonData:).
template <PersistableElement T>
std::optional<tz::Matrix<T>> matrixFromJsonData(const plat::Data& jsonData) {
    auto stored = detail::readStoredGridRows(jsonData);
    if (!stored)
        return std::nullopt;
    const auto rowCount = static_cast<std::int64_t>(stored->rows.size());
    tz::Matrix<T> matrix(stored->width, rowCount, std::nullopt);
    for (std::int64_t r = 0; r < rowCount; ++r) {
        const auto& characters = stored->rows[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < characters.size(); ++c) {
            auto element =
                PersistableMatrixElement<T>::knownElementFromPersistElement(characters[c]);
            if (!element) {
                detail::logUnknownStoredCharacter(characters[c], r);
                return std::nullopt;
            }
            matrix.set({static_cast<std::int64_t>(c), r}, std::move(*element));
        }
    }
    return matrix;
}

template <PersistableElement T>
nlohmann::ordered_json jsonRepresentation(const tz::Matrix<T>& matrix) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    const tz::MatrixSize size = matrix.size();
    for (std::int64_t r = 0; r < size.height; ++r) {
        std::string row;
        for (std::int64_t c = 0; c < size.width; ++c) {
            const auto& cell = matrix.get({c, r});
            row += cell ? std::string(PersistableMatrixElement<T>::persitRepresentation(*cell))
                        : std::string(" ");
        }
        json[detail::storedRowKey(r)] = std::move(row);
    }
    return json;
}

// draw(letterBitmap:at:withElementProvider:): the lit cells of the bitmap, row by row, each
// taking the provider's next element; cells outside the grid are skipped and take none.
// Unlit and empty bitmap cells leave the grid unchanged.
template <class T, class Provider>
requires ElementProvider<Provider, T>
void draw(tz::Matrix<T>& matrix, const tz::Matrix<bool>& letterBitmap,
          const tz::MatrixCoordinate& at, const Provider& withElementProvider) {
    auto it = std::begin(withElementProvider);
    const auto end = std::end(withElementProvider);
    const tz::MatrixSize size = letterBitmap.size();
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x) {
            const tz::MatrixCoordinate target = at + tz::MatrixCoordinate(x, y);
            if (!matrix.containsCoordinate(target))
                continue;
            if (letterBitmap.get({x, y}).value_or(false))
                matrix.set(target, detail::nextElement<T>(it, end));
        }
}

// draw(letterBitmap:at:withElement:).
template <class T>
void draw(tz::Matrix<T>& matrix, const tz::Matrix<bool>& letterBitmap,
          const tz::MatrixCoordinate& at, const std::type_identity_t<T>& withElement) {
    const tz::MatrixSize size = letterBitmap.size();
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x) {
            const tz::MatrixCoordinate target = at + tz::MatrixCoordinate(x, y);
            if (matrix.containsCoordinate(target) && letterBitmap.get({x, y}).value_or(false))
                matrix.set(target, withElement);
        }
}

// render(letter:inFont:at:fg:): a letter the font lacks prints "1 Can't find letter with code
// 0x..." and draws nothing.
template <class T, class Provider>
requires ElementProvider<Provider, T>
void render(tz::Matrix<T>& matrix, std::uint32_t letter, const BitmapFont& inFont,
            const tz::MatrixCoordinate& at, const Provider& fg) {
    const auto found = inFont.letters2Bitmaps.find(letter);
    if (found == inFont.letters2Bitmaps.end()) {
        detail::printMissingLetter(1, letter);
        return;
    }
    draw(matrix, found->second, at, fg);
}

// render(asciiString:inFont:at:fg:): letter by letter along the row of `at`, each advancing by
// its width plus the font's letter spacing. At the first letter the font lacks it prints
// "2 Can't find letter with code 0x..." and leaves the rest of the text unwritten.
template <class T, class Provider>
requires ElementProvider<Provider, T>
void render(tz::Matrix<T>& matrix, std::string_view asciiString, const BitmapFont& inFont,
            const tz::MatrixCoordinate& at, const Provider& fg) {
    std::int64_t x = at.x;
    for (const char32_t scalar : plat::unicode::scalars(asciiString)) {
        const auto found = inFont.letters2Bitmaps.find(std::uint32_t(scalar));
        if (found == inFont.letters2Bitmaps.end()) {
            detail::printMissingLetter(2, std::uint32_t(scalar));
            return;
        }
        draw(matrix, found->second, tz::MatrixCoordinate(x, at.y), fg);
        x = plat::checkedAdd(x, plat::checkedAdd(found->second.size().width, inFont.letterSpacing));
    }
}

namespace detail {

// The outline as one closed loop from (endColumn, startRow): the top row leftward, the left
// column downward, the bottom row rightward, the right column upward. Not clipped: a cell
// outside the grid stops the program. One-row and one-column rectangles write their cells
// twice.
template <class Write>
void walkOutline(const tz::MatrixRect& rect, Write&& write) {
    if (rect.startColumn > rect.endColumn || rect.startRow > rect.endRow)
        return;
    for (std::int64_t x = rect.endColumn; x >= rect.startColumn; --x)
        write(tz::MatrixCoordinate(x, rect.startRow));
    const bool inner = rect.startRow + 1 <= rect.endRow - 1;
    if (inner)
        for (std::int64_t y = rect.startRow + 1; y <= rect.endRow - 1; ++y)
            write(tz::MatrixCoordinate(rect.startColumn, y));
    for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
        write(tz::MatrixCoordinate(x, rect.endRow));
    if (inner)
        for (std::int64_t y = rect.endRow - 1; y >= rect.startRow + 1; --y)
            write(tz::MatrixCoordinate(rect.endColumn, y));
}

} // namespace detail

// draw(rect:withElementProvider:).
template <class T, class Provider>
requires ElementProvider<Provider, T>
void draw(tz::Matrix<T>& matrix, const tz::MatrixRect& rect, const Provider& withElementProvider) {
    auto it = std::begin(withElementProvider);
    const auto end = std::end(withElementProvider);
    detail::walkOutline(rect, [&](const tz::MatrixCoordinate& cell) {
        matrix.set(cell, detail::nextElement<T>(it, end));
    });
}

// draw(rect:withElement:).
template <class T>
void draw(tz::Matrix<T>& matrix, const tz::MatrixRect& rect,
          const std::type_identity_t<T>& withElement) {
    detail::walkOutline(rect,
                        [&](const tz::MatrixCoordinate& cell) { matrix.set(cell, withElement); });
}

// Every cell becomes a block of sx x sy cells; factors below 1 stop the program with
// "Invalid scale factors " + sx + " or " + sy.
template <class T>
tz::Matrix<T> scaledBy(const tz::Matrix<T>& matrix, std::int64_t sx, std::int64_t sy) {
    if (sx < 1 || sy < 1)
        plat::fatalError("Invalid scale factors " + plat::describe(sx) + " or " +
                         plat::describe(sy));
    const tz::MatrixSize size = matrix.size();
    tz::Matrix<T> scaled(plat::checkedMultiply(size.width, sx),
                         plat::checkedMultiply(size.height, sy), std::nullopt);
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t dy = 0; dy < sy; ++dy)
            for (std::int64_t x = 0; x < size.width; ++x)
                for (std::int64_t dx = 0; dx < sx; ++dx)
                    scaled.set({x * sx + dx, y * sy + dy}, matrix.get({x, y}));
    return scaled;
}

} // namespace emojis
