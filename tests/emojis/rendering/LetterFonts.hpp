#pragma once
// Small bitmap fonts for the layout and drawing-command tests.

#include "RenderingTestSupport.hpp"

#include "emojis/rendering/BitmapFont.hpp"

#include <string>
#include <vector>

namespace rendering_test {

// Every letter of `letters` a w x h box whose top row and left column are set and whose other
// cells are unset; letter 26 (the replacement) 3 wide unless left out.
inline emojis::BitmapFont boxFont(const std::string& letters, std::int64_t w = 5,
                                  std::int64_t h = 7, bool withReplacement = true) {
    auto box = [h](std::int64_t width) {
        std::vector<std::string> rows;
        for (std::int64_t y = 0; y < h; ++y) {
            std::string row;
            for (std::int64_t x = 0; x < width; ++x)
                row += (y == 0 || x == 0) ? 'X' : '_';
            rows.push_back(row);
        }
        return gridFromRows(rows);
    };
    emojis::BitmapFont::Letters map;
    for (const char c : letters)
        map.emplace(std::uint32_t(static_cast<unsigned char>(c)), box(w));
    if (withReplacement)
        map.emplace(26, box(3));
    return emojis::BitmapFont("Boxes", h, 1, 2, false, std::move(map));
}

} // namespace rendering_test
