#pragma once
// Bags: named emoji lists that savers draw from, one JSON file each. The file record
// (EmojiBagDto) keeps what the file says; the bag (EmojiBag) applies its skin-tone handling once,
// when it is built.
//
// File format, one object: "code" and "emojis" (texts, required), "previewEmojis" (text),
// "skinToneHandling" ("none", "randomize" or "expand", case as written; default "none"),
// "ordered" (Boolean, default false). Emoji lists are split at every "," with nothing trimmed or
// dropped. A missing required key, a wrong JSON type or another skin-tone text refuses the
// record; other keys are ignored. Writing leaves out "ordered" when false, "skinToneHandling"
// when "none" and "previewEmojis" when there is no preview list.

#include "emojis/catalogues/EmojiUtilizer.hpp"
#include "emojis/database/Emoji.hpp"

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Tagged.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace emojis {

class EmojiBag;
using EmojiBagCode = plat::Tagged<EmojiBag>;

enum class EmojiBagSkinToneHandling {
    nune,      // "none": the emojis stay as listed
    randomize, // "randomize": toned emojis get random tones, once, when the bag is built
    expand,    // "expand": every emoji becomes its neutral and its five toned variants
};

// "none", "randomize", "expand".
std::string rawValue(EmojiBagSkinToneHandling handling);
// "nune", "randomize", "expand".
std::string caseName(EmojiBagSkinToneHandling handling);
// Exact text; nothing for any other.
std::optional<EmojiBagSkinToneHandling> emojiBagSkinToneHandling(std::string_view rawValue);

struct EmojiBagDto {
    EmojiBagCode code;
    std::vector<Emoji> emojis;
    bool ordered = false;
    EmojiBagSkinToneHandling skinToneHandling = EmojiBagSkinToneHandling::nune;
    std::optional<std::vector<Emoji>> previewEmojis;

    EmojiBagDto(EmojiBagCode code, std::vector<Emoji> emojis,
                std::optional<std::vector<Emoji>> previewEmojis,
                EmojiBagSkinToneHandling skinToneHandling, bool ordered);

    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static EmojiBagDto decode(plat::Decoder& decoder);

    // Records are one bag when their codes are equal.
    friend bool operator==(const EmojiBagDto& a, const EmojiBagDto& b) { return a.code == b.code; }
};

class EmojiBag final : public EmojiUtilizer {
public:
    using Code = EmojiBagCode;

    EmojiBag(Code code, const std::vector<Emoji>& emojis,
             const std::optional<std::vector<Emoji>>& previewEmojis,
             EmojiBagSkinToneHandling skinToneHandling, bool ordered);

    const Code& code() const { return code_; }
    // The emojis exactly as listed.
    const std::unordered_set<Emoji>& _rawUnskintonized() const { return rawUnskintonized_; }
    // The emojis after the skin-tone handling, in order: what savers show.
    const std::vector<Emoji>& emojis() const { return emojis_; }
    // Never an empty list; not treated for skin tones.
    const std::optional<std::vector<Emoji>>& previewEmojis() const { return previewEmojis_; }
    bool ordered() const { return ordered_; }
    EmojiBagSkinToneHandling skinToneHandling() const { return skinToneHandling_; }

    // Up to maxCount emojis of the preview list (else of `emojis`) that isAllowedEmoji accepts,
    // in order; toned ones of a skin-toning bag get random tones anew on every call.
    std::vector<Emoji>
    evaluatePreviewEmojis(int maxCount,
                          const std::function<bool(const EmojiIdentifier&)>& isAllowedEmoji) const;

    std::string info() const override;
    std::string description() const;
    std::string desc() const;
    std::string desc_verbose() const;

    std::unordered_set<Emoji> utilizer_gatherAll_rawUnskintonized() const override {
        return rawUnskintonized_;
    }
    bool utilizer_doesSkintonize() const override {
        return skinToneHandling_ != EmojiBagSkinToneHandling::nune;
    }
    // An expanding bag shows its neutral variants too: the set of its emojis.
    std::unordered_set<Emoji> utilizer_gatherAll() const override;

    friend bool operator==(const EmojiBag& a, const EmojiBag& b) { return a.code_ == b.code_; }
    friend std::strong_ordering operator<=>(const EmojiBag& a, const EmojiBag& b) {
        return a.code_ <=> b.code_;
    }

private:
    Code code_;
    std::unordered_set<Emoji> rawUnskintonized_;
    std::vector<Emoji> emojis_;
    std::optional<std::vector<Emoji>> previewEmojis_;
    bool ordered_ = false;
    EmojiBagSkinToneHandling skinToneHandling_ = EmojiBagSkinToneHandling::nune;
};

} // namespace emojis

template <>
struct plat::Codable<emojis::EmojiBagSkinToneHandling> {
    static void encode(const emojis::EmojiBagSkinToneHandling& value, plat::Encoder& encoder);
    static emojis::EmojiBagSkinToneHandling decode(plat::Decoder& decoder);
};

template <>
struct std::hash<emojis::EmojiBagDto> {
    std::size_t operator()(const emojis::EmojiBagDto& dto) const noexcept {
        return std::hash<emojis::EmojiBagCode>{}(dto.code);
    }
};

template <>
struct std::hash<emojis::EmojiBag> {
    std::size_t operator()(const emojis::EmojiBag& bag) const noexcept {
        return std::hash<emojis::EmojiBagCode>{}(bag.code());
    }
};
