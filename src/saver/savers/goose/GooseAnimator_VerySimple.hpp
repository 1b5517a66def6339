#pragma once
// A row of geese across the middle of the screen; at the start of every lap after the first, one
// of them in turn, left to right, changes its emoji.

#include <array>
#include <cstdint>
#include <vector>

#include "saver/savers/goose/GooseModel.hpp"

namespace floxwyn {

class GooseAnimator_VerySimple final : public GooseAnimator {
public:
    struct Settings {
        tz::RacetrackPosition::RaceDefinition raceDefinition{
            60, tz::RacetrackPosition::RaceDefinition::maxLaps};
        std::int64_t simultaneousCount = 3;
        float spacingFactor = 0.6f;
        bool random = true;

        static const std::array<Settings, 2> goodSettings;
    };

    struct ScreenSlots {
        plat::simd_float2 center;
        float scale = 0;

        // count equal parts of the width, left to right, on the middle line.
        static std::vector<ScreenSlots> provideNonOverlappingRects(tz::FloatSize screenSize,
                                                                   std::int64_t count,
                                                                   float spacingFactor);
    };

    struct Model {
        std::vector<ScreenSlots> screenRects;
    };

    explicit GooseAnimator_VerySimple(Settings settings);

    const Settings settings;
    Model m;

    void setup(GooseRealm& realm) override;
    void updateModelToFrame(std::int64_t currentFrameNumber, GooseRealm& realm) override;

private:
    std::int16_t nextEmojiNumber(GooseRealm& realm) const;
};

} // namespace floxwyn
