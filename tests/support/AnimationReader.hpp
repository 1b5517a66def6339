#pragma once
// Test support: an image (an animated PNG or GIF, a JPEG) as Pillow reads it
// (tests/support/read_animation.py).
// The frames are also left as PNG files in the output folder, for eyes.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace floxwyn_test {

struct ReadFrame {
    double durationMs = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // straight alpha, rows from the top
};

struct ReadAnimation {
    std::string format;
    std::optional<int> loop;
    std::vector<ReadFrame> frames;
};

// Nothing when the reader fails (the file is not an image it knows).
inline std::optional<ReadAnimation>
readAnimation(const std::string& reader, const std::string& image, const std::string& outDir) {
    const std::string command =
        "/usr/bin/python3 '" + reader + "' '" + image + "' '" + outDir + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        return std::nullopt;
    const auto json = nlohmann::json::parse(output, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    ReadAnimation result;
    result.format = json.at("format").get<std::string>();
    if (!json.at("loop").is_null())
        result.loop = json.at("loop").get<int>();
    int index = 0;
    for (const auto& frame : json.at("frames")) {
        ReadFrame read;
        if (!frame.at("duration").is_null())
            read.durationMs = frame.at("duration").get<double>();
        read.width = frame.at("width").get<int>();
        read.height = frame.at("height").get<int>();
        std::ifstream in(outDir + "/frame-" + std::to_string(index++) + ".rgba", std::ios::binary);
        read.rgba.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        result.frames.push_back(std::move(read));
    }
    return result;
}

} // namespace floxwyn_test
