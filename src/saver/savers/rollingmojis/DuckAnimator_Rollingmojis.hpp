#pragma once
// Rows of emoji: in each row one emoji at a time rolls in from an edge, halts near the middle
// and rolls out at an edge; then the row gets its next emoji. Bucket r holds row r.

#include <array>
#include <cstdint>
#include <utility>

#include "saver/savers/duck/DuckAnimator.hpp"
#include "tolvane/values/Range.hpp"

namespace floxwyn {

class DuckAnimator_Rollingmojis final : public DuckAnimator {
public:
    struct Settings {
        std::int64_t rowCount = 3;
        // An emptied row is filled at once, else after a random wait (1 in 180 a frame).
        bool phased = true;
        // Emoji size as a fraction of the row height.
        float emojiHeidthFactor = 0.9f;
        tz::ClosedRange<std::int64_t> rollDuration{120, 600};
        std::int64_t haltDuration = 120;
    };

    // Roll-in and roll-out curves.
    static const std::array<std::pair<CurveEnum, CurveEnum>, 8>& easePairs();

    explicit DuckAnimator_Rollingmojis(Settings settings);

    const Settings settings;

    void setup(DuckRealm& realm, const DuckCanvasViewSettings& canvasSettings,
               Transmitter& transmitter) override;
    void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                            const DuckCanvasViewSettings& canvasSettings,
                            Transmitter& transmitter) override;
    virtual void insertRollingmoji(std::int16_t emojiNumber, std::int64_t currentFrameNumber,
                                   DuckRealm& realm, std::int64_t rollingRow);
};

} // namespace floxwyn
