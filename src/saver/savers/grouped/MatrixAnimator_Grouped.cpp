/*
 * Shows one group of emoji after another by playing a list of drawing commands: write the title,
 * place the emoji, wait, erase the title, clear the grid. setupCommandsArray builds that list for
 * one group, and animateStep works through it, up to epf counts per step, until the list wraps and
 * is rebuilt for the next group. The position is held in currentCommandIndex and
 * currentCommandDrawIndex. setup has to run before the first step, because the constructors leave
 * the command list unbuilt.
 */
#include "saver/savers/grouped/MatrixAnimator_Grouped.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/database/SkinTone.hpp"
#include "emojis/feskcode/KeycapedEmojiIdentifiersTransformer.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverLog.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"

namespace floxwyn {
namespace {

using Settings = MatrixAnimator_GroupedSettings;
using Eid = emojis::EmojiIdentifier;
using Direction = tz::MatrixCoordinate::Direction;

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("MatrixAnimator_Grouped");
    return logger;
}

// Within the settings line's bounds; a hand-edited value outside them is logged.
std::int64_t storedSprinkleMultiplier(std::int64_t stored) {
    const std::int64_t used = std::clamp<std::int64_t>(stored, 1, 30);
    if (used != stored)
        log().error("modeSprinkleMultiplier of %lld is taken as %lld",
                    static_cast<long long>(stored), static_cast<long long>(used));
    return used;
}

// Sticks at the nearest limit instead of overflowing. The pause length relies on this: a huge
// stored halt stays a long pause, where a wrapped negative product would be raised to a pause of
// 1.
std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    return product;
}

// Rounds up for positive numbers: 50 over 15 gives 4. d must not be 0; setupCommandsArray calls
// this only when the area has more cells than there are emoji, so neither of its sides is 0.
std::int64_t ceilDivide(std::int64_t n, std::int64_t d) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(n) / static_cast<double>(d)));
}

// The title's letters: "_" as "-", spaces as tabs, upper case, one keycap each.
std::vector<Eid> titleLetters(const std::string& code) {
    // Going byte by byte is fine for UTF-8, since "_" and the space never occur inside a
    // multi-byte character and other bytes are copied as they are.
    std::string text;
    for (const char c : code)
        text += c == '_' ? std::string("-") : c == ' ' ? std::string("\t") : std::string(1, c);
    return emojis::KeycapedEmojiIdentifiersTransformer::eidsArray(plat::unicode::uppercased(text));
}

} // namespace

std::optional<Settings::Mode> Settings::modeFromRawValue(std::int64_t rawValue) {
    // The range is checked before the cast, so a stored number without a mode gives nullopt and
    // the caller can fall back.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<Mode>(rawValue);
}

const std::vector<Settings::SkinToneFilter>& Settings::allSkinToneFilters() {
    static const std::vector<SkinToneFilter> all{SkinToneFilter::expanded,
                                                 SkinToneFilter::oneEachAllSameRandomSkinTone,
                                                 SkinToneFilter::oneEachRandomSkinTone};
    return all;
}

