#pragma once
// Paints one keycap into the current graphics context: a square key with rounded corners, a
// darker rim along its lower and right edges, a small highlight in its upper left corner and
// one text on its face. The geometry lives in a design square of 160 × 160 units (origin lower
// left, y up) fitted into the target by a resizing behaviour. The colours come from the caller.
//
// Without a current graphics context nothing is drawn (one error line per process). The text is
// set in "HelveticaNeue-Bold", which the graphics layer replaces by its bold system font.

#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace emojis {

class KeycapStyleKit final {
public:
    // How the design square is fitted into a target rectangle.
    enum class ResizingBehavior : int { fit = 0, fill = 1, stretch = 2, center = 3 };

    // init(rawValue:): 0 to 3; nothing for any other number.
    static std::optional<ResizingBehavior> resizingBehavior(std::int64_t rawValue);
    // The rectangle rect occupies when fitted into target, centred in it; rect itself when it
    // equals target or target is the zero rectangle.
    static plat::CGRect apply(ResizingBehavior behavior, const plat::CGRect& rect,
                              const plat::CGRect& target);

    // yOffset is in design units; a positive one moves the text down. Leaves the graphics
    // state as it found it.
    static void drawKeycap(const plat::CGRect& frame, ResizingBehavior resizing,
                           const plat::NSColorRef& keycapMainColor,
                           const plat::NSColorRef& keycapShadowColor,
                           const plat::NSColorRef& keycapFlareColor,
                           const plat::NSColorRef& keycapTextColor, const std::string& keycapText,
                           plat::CGFloat yOffset);

    // 160 × 160 points, not flipped, drawn with fit and yOffset 0 whenever it is rendered.
    static plat::NSImageRef imageOfKeycap(const plat::NSColorRef& keycapMainColor,
                                          const plat::NSColorRef& keycapShadowColor,
                                          const plat::NSColorRef& keycapFlareColor,
                                          const plat::NSColorRef& keycapTextColor,
                                          const std::string& keycapText);
};

} // namespace emojis
