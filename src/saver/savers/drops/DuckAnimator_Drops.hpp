#pragma once
// Drops of emoji falling onto a pond seen from above: each fades in while it shrinks, and at
// impact bursts into a splash of copies turned at equal angles that grow, turn and fade.

#include <cstdint>

#include "saver/savers/duck/DuckAnimator.hpp"
#include "tolvane/values/BallsInBuckets.hpp"
#include "tolvane/values/Range.hpp"

namespace floxwyn {

class DuckAnimator_Drops final : public DuckAnimator {
public:
    struct Settings {
        // Drops started per drop lifetime.
        std::int64_t totalDropCount = 15;
        tz::ClosedRange<float> splashSizeFactor{0.8f, 2.0f};
        // Within the inner circle, turning; else anywhere on the screen, still.
        bool circleOrRect = true;
        // Each splash copy turns by an extra random angle.
        bool animateOnWater = false;
        tz::ClosedRange<std::int64_t> waterDuckCount{3, 5};
        std::int64_t splashDuration = 180;
        tz::BallsInBuckets bib{15, 360};
        std::int64_t t2_impact = 180;
    };

    explicit DuckAnimator_Drops(Settings settings);

    const Settings settings;

    void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                            const DuckCanvasViewSettings& canvasSettings,
                            Transmitter& transmitter) override;
    virtual void insertDrop(std::int16_t emojiNumber, std::int64_t currentFrameNumber,
                            DuckRealm& realm, const DuckCanvasViewSettings& canvasSettings);
};

} // namespace floxwyn
