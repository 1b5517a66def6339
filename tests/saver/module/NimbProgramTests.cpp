// Runs the floxwyn program on the built Floxwyn_Nimb bundle, headless.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "saver/module/StoredSettings.hpp"
#include "support/Occurrences.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;
using floxwyn::testing::occurrences;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

using host::testing::Outcome;
using host::testing::quoted;

// The arguments travel as one string, so callers pass each path through quoted() before joining it
// with the options. Variables a test wants the program to see must be set before this call.
Outcome runProgram(const std::string& arguments) {
    return host::testing::runProgram(FLOXWYN_PROGRAM, arguments);
}

// One run draws three views, two displays and the preview, and is then judged twice: by the lines
// in its output and by the images it wrote. With 120 frames and one image every 60, each view
// leaves frames 60 and 120 to check.
TEST(NimbProgram, HeadlessDisplaysAndPreviewShowBlackAndTheLogTellsTheStartUp) {
    ScratchFolder scratch;
    testing::storeBlankSaver(scratch.path() / "config");
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    testing::storeBlankSaver(scratch.path() / "config");
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    const auto out = scratch.path() / "frames";
    const auto outcome = runProgram("--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) +
                                    " --headless 640x480,1280x720 --preview --frames 120"
                                    " --every 60 --out " +
                                    quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* line : {"💛💛 Floxwyn Nimb started (com.floxwyn.Nimb, Version 1.0.0, Build 48).",
                             "Emoji database: 3360 rows", "Chosen GPU: "}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
    // Three views, each with the blank saver's canvas.
    std::size_t canvases = 0;
    // The next search starts at at + 1, just past the beginning of the match already counted;
    // starting at the same place again would find that match forever.
    for (auto at = outcome.output.find("Next up saver \"Blank\""); at != std::string::npos;
         at = outcome.output.find("Next up saver \"Blank\"", at + 1))
        ++canvases;
    EXPECT_EQ(canvases, 3u) << outcome.output;

    // What is expected of one view: the prefix of its image files and the size its canvas must
    // have.
    struct Frame {
        const char* name;
        std::size_t width, height;
    };
    // Displays are numbered from 1 in the order of the --headless list. The preview has no size on
    // the command line, yet its images must come out as 320 by 200.
    const Frame frames[] = {
        {"display-1", 640, 480}, {"display-2", 1280, 720}, {"preview", 320, 200}};
    // Compared with all four channels, so a pixel with the right colour but another alpha counts
    // as not black.
    const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    for (const auto& f : frames) {
        // File names carry the frame number padded to six digits, as in
        // display-1-frame-000060.png.
        for (const char* number : {"000060", "000120"}) {
            const auto file = out / (std::string(f.name) + "-frame-" + number + ".png");
            auto source =
                plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(file.string()));
            // An assertion that ends the test, since the pointer is dereferenced next; the same
            // holds for the image below.
            ASSERT_NE(source, nullptr) << file;
            auto image = source->createImageAtIndex(0);
            ASSERT_NE(image, nullptr) << file;
            EXPECT_EQ(image->width(), f.width);
            EXPECT_EQ(image->height(), f.height);
            // Every seventh pixel both ways is enough to see a drawn shape: 92 by 69 samples for
            // the 640 by 480 view. Counting first gives one failure per image with the number of
            // stray pixels, not one per pixel.
            std::size_t notBlack = 0;
            for (std::size_t y = 0; y < f.height; y += 7)
                for (std::size_t x = 0; x < f.width; x += 7)
                    notBlack += image->pixel(x, y) != black;
            EXPECT_EQ(notBlack, 0u) << file;
        }
    }
}

// Sampled pixels (every other row and column) of strong colour in a frame: emoji on the
// speckle's black; 0 when the frame cannot be read.
std::size_t colouredPixels(const fs::path& png) {
    auto source = plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(png.string()));
    // A missing file and an undecodable one both end as a null image and so as 0, which fails the
    // callers' "more than 1000" checks without a crash.
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    if (!image)
        return 0;
    std::size_t coloured = 0;
    for (std::size_t y = 0; y < image->height(); y += 2)
        for (std::size_t x = 0; x < image->width(); x += 2) {
            const auto px = image->pixel(x, y);
            // The spread between the strongest and weakest channel measures colour: black, white
            // and grey give 0, (200, 60, 40) gives 160 and counts, (120, 60, 50) gives 70 and does
            // not. The subtraction is done in int, so it cannot wrap.
            coloured += std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) > 80;
        }
    return coloured;
}

