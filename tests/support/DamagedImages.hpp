#pragma once
// Image files that lie about their size: a real PNG or JPEG whose header is patched to claim
// other dimensions, checksums mended, so only the size is wrong.

#include <cstddef>
#include <cstdint>
#include <string>

namespace floxwyn::testing {

inline std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// png: a whole PNG file; its IHDR chunk comes first, right after the signature.
inline std::string pngClaiming(std::string png, std::uint32_t width, std::uint32_t height) {
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    const auto* chunk = reinterpret_cast<const std::uint8_t*>(png.data()) + 12;
    putBigEndian32(png, 29, crc32(chunk, 17)); // type and the 13 data bytes
    return png;
}

// jpeg: a whole baseline JPEG; the first start-of-frame segment gets the size.
inline std::string jpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            (static_cast<unsigned char>(jpeg[i + 1]) == 0xC0 ||
             static_cast<unsigned char>(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8), jpeg[i + 6] = static_cast<char>(height);
            jpeg[i + 7] = static_cast<char>(width >> 8), jpeg[i + 8] = static_cast<char>(width);
            break;
        }
    return jpeg;
}

} // namespace floxwyn::testing
