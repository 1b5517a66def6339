/*
 * Covers a position on a lapped track and an image orientation that steps through a cycle. The
 * track position keeps lap, stride and two fractions beside the index they come from, and these
 * are worked out on construction and whenever the index is set. Changing the track or decoding
 * from JSON leaves them as they were given, so they can disagree with the index until the next
 * setI. The rotation test walks a table of the orientations and checks that stepping closes the
 * loop.
 */
#include "platform/runtime/JSONCoding.hpp"
#include "tolvane/values/ImageRotation.hpp"
#include "tolvane/values/RacetrackPosition.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using tz::ImageRotation;
using tz::RacetrackPosition;

TEST(RacetrackPosition, LapsAndStrides) {
    // 45 steps at 20 a lap are 2 full laps, counted from 0, and 5 steps into the next. percentage
    // is 5 / 20 and percentage_race is the stride over the steps of the whole race, 5 / (20 * 3).
    RacetrackPosition p(45, 20, 3);
    EXPECT_EQ(p.lap(), 2);
    EXPECT_EQ(p.stride(), 5);
    EXPECT_FLOAT_EQ(p.percentage(), 0.25f);
    EXPECT_FLOAT_EQ(p.percentage_race(), 5.0f / 60);
    EXPECT_FALSE(p.isLapStart());
    EXPECT_EQ(p.description(), "RacetrackPosition(45/20*3)");
    EXPECT_TRUE(RacetrackPosition(40, 20, 3).isLapStart());
    EXPECT_EQ(RacetrackPosition(40, 20, 3).lap(), 2);

    // 61 / 20 is lap 3 with 1 step over. The race has laps 0 to 2, so running past its end is not
    // clamped.
    p.setI(61);
    EXPECT_EQ(p.lap(), 3);
    EXPECT_EQ(p.stride(), 1);
    EXPECT_FLOAT_EQ(p.percentage(), 0.05f);
    EXPECT_FLOAT_EQ(p.percentage_race(), 1.0f / 60);

    // Division truncates towards zero, so -5 / 20 is lap 0 and the remainder keeps the minus sign.
    const RacetrackPosition negative(-5, 20, 3);
    EXPECT_EQ(negative.lap(), 0);
    EXPECT_EQ(negative.stride(), -5);
    EXPECT_FLOAT_EQ(negative.percentage(), -0.25f);
}

TEST(RacetrackPosition, SettingTheTrackWaitsForTheNextStep) {
    RacetrackPosition p(45, 20, 3);
    p.setDef({10, 3});
    EXPECT_EQ(p.lap(), 2); // unchanged until i is set
    EXPECT_EQ(p.description(), "RacetrackPosition(45/10*3)");
    // Setting the same index again is enough to refresh the derived values: 45 / 10 is lap 4 with
    // stride 5.
    p.setI(45);
    EXPECT_EQ(p.lap(), 4);
    EXPECT_EQ(p.stride(), 5);
}

TEST(RacetrackPosition, LongestRace) {
    // 123456 / 300 is 411 with 156 over. The race then has about 2.8e17 steps, which still fits in
    // 64 bits, so its fraction is tiny but valid.
    const RacetrackPosition p(123456, 300, RacetrackPosition::RaceDefinition::maxLaps);
    EXPECT_EQ(p.lap(), 411);
    EXPECT_LT(p.percentage_race(), 1e-12f);
    EXPECT_EQ(RacetrackPosition::RaceDefinition::maxLaps,
              std::numeric_limits<std::int64_t>::max() / 10000);
}

TEST(RacetrackPositionDeathTest, BadTracksStop) {
    // Zero steps per lap must be stopped before the division that finds the lap.
    EXPECT_DEATH(RacetrackPosition(1, 0, 3), "at least one step per lap");
    // maxLaps leaves room for up to 10000 steps per lap. Three million would need about 2.8e21
    // steps in all, beyond the 64-bit limit of about 9.2e18.
    EXPECT_DEATH(RacetrackPosition(1, 3000000, RacetrackPosition::RaceDefinition::maxLaps),
                 "overflow");
}

