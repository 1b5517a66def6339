/*
 * Lists the canvas keys, gives each its character and finds the key for a typed text. The lookup
 * goes back through character(), so both directions rest on a single switch and cannot disagree.
 */
#include "saver/canvas/CanvasKey.hpp"

#include "platform/runtime/Unicode.hpp"

namespace floxwyn {

// Built on the first call and shared by later ones. A new enumerator needs a longer array, an
// entry here and a case in character(); without the entry from() does not find it.
const std::array<CanvasKey, 16>& allCanvasKeys() {
    static const std::array<CanvasKey, 16> keys{
        CanvasKey::key_d, CanvasKey::key_i, CanvasKey::key_b, CanvasKey::key_n,
        CanvasKey::key_o, CanvasKey::key_R, CanvasKey::key_1, CanvasKey::key_2,
        CanvasKey::key_3, CanvasKey::key_4, CanvasKey::key_5, CanvasKey::key_6,
        CanvasKey::key_7, CanvasKey::key_8, CanvasKey::key_9, CanvasKey::key_0,
    };
    return keys;
}

std::string_view character(CanvasKey key) {
    switch (key) {
    case CanvasKey::key_d:
        return "d";
    case CanvasKey::key_i:
        return "i";
    case CanvasKey::key_b:
        return "b";
    case CanvasKey::key_n:
        return "n";
    case CanvasKey::key_o:
        return "o";
    case CanvasKey::key_R:
        return "R";
    case CanvasKey::key_1:
        return "1";
    case CanvasKey::key_2:
        return "2";
    case CanvasKey::key_3:
        return "3";
    case CanvasKey::key_4:
        return "4";
    case CanvasKey::key_5:
        return "5";
    case CanvasKey::key_6:
        return "6";
    case CanvasKey::key_7:
        return "7";
    case CanvasKey::key_8:
        return "8";
    case CanvasKey::key_9:
        return "9";
    case CanvasKey::key_0:
        return "0";
    }
    // Reached by a value that is no enumerator.
    return "";
}

namespace canvasKey {

std::optional<CanvasKey> from(std::string_view text) {
    // Empty text and "dd" end here, before any comparison.
    if (plat::unicode::characterCount(text) != 1)
        return std::nullopt;
    for (CanvasKey key : allCanvasKeys())
        if (character(key) == text)
            return key;
    return std::nullopt;
}

} // namespace canvasKey

} // namespace floxwyn
