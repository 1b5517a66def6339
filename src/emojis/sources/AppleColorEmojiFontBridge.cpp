/*
 * Turns the glyph names of an emoji font into identifiers and records where each identifier's
 * bitmap lies in the strikes. The constructor works in a fixed order: it parses the names that
 * have an image, adds identifiers that borrow another's glyph, sorts the result and then looks the
 * identifiers up strike by strike. Borrowing needs the parsed names, and the strike maps need the
 * finished list. Later queries only read the shared state.
 */
#include "emojis/sources/AppleColorEmojiFontBridge.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/sources/AppleEmojiFontParsers.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/coding/LokStopwatch.hpp"

#include <algorithm>
#include <array>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AppleColorEmojiFontBridge");
    return log;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), text) != codes.end();
}

bool isSingleToneCode(std::string_view c) {
    return isOneOf(c, {"0", "1", "2", "3", "4", "5"});
}

// Both digits run from 1 to 5, which gives 25 pairs; 66 is the one extra code, and a mix such as
// 10 or 06 is not accepted.
bool isTonePairCode(std::string_view c) {
    return isOneOf(c,
                   {"11", "12", "13", "14", "15", "21", "22", "23", "24", "25", "31", "32", "33",
                    "34", "35", "41", "42", "43", "44", "45", "51", "52", "53", "54", "55", "66"});
}

// A closed list, not a pattern: MGB is in it but MBG is not, so the order of the letters matters.
// M and W alone are no family codes; the parser reads those as signs.
bool isFamilyCode(std::string_view c) {
    return isOneOf(c, {"MM",  "WM",   "WW",   "MB",  "MBB",  "MG",  "MGB",  "MGG",  "MMB", "MMBB",
                       "MMG", "MMGB", "MMGG", "MWB", "MWBB", "MWG", "MWGB", "MWGG", "WB",  "WBB",
                       "WG",  "WGB",  "WGG",  "WWB", "WWBB", "WWG", "WWGB", "WWGG"});
}

// Dereferences without a check, so the text must be one digit from 1 to 5. The parser skips 0 and
// 66 before it calls this.
std::uint32_t modifier(std::string_view toneDigit) {
    return *SkinToneInfo::uint32(*skinToneFromAppleFilenameNumber(toneDigit));
}

// Any letter other than M, W and G gives the boy, so this relies on isFamilyCode having admitted
// only M, W, G and B.
std::uint32_t person(char letter) {
    switch (letter) {
    case 'M':
        return 0x1F468;
    case 'W':
        return 0x1F469;
    case 'G':
        return 0x1F467;
    default:
        return 0x1F466;
    }
}

// One unsigned hexadecimal number of at most 32 bits, leading zeros allowed.
std::optional<std::uint32_t> hexValue(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Wider than the result, so that a step past 32 bits can be seen: the value is at most
    // 0xFFFFFFFF before a digit is added, and 16 times that plus 15 still fits.
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Splits at dots and underscores; the views point into the text behind name and must not outlive
// it. Neighbouring separators give an empty component, and an empty name gives one empty
// component.
std::vector<std::string_view> glyphNameComponents(std::string_view name) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is closed too: u1F468.1.L gives
    // u1F468, 1 and L.
    for (std::size_t i = 0; i <= name.size(); ++i)
        if (i == name.size() || name[i] == '.' || name[i] == '_') {
            components.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    return components;
}

std::optional<EmojiIdentifier> rejected(std::string_view component, std::string_view glyphName) {
    logger().error("Cannot parse component %s of glyphName %s", quoted(component),
                   quoted(glyphName));
    return std::nullopt;
}

} // namespace

// From the second on, number and type differ by one: 2 gives type3 and 5 gives type6. modifier
// relies on 1 to 5 having a tone.
std::optional<SkinTone> skinToneFromAppleFilenameNumber(std::string_view text) {
    if (text == "1")
        return SkinTone::type12;
    if (text == "2")
        return SkinTone::type3;
    if (text == "3")
        return SkinTone::type4;
    if (text == "4")
        return SkinTone::type5;
    if (text == "5")
        return SkinTone::type6;
    return std::nullopt;
}

