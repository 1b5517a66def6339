#pragma once
// Sprite-map planes made by the tests: tiles of one colour each (tile i has red i mod 256,
// green i div 256, blue 77), written as PNG files with any choice of the four text entries.

#include "emojis/database/EmojiIdentifier.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/log/Logger.hpp"
#include "support/DamagedImages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace emojis::testing {

using plat::testing::ScratchFolder;
using Texts = std::map<std::string, std::string>;

inline std::array<std::uint8_t, 4> tileColor(std::size_t i) {
    return {static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 256), 77, 255};
}

// A columns × rows grid of tileWidth × tileHeight tiles, tile i coloured tileColor(i), plus
// extraWidth columns of grey pixels on the right.
inline plat::CGImageRef planeImage(std::size_t columns, std::size_t rows, std::size_t tileWidth,
                                   std::size_t tileHeight, std::size_t extraWidth = 0) {
    const std::size_t width = columns * tileWidth + extraWidth, height = rows * tileHeight;
    std::vector<std::uint8_t> bytes(width * height * 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const auto color = x < columns * tileWidth
                                   ? tileColor(y / tileHeight * columns + x / tileWidth)
                                   : std::array<std::uint8_t, 4>{128, 128, 128, 255};
            std::copy(color.begin(), color.end(), bytes.begin() + (y * width + x) * 4);
        }
    return plat::CGImage::fromPremultipliedRGBA(width, height, std::move(bytes));
}

// The identifiers joined as the Description holds them.
inline std::string descriptionOf(const std::vector<EmojiIdentifier>& eids) {
    std::string text;
    for (std::size_t i = 0; i < eids.size(); ++i)
        text += (i == 0 ? "" : " ") + eids[i].string();
    return text;
}

inline Texts planeTexts(const std::string& author, const std::vector<EmojiIdentifier>& eids,
                        const std::string& title = "Apple") {
    return {{"Author", author},
            {"Description", descriptionOf(eids)},
            {"Title", title},
            {"Software", "Floxwyn"}};
}

// n identifiers U+1F600, U+1F601 ... from the first.
inline std::vector<EmojiIdentifier> someEids(std::size_t n, std::uint32_t first = 0x1F600) {
    std::vector<EmojiIdentifier> eids;
    for (std::size_t i = 0; i < n; ++i)
        eids.push_back(EmojiIdentifier({first + static_cast<std::uint32_t>(i)}));
    return eids;
}

inline std::string pngBytes(const plat::CGImageRef& image, const Texts& texts) {
    auto data = std::make_shared<plat::Data>();
    auto destination = plat::CGImageDestination::createWithData(data, plat::kUTTypePNG, 1);
    plat::CGImageProperties properties;
    properties.png = texts;
    destination->addImage(image, properties);
    EXPECT_TRUE(destination->finalize());
    return std::string(data->asStringView());
}

inline plat::URL fileURL(const std::filesystem::path& path) {
    return plat::URL::fileURLWithPath(path.string(), false);
}

// Writes the plane below the scratch folder and answers its URL.
inline plat::URL writePlane(const ScratchFolder& scratch, const std::filesystem::path& relative,
                            const plat::CGImageRef& image, const Texts& texts) {
    return fileURL(scratch.write(relative, pngBytes(image, texts)));
}

// A one-plane set B.0.png of a columns × rows grid of 4 × 4 tiles holding the identifiers.
inline plat::URL writeOnePlaneSet(const ScratchFolder& scratch, const std::filesystem::path& b,
                                  const std::vector<EmojiIdentifier>& eids,
                                  const std::string& title = "Apple", std::size_t columns = 5,
                                  std::size_t rows = 5) {
    return writePlane(
        scratch, b.string() + ".0.png", planeImage(columns, rows, 4, 4),
        planeTexts(std::to_string(columns) + "x" + std::to_string(rows), eids, title));
}

// A PNG chunk with its length and checksum.
inline std::string pngChunk(const std::string& type, const std::string& payload) {
    std::string length(4, '\0');
    floxwyn::testing::putBigEndian32(length, 0, static_cast<std::uint32_t>(payload.size()));
    const std::string typed = type + payload;
    std::string crc(4, '\0');
    floxwyn::testing::putBigEndian32(
        crc, 0,
        floxwyn::testing::crc32(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
    return length + typed + crc;
}

// The messages logged, with their private values shown.
inline std::vector<std::string> revealed(const plat::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries())
        lines.push_back(entry.revealedMessage);
    return lines;
}

inline bool logged(const plat::LogCapture& capture, const std::string& line) {
    const auto lines = revealed(capture);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace emojis::testing
