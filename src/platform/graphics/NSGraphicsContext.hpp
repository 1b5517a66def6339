#pragma once
// AppKit graphics contexts: a CGContext with a flipped flag, and the per-thread current context
// with its save/restore stack (saving also remembers which context was current).

#include <memory>

#include "platform/graphics/CGContext.hpp"

namespace plat {

class NSBitmapImageRep;

enum class NSImageInterpolation { default_ = 0, none = 1, low = 2, medium = 4, high = 3 };

class NSGraphicsContext final {
public:
    // Unflipped (y up) context drawing into the representation's pixels; nullptr when the
    // representation has no pixels.
    static std::shared_ptr<NSGraphicsContext>
    fromBitmapImageRep(const std::shared_ptr<NSBitmapImageRep>& rep);
    static std::shared_ptr<NSGraphicsContext> fromCGContext(std::shared_ptr<CGContext> context,
                                                            bool flipped);

    // The calling thread's current context, or nullptr.
    static std::shared_ptr<NSGraphicsContext> current();
    static void setCurrent(std::shared_ptr<NSGraphicsContext> context);
    // Pushes the current context and saves its graphics state.
    static void saveGraphicsState();
    // Restores the saved graphics state and makes the pushed context current again; a restore
    // without a save does nothing.
    static void restoreGraphicsState();

    const std::shared_ptr<CGContext>& cgContext() const { return cgContext_; }
    bool isFlipped() const { return flipped_; }
    NSImageInterpolation imageInterpolation() const;
    void setImageInterpolation(NSImageInterpolation interpolation);
    void flushGraphics() { cgContext_->flush(); }

    NSGraphicsContext(std::shared_ptr<CGContext> context, bool flipped)
        : cgContext_(std::move(context))
        , flipped_(flipped) {}

private:
    std::shared_ptr<CGContext> cgContext_;
    bool flipped_;
};

} // namespace plat