// Builds one list of scalars from left to right; the first component that cannot be read discards
// the whole name. The test for u comes first, so a component starting with that letter is read as
// hexadecimal or fails. No joiner or variation selector is added here. A name made only of 0 or 66
// yields an identifier without values, not none.
std::optional<EmojiIdentifier> parseAppleGlyphName(std::string_view glyphName) {
    std::vector<std::uint32_t> values;
    for (const std::string_view component : glyphNameComponents(glyphName)) {
        if (component.starts_with("u")) {
            // The longer prefix must be tested for, since uni also starts with u: cutting one
            // character from uni2640 would leave ni2640, which is no hexadecimal.
            const auto value = hexValue(component.substr(component.starts_with("uni") ? 3 : 1));
            if (!value)
                return std::nullopt;
            values.push_back(*value);
        } else if (component == "M") {
            values.push_back(0x2642);
        } else if (component == "W") {
            values.push_back(0x2640);
        } else if (isSingleToneCode(component)) {
            if (component == "0")
                continue;
            // A tone modifies the scalar before it; there is none yet.
            if (values.empty())
                return rejected(component, glyphName);
            // Goes right after the first scalar, not at the end: u1F468.u1F4BB.3 becomes 1F468,
            // the modifier of tone 3, 1F4BB.
            values.insert(values.begin() + 1, modifier(component));
        } else if (isTonePairCode(component)) {
            // Must be caught before the digits are split, since modifier has no tone for 6.
            if (component == "66")
                continue;
            if (values.empty())
                return rejected(component, glyphName);
            // The first tone follows the first scalar and the second ends the list: u1F46B.23
            // becomes 1F46B, the modifier of tone 2, the modifier of tone 3.
            values.insert(values.begin() + 1, modifier(component.substr(0, 1)));
            values.push_back(modifier(component.substr(1, 1)));
        } else if (isFamilyCode(component)) {
            // The letters spell the members themselves, so whatever came before is dropped:
            // u1F46A.MWG becomes 1F468, 1F469, 1F467.
            values.clear();
            for (char letter : component)
                values.push_back(person(letter));
        } else {
            return rejected(component, glyphName);
        }
    }
    return EmojiIdentifier(std::move(values));
}

// Matched as whole names. The parser would reject each of these, for instance through a component
// such as L, RA, silhouette or MBG, and verify() would then be false.
const std::unordered_set<std::string>& _ignored_AppleColorEmoji14_0() {
    static const std::unordered_set<std::string> names = {
        "hiddenglyph",
        "silhouette.u1FAF1.L",
        "silhouette.u1FAF2.R",
        "u1FAF1.0.L",
        "u1FAF1.1.L",
        "u1FAF1.2.L",
        "u1FAF1.3.L",
        "u1FAF1.4.L",
        "u1FAF1.5.L",
        "u1FAF2.0.R",
        "u1FAF2.1.R",
        "u1FAF2.2.R",
        "u1FAF2.3.R",
        "u1FAF2.4.R",
        "u1FAF2.5.R",
        "silhouette.ML",
        "silhouette.MR",
        "silhouette.WL",
        "silhouette.WR",
        "u1F468.1.L",
        "u1F468.1.R",
        "u1F468.1.RA",
        "u1F468.2.L",
        "u1F468.2.R",
        "u1F468.2.RA",
        "u1F468.3.L",
        "u1F468.3.R",
        "u1F468.3.RA",
        "u1F468.4.L",
        "u1F468.4.R",
        "u1F468.4.RA",
        "u1F468.5.L",
        "u1F468.5.R",
        "u1F468.5.RA",
        "u1F469.1.L",
        "u1F469.1.R",
        "u1F469.2.L",
        "u1F469.2.R",
        "u1F469.3.L",
        "u1F469.3.R",
        "u1F469.4.L",
        "u1F469.4.R",
        "u1F469.5.L",
        "u1F469.5.R",
        "silhouette.u1F468.u2764.L",
        "silhouette.u1F468.u2764.R",
        "silhouette.u1F469.u2764.L",
        "silhouette.u1F469.u2764.R",
        "silhouette.u1F9D1.u2764.L",
        "silhouette.u1F9D1.u2764.R",
        "u1F468.0.u2764.L",
        "u1F468.0.u2764.R",
        "u1F468.1.u2764.L",
        "u1F468.1.u2764.R",
        "u1F468.2.u2764.L",
        "u1F468.2.u2764.R",
        "u1F468.3.u2764.L",
        "u1F468.3.u2764.R",
        "u1F468.4.u2764.L",
        "u1F468.4.u2764.R",
        "u1F468.5.u2764.L",
        "u1F468.5.u2764.R",
        "u1F469.0.u2764.L",
        "u1F469.0.u2764.R",
        "u1F469.1.u2764.L",
        "u1F469.1.u2764.R",
        "u1F469.2.u2764.L",
        "u1F469.2.u2764.R",
        "u1F469.3.u2764.L",
        "u1F469.3.u2764.R",
        "u1F469.4.u2764.L",
        "u1F469.4.u2764.R",
        "u1F469.5.u2764.L",
        "u1F469.5.u2764.R",
        "u1F9D1.0.u2764.L",
        "u1F9D1.0.u2764.R",
        "u1F9D1.1.u2764.L",
        "u1F9D1.1.u2764.R",
        "u1F9D1.2.u2764.L",
        "u1F9D1.2.u2764.R",
        "u1F9D1.3.u2764.L",
        "u1F9D1.3.u2764.R",
        "u1F9D1.4.u2764.L",
        "u1F9D1.4.u2764.R",
        "u1F9D1.5.u2764.L",
        "u1F9D1.5.u2764.R",
        "silhouette.u1F468.u1F48B.L",
        "silhouette.u1F468.u1F48B.R",
        "silhouette.u1F469.u1F48B.L",
        "silhouette.u1F469.u1F48B.R",
        "silhouette.u1F9D1.u1F48B.L",
        "silhouette.u1F9D1.u1F48B.R",
        "u1F468.0.u1F48B.L",
        "u1F468.0.u1F48B.R",
        "u1F468.1.u1F48B.L",
        "u1F468.1.u1F48B.R",
        "u1F468.2.u1F48B.L",
        "u1F468.2.u1F48B.R",
        "u1F468.3.u1F48B.L",
        "u1F468.3.u1F48B.R",
        "u1F468.4.u1F48B.L",
        "u1F468.4.u1F48B.R",
        "u1F468.5.u1F48B.L",
        "u1F468.5.u1F48B.R",
        "u1F469.0.u1F48B.L",
        "u1F469.0.u1F48B.R",
        "u1F469.1.u1F48B.L",
        "u1F469.1.u1F48B.R",
        "u1F469.2.u1F48B.L",
        "u1F469.2.u1F48B.R",
        "u1F469.3.u1F48B.L",
        "u1F469.3.u1F48B.R",
        "u1F469.4.u1F48B.L",
        "u1F469.4.u1F48B.R",
        "u1F469.5.u1F48B.L",
        "u1F469.5.u1F48B.R",
        "u1F9D1.0.u1F48B.L",
        "u1F9D1.0.u1F48B.R",
        "u1F9D1.1.u1F48B.L",
        "u1F9D1.1.u1F48B.R",
        "u1F9D1.2.u1F48B.L",
        "u1F9D1.2.u1F48B.R",
        "u1F9D1.3.u1F48B.L",
        "u1F9D1.3.u1F48B.R",
        "u1F9D1.4.u1F48B.L",
        "u1F9D1.4.u1F48B.R",
        "u1F9D1.5.u1F48B.L",
        "u1F9D1.5.u1F48B.R",
        "u1F46A.MBG",
        "u1F46A.MMBG",
        "u1F46A.MWBG",
        "u1F46A.WBG",
        "u1F46A.WWBG",
    };
    return names;
}

