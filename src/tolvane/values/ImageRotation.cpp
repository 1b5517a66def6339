/*
 * Gives each orientation its angle and mirror flag, and steps through the eight in a ring. A
 * flipped value has the same angle as its plain counterpart, so the two answers together identify
 * the orientation. The switches have no default, which lets a compiler warn when a new enumerator
 * lacks a case; a value outside the enumeration falls through to fatal.
 */
#include "tolvane/values/ImageRotation.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

// next does not consult this list, so removing an entry here leaves its cycle of eight unchanged.
std::vector<ImageRotation> allImageRotations = {
    ImageRotation::nune,
    ImageRotation::left,
    ImageRotation::leftLeft,
    ImageRotation::right,
    ImageRotation::flipped,
    ImageRotation::flippedLeft,
    ImageRotation::flippedLeftLeft,
    ImageRotation::flippedRight,
};

double degrees(ImageRotation rotation) {
    switch (rotation) {
    case ImageRotation::nune:
    case ImageRotation::flipped:
        return 0;
    case ImageRotation::left:
    case ImageRotation::flippedLeft:
        return 90;
    case ImageRotation::leftLeft:
    case ImageRotation::flippedLeftLeft:
        return 180;
    case ImageRotation::right:
    case ImageRotation::flippedRight:
        return -90;
    }
    fatal("unknown image rotation");
}

bool flipped(ImageRotation rotation) {
    switch (rotation) {
    case ImageRotation::nune:
    case ImageRotation::left:
    case ImageRotation::leftLeft:
    case ImageRotation::right:
        return false;
    case ImageRotation::flipped:
    case ImageRotation::flippedLeft:
    case ImageRotation::flippedLeftLeft:
    case ImageRotation::flippedRight:
        return true;
    }
    fatal("unknown image rotation");
}

ImageRotation next(ImageRotation rotation) {
    switch (rotation) {
    case ImageRotation::nune:
        return ImageRotation::left;
    case ImageRotation::left:
        return ImageRotation::leftLeft;
    case ImageRotation::leftLeft:
        return ImageRotation::right;
    // The plain half of the ring passes into the mirrored half here, and flippedRight leads back
    // to nune.
    case ImageRotation::right:
        return ImageRotation::flipped;
    case ImageRotation::flipped:
        return ImageRotation::flippedLeft;
    case ImageRotation::flippedLeft:
        return ImageRotation::flippedLeftLeft;
    case ImageRotation::flippedLeftLeft:
        return ImageRotation::flippedRight;
    case ImageRotation::flippedRight:
        return ImageRotation::nune;
    }
    fatal("unknown image rotation");
}

} // namespace tz
