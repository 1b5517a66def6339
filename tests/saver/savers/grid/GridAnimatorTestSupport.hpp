#pragma once
// What the grid-saver tests share: the built-in emoji database, a provider that cycles through
// a few of its emoji and counts sack changes, and a driver that calls an animator in the matrix
// canvas's order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "platform/log/Logger.hpp"
#include "saver/metal/EmojiProvider.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

namespace floxwyn::testing {

inline std::shared_ptr<const emojis::EmojiInfoManager> builtInEim() {
    static const auto eim =
        std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
    return eim;
}

inline emojis::EmojiManagers databaseManagers() {
    emojis::EmojiManagers managers;
    managers.eim = builtInEim();
    return managers;
}

inline emojis::EmojiIdentifier eidOf(std::uint32_t scalar) {
    return emojis::EmojiIdentifier(std::vector<std::uint32_t>{scalar});
}

class CyclingProvider final : public EmojiProvider {
public:
    std::vector<emojis::EmojiIdentifier> eids{eidOf(0x1F600), eidOf(0x1F986), eidOf(0x1F355),
                                              eidOf(0x1F680)};
    std::size_t index = 0;
    std::int64_t sackChanges = 0;

    emojis::EmojiIdentifier nextEmojiIdentifier() override {
        auto eid = eids[index % eids.size()];
        ++index;
        return eid;
    }
    emojis::EmojiIdentifier queue0EmojiIdentifier() override { return eids[index % eids.size()]; }
    void advanceToNextEmoji() override { ++index; }
    void advanceToNextSack() override { ++sackChanges; }
};

// setup at creation; then per frame nextUp, and on drawn frames animateStep followed by the
// transform reset.
struct GridDriver {
    GridDriver(MatrixAnimator& animator, tz::MatrixSize size)
        : animator(animator)
        , grid(size, std::nullopt) {
        animator.setup(grid);
    }

    // True when the frame was drawn.
    bool frame() {
        animator.nextUp(grid, frameNumber);
        const bool drawn = frameNumber % animator.timing.drawFrameInterval == 0;
        if (drawn) {
            animator.animateStep(grid, frameNumber);
            grid.setTransform(tz::TransformationMatrix::identity);
        }
        ++frameNumber;
        return drawn;
    }

    MatrixAnimator& animator;
    MatrixAnimator::EmojiMatrix grid;
    std::int64_t frameNumber = 0;
};

inline const std::vector<tz::MatrixSize>& testGridSizes() {
    static const std::vector<tz::MatrixSize> sizes{{16, 9}, {1, 9}, {16, 1}, {1, 1}};
    return sizes;
}

inline bool anyMessageContains(const plat::LogCapture& capture, const std::string& text) {
    for (const auto& message : capture.messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace floxwyn::testing
