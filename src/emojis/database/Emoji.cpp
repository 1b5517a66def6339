/*
 * Builds emojis from values, text, integers or hexadecimal strings and derives new ones with other
 * skin tones. The public ways of making one end in the private constructor, which takes values,
 * text and identifier and fills the value set from the values. The skin-tone methods never change
 * the emoji they are called on: they scan its values for modifiers, build a new list and make a
 * new emoji from it, with text and identifier computed afresh.
 */
#include "emojis/database/Emoji.hpp"

#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/CodePointStrings.hpp"

#include <algorithm>

namespace emojis {

namespace {

bool isModifier(std::uint32_t value) {
    return value >= 0x1F3FB && value <= 0x1F3FF;
}

} // namespace

const std::unordered_set<std::uint32_t>& Emoji::__uint32s_banned() {
    static const std::unordered_set<std::uint32_t> banned{0xFE0E, 0xFE0F, 0x200D};
    return banned;
}

// Drops the two presentation selectors and the joiner, so {261D, FE0F} and {261D} both give
// {261D}. The three values are the same as in __uint32s_banned, and the two places must change
// together.
EmojiIdentifier Emoji::identityRule(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> kept;
    kept.reserve(values.size());
    for (std::uint32_t v : values)
        if (v != 0xFE0E && v != 0xFE0F && v != 0x200D)
            kept.push_back(v);
    return EmojiIdentifier(std::move(kept));
}

// The set is filled from the member uint32s_, as the parameter has already been moved from. This
// relies on uint32s_ being declared before uint32sSet_ in the class.
Emoji::Emoji(std::vector<std::uint32_t> uint32s, std::string string, EmojiIdentifier eid)
    : uint32s_(std::move(uint32s))
    , string_(std::move(string))
    , eid_(std::move(eid))
    , uint32sSet_(uint32s_.begin(), uint32s_.end()) {}

// The argument is passed on three times in no fixed order, so it is copied; moving it could leave
// the text or the identifier to be computed from an empty list.
Emoji::Emoji(std::vector<std::uint32_t> uint32s)
    : Emoji(uint32s, detail::displayText(uint32s), identityRule(uint32s)) {}

Emoji::Emoji(const EmojiIdentifier& eid)
    : Emoji(eid.uint32s()) {}

Emoji Emoji::fromScalars(const std::vector<char32_t>& scalars) {
    return Emoji(std::vector<std::uint32_t>(scalars.begin(), scalars.end()));
}

Emoji Emoji::fromString(std::string_view string) {
    std::vector<std::uint32_t> values;
    for (char32_t c : plat::unicode::scalars(string))
        values.push_back(std::uint32_t(c));
    // Computed before the values are moved in the next statement. The given text is kept as it is,
    // without the display rule.
    EmojiIdentifier eid = identityRule(values);
    return Emoji(std::move(values), std::string(string), std::move(eid));
}

Emoji Emoji::fromInteger(std::int64_t value) {
    // Surrogates are no scalar values, so 0xD800 is replaced just like -1 or 0x110000.
    bool valid = value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    return Emoji(std::vector<std::uint32_t>{valid ? std::uint32_t(value) : 0x1F41Eu});
}

Emoji Emoji::knownToBeNormalizedUint32s(std::vector<std::uint32_t> uint32s) {
    std::string text = detail::displayText(uint32s);
    // Takes the values unfiltered, skipping the identity rule.
    EmojiIdentifier eid(uint32s);
    return Emoji(std::move(uint32s), std::move(text), std::move(eid));
}

std::optional<Emoji> Emoji::fromHexString(std::string_view hexString) {
    auto text = tz::stringFromScalarsHexString(hexString, "", "-");
    if (!text)
        return std::nullopt;
    return fromString(*text);
}

std::string Emoji::hex() const {
    return detail::lowerHex(uint32s_);
}
std::string Emoji::hex_bracketed() const {
    return detail::upperHexBracketed(uint32s_);
}
std::string Emoji::desc() const {
    return string_ + " " + hex_bracketed();
}
std::string Emoji::description() const {
    return "Emoji(" + string_ + ", " + hex() + ")";
}

std::string Emoji::description_more() const {
    // "N" marks an emoji whose identifier holds exactly its own values; otherwise the identifier's
    // hexadecimal form is shown.
    std::string tail = uint32s_ == eid_.uint32s() ? "N" : eid_.hex();
    return "Emoji(\"" + string_ + "\", " + hex() + "/" + tail + ")";
}

void Emoji::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(uint32s_, "uint32s");
    container.encode(string_, "string");
    container.encode(eid_, "eid");
    // An unordered set has no fixed iteration order; sorting makes equal emojis encode alike.
    std::vector<std::uint32_t> set(uint32sSet_.begin(), uint32sSet_.end());
    std::sort(set.begin(), set.end());
    container.encode(set, "uint32sSet_filterCacheField");
}

