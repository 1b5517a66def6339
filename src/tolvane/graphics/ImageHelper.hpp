#pragma once
// Frame lists as animated PNG or GIF (files or bytes), the browser loop patch of a GIF, sprite
// maps pasted from equally sized images, and the affine transform of each image orientation.
//
// The animation writers play the frames forward and, with bounce, back again without repeating
// the first and last frame at the turns (five frames bounced: 0 1 2 3 4 3 2 1). Every frame
// shows 1 / fps seconds, and the animation loops forever. No frame, a frame of another pixel
// size than the first, or fps not finite and positive print the writer's error line ("Error
// writing anim png." or "Error writing anim gif.") and give no result, as does a failed
// encoding: byte writers answer nothing, never partial bytes; file writers answer whether the
// file was written, and a failure leaves an existing file untouched.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"
#include "tolvane/values/ImageRotation.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace tz {

namespace ImageHelper {

bool createAnimatedPng(const std::vector<plat::CGImageRef>& from, double fps, bool bounce,
                       const plat::URL& persistTo);
bool createAnimatedGif(const std::vector<plat::CGImageRef>& from, double fps, bool bounce,
                       const plat::URL& persistTo);
std::optional<plat::Data> createAnimatedPng(const std::vector<plat::CGImageRef>& from, double fps,
                                            bool bounce);
// With patchForBrowsers the result goes through patchAnimGif (ours already loops, so that
// changes nothing).
std::optional<plat::Data> createAnimatedGif(const std::vector<plat::CGImageRef>& from, double fps,
                                            bool bounce, bool patchForBrowsers);

// The 19-byte NETSCAPE2.0 block (endless loop) inserted right after the global colour table
// (at offset 13 without one), so that browsers loop the GIF. A GIF that already has the block,
// data that is no GIF, or data shorter than its header and table announce come back unchanged;
// the last two with a printed line.
plat::Data patchAnimGif(const plat::Data& data);

// The images pasted into a grid of matrixWidth columns and as many rows as needed, each into a
// tile of the first image's pixel size, row by row from the top left, over the background
// colour when one is given (else transparent). Stops when there is no image, matrixWidth is
// not positive or the grid's pixel size overflows.
std::pair<plat::CGImageRef, MatrixSize>
createGridImage(const std::vector<plat::CGImageRef>& images, std::int64_t matrixWidth,
                const std::optional<plat::CGColor>& backgroundColor);

} // namespace ImageHelper

// The orientation's transform in the y-up space: left turns by -pi/2, right by +pi/2; the
// mirrored cases mirror across the y axis after their rotation, which turns the other way
// (flippedLeft rotates by +pi/2), so each equals mirroring first and then its plain twin.
plat::CGAffineTransform transform(ImageRotation rotation);

} // namespace tz