// No identifier on the right also stands on the left, so one pass over the table is enough and the
// order of the pairs does not affect the result. The first pair shows the flag of the regional
// letters A C with the glyph of S H. The toned 1F3C2 and 1F6CC fall back to the untoned glyph; the
// toned 1F46B, 1F46C and 1F46D use two people of that same tone with 1F91D between them.
const std::vector<std::pair<EmojiIdentifier, EmojiIdentifier>>&
_additionalMappings_Unicode13_1_needesEmojiIdentifier_2_appleFontEmojiIdentifier() {
    static const std::vector<std::pair<EmojiIdentifier, EmojiIdentifier>> mappings = [] {
        const std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> table =
            {
                {{0x1F1E6, 0x1F1E8}, {0x1F1F8, 0x1F1ED}},
                {{0x1F1F9, 0x1F1E6}, {0x1F1F8, 0x1F1ED}},
                {{0x1F1ED, 0x1F1F2}, {0x1F1E6, 0x1F1FA}},
                {{0x1F1E7, 0x1F1FB}, {0x1F1F3, 0x1F1F4}},
                {{0x1F1F8, 0x1F1EF}, {0x1F1F3, 0x1F1F4}},
                {{0x1F1E8, 0x1F1F5}, {0x1F1EB, 0x1F1F7}},
                {{0x1F1F2, 0x1F1EB}, {0x1F1EB, 0x1F1F7}},
                {{0x1F1E9, 0x1F1EC}, {0x1F1EE, 0x1F1F4}},
                {{0x1F1EA, 0x1F1E6}, {0x1F1EA, 0x1F1F8}},
                {{0x1F1FA, 0x1F1F2}, {0x1F1FA, 0x1F1F8}},
                {{0x1F3C2, 0x1F3FB}, {0x1F3C2}},
                {{0x1F3C2, 0x1F3FC}, {0x1F3C2}},
                {{0x1F3C2, 0x1F3FD}, {0x1F3C2}},
                {{0x1F3C2, 0x1F3FE}, {0x1F3C2}},
                {{0x1F3C2, 0x1F3FF}, {0x1F3C2}},
                {{0x1F6CC, 0x1F3FB}, {0x1F6CC}},
                {{0x1F6CC, 0x1F3FC}, {0x1F6CC}},
                {{0x1F6CC, 0x1F3FD}, {0x1F6CC}},
                {{0x1F6CC, 0x1F3FE}, {0x1F6CC}},
                {{0x1F6CC, 0x1F3FF}, {0x1F6CC}},
                {{0x1F46B, 0x1F3FB}, {0x1F469, 0x1F3FB, 0x1F91D, 0x1F468, 0x1F3FB}},
                {{0x1F46B, 0x1F3FC}, {0x1F469, 0x1F3FC, 0x1F91D, 0x1F468, 0x1F3FC}},
                {{0x1F46B, 0x1F3FD}, {0x1F469, 0x1F3FD, 0x1F91D, 0x1F468, 0x1F3FD}},
                {{0x1F46B, 0x1F3FE}, {0x1F469, 0x1F3FE, 0x1F91D, 0x1F468, 0x1F3FE}},
                {{0x1F46B, 0x1F3FF}, {0x1F469, 0x1F3FF, 0x1F91D, 0x1F468, 0x1F3FF}},
                {{0x1F46C, 0x1F3FB}, {0x1F468, 0x1F3FB, 0x1F91D, 0x1F468, 0x1F3FB}},
                {{0x1F46C, 0x1F3FC}, {0x1F468, 0x1F3FC, 0x1F91D, 0x1F468, 0x1F3FC}},
                {{0x1F46C, 0x1F3FD}, {0x1F468, 0x1F3FD, 0x1F91D, 0x1F468, 0x1F3FD}},
                {{0x1F46C, 0x1F3FE}, {0x1F468, 0x1F3FE, 0x1F91D, 0x1F468, 0x1F3FE}},
                {{0x1F46C, 0x1F3FF}, {0x1F468, 0x1F3FF, 0x1F91D, 0x1F468, 0x1F3FF}},
                {{0x1F46D, 0x1F3FB}, {0x1F469, 0x1F3FB, 0x1F91D, 0x1F469, 0x1F3FB}},
                {{0x1F46D, 0x1F3FC}, {0x1F469, 0x1F3FC, 0x1F91D, 0x1F469, 0x1F3FC}},
                {{0x1F46D, 0x1F3FD}, {0x1F469, 0x1F3FD, 0x1F91D, 0x1F469, 0x1F3FD}},
                {{0x1F46D, 0x1F3FE}, {0x1F469, 0x1F3FE, 0x1F91D, 0x1F469, 0x1F3FE}},
                {{0x1F46D, 0x1F3FF}, {0x1F469, 0x1F3FF, 0x1F91D, 0x1F469, 0x1F3FF}},
            };
        std::vector<std::pair<EmojiIdentifier, EmojiIdentifier>> result;
        for (const auto& [needed, shown] : table)
            result.emplace_back(EmojiIdentifier(needed), EmojiIdentifier(shown));
        return result;
    }();
    return mappings;
}

