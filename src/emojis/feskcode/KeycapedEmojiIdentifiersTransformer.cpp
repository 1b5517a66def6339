/*
 * Walks the code points of a text and pairs each accepted one with U+20E3, the combining enclosing
 * keycap. A rejected one still adds an identifier, so positions in the result match those in the
 * text.
 */
#include "emojis/feskcode/KeycapedEmojiIdentifiersTransformer.hpp"

#include "emojis/feskcode/FeskCodeAssetsSource.hpp"

#include <cstdio>
#include <string>

namespace emojis {

namespace {

// The gap from 0x7F to 0xA0 holds the delete character, the C1 controls and the no-break space.
bool isKeycapable(std::uint32_t v) {
    return v == 0x09 || (v >= 0x20 && v <= 0x7E) || (v >= 0xA1 && v <= 0xFF);
}

std::string lowerHex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", v);
    return buffer;
}

} // namespace

std::vector<EmojiIdentifier> KeycapedEmojiIdentifiersTransformer::eidsArray(std::string_view from) {
    std::vector<EmojiIdentifier> eids;
    const EmojiIdentifier scalars = EmojiIdentifier::fromString(from);
    for (const std::uint32_t v : scalars.uint32s()) {
        if (v == 0)
            break;
        if (isKeycapable(v)) {
            eids.push_back(EmojiIdentifier({v, 0x20E3}));
            continue;
        }
        const std::string decimal = std::to_string(v);
        std::printf("❌ ❌  _emojiRaw returns nil for: %s / 0x%s\n", decimal.c_str(),
                    lowerHex(v).c_str());
        std::printf("❌ ❌  Invalid letter %s in %s\n", decimal.c_str(), std::string(from).c_str());
        // Standard output may be buffered; flushing brings both lines out at once.
        std::fflush(stdout);
        eids.push_back(spaceKeycapped());
    }
    return eids;
}

} // namespace emojis
