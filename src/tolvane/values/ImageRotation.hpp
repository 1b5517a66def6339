#pragma once
// The eight orientations in which an image can be drawn: four quarter turns, each plain or
// mirrored. next steps through them in declaration order and back to the start.

#include <vector>

namespace tz {

enum class ImageRotation {
    nune,
    left,
    leftLeft,
    right,
    flipped,
    flippedLeft,
    flippedLeftLeft,
    flippedRight,
};

// The turn in degrees: 0, 90, 180 or -90.
double degrees(ImageRotation rotation);
bool flipped(ImageRotation rotation);
ImageRotation next(ImageRotation rotation);

// The rotations random drawing chooses from; users may change it. Initially all eight, in
// declaration order.
extern std::vector<ImageRotation> allImageRotations;

} // namespace tz