// Settings and timing are worked out together, before any base or member exists, because the base
// class holds the timing as a const member. The A to Z order and the tick interval come from the
// stored data even with a random preset.
MatrixAnimator_Grouped::Made
MatrixAnimator_Grouped::makeSettings(const SaverSettingsLinesData& data,
                                     std::vector<emojis::EmojiGroup> groups,
                                     std::optional<Settings::SkinToneFilter> skinToneFilterType,
                                     std::optional<std::int64_t> randomSettingsInt) {
    const auto timing = SaverTiming::fromOptimalForTickInterval(
        gridSaver::usableTickInterval(data.timerIntervalInTicks().value_or(60)));
    Settings settings;
    if (randomSettingsInt) {
        const bool sprinkle = *randomSettingsInt == 0;
        settings.mode = sprinkle ? Settings::Mode::sprinkle : Settings::Mode::blocks;
        settings.epf = sprinkle ? 100 : 1;
        // The preset's 100 lies above the 1 to 30 allowed for stored values and is deliberately
        // not passed through that clamp.
        settings.modeSprinkleMultiplier = sprinkle ? 100 : 1;
        settings.presentationHaltTuration = 600;
    } else {
        const std::int64_t mode = data.fint("mode");
        settings.mode = Settings::modeFromRawValue(mode).value_or(Settings::Mode::blocks);
        if (!Settings::modeFromRawValue(mode))
            log().error("A mode of %lld is taken as blocks", static_cast<long long>(mode));
        settings.modeSprinkleMultiplier =
            storedSprinkleMultiplier(data.fint("modeSprinkleMultiplier"));
        // Taken as stored; animateStep does nothing while it is below 1.
        settings.epf = data.fint("drawPerVuelta");
        settings.presentationHaltTuration = data.presentationHaltTuration().value_or(60);
    }
    settings.groupsInAToZOrder = data.fbool("groupsInAToZOrder");
    settings.skinToneFilterType = skinToneFilterType;
    settings.groups = std::move(groups);
    return {std::move(settings), timing};
}

MatrixAnimator_Grouped::MatrixAnimator_Grouped(
    emojis::EmojiManagers emojiManagers, const SaverSettingsLinesData& saverSettingsLinesData,
    std::vector<emojis::EmojiGroup> groups,
    std::optional<Settings::SkinToneFilter> skinToneFilterType,
    std::optional<std::int64_t> randomSettingsInt)
    : MatrixAnimator_Grouped(emojiManagers, makeSettings(saverSettingsLinesData, std::move(groups),
                                                         skinToneFilterType, randomSettingsInt)) {}

MatrixAnimator_Grouped::MatrixAnimator_Grouped(emojis::EmojiManagers emojiManagers, Made made)
    : MatrixAnimator_Grouped(std::move(emojiManagers), std::move(made.settings), made.timing) {}

MatrixAnimator_Grouped::MatrixAnimator_Grouped(emojis::EmojiManagers emojiManagers,
                                               Settings settings, SaverTiming timing)
    : MatrixAnimator(std::move(emojiManagers), timing)
    , settings(std::move(settings)) {
    // this-> matters here and below: the parameters of the same name have already been moved from.
    plat::precondition(this->emojiManagers.eim != nullptr,
                       "the grouped animator needs the emoji database");
    setCanAdvanceToNextBag(false);
    // A random start, so a run need not open with the first group. Without the A to Z order
    // groupIndex is left alone, and nextGroup reads a negative one as a request for a random
    // group.
    if (this->settings.groupsInAToZOrder) {
        plat::precondition(!this->settings.groups.empty(),
                           "the grouped animator needs at least one group");
        groupIndex =
            static_cast<std::int64_t>(plat::nextBelow<std::uint64_t>(this->settings.groups.size()));
    }
}

// Returns a reference into settings.groups and moves the index on, wrapping at the end: with 3
// groups and a start at 2 the order is 2, 0, 1. Random draws are independent, so the same group
// can come twice in a row.
const emojis::EmojiGroup& MatrixAnimator_Grouped::nextGroup() {
    const auto& groups = settings.groups;
    plat::precondition(!groups.empty(), "the grouped animator needs at least one group");
    if (groupIndex < 0)
        return groups[plat::nextBelow<std::uint64_t>(groups.size())];
    const auto& group = groups[static_cast<std::size_t>(groupIndex)];
    groupIndex = (groupIndex + 1) % static_cast<std::int64_t>(groups.size());
    return group;
}

