#pragma once
// Shows a list of emoji groups one at a time, forever. A cycle has five drawing commands: the
// group's name in keycap letters at the top, the group's emoji as a block below it (or
// sprinkled over the grid), a pause, the name erased from its right end, and a spiral that
// empties the grid. Each drawn frame feeds the current command `epf` more items; a command
// ends early once the grid is full or empty, as its flags say, drawing what it has left.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "emojis/database/EmojiGroup.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "saver/savers/grouped/MatrixDrawingCommand.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

namespace floxwyn {

struct MatrixAnimator_GroupedSettings {
    enum class Mode : std::int64_t { blocks = 0, blocks_shuffled = 1, sprinkle = 2 };
    static std::optional<Mode> modeFromRawValue(std::int64_t rawValue);

    enum class SkinToneFilter { expanded, oneEachAllSameRandomSkinTone, oneEachRandomSkinTone };
    static const std::vector<SkinToneFilter>& allSkinToneFilters();

    // Ticks of 1/60 s the finished picture stays.
    std::int64_t presentationHaltTuration = 60;
    Mode mode = Mode::blocks;
    // How many times over a sprinkle draws the emoji.
    std::int64_t modeSprinkleMultiplier = 1;
    // True: the groups in list order from a random start; false: a random group per cycle.
    bool groupsInAToZOrder = true;
    // Absent: a random filter per cycle.
    std::optional<SkinToneFilter> skinToneFilterType;
    std::vector<emojis::EmojiGroup> groups;
    // Items drawn per step; below 1 the picture stands still.
    std::int64_t epf = 1;
};

class MatrixAnimator_Grouped final : public MatrixAnimator {
public:
    using Settings = MatrixAnimator_GroupedSettings;
    using Command = MatrixDrawingCommand<emojis::EmojiIdentifier>;

    struct Made {
        Settings settings;
        SaverTiming timing;
    };
    // From the saver's stored lines, or, with randomSettingsInt, from a random preset: 0 a
    // sprinkle of 100 emoji a step, each 100 times over; any other value blocks drawn one
    // emoji a step.
    static Made makeSettings(const SaverSettingsLinesData& saverSettingsLinesData,
                             std::vector<emojis::EmojiGroup> groups,
                             std::optional<Settings::SkinToneFilter> skinToneFilterType,
                             std::optional<std::int64_t> randomSettingsInt);

    MatrixAnimator_Grouped(emojis::EmojiManagers emojiManagers,
                           const SaverSettingsLinesData& saverSettingsLinesData,
                           std::vector<emojis::EmojiGroup> groups,
                           std::optional<Settings::SkinToneFilter> skinToneFilterType,
                           std::optional<std::int64_t> randomSettingsInt);
    // The group list must not be empty when the groups go in A-to-Z order.
    MatrixAnimator_Grouped(emojis::EmojiManagers emojiManagers, Settings settings,
                           SaverTiming timing);

    std::vector<std::shared_ptr<Command>> commands;
    std::size_t currentCommandIndex = 0;
    std::int64_t currentCommandDrawIndex = 0;
    const Settings settings;
    // The next group in A-to-Z order; -1 when groups are drawn at random.
    std::int64_t groupIndex = -1;

    void setup(EmojiMatrix& matrix) override;
    void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) override;
    // The five commands of one cycle for the grid.
    void setupCommandsArray(const EmojiMatrix& matrix);

private:
    MatrixAnimator_Grouped(emojis::EmojiManagers emojiManagers, Made made);

    const emojis::EmojiGroup& nextGroup();
    std::vector<emojis::EmojiInfo3> records(const emojis::EmojiGroup& group) const;
};

} // namespace floxwyn
