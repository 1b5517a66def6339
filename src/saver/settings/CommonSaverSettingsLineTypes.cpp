/*
 * Builds the settings line for each common kind, filling in its choices and default. factory picks
 * the kind; simple lines are filled on the spot, while bag, drama and font lines go through
 * helpers that read the emoji managers. Pop-up choices with fixed tick values come from static
 * tables whose titles are localized each time a line is built. Tick values count sixtieths of a
 * second throughout.
 */
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/settings/AttributedStringWith.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace floxwyn {

namespace {

using IntEntry = std::pair<std::int64_t, std::string_view>;

constexpr std::size_t bagPreviewEmojis = 5;
constexpr std::size_t dramaTitleActors = 10;

// Not disabled before disabled, then by localized name in plain text order; stable.
template <class Item>
void sortForList(std::vector<Item>& items, const std::function<bool(const Item&)>& isDisabled,
                 const std::function<std::string(const Item&)>& localizedName) {
    // Holds the sort keys beside the item, so each name is localized once and not again at every
    // comparison.
    struct Keyed {
        bool disabled;
        std::string name;
        Item item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    // The braces evaluate left to right, so both keys are read from the item before it is moved
    // away. Reordering the members of Keyed would break this.
    for (auto& item : items)
        keyed.push_back({isDisabled(item), localizedName(item), std::move(item)});
    // An enabled "Zebra" comes before a disabled "Apple"; names are compared only within the same
    // state. Equal names compare as not less either way, so they keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.disabled != b.disabled)
            return !a.disabled;
        return plat::unicode::canonicalCompare(a.name, b.name) < 0;
    });
    items.clear();
    for (auto& entry : keyed)
        items.push_back(std::move(entry.item));
}

void fillBagLine(SettingsLine& line, const emojis::EmojiManagers& managers) {
    // Without a bag manager the line keeps no entries and no defaults.
    if (!managers.bm)
        return;
    const auto& bm = *managers.bm;
    auto bags = bm.all_userFacing();
    // Every user-facing bag is a default, disabled ones included. This runs before the sort, so
    // the defaults keep the manager's order and not that of the list.
    for (const auto& bag : bags)
        line.multiSelect_defaultValues.push_back(bag.code().rawValue);
    const auto localizedName = [](const emojis::EmojiBag& bag) {
        return tz::localize(bag.code().rawValue, std::string("Bag"));
    };
    sortForList<emojis::EmojiBag>(
        bags, [&](const emojis::EmojiBag& bag) { return bm.isDisabled(bag); }, localizedName);
    // Only emojis the emoji font can draw when there is one; every emoji otherwise.
    const emojis::AppleColorEmojiFontBridge* bridge =
        managers.tm && managers.tm->appleColorEmojiFontBridge()
            ? &*managers.tm->appleColorEmojiFontBridge()
            : nullptr;
    // With no bridge the filter lets everything through, so previews still appear when no emoji
    // font is known.
    const auto allowed = [bridge](const emojis::EmojiIdentifier& eid) {
        return !bridge || bridge->eids_set().contains(eid);
    };
    for (const auto& bag : bags) {
        std::string preview;
        for (const auto& emoji : bag.evaluatePreviewEmojis(bagPreviewEmojis, allowed))
            preview += emoji.string();
        // A bag with no emoji that may be shown still gets something in its first column.
        if (preview.empty())
            preview = "-----";
        // The bag's code is the entry's value; only the title is localized. The name starts at the
        // tab stop 104 points in, which leaves room for up to five preview emojis.
        line.multiSelect_entries.emplace_back(
            bag.code().rawValue, false, attributedStringWith(preview, 104, localizedName(bag)),
            bm.isDisabled(bag));
    }
}

void fillDramaLine(SettingsLine& line, const emojis::EmojiManagers& managers) {
    if (!managers.dm)
        return;
    const auto& dm = *managers.dm;
    auto dramas = dm.all();
    // As with the bags, the defaults take in disabled dramas and are gathered before sorting.
    for (const auto& drama : dramas)
        line.multiSelect_defaultValues.push_back(drama.code.rawValue);
    const auto localizedName = [](const emojis::EmojiDrama& drama) {
        return tz::localize(drama.code.rawValue, std::string("Drama"));
    };
    sortForList<emojis::EmojiDrama>(
        dramas, [&](const emojis::EmojiDrama& drama) { return dm.isDisabled(drama.code); },
        localizedName);
    for (const auto& drama : dramas) {
        std::string actors;
        // A drama with 3 actors shows 3, one with 25 shows the first 10.
        const auto n = std::min<std::size_t>(drama.actors.size(), dramaTitleActors);
        // A zero width space goes between actors, not before the first. It adds no visible gap but
        // keeps neighbouring emojis from being joined into one character.
        for (std::size_t i = 0; i < n; ++i)
            actors += (i > 0 ? "\u200B" : "") + drama.actors[i].string();
        line.multiSelect_entries.emplace_back(
            drama.code.rawValue, false, attributedStringWith(actors, 202, localizedName(drama)),
            dm.isDisabled(drama.code));
    }
}

void fillFontLine(SettingsLine& line, const emojis::EmojiManagers& managers) {
    // Unlike the bag, drama and brand lines, which stay empty without their manager, this one
    // stops the program.
    if (!managers.fm)
        plat::fatalError("The font line needs the font manager, and the managers have none");
    for (const auto& font : managers.fm->all)
        line.popUpButton_StringBacked_values.push_back(
            {font.code(), font.name() + " (" + std::to_string(font.height) + " Pixel)", false});
    // The default is a font code, the same form as the entries' values, not the displayed name.
    line.popUpButton_StringBacked_defaultValue = managers.fm->defaultFont.code();
}

// Each value is the number of ticks between two steps, so the rate is 60 divided by it: 4 ticks
// give 15 FPS. The table is built on first use and lives on, so the returned reference stays
// valid.
const std::vector<IntEntry>& timerTable() {
    static const std::vector<IntEntry> table{
        {1, "60 FPS"},
        {2, "30 FPS"},
        {3, "20 FPS"},
        {4, "15 FPS"},
        {6, "10 FPS"},
        {10, "6 FPS"},
        {12, "5 FPS"},
        {15, "4 FPS"},
        {20, "3 FPS"},
        {30, "2 FPS"},
        {60, "1 FPS - Every second"},
        {120, "Every two seconds"},
        {180, "Every three seconds"},
        {300, "Every five seconds"},
        {600, "Every ten seconds"},
        {3600, "Every minute"},
    };
    return table;
}

// Longer waits than in the timer table, from 60 ticks for one second up to 216000, which is 3600
// seconds or one hour.
const std::vector<IntEntry>& setProgressTable() {
    static const std::vector<IntEntry> table{
        {60, "Every second"},
        {120, "Every two seconds"},
        {180, "Every three seconds"},
        {300, "Every five seconds"},
        {600, "Every ten seconds"},
        {1200, "Every twenty seconds"},
        {1800, "Every thirty seconds"},
        {3600, "Every minute"},
        {18000, "Every five minutes"},
        {36000, "Every ten minutes"},
        {72000, "Every twenty minutes"},
        {216000, "Every hour"},
    };
    return table;
}

const std::vector<IntEntry>& haltTable() {
    static const std::vector<IntEntry> table{
        {30, "Half a second"}, {60, "One second"},   {120, "Two seconds"},
        {300, "Five seconds"}, {600, "Ten seconds"}, {1800, "Thirty seconds"},
        {3600, "One minute"},
    };
    return table;
}

// Short steps are named by rate and long ones by duration, on the same scale: 10 ticks are 6 FPS,
// 120 ticks two seconds.
const std::vector<IntEntry>& movingSpeedTable() {
    static const std::vector<IntEntry> table{
        {1, "60 FPS"},
        {2, "30 FPS"},
        {10, "6 FPS"},
        {30, "2 FPS - Half a second"},
        {60, "One second"},
        {120, "Two seconds"},
        {300, "Five seconds"},
        {600, "Ten seconds"},
        {1800, "Thirty seconds"},
        {3600, "One minute"},
    };
    return table;
}

// Titles are localized here and not in the static tables, so each new line gets them afresh. The
// prefix selects the group of translations.
std::vector<PopUpButtonElement<std::int64_t>> popUpEntries(const std::vector<IntEntry>& table,
                                                           std::string_view prefix) {
    std::vector<PopUpButtonElement<std::int64_t>> entries;
    entries.reserve(table.size());
    for (const auto& [value, title] : table)
        entries.push_back({value, tz::localize(title, std::string(prefix)), false});
    return entries;
}

// The first two values are negative and so cannot clash with a real tick count. OFF takes the
// largest 64-bit value, far beyond the 36000 ticks of the longest timed stop.
std::vector<SliderElement<std::int64_t>> emojiProgressElements() {
    const std::string prefix = "EmojiProgressInterval";
    return {
        {-1000, tz::localize("NULL", prefix)},
        {-2000, tz::localize("MIN", prefix)},
        {30, "0.5s"},
        {60, "1s"},
        {300, "5s"},
        {600, "10s"},
        {3600, "60s"},
        {36000, "600s"},
        {std::numeric_limits<std::int64_t>::max(), tz::localize("OFF", prefix)},
    };
}

} // namespace

