#pragma once
// A named list of emoji (a Unicode subgroup or an alphabet letter), equal and ordered by name.

#include "emojis/database/Emoji.hpp"

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace emojis {

class EmojiGroup {
public:
    EmojiGroup(std::string code, std::vector<Emoji> emojis,
               bool hasAtLeastOneSkinToneSupportingEmoji);

    const std::string& code() const { return code_; }
    bool hasAtLeastOneSkinToneSupportingEmoji = false;
    // Separate fields: changing one leaves the other as it is.
    std::vector<Emoji> emojis;
    std::vector<EmojiIdentifier> eids;
    std::optional<std::string> highlightLetter; // one character

    std::string description() const;

    friend bool operator==(const EmojiGroup& a, const EmojiGroup& b) { return a.code_ == b.code_; }
    // Plain text order by scalar values.
    friend std::strong_ordering operator<=>(const EmojiGroup& a, const EmojiGroup& b);

    struct Sort {
        static bool byEmojiCount(const EmojiGroup& lhs, const EmojiGroup& rhs) {
            return lhs.emojis.size() < rhs.emojis.size();
        }
    };

private:
    std::string code_;
};

} // namespace emojis
