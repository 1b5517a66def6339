#pragma once
// Emoji lists from separated text, and letters written as regional-indicator emoji. Warnings
// go to standard output, one line each.

#include "emojis/database/Emoji.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace emojis {

struct EmojiHelper {
    // Every comma-separated piece, empty ones too, becomes one emoji.
    static std::vector<Emoji> emojisFrom_commaSeparatedString(std::string_view text);
    // Cut at every character of separators; empty pieces are skipped with a warning, and the
    // empty text gives the empty list.
    static std::vector<Emoji> emojisFrom_seperatedString(std::string_view text,
                                                         std::string_view separators);
    static std::vector<Emoji>
    translateToRegionalIndicatorEmojisString(std::string_view asciiString);
};

Emoji makeEmoji(std::string_view text);
// Separators comma, semicolon, space, colon, line feed and tab.
std::vector<Emoji> makeEmojis(std::string_view text);

std::vector<std::string> strings(const std::vector<Emoji>& emojis);
std::vector<std::string> descs(const std::vector<Emoji>& emojis);
std::string emojisString(const std::vector<Emoji>& emojis);
std::string emojisStringC(const std::vector<Emoji>& emojis);
std::string emojisStringCS(const std::vector<Emoji>& emojis);
std::string emojisStringCS(const std::vector<EmojiIdentifier>& eids);

} // namespace emojis