std::optional<AppleColorEmojiFontBridge>
AppleColorEmojiFontBridge::make(const std::optional<plat::CTFontDescriptor>& fontDescriptor) {
    // Started before the font is read, so the time covers both the reading and the building of the
    // maps.
    tz::LokStopwatch stopwatch(std::string("📟"), false);
    auto ace = AppleEmojiFontParsers::process(fontDescriptor ? *fontDescriptor
                                                             : ctFontDescriptor::appleColorEmoji());
    if (!ace)
        return std::nullopt;
    AppleColorEmojiFontBridge bridge(std::move(*ace));
    stopwatch.stopAndLok(0.0001);
    return bridge;
}

// The state is filled while this constructor alone holds it and becomes const only on the last
// line, so no copy of the bridge can see it half built.
AppleColorEmojiFontBridge::AppleColorEmojiFontBridge(AppleColorEmojis ace) {
    auto state = std::make_shared<State>(State{std::move(ace), {}, {}, {}, {}});
    // Refers to the tables inside the state, because the parameter has been moved from.
    const AppleColorEmojis& font = state->ace;
    const auto& ignored = _ignored_AppleColorEmoji14_0();

    std::unordered_map<EmojiIdentifier, std::string> eid2name;
    std::vector<std::string> unhandled;
    for (const auto& name : font.post_names_thatHaveImage()) {
        if (ignored.contains(name))
            continue;
        // Several names can spell one identifier, for example u1F46B and u1F46B.66; the later name
        // in table order then replaces the earlier one.
        if (auto eid = parseAppleGlyphName(name))
            eid2name[std::move(*eid)] = name;
        else
            unhandled.push_back(name);
    }
    if (!unhandled.empty()) {
        // Sorted in a copy for the log only; unhandledNames keeps the table order.
        std::vector<std::string> sorted = unhandled;
        std::sort(sorted.begin(), sorted.end());
        std::string text;
        for (const auto& name : sorted)
            text += "\n" + name;
        logger().error("☢️ %ld unhandled glyph names:%s",
                       static_cast<std::int64_t>(sorted.size()), text);
    }
    // Runs after all names are parsed, since a borrowed glyph can come from any of them. An entry
    // here replaces a name the font itself gave for the needed identifier.
    for (const auto& [needed, shown] :
         _additionalMappings_Unicode13_1_needesEmojiIdentifier_2_appleFontEmojiIdentifier()) {
        const auto found = eid2name.find(shown);
        // Only this pair is lost; it does not count as an unhandled name, so verify() is
        // unaffected.
        if (found == eid2name.end()) {
            logger().error("Cannot find name for %s %s", "EID" + shown.hex_bracketed(),
                           shown.string());
            continue;
        }
        // Copied out before the insertion below, which may rehash the map and invalidate found.
        const std::string name = found->second;
        eid2name[needed] = name;
    }

    state->eids.reserve(eid2name.size());
    for (const auto& entry : eid2name)
        state->eids.push_back(entry.first);
    // The hash map yields its keys in no specified order, so the ascending order of eids comes
    // from here.
    std::sort(state->eids.begin(), state->eids.end());
    state->eids_set.insert(state->eids.begin(), state->eids.end());

    for (const auto& strike : font.sbix().strikes) {
        // Of two strikes of one size the first serves.
        if (state->ppem2eid2GlyphPosition.contains(strike.ppem))
            continue;
        StrikeMap& map = state->ppem2eid2GlyphPosition[strike.ppem];
        map.reserve(state->eids.size());
        for (const auto& eid : state->eids) {
            // at() finds every identifier, since eids was made from the keys of eid2name. The
            // names were chosen by the first strike alone, so another strike may lack a record;
            // its map then leaves the identifier out.
            const auto glyph = font.post().glyphNumberForName(eid2name.at(eid));
            if (!glyph)
                continue;
            if (const auto pointer = strike.glyphPointerForGlyphNumber(*glyph))
                map.emplace(eid, *pointer);
        }
    }
    state->unhandledNames = std::move(unhandled);
    state_ = std::move(state);
}

