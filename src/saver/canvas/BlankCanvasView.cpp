/*
 * Answers the label, screenshot and key requests of the blank canvas. The d and i keys each flip a
 * drawing flag and return true; other keys return false.
 */
#include "saver/canvas/BlankCanvasView.hpp"

namespace floxwyn {

std::vector<std::string> BlankCanvasView::cv_getInfoLabelStrings() const {
    if (flag_drawRenderingData())
        return {"BLANK"};
    return {};
}

void BlankCanvasView::cv_cgImageForScreenshot(ScreenshotCompletion) {}

bool BlankCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    switch (key) {
    case CanvasKey::key_d:
        flag_drawRenderingData_ = !flag_drawRenderingData_;
        return true;
    case CanvasKey::key_i:
        flag_drawVersionInfo_ = !flag_drawVersionInfo_;
        return true;
    default:
        return false;
    }
}

} // namespace floxwyn
