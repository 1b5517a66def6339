/*
 * Maps pixel formats to their byte size and depth role, and unpacks the storage mode from resource
 * options; pure functions without shared state.
 */
#include "platform/gpu/MTLTypes.hpp"

namespace plat {

std::size_t bytesPerPixel(MTLPixelFormat format) {
    switch (format) {
    case MTLPixelFormat::rgba8Unorm:
    case MTLPixelFormat::bgra8Unorm:
    case MTLPixelFormat::depth32Float:
        return 4;
    case MTLPixelFormat::invalid:
        break;
    }
    return 0;
}

bool isDepthFormat(MTLPixelFormat format) {
    return format == MTLPixelFormat::depth32Float;
}

MTLStorageMode storageMode(MTLResourceOptions options) {
    // Example: 17, managed plus write-combined, gives 17 >> 4 = 1, managed.
    switch ((static_cast<std::uint32_t>(options) >> 4) & 0x3) {
    case 1:
        return MTLStorageMode::managed;
    case 2:
        return MTLStorageMode::private_;
    default:
        return MTLStorageMode::shared;
    }
}

} // namespace plat
