/*
 * Supplies the constant tables for painting keycaps: characters with their shown text and vertical
 * nudge, and colour sets by theme code. KeycapEntries() passes each code through entryFor(), which
 * takes the nudge from offsetOf(). Both tables are function-local statics, built on first use and
 * initialised once even when threads race, so callers can hold on to the returned references while
 * the program runs.
 */
#include "emojis/feskcode/KeycapStyleKitEntry.hpp"

#include "emojis/database/EmojiIdentifier.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"

#include <utility>

namespace emojis {

namespace {

// The values are in design units with positive meaning down: the asterisk drops by 18, the hyphen
// rises by 11. Digits and the letters A to Z in either case fall through to 0.
plat::CGFloat offsetOf(std::uint32_t code) {
    switch (code) {
    case '(':
    case ')':
        return -9;
    case '*':
        return 18;
    case '+':
        return -12;
    case ',':
    case '.':
    case '?':
        return -3;
    case '-':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
        return -11;
    case '[':
    case ']':
    case '{':
    case '|':
    case '}':
        return -8;
    case 0xC4: // Ä Ö Ü ä ö ü
    case 0xD6:
    case 0xDC:
    case 0xE4:
    case 0xF6:
    case 0xFC:
        return 3;
    default:
        return 0;
    }
}

// The entry keeps the original code beside the changed text: for 'a' (0x61) the letter is "A"
// (0x61 - 0x20 = 0x41) while code stays 0x61. Only a to z are mapped, so ä keeps its own form.
KeycapStyleKitEntry entryFor(std::uint32_t code) {
    // The lower-case letters show their capitals.
    const std::uint32_t shown = (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
    return KeycapStyleKitEntry{EmojiIdentifier({shown}).string(), offsetOf(code), code};
}

} // namespace

const std::vector<KeycapStyleKitEntry>& KeycapEntries() {
    static const std::vector<KeycapStyleKitEntry> entries = [] {
        std::vector<KeycapStyleKitEntry> table;
        table.push_back(entryFor(0x09));
        for (std::uint32_t code = 0x20; code <= 0x7E; ++code)
            table.push_back(entryFor(code));
        for (std::uint32_t code : {0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu, 0xC5u, 0xE3u,
                                   0xE7u, 0xE9u, 0xEDu, 0xF4u})
            table.push_back(entryFor(code));
        return table;
    }();
    return entries;
}

const std::map<std::string, KeycapStyleKitTheme>& keycapThemes() {
    using plat::NSColor;
    // The four colours follow the member order of the struct: main, shadow, flare, text. They
    // share one type, so a swapped pair would still compile. The map iterates in key order, from
    // "blue" to "red", not in the order written here.
    static const std::map<std::string, KeycapStyleKitTheme> themes{
        {"red",
         {NSColor::colorWithRed(1.0, 0.132, 0.132, 1), NSColor::colorWithRed(1.0, 0.6, 0.6, 1),
          NSColor::colorWithRed(1.0, 0.4, 0.4, 1), NSColor::white()}},
        {"blue",
         {NSColor::colorWithRed(0.041, 0.406, 1.0, 1), NSColor::colorWithRed(0.6, 0.752, 1.0, 1),
          NSColor::colorWithRed(0.4, 0.628, 1.0, 1), NSColor::white()}},
        {"blue2",
         {NSColor::colorWithRed(0.0, 0.427, 0.682, 1),
          NSColor::colorWithRed(0.004, 0.302, 0.529, 1),
          NSColor::colorWithRed(0.059, 0.706, 0.831, 1), NSColor::white()}},
        {"orange",
         {tz::nsColor::fromHex("FD8D09"), tz::nsColor::fromHex("EED242"), NSColor::white(),
          NSColor::white()}},
        {"pink",
         {NSColor::colorWithRed(0.929, 0.102, 1.0, 1), NSColor::colorWithRed(0.969, 0.6, 1.0, 1),
          NSColor::colorWithRed(0.953, 0.4, 1.0, 1), NSColor::colorWithRed(1.0, 1.0, 1.0, 1)}},
    };
    return themes;
}

} // namespace emojis