// The preview beside two displays shows the chosen saver in every display mode, as a settings
// pane's preview does; the second display keeps its mode's rule ("Blank" with the main display
// only).
class NimbPreview : public ::testing::TestWithParam<long> {};

TEST_P(NimbPreview, ThePreviewShowsTheSaverInEveryDisplayMode) {
    const long mode = GetParam();
    ScratchFolder scratch;
    // Apart from the display mode, the stored settings are the same for each parameter, so
    // differences in the counts below come from the mode. Fruit supplies the strong colours that
    // colouredPixels looks for.
    testing::storeSettings(scratch.path() / "config",
                           {{"repertoryCode", std::string("Speckle")},
                            {"multipleDisplayMode", mode},
                            {"ssld_Global_emojiBags", std::string("food_fruit")},
                            {"updateCheck", false}});
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    const auto out = scratch.path() / "frames";
    const auto outcome = runProgram("--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) +
                                    " --headless 400x300,400x300 --preview --frames 60"
                                    " --every 30 --out " +
                                    quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // Both displays are 400 by 300, so these bounds together with isPreview=true single out the
    // preview's own line.
    EXPECT_EQ(occurrences(outcome.output, "Next up saver \"Speckle\", bounds=(320.0, 200.0), "
                                          "isPreview=true"),
              1u)
        << outcome.output;
    // This shorter text also matches the preview's line. In mode 0 the main display and the
    // preview give 2 and the second display gives the one "Blank"; in modes 1 and 2 all three
    // views show Speckle. Either way the two counts add up to 3.
    EXPECT_EQ(occurrences(outcome.output, "Next up saver \"Speckle\""), mode == 0 ? 2u : 3u)
        << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "Next up saver \"Blank\""), mode == 0 ? 1u : 0u)
        << outcome.output;

    const auto coloured = [&](const char* name) {
        // Images are written at frames 30 and 60; the later one is read, when the scene has had
        // more time to fill.
        return colouredPixels(out / (std::string(name) + "-frame-000060.png"));
    };
    // The preview offers 160 by 100 samples, so 1000 is one in sixteen; a 400 by 300 display
    // offers 30000.
    EXPECT_GT(coloured("preview"), 1000u) << outcome.output;
    EXPECT_GT(coloured("display-1"), 1000u) << outcome.output;
    // colouredPixels would not do here: it returns 0 for an unreadable image too, and it overlooks
    // grey. The image is therefore opened with assertions and compared with exact black.
    if (mode == 0) {
        // Black is all the blank saver shows.
        auto source = plat::CGImageSource::createWithURL(
            plat::URL::fileURLWithPath((out / "display-2-frame-000060.png").string()));
        ASSERT_NE(source, nullptr);
        auto image = source->createImageAtIndex(0);
        ASSERT_NE(image, nullptr);
        const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
        std::size_t notBlack = 0;
        for (std::size_t y = 0; y < image->height(); y += 3)
            for (std::size_t x = 0; x < image->width(); x += 3)
                notBlack += image->pixel(x, y) != black;
        EXPECT_EQ(notBlack, 0u);
    } else {
        EXPECT_GT(coloured("display-2"), 1000u) << outcome.output;
    }
}

// Indexed by the test parameter, so the order must follow the mode values 0, 1 and 2, and a new
// value in the list below needs a name here. The names become part of the test names, where
// GoogleTest wants letters and digits and no duplicates.
const char* const modeNames[] = {"OnlyMain", "AllMonitorsSame", "AllMonitorsDifferent"};

INSTANTIATE_TEST_SUITE_P(Modes, NimbPreview, ::testing::Values(0L, 1L, 2L),
                         [](const auto& info) { return std::string(modeNames[info.param]); });

