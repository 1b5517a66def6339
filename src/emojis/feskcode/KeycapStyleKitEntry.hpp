#pragma once
// The keycaps the keycap-letter source paints: one entry per character (tab, printable ASCII
// and thirteen Latin letters; the lower-case letters show their capitals), and the colour
// themes keyed by theme code.

#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace emojis {

struct KeycapStyleKitEntry {
    std::string letter;
    // Vertical correction of the text in design units; positive moves it down.
    plat::CGFloat offset = 0;
    std::uint32_t code = 0;

    friend bool operator==(const KeycapStyleKitEntry&, const KeycapStyleKitEntry&) = default;
};

struct KeycapStyleKitTheme {
    plat::NSColorRef mainColor;   // the body
    plat::NSColorRef shadowColor; // the lower and right rim
    plat::NSColorRef flareColor;  // the highlight
    plat::NSColorRef textColor;   // the letter
};

// The 109 entries in table order: tab, U+0020 to U+007E, then Ä Ö Ü ß ä ö ü Å ã ç é í ô.
const std::vector<KeycapStyleKitEntry>& KeycapEntries();
// "red", "blue", "blue2", "orange", "pink".
const std::map<std::string, KeycapStyleKitTheme>& keycapThemes();

} // namespace emojis
