#pragma once
// Text to emoji and back, one emoji per character, through a fixed table of 86 pairs: the
// letters (a lower-case letter shares its capital's emoji), the digits and 24 punctuation keys,
// four of which share another key's emoji and so take no part in decoding. Characters without
// an entry pass through unchanged. The table is made once, on first use, from any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace emojis {

struct EmojiRotTranslator {
    using Table = std::map<std::string, std::string>;

    // The text upper-cased (full Unicode rules), then each character its emoji.
    static std::string translateText(std::string_view text,
                                     const std::optional<std::string>& separator = std::nullopt);
    // Each character (an emoji with its selectors and joiners is one) its key.
    static std::string translateEmojis(std::string_view emojis,
                                       const std::optional<std::string>& separator = std::nullopt);
    // Prints the pairs on standard output.
    static void validateEmojiRotDictionary();
    static const Table& cipher();
};

} // namespace emojis
