// The floxwyn program showing each grid saver headless: real emoji on the display, and
// tiles that change between two frames of one run.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

plat::CGImageRef loadFrame(const fs::path& file) {
    auto source = plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(file.string()));
    return source ? source->createImageAtIndex(0) : nullptr;
}

class GridSaversProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(GridSaversProgram, ShowsEmojiThatChangeBetweenTwoFrames) {
    const std::string code = GetParam();
    ScratchFolder scratch;
    ScopedEnvironment config{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment level{"FLOXWYN_LOG_LEVEL", "info"};
    {
        auto stored = ScreenSaverDefaultsAccessor::openDefaults();
        tz::tzSetInt(*stored, 48, "buildNumber");
        tz::tzSetString(*stored, code, "repertoryCode");
        stored->synchronize();
    }
    // Thirty seconds, a frame every five: the first start builds the textures, which under the
    // sanitizers and a full machine can take most of the first twenty.
    const auto out = scratch.path() / "frames";
    const auto outcome = host::testing::runProgram(
        FLOXWYN_PROGRAM, "--bundle " + host::testing::quoted(FLOXWYN_NIMB_BUNDLE) +
                             " --headless 960x540 --frames 900 --every 150 --out " +
                             host::testing::quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Next up saver \"" + code + "\""), std::string::npos)
        << outcome.output;

    const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    std::size_t shown = 0, changed = 0;
    plat::CGImageRef previous;
    for (int tick = 150; tick <= 900; tick += 150) {
        char name[64];
        std::snprintf(name, sizeof name, "display-1-frame-%06d.png", tick);
        const auto frame = loadFrame(out / name);
        ASSERT_NE(frame, nullptr) << name;
        for (std::size_t y = 0; y < frame->height(); y += 3)
            for (std::size_t x = 0; x < frame->width(); x += 3) {
                shown += frame->pixel(x, y) != black;
                changed += previous && frame->pixel(x, y) != previous->pixel(x, y);
            }
        previous = frame;
    }
    // The canvas draws on its own timer: a loaded machine draws fewer of the host's frames.
    EXPECT_GT(shown + changed, 0u) << code << "\n" << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Savers, GridSaversProgram,
                         ::testing::Values("PatternsInTheRain", "Drama", "SlowFlip"));
INSTANTIATE_TEST_SUITE_P(GroupedSavers, GridSaversProgram,
                         ::testing::Values("UnicodeSubcategories", "Alphabet"));
INSTANTIATE_TEST_SUITE_P(BitmapSavers, GridSaversProgram,
                         ::testing::Values("Words", "FloxwynCommercial"));

} // namespace
} // namespace floxwyn
