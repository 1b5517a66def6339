#pragma once
// Told when a canvas's frame changes. Nothing in the saver adopts it yet.

#include "platform/runtime/Geometry.hpp"

namespace floxwyn {

class CanvasViewDelegate {
public:
    virtual ~CanvasViewDelegate() = default;
    virtual void canvasViewFrameDidChange(const plat::CGRect& frame) = 0;
};

} // namespace floxwyn
