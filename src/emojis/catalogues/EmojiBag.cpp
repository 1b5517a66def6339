/*
 * Converts bag records to and from their coded form and builds the bags that savers draw from.
 * Decoding rebuilds the emoji lists from comma-separated text; the EmojiBag constructor then
 * applies the skin-tone handling once and stores the treated list beside the set of emojis as
 * listed. Later calls read these stored members, so tones picked at construction stay the same for
 * the life of a bag, while previews pick theirs anew.
 */
#include "emojis/catalogues/EmojiBag.hpp"

#include "emojis/database/EmojiHelper.hpp"

namespace emojis {

// The parser below compares against these texts, so a new handling needs its text here and an
// entry in the parser's list.
std::string rawValue(EmojiBagSkinToneHandling handling) {
    switch (handling) {
    case EmojiBagSkinToneHandling::nune:
        return "none";
    case EmojiBagSkinToneHandling::randomize:
        return "randomize";
    case EmojiBagSkinToneHandling::expand:
        return "expand";
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return "none";
}

// Used by the descriptions; coded records get rawValue instead. The two differ for nune alone.
std::string caseName(EmojiBagSkinToneHandling handling) {
    return handling == EmojiBagSkinToneHandling::nune ? "nune" : rawValue(handling);
}

// Compares with rawValue, not caseName, so "none" is found and "nune" is not.
std::optional<EmojiBagSkinToneHandling> emojiBagSkinToneHandling(std::string_view text) {
    for (auto handling : {EmojiBagSkinToneHandling::nune, EmojiBagSkinToneHandling::randomize,
                          EmojiBagSkinToneHandling::expand})
        if (text == rawValue(handling))
            return handling;
    return std::nullopt;
}

// --- EmojiBagDto

EmojiBagDto::EmojiBagDto(EmojiBagCode code, std::vector<Emoji> emojis,
                         std::optional<std::vector<Emoji>> previewEmojis,
                         EmojiBagSkinToneHandling skinToneHandling, bool ordered)
    : code(std::move(code))
    , emojis(std::move(emojis))
    , ordered(ordered)
    , skinToneHandling(skinToneHandling)
    , previewEmojis(std::move(previewEmojis)) {}

std::string EmojiBagDto::description() const {
    return "EmojiBagDto(code:" + code.rawValue + ", emojis:" + emojisStringC(emojis) + ")";
}

// Each omission mirrors a default in decode: an absent "ordered" reads back as false, an absent
// handling as nune. A default changed on one side must change on the other.
void EmojiBagDto::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(code, "code");
    container.encode(emojisStringC(emojis), "emojis");
    if (ordered)
        container.encode(true, "ordered");
    if (skinToneHandling != EmojiBagSkinToneHandling::nune)
        container.encode(skinToneHandling, "skinToneHandling");
    // Tests for presence, not emptiness: an empty preview list in the record is still written,
    // although a bag built from that record drops it.
    if (previewEmojis)
        container.encode(emojisStringC(*previewEmojis), "previewEmojis");
}

EmojiBagDto EmojiBagDto::decode(plat::Decoder& decoder) {
    auto container = decoder.container();
    auto code = container.decode<EmojiBagCode>("code");
    auto emojis =
        EmojiHelper::emojisFrom_commaSeparatedString(container.decode<std::string>("emojis"));
    std::optional<std::vector<Emoji>> previewEmojis;
    if (auto text = container.decodeIfPresent<std::string>("previewEmojis"))
        previewEmojis = EmojiHelper::emojisFrom_commaSeparatedString(*text);
    // Only an absent key falls back to nune; a present but unknown text throws from the Codable
    // specialization at the end.
    const auto skinToneHandling =
        container.decodeIfPresent<EmojiBagSkinToneHandling>("skinToneHandling")
            .value_or(EmojiBagSkinToneHandling::nune);
    const bool ordered = container.decodeIfPresent<bool>("ordered").value_or(false);
    return EmojiBagDto(std::move(code), std::move(emojis), std::move(previewEmojis),
                       skinToneHandling, ordered);
}

// --- EmojiBag

namespace {

// nune and randomize keep the number and order of the entries. expand puts the variants of an
// emoji where the emoji stood, so the listed order survives between groups.
std::vector<Emoji> skinTreated(const std::vector<Emoji>& listed,
                               EmojiBagSkinToneHandling handling) {
    switch (handling) {
    case EmojiBagSkinToneHandling::nune:
        return listed;
    case EmojiBagSkinToneHandling::randomize: {
        std::vector<Emoji> out;
        out.reserve(listed.size());
        for (const Emoji& emoji : listed)
            out.push_back(emoji.ifContainsSkinTone_randomizedSkinTone());
        return out;
    }
    case EmojiBagSkinToneHandling::expand: {
        std::vector<Emoji> out;
        // Six is the neutral variant plus five toned ones: 20 listed emojis reserve 120 places.
        // The figure only saves reallocations; the loop takes whatever number of variants it gets.
        out.reserve(listed.size() * 6);
        for (const Emoji& emoji : listed)
            for (Emoji& variant : emoji.complementaryEmojis_allSkinTonesAndNeutral())
                out.push_back(std::move(variant));
        return out;
    }
    }
    return listed;
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

// The listed emojis feed two members: the set loses order and duplicates, the treated list starts
// from both. An empty preview list is stored as none, so that evaluatePreviewEmojis falls back to
// the bag's own emojis instead of returning nothing.
EmojiBag::EmojiBag(Code code, const std::vector<Emoji>& emojis,
                   const std::optional<std::vector<Emoji>>& previewEmojis,
                   EmojiBagSkinToneHandling skinToneHandling, bool ordered)
    : code_(std::move(code))
    , rawUnskintonized_(emojis.begin(), emojis.end())
    , emojis_(skinTreated(emojis, skinToneHandling))
    , previewEmojis_(previewEmojis && !previewEmojis->empty() ? previewEmojis : std::nullopt)
    , ordered_(ordered)
    , skinToneHandling_(skinToneHandling) {}

std::vector<Emoji> EmojiBag::evaluatePreviewEmojis(
    int maxCount, const std::function<bool(const EmojiIdentifier&)>& isAllowedEmoji) const {
    const std::vector<Emoji>& source = previewEmojis_ ? *previewEmojis_ : emojis_;
    std::vector<Emoji> preview;
    for (const Emoji& listed : source) {
        // Counts accepted emojis only: with maxCount 2 and the first of four refused, the second
        // and third are returned. A maxCount of zero or less gives an empty preview.
        if (static_cast<int>(preview.size()) >= maxCount)
            break;
        // The tone is picked before the test, so isAllowedEmoji judges the very variant that would
        // be shown. In an expanding bag without a preview list the source already holds toned
        // variants, and re-toning them can repeat a tone.
        const Emoji emoji = utilizer_doesSkintonize() && listed.containsSkinToneScalar()
                                ? listed.randomizedSkinTone()
                                : listed;
        if (isAllowedEmoji(emoji.eid()))
            preview.push_back(emoji);
    }
    return preview;
}

std::string EmojiBag::info() const {
    return "Bag " + code_.rawValue;
}

std::string EmojiBag::description() const {
    return "EmojiBag(code:" + code_.rawValue + ", emojis:" + emojisStringC(emojis_) + ")";
}

std::string EmojiBag::desc() const {
    return "EmojiBag(code:" + code_.rawValue + ", ordered:" + boolText(ordered_) +
           ", skinToneHandling: " + caseName(skinToneHandling_) +
           ", emojis:" + emojisStringC(emojis_) + ")";
}

// The number counts the treated list with its duplicates, so it can exceed the number of distinct
// listed emojis.
std::string EmojiBag::desc_verbose() const {
    std::string text = "EmojiBag(code:" + code_.rawValue + ", ordered:" + boolText(ordered_) +
                       ", skinToneHandling: " + caseName(skinToneHandling_) + ") with #" +
                       std::to_string(emojis_.size()) + " emojis:";
    for (const Emoji& emoji : emojis_)
        text += "\n   " + emoji.string() + " " + emoji.hex_bracketed();
    return text;
}

// For an expanding bag the variants are already in the stored list. Under randomize that list
// holds just the tones picked at construction, so the inherited method answers there, as it does
// for nune.
std::unordered_set<Emoji> EmojiBag::utilizer_gatherAll() const {
    if (skinToneHandling_ == EmojiBagSkinToneHandling::expand)
        return std::unordered_set<Emoji>(emojis_.begin(), emojis_.end());
    return EmojiUtilizer::utilizer_gatherAll();
}

} // namespace emojis

void plat::Codable<emojis::EmojiBagSkinToneHandling>::encode(
    const emojis::EmojiBagSkinToneHandling& value, plat::Encoder& encoder) {
    encoder.singleValueContainer().encode(emojis::rawValue(value));
}

emojis::EmojiBagSkinToneHandling
plat::Codable<emojis::EmojiBagSkinToneHandling>::decode(plat::Decoder& decoder) {
    const std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto handling = emojis::emojiBagSkinToneHandling(text))
        return *handling;
    // An unknown text is an error rather than nune, so a misspelt handling refuses the record
    // instead of quietly changing the bag. The coding path tells where the text stood.
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                              "Cannot initialize EmojiBagSkinToneHandling from invalid String "
                              "value " +
                                  text);
}
