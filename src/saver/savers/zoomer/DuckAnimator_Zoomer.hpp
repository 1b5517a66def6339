#pragma once
// One emoji after another zooms from near the centre towards the viewer: it grows past the
// screen's size, drifts outwards, turns a little and fades in and out.

#include <cstdint>

#include "saver/savers/duck/DuckAnimator.hpp"
#include "tolvane/values/Range.hpp"

namespace floxwyn {

class DuckAnimator_Zoomer final : public DuckAnimator {
public:
    struct Settings {
        // Lifetime of one emoji; at least 2 frames.
        std::int64_t zoomDuration = 480;
        // Degrees.
        tz::ClosedRange<std::int64_t> rotationRange{30, 40};
        // Final size as a multiple of the smaller screen side.
        tz::ClosedRange<float> destHeidthRange{2.0f, 3.0f};
    };

    explicit DuckAnimator_Zoomer(Settings settings);

    const Settings settings;

    // A new emoji every 60 % of a lifetime.
    std::int64_t startInterval() const;

    void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                            const DuckCanvasViewSettings& canvasSettings,
                            Transmitter& transmitter) override;
    virtual DuckInstanceRef _createDuck(std::int64_t fn, std::int16_t en, const DuckRealm& realm);
};

} // namespace floxwyn
