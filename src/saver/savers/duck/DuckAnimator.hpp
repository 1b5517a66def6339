#pragma once
// The base of the duck savers' animators: it adds and changes ducks in the realm once per new
// frame number, before the realm runs the ducks' actions. The base does nothing.

#include <cstdint>
#include <optional>

#include "saver/metal/Transmitter.hpp"
#include "saver/savers/duck/DuckCanvasViewSettings.hpp"
#include "saver/savers/duck/DuckRealm.hpp"

namespace floxwyn {

class DuckAnimator {
public:
    explicit DuckAnimator(bool renderOrderFrontToBack);
    virtual ~DuckAnimator() = default;
    DuckAnimator(const DuckAnimator&) = delete;
    DuckAnimator& operator=(const DuckAnimator&) = delete;

    // Within a bucket: true puts the first duck in front, false the most recently appended.
    bool renderOrderFrontToBack;
    // Toggled by the canvas ("o"); the savers read it.
    bool flag_poked = false;
    // When present, the camera turns this many times about the centre every ten minutes.
    std::optional<std::int64_t> rotationsPerTenMinutes;

    // Once, when the canvas and its realm exist.
    virtual void setup(DuckRealm& realm, const DuckCanvasViewSettings& canvasSettings,
                       Transmitter& transmitter);
    virtual void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                    const DuckCanvasViewSettings& canvasSettings,
                                    Transmitter& transmitter);
};

} // namespace floxwyn
