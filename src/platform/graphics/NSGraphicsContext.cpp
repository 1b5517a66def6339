/*
 * Wraps a CGContext for drawing and keeps track of which wrapper is current on each thread. Saving
 * pushes the current wrapper and its graphics state together, and restoring takes both back, so
 * the two calls must be paired on the same thread.
 */
#include "platform/graphics/NSGraphicsContext.hpp"

#include <vector>

#include "platform/graphics/BitmapStore.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"

namespace plat {

namespace {
struct ThreadContexts {
    std::shared_ptr<NSGraphicsContext> current;
    std::vector<std::shared_ptr<NSGraphicsContext>> saved;
};
ThreadContexts& threadContexts() {
    // Each thread gets its own current context and stack, so no lock is needed and a context set
    // on one thread is not current on another.
    thread_local ThreadContexts contexts;
    return contexts;
}
} // namespace

std::shared_ptr<NSGraphicsContext>
NSGraphicsContext::fromBitmapImageRep(const std::shared_ptr<NSBitmapImageRep>& rep) {
    if (!rep || !rep->store())
        return nullptr;
    auto cg = std::make_shared<CGContext>(rep->store(), rep->bytesPerRow());
    return std::make_shared<NSGraphicsContext>(std::move(cg), false);
}

std::shared_ptr<NSGraphicsContext>
NSGraphicsContext::fromCGContext(std::shared_ptr<CGContext> context, bool flipped) {
    if (!context)
        return nullptr;
    return std::make_shared<NSGraphicsContext>(std::move(context), flipped);
}

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::current() {
    return threadContexts().current;
}

void NSGraphicsContext::setCurrent(std::shared_ptr<NSGraphicsContext> context) {
    threadContexts().current = std::move(context);
}

void NSGraphicsContext::saveGraphicsState() {
    auto& contexts = threadContexts();
    // A null current context is pushed as well, so that the matching restore still finds an entry
    // and brings back "no context".
    contexts.saved.push_back(contexts.current);
    if (contexts.current)
        contexts.current->cgContext()->saveGState();
}

void NSGraphicsContext::restoreGraphicsState() {
    auto& contexts = threadContexts();
    if (contexts.saved.empty())
        return;
    // The pushed context is put back first, so the state is popped from the context it was saved
    // on even if setCurrent chose another one in between.
    contexts.current = std::move(contexts.saved.back());
    contexts.saved.pop_back();
    if (contexts.current)
        contexts.current->cgContext()->restoreGState();
}

NSImageInterpolation NSGraphicsContext::imageInterpolation() const {
    // The cast carries the number over unchanged, so both enums must use the same values,
    // including high as 3 and medium as 4.
    return static_cast<NSImageInterpolation>(cgContext_->interpolationQuality());
}

void NSGraphicsContext::setImageInterpolation(NSImageInterpolation interpolation) {
    cgContext_->setInterpolationQuality(static_cast<CGInterpolationQuality>(interpolation));
}

} // namespace plat
