#pragma once
// What bags and dramas share: every emoji they can show, asked for in one way, so that the
// diagnostics can check any of them against an image source.

#include "emojis/database/Emoji.hpp"

#include <string>
#include <unordered_set>

namespace emojis {

class EmojiUtilizer {
public:
    virtual ~EmojiUtilizer() = default;

    // The emojis as listed, before any skin-tone change.
    virtual std::unordered_set<Emoji> utilizer_gatherAll_rawUnskintonized() const = 0;
    // Whether the emojis are shown in other skin tones than the listed ones.
    virtual bool utilizer_doesSkintonize() const = 0;
    virtual std::string info() const = 0;

    // The listed emojis; for a skin-toning utilizer every toned one is replaced by its five
    // toned variants (the tones a random draw can give), the untoned ones stay. An adopter that
    // shows more (an expanding bag also shows the neutral variant) answers for itself.
    virtual std::unordered_set<Emoji> utilizer_gatherAll() const;

protected:
    EmojiUtilizer() = default;
    EmojiUtilizer(const EmojiUtilizer&) = default;
    EmojiUtilizer& operator=(const EmojiUtilizer&) = default;
    EmojiUtilizer(EmojiUtilizer&&) = default;
    EmojiUtilizer& operator=(EmojiUtilizer&&) = default;
};

// Two named emoji sets side by side.
class EmojiComparison final {
public:
    EmojiComparison(std::string leftName, std::unordered_set<Emoji> left, std::string rightName,
                    std::unordered_set<Emoji> right);

    std::string leftName;
    std::string rightName;
    std::unordered_set<Emoji> left;
    std::unordered_set<Emoji> right;
    std::unordered_set<EmojiIdentifier> leftEid;
    std::unordered_set<EmojiIdentifier> rightEid;
};

} // namespace emojis
