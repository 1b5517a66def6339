#pragma once
// What a view factory is to build: the size and backing scale of the screen-saver view that
// will hold the canvas, and whether it is the small preview.

#include "platform/runtime/Geometry.hpp"
#include "saver/canvas/CanvasViewType.hpp"

namespace floxwyn {

struct CanvasViewDescription {
    plat::CGSize size;
    double scale = 1;
    CanvasViewType canvasViewType = CanvasViewType::screenSaverRegular;

    friend bool operator==(const CanvasViewDescription&, const CanvasViewDescription&) = default;
};

} // namespace floxwyn
