/*
 * Feeds argument lists straight to the command-line parser and checks the options it returns,
 * without starting the program. Whether a display exists and what XSCREENSAVER_WINDOW holds are
 * passed in as arguments, so the parser tests set up both cases themselves. An accepted command
 * line gives a filled optional. A refused one gives an empty optional and a reason in the caller's
 * string, for which the tests of accepted lines may pass null. The tests share no state and can
 * run in any order.
 */
#include "host/Options.hpp"

#include <gtest/gtest.h>

namespace floxwyn::host {
namespace {

using Args = std::vector<std::string>;

TEST(HostOptions, ParsesTheHeadlessRunOfATest) {
    std::string error;
    auto options = parseOptions({"--headless", "640x480,320x200", "--frames", "12", "--out",
                                 "/tmp/x", "--every", "3", "--preview", "--bundle", "/b.saver"},
                                true, std::nullopt, &error);
    // Fatal, since the lines below dereference the optional; on failure the parser's reason is
    // printed.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->mode, DisplayMode::headless);
    // The count is checked fatally before the elements are indexed: one size too few would make
    // the reads below undefined.
    ASSERT_EQ(options->headlessSizes.size(), 2u);
    EXPECT_EQ(options->headlessSizes[0], plat::CGSize(640, 480));
    EXPECT_EQ(options->headlessSizes[1], plat::CGSize(320, 200));
    EXPECT_EQ(options->frames, 12u);
    EXPECT_EQ(options->every, 3u);
    EXPECT_EQ(options->outDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(options->bundle, std::filesystem::path("/b.saver"));
    EXPECT_TRUE(options->preview);
}

TEST(HostOptions, TheDefaultDisplayFollowsTheEnvironment) {
    struct Case {
        bool hasDisplay;
        std::optional<std::string> screensaverWindow;
        DisplayMode mode;
        unsigned long windowID;
    };
    // A window id from the variable decides even when hasDisplay is false, as the last row shows.
    // Ids are read as hexadecimal with 0x or as plain decimal. Without the variable, hasDisplay
    // chooses between window and headless, and windowID stays 0.
    const Case cases[] = {
        {false, std::nullopt, DisplayMode::headless, 0},
        {true, std::nullopt, DisplayMode::window, 0},
        {true, "0x1e00004", DisplayMode::windowID, 0x1e00004},
        {false, "4242", DisplayMode::windowID, 4242},
    };
    for (const auto& c : cases) {
        std::string error;
        auto options = parseOptions({}, c.hasDisplay, c.screensaverWindow, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->mode, c.mode);
        EXPECT_EQ(options->windowID, c.windowID);
    }
    // An explicit display option wins over XSCREENSAVER_WINDOW.
    auto options = parseOptions({"--headless", "10x10"}, true, "0x10", nullptr);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->mode, DisplayMode::headless);
}

TEST(HostOptions, RootUnderXscreensaverMeansItsWindow) {
    // The same option gives two modes: with a window id from the variable it means that window,
    // without one the root window. One dash and two are both accepted.
    for (const char* root : {"--root", "-root"}) {
        auto options = parseOptions({root}, true, "0x2a00007", nullptr);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->mode, DisplayMode::windowID);
        EXPECT_EQ(options->windowID, 0x2a00007u);
        auto plain = parseOptions({root}, true, std::nullopt, nullptr);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->mode, DisplayMode::root);
    }
    auto single = parseOptions({"-window-id", "77"}, true, std::nullopt, nullptr);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->mode, DisplayMode::windowID);
    EXPECT_EQ(single->windowID, 77u);
    // The settings program's preview names its window beside --root, in either order.
    const Args previews[] = {{"--root", "--window-id", "0x200bd9"},
                             {"--window-id", "0x200bd9", "-root"}};
    // This pair is exempt from the rule of one display option: --window-id with --fullscreen is
    // refused further down, but with --root it is accepted and gives windowID mode.
    for (const auto& args : previews) {
        auto preview = parseOptions(args, true, "0x200bd9", nullptr);
        ASSERT_TRUE(preview) << ::testing::PrintToString(args);
        EXPECT_EQ(preview->mode, DisplayMode::windowID);
        EXPECT_EQ(preview->windowID, 0x200bd9u);
    }
}

