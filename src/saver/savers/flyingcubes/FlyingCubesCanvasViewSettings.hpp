#pragma once
// What a flying-cubes canvas is made with, fixed for its life, and the two settings the Random
// saver draws from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "saver/metal/TransmitterSettings.hpp"

namespace floxwyn {

struct FlyingCubesCanvasViewSettings {
    emojis::Brand brand = emojis::Brand::Apple();
    std::vector<std::string> bagCodes;
    float cubeHeidthFactor = 1;
    float cubesDistanceFactor = 2;
    // Rate settings about x, y and z.
    std::array<std::int32_t, 3> rotationRate{10, 10, 10};
    bool rotationPhased = false;
    bool rotationRandomizedInitial = true;
    bool orthogonal = false;
    bool colored = true;
    float fillPercentage = 70;
    TransmitterSettings transmitterSettings;
    // World widths (heights) per minute, signed.
    std::int64_t windXFactor = 3;
    std::int64_t windYFactor = 3;
    // Fractions of the visible width (height); periods in frames.
    float sinusXFactor = 1;
    std::int64_t sinusXDuration = 1800;
    float sinusYFactor = 1;
    std::int64_t sinusYDuration = 1800;

    static const std::vector<FlyingCubesCanvasViewSettings>& goodSettings();

    friend bool operator==(const FlyingCubesCanvasViewSettings&,
                           const FlyingCubesCanvasViewSettings&) = default;
};

} // namespace floxwyn
