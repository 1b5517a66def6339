/*
 * Lays a text out in a bitmap font. from() walks the scalars with a cursor, records each placed
 * letter and grows a bounds rectangle whose size becomes the task's size; render() later only
 * reads those records, so wrapping and letter replacement are settled here. matrixSize() runs the
 * same layout, log lines included, and keeps just the size.
 */
#include "emojis/rendering/RenderTask.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"

#include <cstdio>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("RenderTask");
    return instance;
}

constexpr std::uint32_t replacementLetter = 26;

std::string upperHex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

} // namespace

TextRenderTask TextRenderTask::from(std::string_view text, const BitmapFont& withFont,
                                    std::optional<std::int64_t> limitWidthTo) {
    tz::MatrixCoordinate cursor(0, 0);
    std::vector<LetterRenderInfo> infos;
    tz::MatrixRect bounds(tz::MatrixCoordinate(0, 0), tz::MatrixSize(1, 1));
    const auto& letters = withFont.letters2Bitmaps;
    for (const char32_t scalar : plat::unicode::scalars(text)) {
        auto letter = static_cast<std::uint32_t>(scalar);
        auto found = letters.find(letter);
        if (found == letters.end()) {
            logger().error("Can't find letter with code 0x%{public}s", upperHex(letter));
            // The record must hold the replacement's code, since render() looks the bitmap up
            // again by it.
            letter = replacementLetter;
            found = letters.find(letter);
            // Without a replacement letter there is nothing to lay out in its place.
            if (found == letters.end())
                continue;
        }
        const tz::MatrixSize letterSize = found->second.size();
        const std::int64_t w = letterSize.width, h = letterSize.height;
        // With a limit of 10, a letter 5 wide stays at x = 5 (last column 9) but wraps at x = 6
        // (last column 10). The test is not repeated after the move, so a letter wider than the
        // limit is still placed, at column 0.
        if (limitWidthTo && plat::checkedAdd(cursor.x, w) - 1 >= *limitWidthTo)
            cursor = tz::MatrixCoordinate(
                0, plat::checkedAdd(cursor.y, plat::checkedAdd(h, withFont.lineSpacing)));
        const tz::MatrixRect rect(cursor, letterSize);
        infos.push_back({letter, cursor, rect});
        bounds.formUnion(rect);
        cursor.x = plat::checkedAdd(cursor.x, plat::checkedAdd(w, withFont.letterSpacing));
    }
    logger().info("🛐 %{public}s needs %{public}s", "\"" + std::string(text) + "\"",
                  bounds.size().description());
    return TextRenderTask(bounds.size(), withFont, std::move(infos));
}

tz::MatrixSize TextRenderTask::matrixSize(std::string_view text, const BitmapFont& withFont,
                                          std::optional<std::int64_t> maxWidth) {
    return from(text, withFont, maxWidth).size();
}

} // namespace emojis
