/*
 * Defines the plain vocabulary that the GPU classes exchange: enumerations with fixed numbers,
 * option sets that combine with | and are tested with contains, and small comparable structs for
 * colours, regions and byte ranges. The structs hold values only and check nothing, so bounds are
 * the business of whoever receives them.
 */
#pragma once
// Value types and enumerations of the GPU layer, with the platform's raw values.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace plat {

enum class MTLPixelFormat : std::uint32_t {
    invalid = 0,
    rgba8Unorm = 70,
    bgra8Unorm = 80,
    depth32Float = 252,
};

// Bytes per pixel of a format; 0 for invalid.
std::size_t bytesPerPixel(MTLPixelFormat format);
bool isDepthFormat(MTLPixelFormat format);

enum class MTLTextureType : std::uint32_t {
    type2D = 2,
    type2DArray = 3,
};

enum class MTLStorageMode : std::uint32_t {
    shared = 0,
    managed = 1,
    private_ = 2,
};

// An option set; storage mode in bits 4 and 5 as on the platform.
enum class MTLResourceOptions : std::uint32_t {
    storageModeShared = 0,
    cpuCacheModeWriteCombined = 1,
    storageModeManaged = 16,
    storageModePrivate = 32,
};

// An option set.
enum class MTLTextureUsage : std::uint32_t {
    unknown = 0,
    shaderRead = 1,
    shaderWrite = 2,
    renderTarget = 4,
};

// Limits | and contains to the two flag enumerations; the others hold exclusive values, where a
// union of bits would name something else.
template <typename E>
concept MTLOptionSet = std::is_same_v<E, MTLResourceOptions> || std::is_same_v<E, MTLTextureUsage>;

template <MTLOptionSet E>
constexpr E operator|(E a, E b) {
    return static_cast<E>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// True when all bits of member are in set: 5 contains 1, but not 3, since 5 & 3 is 1. A member of
// value 0, such as storageModeShared or unknown, is contained in every set, so shared storage must
// be read with storageMode instead.
template <MTLOptionSet E>
constexpr bool contains(E set, E member) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(member)) ==
           static_cast<std::uint32_t>(member);
}

// The storage mode carried by resource options (unknown modes read as shared).
MTLStorageMode storageMode(MTLResourceOptions options);

enum class MTLLoadAction : std::uint32_t { dontCare = 0, load = 1, clear = 2 };
enum class MTLStoreAction : std::uint32_t { dontCare = 0, store = 1 };

enum class MTLPrimitiveType : std::uint32_t {
    point = 0,
    line = 1,
    lineStrip = 2,
    triangle = 3,
    triangleStrip = 4,
};

enum class MTLCullMode : std::uint32_t { none = 0, front = 1, back = 2 };
enum class MTLWinding : std::uint32_t { clockwise = 0, counterClockwise = 1 };

// The values work as bits: less 1, equal 2, greater 4. So lessEqual is 1 | 2 = 3, notEqual 1 | 4 =
// 5 and always 7.
enum class MTLCompareFunction : std::uint32_t {
    never = 0,
    less = 1,
    equal = 2,
    lessEqual = 3,
    greater = 4,
    notEqual = 5,
    greaterEqual = 6,
    always = 7,
};

enum class MTLBlendFactor : std::uint32_t {
    zero = 0,
    one = 1,
    sourceColor = 2,
    oneMinusSourceColor = 3,
    sourceAlpha = 4,
    oneMinusSourceAlpha = 5,
    destinationColor = 6,
    oneMinusDestinationColor = 7,
    destinationAlpha = 8,
    oneMinusDestinationAlpha = 9,
};

enum class MTLBlendOperation : std::uint32_t {
    add = 0,
    subtract = 1,
    reverseSubtract = 2,
    min = 3,
    max = 4,
};

// Numbers rise with progress up to completed; error lies above it, so a test for at least
// completed also accepts a failed buffer.
enum class MTLCommandBufferStatus : std::uint32_t {
    notEnqueued = 0,
    enqueued = 1,
    committed = 2,
    scheduled = 3,
    completed = 4,
    error = 5,
};

// Opaque black by default.
struct MTLClearColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const MTLClearColor&, const MTLClearColor&) = default;
};

struct MTLOrigin {
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t z = 0;
    friend bool operator==(const MTLOrigin&, const MTLOrigin&) = default;
};

struct MTLSize {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t depth = 0;
    friend bool operator==(const MTLSize&, const MTLSize&) = default;
};

// A default region is empty, with depth 0 too; makeRegion2D sets the depth of 1.
struct MTLRegion {
    MTLOrigin origin;
    MTLSize size;
    friend bool operator==(const MTLRegion&, const MTLRegion&) = default;
};

// MTLRegionMake2D: a region of depth 1.
constexpr MTLRegion makeRegion2D(std::size_t x, std::size_t y, std::size_t width,
                                 std::size_t height) {
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}

// A half-open byte range lowerBound..<upperBound.
struct MTLByteRange {
    std::size_t lowerBound = 0;
    std::size_t upperBound = 0;
    // Needs lowerBound <= upperBound, as the unsigned difference would wrap; 4..<10 counts 6.
    std::size_t count() const { return upperBound - lowerBound; }
    friend bool operator==(const MTLByteRange&, const MTLByteRange&) = default;
};

} // namespace plat