Emoji Emoji::decode(plat::Decoder& decoder) {
    auto container = decoder.container();
    auto values = container.decode<std::vector<std::uint32_t>>("uint32s");
    auto text = container.decode<std::string>("string");
    auto eid = container.decode<EmojiIdentifier>("eid");
    auto set = container.decode<std::vector<std::uint32_t>>("uint32sSet_filterCacheField");
    Emoji emoji(std::move(values), std::move(text), std::move(eid));
    // The constructor has just derived a set from the values; the stored one replaces it.
    emoji.uint32sSet_ = std::unordered_set<std::uint32_t>(set.begin(), set.end());
    return emoji;
}

std::optional<SkinTone> Emoji::firstSkinTone() const {
    for (std::uint32_t v : uint32s_)
        if (isModifier(v))
            return SkinToneInfo::from(v);
    return std::nullopt;
}

std::vector<SkinTone> Emoji::skinTones() const {
    std::vector<SkinTone> tones;
    // The dereference relies on SkinToneInfo::from knowing each of the five values that isModifier
    // accepts.
    for (std::uint32_t v : uint32s_)
        if (isModifier(v))
            tones.push_back(*SkinToneInfo::from(v));
    return tones;
}

bool Emoji::containsSkinToneScalar() const {
    for (std::uint32_t v : uint32s_)
        if (isModifier(v))
            return true;
    return false;
}

Emoji Emoji::emoji(SkinTone skinToned) const {
    std::optional<std::uint32_t> modifier = SkinToneInfo::uint32(skinToned);
    std::vector<std::uint32_t> values;
    values.reserve(uint32s_.size());
    for (std::uint32_t v : uint32s_) {
        if (!isModifier(v)) {
            values.push_back(v);
            continue;
        }
        // Checked only on meeting a modifier, so neutral is accepted for an emoji without one and
        // gives the same values back.
        plat::precondition(modifier.has_value(),
                           "Emoji.emoji(skinToned:) with neutral on an emoji with a modifier");
        values.push_back(*modifier);
    }
    return Emoji(std::move(values));
}

Emoji Emoji::randomizedSkinTone() const {
    std::vector<std::uint32_t> values;
    values.reserve(uint32s_.size());
    for (std::uint32_t v : uint32s_) {
        if (isModifier(v)) {
            // Drawn anew for each modifier, so an emoji with two modifiers can end up with two
            // different tones.
            auto tone = plat::randomElement(SkinToneInfo::allCases_withoutNeutral());
            values.push_back(*SkinToneInfo::uint32(*tone));
        } else {
            values.push_back(v);
        }
    }
    return Emoji(std::move(values));
}

Emoji Emoji::ifContainsSkinTone_randomizedSkinTone() const {
    // Without a modifier the result is a plain copy, which keeps its stored text and identifier
    // instead of having them recomputed.
    return containsSkinToneScalar() ? randomizedSkinTone() : *this;
}

std::vector<Emoji> Emoji::complementaryEmojis_allSkinTonesAndNeutral() const {
    // The neutral form is made by leaving the modifiers out, because emoji() can only replace them
    // and refuses neutral. It comes first in the result, followed by one form per tone.
    std::vector<std::uint32_t> neutral;
    for (std::uint32_t v : uint32s_)
        if (!isModifier(v))
            neutral.push_back(v);
    std::vector<Emoji> out{Emoji(std::move(neutral))};
    for (SkinTone tone : SkinToneInfo::allCases_withoutNeutral())
        out.push_back(emoji(tone));
    return out;
}

// For an emoji without modifiers every entry has the same values as the original.
std::vector<Emoji> Emoji::complementaryEmojis_allSkinTonesWithoutNeutral() const {
    std::vector<Emoji> out;
    for (SkinTone tone : SkinToneInfo::allCases_withoutNeutral())
        out.push_back(emoji(tone));
    return out;
}

std::vector<Emoji>
Emoji::ifContainsSkinTone_complementaryEmojis_allSkinTonesWithoutNeutral() const {
    // Avoids that list of equal entries by returning the emoji once.
    if (!containsSkinToneScalar())
        return {*this};
    return complementaryEmojis_allSkinTonesWithoutNeutral();
}

} // namespace emojis