TEST(RacetrackPosition, EqualityAndHashingCoverTheTrack) {
    const RacetrackPosition a(45, 20, 3);
    EXPECT_EQ(a, RacetrackPosition(45, 20, 3));
    EXPECT_NE(a, RacetrackPosition(45, 20, 4));
    EXPECT_NE(a, RacetrackPosition(46, 20, 3));
    std::unordered_set<RacetrackPosition> set{a, RacetrackPosition(45, 20, 3),
                                              RacetrackPosition(45, 20, 4)};
    // The repeated position collapses, while the one with 4 laps stays separate although its lap
    // and stride are the same.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(std::hash<RacetrackPosition::RaceDefinition>{}({20, 3}),
              std::hash<RacetrackPosition::RaceDefinition>{}({20, 3}));
}

TEST(RacetrackPosition, StoredFormRoundTripsAndReadsAsStored) {
    const RacetrackPosition p(45, 20, 3);
    plat::JSONEncoder encoder;
    // Sorted keys fix the order of the fields, so the whole text can be compared.
    encoder.outputFormatting = plat::JSONEncoder::OutputFormatting::sortedKeys;
    const plat::Data data = encoder.encode(p);
    const std::string json(data.begin(), data.end());
    // 0.083333336 is 5 / 60 in single precision; storing the fraction as a double would print
    // different digits.
    EXPECT_EQ(json, "{\"def\":{\"laps\":3,\"strides_per_lap\":20},\"i\":45,\"lap\":2,"
                    "\"percentage\":0.25,\"percentage_race\":0.083333336,\"stride\":5}");
    EXPECT_EQ(plat::JSONDecoder().decode<RacetrackPosition>(data), p);

    // The derived fields are taken as stored, not recomputed.
    const std::string odd = "{\"def\":{\"laps\":3,\"strides_per_lap\":20},\"i\":45,\"lap\":9,"
                            "\"percentage\":0.5,\"percentage_race\":0,\"stride\":1}";
    const auto read = plat::JSONDecoder().decode<RacetrackPosition>(plat::Data::fromString(odd));
    // 45 / 20 would give lap 2 and stride 5, so 9 and 1 can only have come from the text.
    EXPECT_EQ(read.lap(), 9);
    EXPECT_EQ(read.stride(), 1);

    // Since the derived fields are not recomputed, leaving them out is an error even though i and
    // def would be enough to find them.
    const std::string missing = "{\"def\":{\"laps\":3,\"strides_per_lap\":20},\"i\":45}";
    EXPECT_THROW(plat::JSONDecoder().decode<RacetrackPosition>(plat::Data::fromString(missing)),
                 plat::DecodingError);
    // The nested track is just as strict: a missing laps gets no default.
    const std::string noLaps = "{\"def\":{\"strides_per_lap\":20},\"i\":45,\"lap\":2,"
                               "\"percentage\":0.25,\"percentage_race\":0,\"stride\":5}";
    EXPECT_THROW(plat::JSONDecoder().decode<RacetrackPosition>(plat::Data::fromString(noLaps)),
                 plat::DecodingError);
}

TEST(ImageRotation, PropertiesAndStepping) {
    struct Case {
        ImageRotation rotation;
        double degrees;
        bool flipped;
        ImageRotation next;
    };
    // The four plain orientations come first and the four flipped ones follow with the same
    // angles. A right turn is -90, not 270, and flipping leaves the angle alone.
    const std::vector<Case> cases = {
        {ImageRotation::nune, 0, false, ImageRotation::left},
        {ImageRotation::left, 90, false, ImageRotation::leftLeft},
        {ImageRotation::leftLeft, 180, false, ImageRotation::right},
        {ImageRotation::right, -90, false, ImageRotation::flipped},
        {ImageRotation::flipped, 0, true, ImageRotation::flippedLeft},
        {ImageRotation::flippedLeft, 90, true, ImageRotation::flippedLeftLeft},
        {ImageRotation::flippedLeftLeft, 180, true, ImageRotation::flippedRight},
        {ImageRotation::flippedRight, -90, true, ImageRotation::nune},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tz::degrees(c.rotation), c.degrees);
        EXPECT_EQ(tz::flipped(c.rotation), c.flipped);
        EXPECT_EQ(tz::next(c.rotation), c.next);
        ImageRotation r = c.rotation;
        // Eight steps lead back to the start from every orientation, so repeated stepping needs no
        // end check.
        for (int i = 0; i < 8; ++i)
            r = tz::next(r);
        EXPECT_EQ(r, c.rotation);
    }
    ASSERT_EQ(tz::allImageRotations.size(), 8u);
    EXPECT_EQ(tz::allImageRotations.front(), ImageRotation::nune);
    EXPECT_EQ(tz::allImageRotations.back(), ImageRotation::flippedRight);
}

} // namespace
