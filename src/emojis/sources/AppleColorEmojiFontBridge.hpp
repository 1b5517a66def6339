#pragma once
// Which emojis the emoji font shows, and where each bitmap lies in every strike. Every glyph
// name with a bitmap in the first strike is parsed into an identifier (a few names are
// skipped unparsed); identifiers the font shows with another identifier's glyph are added; a
// strike's map holds the identifiers it has a record for. Of two strikes of one size the first
// serves.
//
// A value: copies share one immutable state, the sbix bytes included, so copying a bridge into
// every strike's source copies nothing large.

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/database/SkinTone.hpp"
#include "emojis/sources/AppleColorEmojis.hpp"
#include "platform/graphics/CTFont.hpp"
#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace emojis {

// "1" ... "5" give the five tones; any other text (a leading zero or a space included) none.
std::optional<SkinTone> skinToneFromAppleFilenameNumber(std::string_view text);

// The identifier a glyph name spells, or none when the name is rejected. A component that fits
// no rule (a tone code before any scalar included) is logged; an empty or unreadable
// hexadecimal value after "u" or "uni" is not.
std::optional<EmojiIdentifier> parseAppleGlyphName(std::string_view glyphName);

// Glyph names skipped without being parsed.
const std::unordered_set<std::string>& _ignored_AppleColorEmoji14_0();
// Identifier the emoji database needs -> identifier whose glyph the font shows for it, in
// table order.
const std::vector<std::pair<EmojiIdentifier, EmojiIdentifier>>&
_additionalMappings_Unicode13_1_needesEmojiIdentifier_2_appleFontEmojiIdentifier();

class AppleColorEmojiFontBridge {
public:
    using GlyphPointer = TtfSbixTable::Strike::GlyphPointer;
    using StrikeMap = std::unordered_map<EmojiIdentifier, GlyphPointer>;

    // Reads the font of the descriptor, or of the installed "Apple Color Emoji" font when none
    // is given, and reports the time taken. None when the font cannot be read (the reader has
    // logged why).
    static std::optional<AppleColorEmojiFontBridge>
    make(const std::optional<plat::CTFontDescriptor>& fontDescriptor);
    // Over tables already read.
    explicit AppleColorEmojiFontBridge(AppleColorEmojis ace);

    const AppleColorEmojis& ace() const { return state_->ace; }
    // Ascending.
    const std::vector<EmojiIdentifier>& eids() const { return state_->eids; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const { return state_->eids_set; }
    // Names with a bitmap, neither ignored nor parsable, in post order.
    const std::vector<std::string>& unhandledNames() const { return state_->unhandledNames; }
    const std::unordered_map<std::uint16_t, StrikeMap>& _ppem_2_eid_2_GlyphPosition() const {
        return state_->ppem2eid2GlyphPosition;
    }

    bool verify() const { return state_->unhandledNames.empty(); }

    // The image bytes after the record's header; none for a size that is no strike or an
    // identifier the strike has no record for. A size outside 0 ... 65535 stops the program.
    std::optional<plat::Data> dataFor(const EmojiIdentifier& eid, std::int64_t inPpem) const;
    bool hasImageFor(const EmojiIdentifier& eid, std::int64_t inPpem) const;
    // Whether eids holds the identifier (a linear search; eids_set answers in constant time).
    bool hasImageFor(const EmojiIdentifier& eid) const;

private:
    struct State {
        AppleColorEmojis ace;
        std::vector<EmojiIdentifier> eids;
        std::unordered_set<EmojiIdentifier> eids_set;
        std::unordered_map<std::uint16_t, StrikeMap> ppem2eid2GlyphPosition;
        std::vector<std::string> unhandledNames;
    };
    const GlyphPointer* glyphPointer(const EmojiIdentifier& eid, std::int64_t inPpem) const;
    std::shared_ptr<const State> state_;
};

} // namespace emojis
