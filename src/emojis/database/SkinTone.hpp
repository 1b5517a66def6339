#pragma once
// The six skin-tone forms of an emoji: neutral (no modifier) and the five Fitzpatrick
// modifiers U+1F3FB ... U+1F3FF, with their text codes, names and colours.

#include "emojis/database/Emoji.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

enum class SkinTone : std::uint8_t { neutral, type12, type3, type4, type5, type6 };

// Alternative names.
inline constexpr SkinTone light = SkinTone::type12;
inline constexpr SkinTone mediumLight = SkinTone::type3;
inline constexpr SkinTone medium = SkinTone::type4;
inline constexpr SkinTone mediumDark = SkinTone::type5;
inline constexpr SkinTone dark = SkinTone::type6;

// Components out of 255; the colour is made with alpha 1.
struct SkinToneColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const SkinToneColor&, const SkinToneColor&) = default;
};

struct SkinToneInfo {
    static const std::vector<SkinTone>& allCases();
    static const std::vector<SkinTone>& allCases_withoutNeutral();

    static std::optional<std::uint32_t> uint32(SkinTone tone); // nothing for neutral
    static std::string code(SkinTone tone);                    // "Neutral", "Type-1-2", ...
    static std::string unicodeNameSuffix(SkinTone tone);       // "", "LIGHT SKIN TONE", ...
    static std::string unicodeNameShort(SkinTone tone);        // "Neutral", "Light", ...
    static Emoji skinToneEmoji(SkinTone tone);
    static SkinToneColor color(SkinTone tone);
    static std::string caseName(SkinTone tone); // "neutral", "type12", ...

    // The tone of a modifier value; nothing outside U+1F3FB ... U+1F3FF.
    static std::optional<SkinTone> from(std::uint32_t uint32);
    // Exact, case-sensitive.
    static std::optional<SkinTone> fromCode(std::string_view code);
};

// "" for no tone, " - " + the short name for one tone or two equal ones, else " - " + all short
// names joined by "-".
std::string skinToneName(std::span<const SkinTone> tones);

} // namespace emojis
