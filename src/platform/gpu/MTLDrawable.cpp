/*
 * Returns a rendered texture to its sink: make() numbers the drawable from a process-wide counter,
 * and the first present() hands it over if the sink still exists.
 */
#include "platform/gpu/MTLDrawable.hpp"

#include <atomic>

namespace plat {

MTLDrawable::MTLDrawable(PrivateTag, std::shared_ptr<MTLTexture> texture,
                         std::weak_ptr<DrawableSink> sink, std::uint64_t drawableID)
    : texture_(std::move(texture))
    , sink_(std::move(sink))
    , drawableID_(drawableID) {}

std::shared_ptr<MTLDrawable> MTLDrawable::make(std::shared_ptr<MTLTexture> texture,
                                               std::weak_ptr<DrawableSink> sink) {
    static std::atomic<std::uint64_t> nextID{1};
    return std::make_shared<MTLDrawable>(PrivateTag{}, std::move(texture), std::move(sink),
                                         nextID.fetch_add(1));
}

bool MTLDrawable::isPresented() const {
    return presented_.load();
}

void MTLDrawable::present() {
    // The exchange lets one caller through even when threads race. The flag is set even when the
    // sink is gone, so isPresented() does not prove delivery.
    if (presented_.exchange(true)) {
        return;
    }
    if (auto sink = sink_.lock()) {
        sink->drawablePresented(shared_from_this());
    }
}

} // namespace plat