std::vector<emojis::EmojiInfo3>
MatrixAnimator_Grouped::records(const emojis::EmojiGroup& group) const {
    const auto& eim = *emojiManagers.eim;
    std::vector<emojis::EmojiInfo3> infos;
    infos.reserve(group.emojis.size());
    for (const auto& emoji : group.emojis)
        infos.push_back(eim.forced(emoji));
    if (!group.hasAtLeastOneSkinToneSupportingEmoji)
        return infos;

    // With no filter set, one is drawn afresh for each group. value_or evaluates its argument
    // either way, so a random element is drawn even when the filter is fixed.
    const auto filter =
        settings.skinToneFilterType.value_or(*plat::randomElement(Settings::allSkinToneFilters()));
    const auto& tones = emojis::SkinToneInfo::allCases();
    // Rows with two tones (couples) have no single-tone variants: they stay as they are.
    auto toned = [](const emojis::EmojiInfo3& info) { return info.skinTones().size() == 1; };
    std::vector<emojis::EmojiInfo3> shown;
    switch (filter) {
    // A toned emoji is replaced by one entry per tone, so the result can be longer than the group.
    case Settings::SkinToneFilter::expanded:
        for (const auto& info : infos) {
            if (!toned(info)) {
                shown.push_back(info);
                continue;
            }
            for (const auto tone : tones)
                shown.push_back(eim.get(info, tone));
        }
        return shown;
    case Settings::SkinToneFilter::oneEachAllSameRandomSkinTone: {
        // Drawn once, outside the loop, so that all emoji of the group share the tone; the next
        // case draws inside its loop instead.
        const auto tone = *plat::randomElement(tones);
        for (const auto& info : infos)
            shown.push_back(toned(info) ? eim.get(info, tone) : info);
        return shown;
    }
    case Settings::SkinToneFilter::oneEachRandomSkinTone:
        for (const auto& info : infos)
            shown.push_back(toned(info) ? eim.get(info, *plat::randomElement(tones)) : info);
        return shown;
    }
    return infos;
}

void MatrixAnimator_Grouped::setupCommandsArray(const EmojiMatrix& matrix) {
    commands.clear();
    const std::int64_t w = matrix.size().width;
    const std::int64_t h = matrix.size().height;
    const auto& group = nextGroup();

    // From 30 columns and 18 rows on, the title gets a band of three rows and sits in the middle
    // one; a 30 by 17 grid still uses a single row.
    const bool large = w > 29 && h > 17;
    const std::int64_t band = large ? 3 : 1;
    const std::int64_t titleRow = large ? 1 : 0;

    auto title = titleLetters(group.code());
    // A title that is too long is cut at the right edge; a shorter one starts at a random column
    // where it still fits, such as 0 to 15 for 5 letters in 20 columns.
    std::int64_t start = 0;
    if (static_cast<std::int64_t>(title.size()) > w)
        title.resize(static_cast<std::size_t>(std::max<std::int64_t>(w, 0)));
    else if (static_cast<std::int64_t>(title.size()) < w)
        start =
            plat::randomInClosedRange<std::int64_t>(0, w - static_cast<std::int64_t>(title.size()));
    // Taken before the title is moved into its command, because the erase command below needs it.
    const auto length = static_cast<std::int64_t>(title.size());
    commands.push_back(std::make_shared<MatrixDrawingCommand_Line<Eid>>(
        tz::MatrixCoordinate(start, titleRow), Direction::right, std::move(title)));

    auto infos = records(group);
    std::vector<Eid> eids;
    eids.reserve(infos.size());
    if (settings.mode == Settings::Mode::sprinkle) {
        for (const auto& info : infos)
            eids.push_back(info.emoji().eid());
        commands.push_back(std::make_shared<MatrixDrawingCommand_Random_Array<Eid>>(
            std::move(eids), settings.modeSprinkleMultiplier, false));
    } else {
        // The shuffle must precede the copy into eids, which fixes the order of filling. Plain
        // blocks keep the order of the group.
        if (settings.mode == Settings::Mode::blocks_shuffled)
            plat::shuffle(infos);
        for (const auto& info : infos)
            eids.push_back(info.emoji().eid());
        // Fewer rows than the band leave no area, never a negative one.
        const std::int64_t areaRows = std::max<std::int64_t>(h - band, 0);
        const tz::MatrixSize area(w, areaRows);
        const auto n = static_cast<std::int64_t>(eids.size());
        auto block = tz::MatrixRect(tz::MatrixCoordinate(0, band), area);
        // With fewer emoji than cells the block gets a random shape, no narrower than what lets
        // all of them fit. For 50 emoji in 20 columns and 15 rows the width is 4 to 20; a width of
        // 7 gives 8 rows, with 6 cells to spare. Otherwise the block is the whole area.
        if (n < area.count()) {
            // At least one column, so an empty group makes an empty block.
            const std::int64_t width = plat::randomInClosedRange<std::int64_t>(
                std::max<std::int64_t>(ceilDivide(n, areaRows), 1), w);
            const tz::MatrixSize size(width, ceilDivide(n, width));
            // The position is drawn relative to the area, so the band is added to keep the block
            // below the title.
            block = area.rectRandomlyPosition(size).rectMovedBy(0, band);
        }
        commands.push_back(
            std::make_shared<MatrixDrawingCommand_FillRectArray<Eid>>(block, std::move(eids)));
    }

    // A step uses up epf counts, so the halt in ticks is multiplied by epf and divided by the
    // ticks per step. With epf 100, a halt of 600, 1 tick between frames and a draw interval of 60
    // this gives 1000 counts, or 10 steps. Multiplying first loses less to integer division.
    const std::int64_t pause = saturatingMultiply(settings.epf, settings.presentationHaltTuration) /
                               timing.ticksBetweenFrames / timing.drawFrameInterval;
    commands.push_back(
        std::make_shared<MatrixDrawingCommand_Wait<Eid>>(std::max<std::int64_t>(pause, 1)));

    // Runs from the last letter back to the first: a title of 5 starting at column 4 is erased
    // from column 8 to column 4.
    auto erase = std::make_shared<MatrixDrawingCommand_Line_SingleElement<Eid>>(
        tz::MatrixCoordinate(start + length - 1, titleRow), Direction::left, std::nullopt, length);
    auto clear = std::make_shared<MatrixDrawingCommand_Clear<Eid>>(w * h);
    // The emoji may have filled the grid by now. With the flag on, animateStep would then finish
    // each of these commands in a single step instead of epf counts at a time. The flags are set
    // before the pointers are moved into the list.
    for (Command* ending : {static_cast<Command*>(erase.get()), static_cast<Command*>(clear.get())})
        ending->flag_endingWhenMatrixIsFull = false;
    commands.push_back(std::move(erase));
    commands.push_back(std::move(clear));
}

