// The records shared with the shaders, the quad and cube vertices, clear colours and timings.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "platform/graphics/NSColor.hpp"
#include "saver/metal/EmojiTextureVertex.hpp"
#include "saver/metal/EmojiVerticesFactory.hpp"
#include "saver/metal/MTLClearColorFrom.hpp"
#include "saver/metal/MetalVertex.hpp"
#include "saver/metal/SaverTiming.hpp"

using namespace floxwyn;

namespace {

// Checks values that drawing relies on without needing a device: vertex order and winding, face
// colours, clear colours and frame timing. The geometry tests take the factory's vertex lists and
// derive signed areas or cross products from them, because culling and the per-face draws depend
// on that order. The timing tests compare the fields worked out from a tick interval with those of
// the constructor and the presets. Death tests cover the inputs for which no valid value exists.
TEST(Records, PlaneVerticesAreTwoCounterClockwiseTrianglesWithCorners) {
    const auto v = EmojiVerticesFactory::createPlaneVertices(2, 1);
    ASSERT_EQ(v.size(), 6u);
    // The quad is split along the diagonal from corner 0 to corner 2, so these two corners occur
    // twice. That is why vertices 0 and 5, and 2 and 3, must be equal below.
    const std::uint16_t corners[6] = {0, 1, 2, 2, 3, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].corner, corners[i]) << i;
        EXPECT_TRUE(v[i].x == -1 || v[i].x == 1) << i;
        EXPECT_TRUE(v[i].y == -0.5f || v[i].y == 0.5f) << i;
        EXPECT_EQ(v[i].z, 0);
        EXPECT_EQ(v[i].color.a, 1);
    }
    EXPECT_EQ(v[0], v[5]);
    EXPECT_EQ(v[2], v[3]);
    EXPECT_EQ(v[0].x, -1);
    // A 2 × 1 plane reaches 1 and 0.5 from its centre, so corner 0 is the top left one.
    EXPECT_EQ(v[0].y, 0.5f);
    // Counter-clockwise seen from +z: a positive signed area.
    const auto area = [&](std::size_t a, std::size_t b, std::size_t c) {
        // This is twice the signed area. For (-1, 0.5), (-1, -0.5), (1, -0.5) it gives 0 × -1 - 2
        // × -1 = 2; swapping two of the points makes it negative.
        return (v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[c].x - v[a].x) * (v[b].y - v[a].y);
    };
    EXPECT_GT(area(0, 1, 2), 0);
    EXPECT_GT(area(3, 4, 5), 0);
}

TEST(Records, CubeVerticesAreSixFacesOfTheUnitCubeFacingOutwards) {
    const std::vector<MetalColor> colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const auto v = EmojiVerticesFactory::createCubeVertices(colours);
    ASSERT_EQ(v.size(), 36u);
    // Face normals in the factory's order, and the face colours.
    const float normals[6][3] = {{0, 0, 1},  {-1, 0, 0}, {1, 0, 0},
                                 {0, 0, -1}, {0, 1, 0},  {0, -1, 0}};
    // Opposite faces share a colour: 0 for front and back, 1 for left and right, 2 for top and
    // bottom.
    const std::size_t colourOf[6] = {0, 1, 1, 0, 2, 2};
    for (std::size_t f = 0; f < 6; ++f) {
        const EmojiTextureVertex* face = &v[f * 6];
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(face[i].color, colours[colourOf[f]]) << f;
            // The dot product with an axis normal picks out one signed coordinate. On the left
            // face x = -0.5 and the normal is -1, so it is 0.5; a vertex off the face's plane
            // would give another value.
            const float along =
                face[i].x * normals[f][0] + face[i].y * normals[f][1] + face[i].z * normals[f][2];
            EXPECT_EQ(along, 0.5f) << "face " << f << " vertex " << i;
        }
        // Counter-clockwise seen from outside: the cross product points along the normal.
        const float ax = face[1].x - face[0].x, ay = face[1].y - face[0].y,
                    az = face[1].z - face[0].z;
        const float bx = face[2].x - face[0].x, by = face[2].y - face[0].y,
                    bz = face[2].z - face[0].z;
        // The cross product of the two edges leaving vertex 0 in the face's first triangle. Its
        // sign along the normal follows the winding.
        const float n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        EXPECT_GT(n[0] * normals[f][0] + n[1] * normals[f][1] + n[2] * normals[f][2], 0) << f;
    }
}

