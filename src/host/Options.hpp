#pragma once
// The command line of the floxwyn program.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace floxwyn::host {

enum class DisplayMode { headless, window, fullscreen, windowID, root };

struct Options {
    DisplayMode mode = DisplayMode::headless;
    std::vector<plat::CGSize> headlessSizes{plat::CGSize(1280, 720)};
    std::optional<plat::CGSize> windowSize;
    unsigned long windowID = 0;
    bool preview = false;
    std::optional<std::size_t> frames;
    std::optional<std::filesystem::path> outDir;
    std::size_t every = 1;
    std::optional<std::filesystem::path> bundle;
    bool configure = false;
    bool help = false;
    bool version = false;
};

// "1280x720"; std::nullopt unless both sides are whole numbers from 1 to 16384.
std::optional<plat::CGSize> parseSize(const std::string& text);

// Parses argv[1...]; std::nullopt with the reason in `error` for a bad command line. Without a
// display option, the mode is a window when `hasDisplay`, or the window XSCREENSAVER_WINDOW
// names when `screensaverWindow` is given, otherwise headless.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, bool hasDisplay,
                                    const std::optional<std::string>& screensaverWindow,
                                    std::string* error);

// FLOXWYN_SCALE, the backing scale factor of X displays: a number from 1 to 4 ("2", "1.5");
// std::nullopt otherwise.
std::optional<double> parseScale(const std::string& text);

std::string usageText();

} // namespace floxwyn::host