// The callbacks hold kind and emojiManagers by reference, so they may be run only while both are
// alive. The switch has no default branch, which lets a compiler point out a newly added Kind that
// has no case.
SettingsLine CommonSaverSettingsLineTypes::factory(const CommonSaverSettingsLineTypes& kind,
                                                   const emojis::EmojiManagers& emojiManagers) {
    const std::string owner(GlobalSettingsOwner);
    switch (kind.kind) {
    case Kind::timerIntervalInTicks:
        return SettingsLine(owner, "timerIntervalInTicks", SettingsLineType::popUpButton_IntBacked,
                            [&](SettingsLine& line) {
                                auto entries = popUpEntries(timerTable(), "TimerIntervalEnum");
                                // Both bounds are inclusive and an absent one does not filter: min
                                // 2 and max 10 leave 2, 3, 4, 6 and 10.
                                std::erase_if(entries, [&](const auto& entry) {
                                    return (kind.min && entry.value < *kind.min) ||
                                           (kind.max && entry.value > *kind.max);
                                });
                                line.popUpButton_IntBacked_values = std::move(entries);
                                // Stays 1 even when the bounds filter that entry out.
                                line.popUpButton_IntBacked_defaultValue = 1;
                            });
    case Kind::brand:
        return SettingsLine(
            owner, "brandName", SettingsLineType::popUpButton_StringBacked,
            [&](SettingsLine& line) {
                // Without this manager the line is left with no brands and no default.
                const auto& tm = emojiManagers.tm;
                if (!tm)
                    return;
                // Only the brands it can draw, in the order of all brands.
                const auto& drawable = tm->brands();
                // Walking all brands and testing each keeps their order: with A, B, C overall and
                // C, A drawable, the list reads A, C. The name serves as both value and title.
                for (const auto& brand : tm->brands_all())
                    if (std::find(drawable.begin(), drawable.end(), brand) != drawable.end())
                        line.popUpButton_StringBacked_values.push_back(
                            {brand.name(), brand.name(), false});
                line.popUpButton_StringBacked_defaultValue = tm->brand_goodDefault().name();
            });
    case Kind::emojiHeidth:
        return SettingsLine(owner, "emojiHeidth", SettingsLineType::popUpButton_StringBacked,
                            [](SettingsLine& line) {
                                // The stored value is the nominal height as decimal text, so a
                                // height of 160 gives the value "160" and the title "160 Pixels".
                                for (EmojiHeidth heidth : emojiHeidth::allCases()) {
                                    const std::string value =
                                        std::to_string(emojiHeidth::nominalHeight(heidth));
                                    line.popUpButton_StringBacked_values.push_back(
                                        {value, value + " Pixels", false});
                                }
                                // Must match the text of one of the heights above, or the default
                                // would name no entry.
                                line.popUpButton_StringBacked_defaultValue = "160";
                            });
    case Kind::font:
        return SettingsLine(owner, "font", SettingsLineType::popUpButton_StringBacked,
                            [&](SettingsLine& line) { fillFontLine(line, emojiManagers); });
    case Kind::emojiBags:
        return SettingsLine(owner, "emojiBags", SettingsLineType::multiSelect,
                            [&](SettingsLine& line) {
                                line.height = 200;
                                fillBagLine(line, emojiManagers);
                            });
    case Kind::emojiBagsThickness:
        return SettingsLine(owner, "emojiBagsThickness", SettingsLineType::slider_Int,
                            [](SettingsLine& line) {
                                line.slider_Int_minValue = 1;
                                line.slider_Int_maxValue = 100;
                                line.slider_Int_defaultValue = 1;
                            });
    case Kind::emojiDramas:
        // The line's name is "emojiActors", unlike the kind. Values are looked up by name, so
        // renaming it to match would lose touch with what is already stored.
        return SettingsLine(owner, "emojiActors", SettingsLineType::multiSelect,
                            [&](SettingsLine& line) {
                                line.height = 200;
                                fillDramaLine(line, emojiManagers);
                            });
    case Kind::setProgressInterval:
        return SettingsLine(owner, "setProgressInterval", SettingsLineType::popUpButton_IntBacked,
                            [](SettingsLine& line) {
                                // Shares its translation prefix with the timer line, so titles
                                // found in both tables, such as "Every minute", need translating
                                // once.
                                line.popUpButton_IntBacked_values =
                                    popUpEntries(setProgressTable(), "TimerIntervalEnum");
                                line.popUpButton_IntBacked_defaultValue = 3600;
                            });
    case Kind::emojiProgressInterval:
        return SettingsLine(owner, "emojiProgressInterval", SettingsLineType::slider_ArrayIntBacked,
                            [](SettingsLine& line) {
                                line.intArrayBacked_values = emojiProgressElements();
                                // The default has to be one of the stops: 60 is "1s".
                                line.intArrayBacked_defaultValue = 60;
                            });
    case Kind::presentationHaltTuration:
        return SettingsLine(owner, "presentationHaltTuration",
                            SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                                line.popUpButton_IntBacked_values =
                                    popUpEntries(haltTable(), "HaltInterval");
                                // 120 ticks, the "Two seconds" entry.
                                line.popUpButton_IntBacked_defaultValue = 120;
                            });
    case Kind::movingSpeed:
        return SettingsLine(
            owner, "movingSpeed", SettingsLineType::popUpButton_IntBacked, [](SettingsLine& line) {
                line.popUpButton_IntBacked_values = popUpEntries(movingSpeedTable(), "MovingSpeed");
                line.popUpButton_IntBacked_defaultValue = 60;
            });
    }
    // Reached only when kind holds a value outside the enum, since every case above returns.
    plat::fatalError("unknown common settings line");
}

} // namespace floxwyn
