/*
 * Holds the facts about each tone in one table row and answers queries by using the tone's enum
 * number as the index. The way back is arithmetic for a modifier value and a scan for a text code.
 * This works only while the enum, the table and allCases() share one order, so a change to one
 * must be made in all three.
 */
#include "emojis/database/SkinTone.hpp"

#include <array>

namespace emojis {

namespace {

struct ToneRow {
    const char* code;
    const char* suffix;
    const char* shortName;
    const char* caseName;
    std::uint32_t emoji;
    SkinToneColor color;
};

const std::array<ToneRow, 6> rows{{
    {"Neutral", "", "Neutral", "neutral", 0x1F7E8, {250, 200, 70}},
    {"Type-1-2", "LIGHT SKIN TONE", "Light", "type12", 0x1F3FB, {249, 219, 190}},
    {"Type-3", "MEDIUM-LIGHT SKIN TONE", "MediumLight", "type3", 0x1F3FC, {223, 186, 151}},
    {"Type-4", "MEDIUM SKIN TONE", "Medium", "type4", 0x1F3FD, {189, 143, 107}},
    {"Type-5", "MEDIUM-DARK SKIN TONE", "MediumDark", "type5", 0x1F3FE, {153, 100, 64}},
    {"Type-6", "DARK SKIN TONE", "Dark", "type6", 0x1F3FF, {88, 69, 58}},
}};

const ToneRow& row(SkinTone tone) {
    // at() throws std::out_of_range for a number cast from outside 0 to 5 instead of reading past
    // the table.
    return rows.at(static_cast<std::size_t>(tone));
}

} // namespace

const std::vector<SkinTone>& SkinToneInfo::allCases() {
    static const std::vector<SkinTone> all{SkinTone::neutral, SkinTone::type12, SkinTone::type3,
                                           SkinTone::type4,   SkinTone::type5,  SkinTone::type6};
    return all;
}

const std::vector<SkinTone>& SkinToneInfo::allCases_withoutNeutral() {
    static const std::vector<SkinTone> all{SkinTone::type12, SkinTone::type3, SkinTone::type4,
                                           SkinTone::type5, SkinTone::type6};
    return all;
}

std::optional<std::uint32_t> SkinToneInfo::uint32(SkinTone tone) {
    // The neutral row does hold a value, U+1F7E8, which skinToneEmoji() shows, but it is no
    // modifier and must not be appended to an emoji.
    if (tone == SkinTone::neutral)
        return std::nullopt;
    return row(tone).emoji;
}

std::string SkinToneInfo::code(SkinTone tone) {
    return row(tone).code;
}
std::string SkinToneInfo::unicodeNameSuffix(SkinTone tone) {
    return row(tone).suffix;
}
std::string SkinToneInfo::unicodeNameShort(SkinTone tone) {
    return row(tone).shortName;
}
std::string SkinToneInfo::caseName(SkinTone tone) {
    return row(tone).caseName;
}
SkinToneColor SkinToneInfo::color(SkinTone tone) {
    return row(tone).color;
}

Emoji SkinToneInfo::skinToneEmoji(SkinTone tone) {
    return Emoji(std::vector<std::uint32_t>{row(tone).emoji});
}

std::optional<SkinTone> SkinToneInfo::from(std::uint32_t uint32) {
    if (uint32 < 0x1F3FB || uint32 > 0x1F3FF)
        return std::nullopt;
    // The + 1 skips neutral at index 0: 1F3FD - 1F3FB + 1 is 3, which is type4. The range check
    // above keeps the index within 1 to 5.
    return allCases()[uint32 - 0x1F3FB + 1];
}

// Unlike from(), this can answer neutral, for "Neutral". Case names such as "type3" are no codes
// and give nothing.
std::optional<SkinTone> SkinToneInfo::fromCode(std::string_view code) {
    for (SkinTone tone : allCases())
        if (code == row(tone).code)
            return tone;
    return std::nullopt;
}

std::string skinToneName(std::span<const SkinTone> tones) {
    if (tones.empty())
        return "";
    // Only a pair of equal tones is shortened: medium twice gives " - Medium", light and dark give
    // " - Light-Dark", and three dark tones are still listed as " - Dark-Dark-Dark".
    if (tones.size() == 1 || (tones.size() == 2 && tones[0] == tones[1]))
        return " - " + SkinToneInfo::unicodeNameShort(tones[0]);
    std::string out = " - ";
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (i > 0)
            out += "-";
        out += SkinToneInfo::unicodeNameShort(tones[i]);
    }
    return out;
}

} // namespace emojis
