#pragma once
// The single-character keys that the screen-saver view hands to canvases. The base canvas acts
// on "d" and "i"; the others mean what each saver's canvas makes of them.

#include <array>
#include <optional>
#include <string_view>

namespace floxwyn {

enum class CanvasKey {
    key_d,
    key_i,
    key_b,
    key_n,
    key_o,
    key_R,
    key_1,
    key_2,
    key_3,
    key_4,
    key_5,
    key_6,
    key_7,
    key_8,
    key_9,
    key_0,
};

// Every key in declaration order.
const std::array<CanvasKey, 16>& allCanvasKeys();

// The key's character ("d", "R", "0").
std::string_view character(CanvasKey key);

namespace canvasKey {
// The key whose character is exactly the text, when the text is one character long. Exact:
// "D" and "r" give nothing.
std::optional<CanvasKey> from(std::string_view text);
} // namespace canvasKey

} // namespace floxwyn