// The result points into the shared state and stays valid while any bridge holding that state
// lives. Null stands for an unknown size as well as for an identifier without a record.
const AppleColorEmojiFontBridge::GlyphPointer*
AppleColorEmojiFontBridge::glyphPointer(const EmojiIdentifier& eid, std::int64_t inPpem) const {
    // Must come before the narrowing to 16 bits: 65556 would otherwise turn into 20 and could
    // match a strike of that size.
    plat::precondition(inPpem >= 0 && inPpem <= 65535,
                       "AppleColorEmojiFontBridge: no strike can have " + std::to_string(inPpem) +
                           " pixels per em");
    const auto strike = state_->ppem2eid2GlyphPosition.find(static_cast<std::uint16_t>(inPpem));
    if (strike == state_->ppem2eid2GlyphPosition.end())
        return nullptr;
    const auto pointer = strike->second.find(eid);
    return pointer == strike->second.end() ? nullptr : &pointer->second;
}

std::optional<plat::Data> AppleColorEmojiFontBridge::dataFor(const EmojiIdentifier& eid,
                                                             std::int64_t inPpem) const {
    const GlyphPointer* pointer = glyphPointer(eid, inPpem);
    if (!pointer)
        return std::nullopt;
    // Can still be none: the tables check the record's range against the sbix bytes.
    return state_->ace.dataFor(*pointer);
}

bool AppleColorEmojiFontBridge::hasImageFor(const EmojiIdentifier& eid, std::int64_t inPpem) const {
    return glyphPointer(eid, inPpem) != nullptr;
}

// Asks about no particular strike, so a true answer does not promise an image at a given size.
bool AppleColorEmojiFontBridge::hasImageFor(const EmojiIdentifier& eid) const {
    return std::find(state_->eids.begin(), state_->eids.end(), eid) != state_->eids.end();
}

} // namespace emojis