TEST(RecordsDeathTest, ACubeNeedsExactlyThreeColours) {
    EXPECT_DEATH(EmojiVerticesFactory::createCubeVertices({{1, 0, 0, 1}}), "exactly three colours");
}

TEST(Records, ClearColoursOfRgbColoursAndOfOthers) {
    // The components pass through unchanged, alpha included.
    EXPECT_EQ(MTLClearColor::from(*plat::NSColor::colorWithRed(0.25, 0.5, 0.75, 0.5)),
              (plat::MTLClearColor{0.25, 0.5, 0.75, 0.5}));
    // A grey is no RGB colour: it clears to opaque red.
    EXPECT_EQ(MTLClearColor::from(*plat::NSColor::colorWithWhite(0.5)),
              (plat::MTLClearColor{1, 0, 0, 1}));
}

TEST(Timing, PresetsAndConstructionFromTicks) {
    struct Case {
        int ticks;
        // A tick is a sixtieth of a second, and ticksBetweenFrames × drawFrameInterval gives back
        // the ticks asked for: 60 × 10 = 600. For 7 ticks, 60 / 7 is rounded down to 8 fps, while
        // the frames stay exactly 7 ticks apart.
        int fps, ticksBetweenFrames, drawFrameInterval;
    };
    for (const Case& c : {Case{600, 1, 60, 10}, Case{30, 2, 30, 1}, Case{7, 8, 7, 1},
                          Case{1, 60, 1, 1}, Case{60, 1, 60, 1}}) {
        const auto t = SaverTiming::fromOptimalForTickInterval(c.ticks);
        EXPECT_EQ(t.fps, c.fps) << c.ticks;
        EXPECT_EQ(t.ticksBetweenFrames, c.ticksBetweenFrames) << c.ticks;
        EXPECT_EQ(t.drawFrameInterval, c.drawFrameInterval) << c.ticks;
    }
    // Here the ticks follow from the rate: 60 / 30 = 2.
    EXPECT_EQ(SaverTiming(30, 1).ticksBetweenFrames, 2);
    EXPECT_EQ(SaverTiming::thirtyFps.ticksBetweenFrames, 2);
    // Even with a draw interval this long the result is one frame, not zero.
    EXPECT_EQ(SaverTiming(30, 60).changeSackInterval_in_frames(), 1);
    EXPECT_EQ(SaverTiming::sixtyFps.changeSackInterval_in_frames(), 60);
    // Equal by fps and draw interval only.
    EXPECT_EQ(SaverTiming::everyTick, SaverTiming::sixtyFps);
    // ticksBetweenFrames differs, and does not count.
    auto thirty = SaverTiming(30, 1);
    // The field is public and can be changed after construction, so it can disagree with fps.
    thirty.ticksBetweenFrames = 5;
    EXPECT_EQ(thirty, SaverTiming::thirtyFps);
    EXPECT_FALSE(SaverTiming(30, 1) == SaverTiming(30, 2));
}

TEST(TimingDeathTest, InvalidRatesAndIntervalsStop) {
    // 60 / 7 is not whole, so no fixed number of ticks lies between two frames.
    EXPECT_DEATH(SaverTiming(7, 1), "do not divide a second");
    EXPECT_DEATH(SaverTiming(0, 1), "do not divide a second");
    EXPECT_DEATH(SaverTiming::fromOptimalForTickInterval(0), "tick interval of 0");
    // 90 ticks are one and a half seconds. From a second upwards the frames stay at 1 fps, and the
    // draw interval can only count whole ones.
    EXPECT_DEATH(SaverTiming::fromOptimalForTickInterval(90), "no whole number of seconds");
    EXPECT_DEATH(SaverTiming(30, 0).changeSackInterval_in_frames(), "draw frame interval of 0");
}

} // namespace
