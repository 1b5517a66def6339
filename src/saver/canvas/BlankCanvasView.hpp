#pragma once
// The canvas of the blank saver: the black layer and a plain animation view. Nothing drives it
// after it is built, so its label never updates by itself.

#include "saver/canvas/CanvasView.hpp"

namespace floxwyn {

class BlankCanvasView final : public CanvasView {
public:
    using CanvasView::CanvasView;

    std::vector<std::string> cv_getInfoLabelStrings() const override;
    void cv_pauseCanvasAnimation() override {}
    void cv_unpauseCanvasAnimation() override {}
    // Never calls the completion: a blank display gives no screenshot file.
    void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) override;
    bool cv_canvasKeyPressed(CanvasKey key) override;
};

} // namespace floxwyn
