#pragma once
// Emoji fly out of the centre like stars past a moving viewer, optionally round a pulsar of six
// faint, trembling emoji. Stars live in bucket 0, the pulsar in bucket 1.

#include <cstdint>

#include "saver/savers/duck/DuckAnimator.hpp"
#include "tolvane/values/BallsInBuckets.hpp"

namespace floxwyn {

class DuckAnimator_Starfield final : public DuckAnimator {
public:
    struct Settings {
        // Stars started per star lifetime.
        std::int64_t totalStarCount = 100;
        // Final size as a multiple of the medium height.
        float starSizeFactor = 1;
        std::int64_t starDuration = 240;
        std::int64_t rotationsPerTenMinutes = 0;
        bool pulsar = true;
        std::int64_t pulsarElementCount = 6;
        tz::BallsInBuckets bib{100, 240};
    };

    explicit DuckAnimator_Starfield(Settings settings);

    const Settings settings;
    // The canvas's, kept at setup for the pulsar.
    Transmitter* transmitter = nullptr;

    void setup(DuckRealm& realm, const DuckCanvasViewSettings& canvasSettings,
               Transmitter& transmitter) override;
    void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                            const DuckCanvasViewSettings& canvasSettings,
                            Transmitter& transmitter) override;
    virtual void _updatePulsar(DuckRealm& realm, std::int64_t frameNumber);
    virtual void _insertStar(std::int16_t emojiNumber, std::int64_t currentFrameNumber,
                             DuckRealm& realm, const DuckCanvasViewSettings& canvasSettings);
};

} // namespace floxwyn