TEST(HostOptions, WindowTakesAnOptionalSize) {
    auto sized = parseOptions({"--window", "800x600", "--preview"}, true, std::nullopt, nullptr);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->mode, DisplayMode::window);
    EXPECT_EQ(sized->windowSize, plat::CGSize(800, 600));
    EXPECT_TRUE(sized->preview);
    // The argument after --window is taken as a size only if it is not an option. Here --frames
    // follows, so windowSize stays empty and the 2 still reaches frames.
    auto plain = parseOptions({"--window", "--frames", "2"}, true, std::nullopt, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->windowSize);
    EXPECT_EQ(plain->frames, 2u);
}

TEST(HostOptions, RefusesBadCommandLinesWithAReason) {
    struct Case {
        Args args;
        std::optional<std::string> screensaverWindow;
        const char* reason;
    };
    // A single bad entry refuses the whole list: "640x480," fails for its empty second size
    // although the first is valid. A missing number and a bad one share a reason, as --every
    // without a value and --frames 0 show. The last row has no arguments at all, so the refusal
    // comes from the variable alone.
    const Case cases[] = {
        {{"--headless"}, std::nullopt, "--headless needs sizes"},
        {{"--headless", "640x"}, std::nullopt, "no list of sizes"},
        {{"--headless", "640x480,"}, std::nullopt, "no list of sizes"},
        {{"--headless", "0x480"}, std::nullopt, "no list of sizes"},
        {{"--headless", "99999x480"}, std::nullopt, "no list of sizes"},
        {{"--headless", "-5x480"}, std::nullopt, "no list of sizes"},
        {{"--window", "big"}, std::nullopt, "no size"},
        {{"--window-id", "zz"}, std::nullopt, "needs a window id"},
        {{"--window-id", "0"}, std::nullopt, "needs a window id"},
        {{"--frames", "0"}, std::nullopt, "above 0"},
        {{"--frames", "ten"}, std::nullopt, "above 0"},
        {{"--every"}, std::nullopt, "above 0"},
        {{"--out"}, std::nullopt, "needs a folder"},
        {{"--bundle"}, std::nullopt, "needs the path"},
        {{"--fullscreen", "--root"}, std::nullopt, "one display option"},
        {{"--window-id", "7", "--fullscreen"}, std::nullopt, "one display option"},
        {{"--window", "--out", "/tmp/x"}, std::nullopt, "headless display only"},
        {{"--frobnicate"}, std::nullopt, "unknown option \"--frobnicate\""},
        {{}, "not-a-window", "XSCREENSAVER_WINDOW"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, true, c.screensaverWindow, &error))
            << ::testing::PrintToString(c.args);
        // The reason need only contain the expected words, so the text around them can change
        // freely.
        EXPECT_NE(error.find(c.reason), std::string::npos)
            << ::testing::PrintToString(c.args) << ": " << error;
    }
}

TEST(HostOptions, ScaleIsANumberFromOneToFour) {
    // Both bounds are included: 1 and 4 pass, 0.5 and 4.5 do not. Trailing text refuses the whole
    // value, as in "2x". NaN needs its own row because each ordered comparison with it is false,
    // so a check for "below 1 or above 4" alone would let it through.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1", 1.0},
        {"2", 2.0},
        {"1.5", 1.5},
        {"4", 4.0},
        {"0", std::nullopt},
        {"0.5", std::nullopt},
        {"4.5", std::nullopt},
        {"-2", std::nullopt},
        {"", std::nullopt},
        {"2x", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& [text, scale] : cases) {
        EXPECT_EQ(parseScale(text), scale) << text;
    }
}

TEST(HostOptions, UsageNamesEveryOption) {
    const auto usage = usageText();
    // Kept by hand, so a new option or environment variable has to be added here for its usage
    // text to be checked.
    for (const char* option :
         {"--headless", "--window", "--fullscreen", "--window-id", "--root", "--preview",
          "--frames", "--out", "--every", "--bundle", "--configure", "--version", "--help",
          "XSCREENSAVER_WINDOW", "FLOXWYN_SCALE"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace floxwyn::host