// No settings are stored beforehand, so the preferences file found after the first run is the
// program's own work. Both runs share the same config folder, which is how the second one meets
// what the first one stored.
TEST(NimbProgram, StoredSettingsSurviveTheRunAndTheBuildNumberIsStored) {
    ScratchFolder scratch;
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    const auto outcome =
        runProgram("--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) + " --headless 64x48 --frames 2");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto preferences =
        scratch.path() / "config" / "floxwyn" / "preferences" / "com.floxwyn.Nimb.plist";
    ASSERT_TRUE(fs::exists(preferences)) << outcome.output;
    // A second start finds build 48 and does not reset.
    const auto again =
        runProgram("--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) + " --headless 64x48 --frames 2");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("Resetting."), std::string::npos) << again.output;
    // This looks at the first run's output, not the second's.
    EXPECT_NE(outcome.output.find("Found buildNumber"), std::string::npos) << outcome.output;
}

// Three runs with the same arguments; what differs is the state on disk and the environment. The
// first starts without a cache, the second finds the first one's version file, and the third has
// the disk cache switched off.
TEST(NimbProgram, TheFirstRunWritesTheTextureCacheVersionAndTheNextFindsIt) {
    ScratchFolder scratch;
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    // The blank saver asks for no textures: the cache holds only its version.
    testing::storeBlankSaver(scratch.path() / "config");
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    const std::string run =
        "--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) + " --headless 64x48 --frames 2";
    const auto first = runProgram(run);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("No cache version found."), std::string::npos) << first.output;
    const auto versionFile =
        scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Nimb" / "cache_version.txt";
    // The second run depends on this file, so the test stops here if it was not written.
    ASSERT_TRUE(fs::exists(versionFile)) << first.output;
    const auto second = runProgram(run);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("No cache version found."), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("equals needed version!"), std::string::npos) << second.output;

    // Switched off: nothing is written into a fresh caches folder.
    ScopedEnvironment otherCache{"XDG_CACHE_HOME", (scratch.path() / "cache2").string()};
    ScopedEnvironment off{"floxwynenv_diskcache", "false"};
    const auto third = runProgram(run);
    ASSERT_EQ(third.status, 0) << third.output;
    // The searched text is part of "No cache version found.", so the third run must not even
    // report a missing version.
    EXPECT_EQ(third.output.find("cache version"), std::string::npos) << third.output;
    EXPECT_FALSE(fs::exists(scratch.path() / "cache2" / "floxwyn" / "com.floxwyn.Nimb" /
                            "cache_version.txt"));
}

// The physics saver in the program, from stored values the settings sheet cannot store: each is
// named in the log with the value used instead, and emoji rain onto the walls.
TEST(NimbProgram, BucketPartyRainsEmojiThroughDamagedStoredValues) {
    ScratchFolder scratch;
    // An interval of 0.0 lies below 0.1 and a slot count of 0 below 1, so the lower bound replaces
    // each. The log lines of these two are checked below; for the unknown style, platform number
    // and brand, the run has to finish with status 0 and still draw emoji.
    testing::storeSettings(scratch.path() / "config",
                           {{"repertoryCode", std::string("BucketParty")},
                            {"ssld_BucketParty_addInterval", 0.0},
                            {"ssld_BucketParty_rainSlotCount", 0L},
                            {"ssld_BucketParty_rainStyle", std::string("sideways")},
                            {"ssld_BucketParty_platformConfiguration", 7L},
                            // Valid: the scene does not renew within the run.
                            {"ssld_BucketParty_evictionCount", 100L},
                            {"ssld_Global_brandName", std::string("NoSuchBrand")},
                            // Fruit, not a bag of grey clock faces the count below would miss.
                            {"ssld_Global_emojiBags", std::string("food_fruit")}});
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    const auto out = scratch.path() / "frames";
    const auto outcome =
        runProgram("--bundle " + quoted(FLOXWYN_NIMB_BUNDLE) +
                   " --headless 640x480 --frames 180 --every 90 --out " + quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* line :
         {"Next up saver \"BucketParty\"",
          "BucketParty: the stored addInterval of 0.000000 is outside 0.100000...5.000000; "
          "0.100000 is used",
          "BucketParty: the stored rainSlotCount of 0 is outside 1...10; 1 is used"}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
    auto source = plat::CGImageSource::createWithURL(
        plat::URL::fileURLWithPath((out / "display-1-frame-000180.png").string()));
    ASSERT_NE(source, nullptr) << outcome.output;
    auto image = source->createImageAtIndex(0);
    ASSERT_NE(image, nullptr);
    // The sampling loop below uses a fixed width of 640, so the image must really be that wide.
    ASSERT_EQ(image->width(), 640u);
    // Coloured pixels below the sack's label: emoji (the walls are white, the label yellow).
    std::size_t coloured = 0;
    // Starting at row 80 leaves out the label, whose yellow has a wide channel spread and would
    // count as emoji; the white walls have none and may stay in.
    for (std::size_t y = 80; y < 480; y += 2)
        for (std::size_t x = 0; x < 640; x += 2) {
            const auto px = image->pixel(x, y);
            const int high = std::max({px[0], px[1], px[2]});
            const int low = std::min({px[0], px[1], px[2]});
            coloured += high - low > 80;
        }
    // The region holds 200 by 320 samples, 64000 in all, so a few small emoji are enough to pass
    // while an empty bucket is not.
    EXPECT_GT(coloured, 100u) << outcome.output;
}

} // namespace
} // namespace floxwyn