// The base setup is not called: the canvas already hands over the grid with the identity
// transform.
void MatrixAnimator_Grouped::setup(EmojiMatrix& matrix) {
    setupCommandsArray(matrix);
    commands[currentCommandIndex]->setup(matrix);
}

void MatrixAnimator_Grouped::animateStep(EmojiMatrix& matrix, std::int64_t) {
    const std::int64_t epf = settings.epf;
    if (epf < 1)
        return;
    // This reference dies when setupCommandsArray clears the list below, so it must not be used
    // after that point.
    auto& command = *commands[currentCommandIndex];
    const std::int64_t remaining = command.totalCount - currentCommandDrawIndex;
    // A command also ends early when the grid is full or empty and its flag says so; its whole
    // remainder is then drawn at once. Otherwise it ends with the step that covers the rest: 25
    // counts at epf 10 are drawn as 0 to 10, 10 to 20 and 20 to 25.
    const bool ending = (matrix.isFull() && command.flag_endingWhenMatrixIsFull) ||
                        (matrix.isEmpty() && command.flag_endingWhenMatrixIsEmpty) ||
                        epf >= remaining;
    if (!ending) {
        command.draw(matrix, {currentCommandDrawIndex, currentCommandDrawIndex + epf});
        currentCommandDrawIndex += epf;
        return;
    }
    command.draw(matrix, {currentCommandDrawIndex, command.totalCount});
    currentCommandIndex = (currentCommandIndex + 1) % commands.size();
    // Back at 0 the list has been played through, so it is rebuilt for the next group before its
    // first command is set up.
    if (currentCommandIndex == 0)
        setupCommandsArray(matrix);
    commands[currentCommandIndex]->setup(matrix);
    // The next command is set up in this step but starts drawing from 0 in the following one.
    currentCommandDrawIndex = 0;
}

} // namespace floxwyn
