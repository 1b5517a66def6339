#pragma once
// Small PNG files and folders of them for the image-source tests.

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace emojis::testing {

using plat::testing::ScratchFolder;

// A width × height PNG of one opaque colour.
inline std::string pngBytes(std::size_t width, std::size_t height,
                            std::array<std::uint8_t, 3> rgb = {200, 40, 10}) {
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
    const auto image = plat::CGImage::fromPremultipliedRGBA(width, height, std::move(pixels));
    const auto data = tz::tzPngImageData(image);
    if (!data)
        ADD_FAILURE() << "no PNG made";
    return data ? std::string(data->asStringView()) : std::string();
}

inline plat::URL folderURL(const std::filesystem::path& path) {
    return plat::URL::fileURLWithPath(path.string(), true);
}

// A folder below the scratch folder holding a small PNG under every name.
inline plat::URL folderOfPngs(const ScratchFolder& scratch, const std::string& folder,
                              const std::vector<std::string>& names) {
    std::filesystem::create_directories(scratch.path() / folder);
    const std::string png = pngBytes(4, 4);
    for (const auto& name : names)
        scratch.write(std::filesystem::path(folder) / name, png);
    return folderURL(scratch.path() / folder);
}

} // namespace emojis::testing
