#pragma once
// An emoji as text: its scalar values exactly as made, its text, its identifier and the set of
// its values. The identity rule: the identifier is the values without U+FE0E, U+FE0F and
// U+200D, so texts differing only in presentation selectors or joiners share one identifier
// while staying different emoji. Equality, hashing and order use `uint32s` only.

#include "emojis/database/EmojiIdentifier.hpp"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace emojis {

enum class SkinTone : std::uint8_t;

class Emoji {
public:
    // The empty emoji: no values, empty text.
    Emoji() = default;
    // init(uint32s:): text by the display rule, identifier by the identity rule.
    explicit Emoji(std::vector<std::uint32_t> uint32s);
    // init(_:) of an identifier.
    explicit Emoji(const EmojiIdentifier& eid);
    static Emoji fromScalars(const std::vector<char32_t>& scalars);
    // init(string:): any text, kept unchanged as the emoji's text.
    static Emoji fromString(std::string_view string);
    static Emoji fromCharacter(std::string_view character) { return fromString(character); }
    // The integer constant form: a value that is no Unicode scalar becomes U+1F41E.
    static Emoji fromInteger(std::int64_t value);
    // The caller guarantees there is no banned value: the identifier keeps every value.
    static Emoji knownToBeNormalizedUint32s(std::vector<std::uint32_t> uint32s);
    // Hexadecimal scalar values joined by "-"; nothing when that does not decode.
    static std::optional<Emoji> fromHexString(std::string_view hexString);

    // U+FE0E, U+FE0F, U+200D.
    static const std::unordered_set<std::uint32_t>& __uint32s_banned();

    const std::vector<std::uint32_t>& uint32s() const { return uint32s_; }
    const std::string& string() const { return string_; }
    const EmojiIdentifier& eid() const { return eid_; }
    void setEid(EmojiIdentifier eid) { eid_ = std::move(eid); }
    const std::unordered_set<std::uint32_t>& uint32sSet_filterCacheField() const {
        return uint32sSet_;
    }
    bool isNormalized() const { return eid_.uint32s().size() == uint32s_.size(); }

    std::string hex() const;
    std::string hex_bracketed() const;
    std::string desc() const;
    std::string description() const; // "Emoji(" + text + ", " + hex + ")"
    std::string description_more() const;

    // Keys "uint32s", "string", "eid", "uint32sSet_filterCacheField"; decoding stores what it
    // reads, nothing is recomputed.
    void encode(plat::Encoder& encoder) const;
    static Emoji decode(plat::Decoder& decoder);

    // Skin tones (the modifiers U+1F3FB ... U+1F3FF).
    std::optional<SkinTone> firstSkinTone() const;
    std::vector<SkinTone> skinTones() const;
    bool containsSkinToneScalar() const;
    // Every modifier replaced by the tone's; tone must not be neutral when there is a modifier.
    Emoji emoji(SkinTone skinToned) const;
    Emoji randomizedSkinTone() const;
    Emoji ifContainsSkinTone_randomizedSkinTone() const;
    std::vector<Emoji> complementaryEmojis_allSkinTonesAndNeutral() const;
    std::vector<Emoji> complementaryEmojis_allSkinTonesWithoutNeutral() const;
    std::vector<Emoji> ifContainsSkinTone_complementaryEmojis_allSkinTonesWithoutNeutral() const;

    friend bool operator==(const Emoji& a, const Emoji& b) { return a.uint32s_ == b.uint32s_; }
    friend std::strong_ordering operator<=>(const Emoji& a, const Emoji& b) {
        return a.uint32s_ <=> b.uint32s_;
    }

private:
    Emoji(std::vector<std::uint32_t> uint32s, std::string string, EmojiIdentifier eid);
    static EmojiIdentifier identityRule(const std::vector<std::uint32_t>& values);

    std::vector<std::uint32_t> uint32s_;
    std::string string_;
    EmojiIdentifier eid_;
    std::unordered_set<std::uint32_t> uint32sSet_;
};

} // namespace emojis

template <>
struct std::hash<emojis::Emoji> {
    std::size_t operator()(const emojis::Emoji& emoji) const noexcept {
        return emojis::detail::hashValues(emoji.uint32s());
    }
};
