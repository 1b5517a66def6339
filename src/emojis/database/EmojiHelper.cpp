/*
 * Turns text into emoji lists and emoji lists back into text. The parsers cut the text into pieces
 * and hand each piece to Emoji::fromString; makeEmojis is the separated parser with a fixed
 * separator set. The regional-indicator translation works byte by byte and puts a placeholder
 * where it has no mapping. The functions that join emoji share one template and differ only in the
 * separator. No state is kept between calls.
 */
#include "emojis/database/EmojiHelper.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <cstdio>
#include <iostream>

namespace emojis {

namespace {

void printLine(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

// The separator goes before each element but the first, so an empty list gives an empty string and
// no separator trails.
template <class F>
std::string joinedStrings(const std::vector<Emoji>& emojis, std::string_view separator, F part) {
    std::string out;
    for (std::size_t i = 0; i < emojis.size(); ++i) {
        if (i > 0)
            out += separator;
        out += part(emojis[i]);
    }
    return out;
}

} // namespace

std::vector<Emoji> EmojiHelper::emojisFrom_commaSeparatedString(std::string_view text) {
    std::vector<Emoji> out;
    for (const std::string& piece : tz::componentsByC(text))
        out.push_back(Emoji::fromString(piece));
    return out;
}

std::vector<Emoji> EmojiHelper::emojisFrom_seperatedString(std::string_view text,
                                                           std::string_view separators) {
    // Cut at every character that is one of the separator characters.
    const std::vector<std::string> separatorCharacters = plat::unicode::characters(separators);
    std::vector<std::string> pieces;
    std::string current;
    for (const std::string& c : plat::unicode::characters(text)) {
        bool isSeparator = false;
        for (const std::string& s : separatorCharacters)
            isSeparator = isSeparator || c == s;
        if (isSeparator) {
            pieces.push_back(std::move(current));
            // Gives the moved-from string a known empty state before the next piece grows in it.
            current.clear();
        } else {
            current += c;
        }
    }
    // No separator follows the last piece, so it is added here. Text that ends in a separator thus
    // yields a final empty piece and a warning.
    pieces.push_back(std::move(current));
    // Empty text leaves one empty piece and returns without a warning, while a lone separator
    // leaves two and warns twice.
    if (pieces.size() == 1 && pieces.front().empty())
        return {};
    std::vector<Emoji> out;
    for (const std::string& piece : pieces) {
        if (piece.empty()) {
            printLine("❌ Warning: EmojiHelper.emojisFrom(string:) with empty component in emojis "
                      "parameter string: " +
                      std::string(text));
            continue;
        }
        out.push_back(Emoji::fromString(piece));
    }
    return out;
}

std::vector<Emoji>
EmojiHelper::translateToRegionalIndicatorEmojisString(std::string_view asciiString) {
    std::vector<Emoji> out;
    for (char ch : asciiString) {
        // The unsigned cast keeps bytes from 0x80 up positive where char is signed. Text outside
        // ASCII is handled per byte, so a UTF-8 character of two bytes gives two placeholders and
        // two messages.
        const auto byte = static_cast<std::uint8_t>(ch);
        // 'A' is 65, and 65 + 127397 = 127462, which is U+1F1E6; 'Z' (90) gives U+1F1FF.
        if (byte >= 'A' && byte <= 'Z') {
            out.push_back(Emoji(std::vector<std::uint32_t>{std::uint32_t(byte) + 127397}));
            continue;
        }
        // The offset is 32 smaller because 'a' is 97: 97 + 127365 = 127462 again, so both cases
        // give the same emoji.
        if (byte >= 'a' && byte <= 'z') {
            out.push_back(Emoji(std::vector<std::uint32_t>{std::uint32_t(byte) + 127365}));
            continue;
        }
        const char* sign = nullptr;
        switch (byte) {
        // A zero byte adds neither an emoji nor a message; the continue belongs to the byte loop,
        // not to the switch.
        case 0:
            continue;
        case ' ':
            sign = "\u3030\uFE0F";
            break;
        case '!':
            sign = "\u2757";
            break;
        case '#':
            sign = "#\uFE0F\u20E3";
            break;
        case '*':
            sign = "*\uFE0F\u20E3";
            break;
        case '+':
            sign = "\u2795";
            break;
        case '-':
            sign = "\u2796";
            break;
        case '?':
            sign = "\u2753";
            break;
        case '_':
            sign = "\u25AA\uFE0F";
            break;
        default:
            break;
        }
        if (sign) {
            out.push_back(Emoji::fromString(sign));
            continue;
        }
        // Unmapped bytes, digits among them, still add one emoji, so only zero bytes make the list
        // shorter than the input.
        out.push_back(Emoji(std::vector<std::uint32_t>{0x1F6AB}));
        printLine("Could not map letter: 0x" + tz::radixString(byte, 16));
    }
    return out;
}

Emoji makeEmoji(std::string_view text) {
    return Emoji::fromString(text);
}

std::vector<Emoji> makeEmojis(std::string_view text) {
    // Each separator cuts by itself: "x, y" is cut at the comma and at the space, and the empty
    // piece between them causes a warning.
    return EmojiHelper::emojisFrom_seperatedString(text, ",; :\n\t");
}

std::vector<std::string> strings(const std::vector<Emoji>& emojis) {
    std::vector<std::string> out;
    for (const Emoji& e : emojis)
        out.push_back(e.string());
    return out;
}

std::vector<std::string> descs(const std::vector<Emoji>& emojis) {
    std::vector<std::string> out;
    for (const Emoji& e : emojis)
        out.push_back(e.desc());
    return out;
}

std::string emojisString(const std::vector<Emoji>& emojis) {
    return joinedStrings(emojis, "", [](const Emoji& e) { return e.string(); });
}

std::string emojisStringC(const std::vector<Emoji>& emojis) {
    return joinedStrings(emojis, ",", [](const Emoji& e) { return e.string(); });
}

std::string emojisStringCS(const std::vector<Emoji>& emojis) {
    return joinedStrings(emojis, ", ", [](const Emoji& e) { return e.string(); });
}

std::string emojisStringCS(const std::vector<EmojiIdentifier>& eids) {
    std::string out;
    for (std::size_t i = 0; i < eids.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += eids[i].string();
    }
    return out;
}

} // namespace emojis
