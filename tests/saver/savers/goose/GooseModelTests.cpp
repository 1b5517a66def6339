// The goose savers without GPU: tellers and thinning, the geese and their realm, the very simple
// saver's row, the parade's laps, and the descriptions' lines and stored values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/savers/goose/GooseCanvasView.hpp"
#include "saver/savers/goose/GooseSaverDescriptions.hpp"

namespace floxwyn {
namespace {

using emojis::EmojiIdentifier;
using Parade = GooseAnimator_AllEmojiParade;

// These tests follow the model from geometry to settings without drawing anything. Tellers are
// laid out on a grid, thinned and joined into a band, and the animators then move geese from
// teller to teller, one lap at a time, as frame numbers come in. The helpers choose identifiers,
// slots and coordinates so that a number read from a goose directly names its group or its teller.
// An animator has to be set up with its realm before the first frame, and the parade's own
// invariant check is called between frames. The last tests cover the settings lines and how stored
// values become settings.
EmojiIdentifier eid(std::initializer_list<std::uint32_t> values) {
    return EmojiIdentifier(std::vector<std::uint32_t>(values));
}

// The table is indexed once, on first use, and shared by the tests as a constant.
const emojis::EmojiInfoManager& database() {
    static const emojis::EmojiInfoManager eim(emojis::builtInEmojiInfos());
    return eim;
}

// One single-identifier group per number, each identifier's slot its group index.
std::shared_ptr<GooseRealm> numberedRealm(std::size_t groups, tz::FloatSize size = {1000, 500}) {
    // A goose showing number 2 therefore shows 0x1F602, the identifier of group 2, and tests can
    // compare plain small numbers.
    std::vector<std::vector<EmojiIdentifier>> arrays;
    for (std::uint32_t k = 0; k < groups; ++k)
        arrays.push_back({eid({0x1F600 + k})});
    return std::make_shared<GooseRealm>(
        size, std::move(arrays), [](const EmojiIdentifier& e) -> std::optional<std::int16_t> {
            return static_cast<std::int16_t>(e.uint32s()[0] - 0x1F600);
        });
}

// This reverses the layout of the tellers. Coordinates have their origin in the middle of the
// drawable with y pointing up, while cells are counted from the top left. On 400 x 400 with a 2 x
// 2 grid a cell is 200 wide, so (-100, 100) gives column 100 / 200 - 0.5 = 0 and, from below, row
// 300 / 200 - 0.5 = 1, which is row 0 from the top.
std::pair<std::int64_t, std::int64_t> cellOf(const Teller& teller, tz::FloatSize size,
                                             tz::MatrixSize grid) {
    const float cw = size.width / static_cast<float>(grid.width);
    const float ch = size.height / static_cast<float>(grid.height);
    const auto x = std::lround((teller.coordinate.x + size.width / 2) / cw - 0.5f);
    const auto row = std::lround((teller.coordinate.y + size.height / 2) / ch - 0.5f);
    return {x, grid.height - 1 - row};
}

// The size and the heidth must be the ones the tellers were made with, because the grid is
// computed from them again. A different pair would map correct tellers to wrong cells.
std::vector<std::pair<std::int64_t, std::int64_t>> cells(const std::vector<Teller>& tellers,
                                                         tz::FloatSize size, EmojiHeidth h) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& t : tellers)
        out.push_back(cellOf(t, size, TellersFactory::gridSize(size, h)));
    return out;
}

// Tellers along x = 0, 1, 2, ...
std::vector<Teller> line(std::size_t n) {
    std::vector<Teller> tellers(n);
    // The x coordinate equals the index, so an interpolated x of 2.5 reads directly as halfway
    // between tellers 2 and 3.
    for (std::size_t i = 0; i < n; ++i)
        tellers[i].coordinate = {static_cast<float>(i), 0};
    return tellers;
}

// ---- tellers

TEST(GooseTellers, GridSizesOverSizeClassesAndDrawables) {
    struct Case {
        tz::FloatSize size;
        EmojiHeidth heidth;
        std::int64_t columns, rows;
    };
    // Columns and rows come out independently of each other, and either can be 0: a drawable of
    // 1920 x 150 has ten columns but no row.
    const std::vector<Case> cases{
        {{1920, 1080}, EmojiHeidth::original, 10, 5}, {{1920, 1080}, EmojiHeidth::tiny, 40, 22},
        {{1920, 1080}, EmojiHeidth::huge, 6, 3},      {{400, 400}, EmojiHeidth::original, 2, 2},
        {{100, 100}, EmojiHeidth::original, 0, 0},    {{1920, 150}, EmojiHeidth::original, 10, 0},
    };
    for (const auto& c : cases) {
        const auto grid = TellersFactory::gridSize(c.size, c.heidth);
        EXPECT_EQ(grid.width, c.columns) << describe(c.heidth) << " " << c.size.width;
        EXPECT_EQ(grid.height, c.rows) << describe(c.heidth) << " " << c.size.width;
    }
    // A drawable too small for a single cell gives an empty walk, so callers have to cope with
    // having no tellers.
    EXPECT_TRUE(TellersFactory::matrix_snake({100, 100}, EmojiHeidth::original, false).empty());
}

// The grid is 10 x 5 and its cells fill the drawable, each 192 x 216. The first centre is half a
// cell in from the top left corner: -960 + 96 = -864 and 540 - 108 = 432.
TEST(GooseTellers, CornersOfTheFullHdGrid) {
    const auto tellers = TellersFactory::matrix_snake({1920, 1080}, EmojiHeidth::original, false);
    ASSERT_EQ(tellers.size(), 50u);
    EXPECT_FLOAT_EQ(tellers.front().coordinate.x, -864);
    EXPECT_FLOAT_EQ(tellers.front().coordinate.y, 432);
    EXPECT_FLOAT_EQ(tellers[9].coordinate.x, 864);
    // The snake turns at the end of a row: teller 10 lies straight below teller 9, one cell height
    // down at 432 - 216 = 216. The fifth row again runs left to right, so the walk ends at the
    // bottom right.
    EXPECT_FLOAT_EQ(tellers[10].coordinate.x, 864);
    EXPECT_FLOAT_EQ(tellers[10].coordinate.y, 216);
    EXPECT_FLOAT_EQ(tellers.back().coordinate.x, 864);
    EXPECT_FLOAT_EQ(tellers.back().coordinate.y, -432);
    // A full walk carries no turns and no halts.
    for (const auto& t : tellers) {
        EXPECT_TRUE(t.instructions.empty());
        EXPECT_TRUE(t.haltValues.empty());
    }
}

TEST(GooseTellers, SnakeAndSpiralOrders) {
    using Cells = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // Expected cells are pairs of column and row with row 0 at the top. The flag makes a spiral
    // run counter-clockwise, down the left side first, and makes a snake run along columns instead
    // of rows. The 3 x 3 spiral goes round its eight outer cells before it ends in the centre.
    const auto o = EmojiHeidth::original;
    EXPECT_EQ(cells(TellersFactory::matrix_spiral({400, 400}, o, false), {400, 400}, o),
              (Cells{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(cells(TellersFactory::matrix_spiral({400, 400}, o, true), {400, 400}, o),
              (Cells{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(cells(TellersFactory::matrix_spiral({600, 600}, o, false), {600, 600}, o),
              (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}));
    EXPECT_EQ(cells(TellersFactory::matrix_snake({600, 400}, o, false), {600, 400}, o),
              (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    EXPECT_EQ(cells(TellersFactory::matrix_snake({600, 400}, o, true), {600, 400}, o),
              (Cells{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}));
    // One row walked as a vertical snake still goes left to right.
    EXPECT_EQ(cells(TellersFactory::matrix_snake({600, 200}, o, true), {600, 200}, o),
              (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(GooseTellers, Thinning) {
    // The remaining x values are the original indices, so the result shows directly which tellers
    // were kept.
    const auto xs = [](const std::vector<Teller>& tellers) {
        std::vector<float> out;
        for (const auto& t : tellers)
            out.push_back(t.coordinate.x);
        return out;
    };
    // With the ends kept, the two outer tellers are set aside and only 1, 2 and 3 are thinned,
    // which leaves 1 and 3. Without that, the count starts at teller 0 and leaves 0, 2 and 4.
    EXPECT_EQ(xs(ArrayThinning::thin(line(5), ThinLogic::regular(2), true)),
              (std::vector<float>{0, 1, 3, 4}));
    EXPECT_EQ(xs(ArrayThinning::thin(line(5), ThinLogic::regular(2), false)),
              (std::vector<float>{0, 2, 4}));
    EXPECT_EQ(xs(ArrayThinning::thin(line(7), ThinLogic::no(), true)).size(), 7u);
    // Two tellers are both ends, so nothing is left over to thin, however large the step is.
    EXPECT_EQ(xs(ArrayThinning::thin(line(2), ThinLogic::regular(5), true)),
              (std::vector<float>{0, 1}));
    plat::SeededRandomNumberGenerator seeded(7);
    plat::ScopedRandomOverride scoped(seeded);
    // The rounds draw on from one seeded sequence and so test twenty different selections.
    // Whatever is drawn, both ends survive and the order is kept.
    for (int round = 0; round < 20; ++round) {
        const auto kept = xs(ArrayThinning::thin(line(30), ThinLogic::probability(0.2), true));
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), 29);
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    }
    // A probability of 0 removes all inner tellers, leaving the shortest band that thinning with
    // kept ends can give.
    EXPECT_EQ(xs(ArrayThinning::thin(line(30), ThinLogic::probability(0), true)),
              (std::vector<float>{0, 29}));
}

// ---- geese

TEST(GooseInstance, ANewGooseIsOffStageAndTransparent) {
    // An empty index means that the goose stands on no teller. The number 0 is a valid slot, so it
    // does not show that a goose is unplaced; the index has to be asked.
    const GooseInstance goose(4, 40, {eid({0x1F600})});
    EXPECT_FALSE(goose.s.someIntIndex);
    EXPECT_EQ(goose.varyables.alpha, 0);
    EXPECT_EQ(goose.varyables.emojiNumber, 0);
    EXPECT_EQ(goose.vi.scale, 40);
    // The offset is drawn for each goose, so only its range from 0 to 100 can be checked.
    EXPECT_GE(goose.skinToneLapOffset, 0);
    EXPECT_LE(goose.skinToneLapOffset, 100);
    EXPECT_EQ(goose.description(), "GooseInstance(#4, #0 lap instructions, #1 eids, baseHeidth=" +
                                       plat::describe(40.0f) + ")");
}

// The three parts do not commute, so each corner tests their order. The corner (0.5, 0.5) scales
// to (2, 2), turns a quarter to (-2, 2) and moves to (8, 22). Moving before turning would swing
// the goose around the origin.
TEST(GooseInstance, TheMatrixTranslatesScalesThenTurns) {
    GooseInstance goose(0, 4, {});
    goose.vi.coordinate_interpolated = {10, 20};
    goose.vi.rotationAngle_interpolated = std::numbers::pi_v<float> / 2;
    goose.setGraphic(7);
    goose.setAlpha(0.5f);
    DuuseInstanceVaryables record;
    // The second argument comes back as the z of each transformed point, unaffected by scale or
    // rotation.
    goose.encode(&record, 3);
    struct Corner {
        float x, y, ex, ey;
    };
    // Turned a quarter counter-clockwise, then 4 wide, about (10, 20).
    for (const auto& c : std::vector<Corner>{
             {0.5f, 0.5f, 8, 22}, {-0.5f, 0.5f, 8, 18}, {0.5f, -0.5f, 12, 22}, {0, 0, 10, 20}}) {
        const auto p = plat::simd_mul(record.localWorldMatrix, plat::simd_float4{c.x, c.y, 0, 1});
        EXPECT_NEAR(p.x, c.ex, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.ey, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(p.z, 3, 1e-6);
    }
    EXPECT_EQ(record.emojiNumber, 7);
    EXPECT_EQ(record.alpha, 0.5f);
}

// Three instructions of one lap run side by side, first at half the lap and then at its end. The
// stored rotation and the angle shown are kept apart and start out different here, so that a
// mix-up changes the result.
TEST(GooseInstance, LapInstructionsInterpolateAndFinish) {
    const Band band{line(5), std::vector<bool>(5, false)};
    const tz::RacetrackPosition half(1, 2, 10);
    GooseInstance goose(0, 10, {});
    goose.s.rotation = 1;
    goose.vi.rotationAngle_interpolated = 2.5f;
    goose.s.lapInstructions = {GooseInstance::Move{1, 3}, GooseInstance::Rotate{3},
                               GooseInstance::FadeOut{}};
    // Halfway from teller 1 to teller 3 is x = 2, and halfway from rotation 1 to 3 is 2. Starting
    // from the shown angle of 2.5 would give 2.75. The goose began with alpha 0, so the 0.5 comes
    // from the progress of the lap and not from the alpha before it.
    goose.interpolateAt(half, band);
    EXPECT_FLOAT_EQ(goose.vi.coordinate_interpolated.x, 2);
    // From the rotation reached at the last turn, not from the angle shown.
    EXPECT_FLOAT_EQ(goose.vi.rotationAngle_interpolated, 2);
    EXPECT_FLOAT_EQ(goose.varyables.alpha, 0.5f);
    // Finishing sets the exact end values for place, stored rotation and alpha, so a lap cannot
    // end slightly off when no frame falls on its last moment. The angle shown is left at 2.
    goose.interpolate_finish(band);
    EXPECT_FLOAT_EQ(goose.vi.coordinate_interpolated.x, 3);
    EXPECT_FLOAT_EQ(goose.s.rotation, 3);
    EXPECT_FLOAT_EQ(goose.vi.rotationAngle_interpolated, 2);
    EXPECT_EQ(goose.varyables.alpha, 0);

    goose.s.lapInstructions = {GooseInstance::FadeIn{}, GooseInstance::Position{3}};
    // The coordinate is cleared first, so that the 3 afterwards can only have come from the
    // Position instruction.
    goose.vi.coordinate_interpolated = {0, 0};
    goose.interpolate_finish(band);
    EXPECT_EQ(goose.varyables.alpha, 1);
    EXPECT_FLOAT_EQ(goose.vi.coordinate_interpolated.x, 3);

    goose.setVi({5, 6}, std::nullopt);
    // Without a given scale the goose has the width it was built with.
    EXPECT_EQ(goose.vi.scale, 10);
    goose.setVi({5, 6}, 12.0f);
    EXPECT_EQ(goose.vi.scale, 12);
    EXPECT_FLOAT_EQ(goose.vi.coordinate_interpolated.y, 6);
}

TEST(GooseRealm, SequentialGroupsWrapAndNoGroupsGiveThePlaceholder) {
    auto realm = numberedRealm(3);
    std::vector<std::int16_t> got;
    for (int k = 0; k < 7; ++k)
        got.push_back(realm->nextSequentialEmojiNumber());
    EXPECT_EQ(got, (std::vector<std::int16_t>{0, 1, 2, 0, 1, 2, 0}));
    // The index counts on instead of wrapping itself; the wrap happens when a group is picked.
    // After seven calls the next group would be 7 mod 3 = 1.
    EXPECT_EQ(realm->_provideIndex, 7);
    for (int k = 0; k < 20; ++k) {
        const auto n = realm->randomEmojiNumber();
        EXPECT_TRUE(n >= 0 && n < 3);
    }

    plat::LogCapture capture;
    // The slot lookup can be null here because, with no groups, there is no identifier to look up.
    // Both ways of asking then give the placeholder number 32766.
    GooseRealm empty({160, 90}, {}, nullptr);
    EXPECT_EQ(empty.randomEmojiNumber(), 32766);
    EXPECT_EQ(empty.nextSequentialEmojiNumber(), 32766);
    EXPECT_EQ(empty.nextSequentialEmojiNumber(), 32766);
    std::size_t lines = 0;
    for (const auto& m : capture.messages())
        lines += m.find("no emoji groups") != std::string::npos;
    // Three requests were made of the empty realm but it logs once, so a saver asking on each lap
    // does not flood the log.
    EXPECT_EQ(lines, 1u);
}

TEST(GooseRealm, GroupsJoinABaseWithItsTonesAndFollowTheSortIndex) {
    const auto thumbs = eid({0x1F44D});
    std::vector<EmojiIdentifier> list{eid({0x1F600}), thumbs};
    // Both bounds are included, which adds five toned variants. With the base they make one group
    // of six, base first.
    for (std::uint32_t tone = 0x1F3FB; tone <= 0x1F3FF; ++tone)
        list.push_back(eid({0x1F44D, tone}));
    // This sequence is not an emoji of the database and has to be dropped: eight identifiers go in
    // and two groups come out.
    list.push_back(eid({0x41, 0x42, 0x43}));
    const auto groups = gooseEmojiGroups(list, database());
    ASSERT_EQ(groups.size(), 2u);
    // The expected order is taken from the database instead of being written down, so the test
    // keeps working if the sort indices change.
    const auto thumbsFirst = database()[thumbs]->sortIndex() < database()[list[0]]->sortIndex();
    const auto& thumbGroup = groups[thumbsFirst ? 0 : 1];
    ASSERT_EQ(thumbGroup.size(), 6u);
    EXPECT_EQ(thumbGroup[0], thumbs);
    EXPECT_EQ(thumbGroup[5], eid({0x1F44D, 0x1F3FF}));
    EXPECT_EQ(groups[thumbsFirst ? 1 : 0], (std::vector<EmojiIdentifier>{list[0]}));
}

TEST(GooseAnimatorBase, TheBaseStops) {
    // In this style the child process runs the test binary again from the start instead of
    // carrying on from a fork, which is more reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GooseAnimator base(false);
    auto realm = numberedRealm(1);
    EXPECT_DEATH(base.setup(*realm), "Must be overriden.");
    EXPECT_DEATH(base.updateModelToFrame(0, *realm), "Must be overriden.");
}

// ---- very simple saver

TEST(GooseVerySimple, SlotsDivideTheWidth) {
    const auto slots =
        GooseAnimator_VerySimple::ScreenSlots::provideNonOverlappingRects({1000, 300}, 4, 0.5f);
    ASSERT_EQ(slots.size(), 4u);
    const std::vector<float> xs{-375, -125, 125, 375};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(slots[i].center.x, xs[i]);
        EXPECT_EQ(slots[i].center.y, 0);
        EXPECT_FLOAT_EQ(slots[i].scale, 125);
    }
    // A single slot takes the full width of 800 although the drawable is only 300 high: the height
    // has no part in the scale.
    const auto one =
        GooseAnimator_VerySimple::ScreenSlots::provideNonOverlappingRects({800, 300}, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].center.x, 0);
    EXPECT_EQ(one[0].scale, 800);
    // A count of 0 gives no slots, so the division by the count must not be relied on.
    EXPECT_TRUE(GooseAnimator_VerySimple::ScreenSlots::provideNonOverlappingRects({800, 300}, 0, 1)
                    .empty());
}

TEST(GooseVerySimple, OneGooseChangesPerLapLeftToRightAndGroupsWrap) {
    auto realm = numberedRealm(3);
    // A lap is 5 frames, and the two geese show neighbouring groups in order because random is
    // false. Two slots on 1000 are 500 wide, which puts the second goose at x = 250.
    GooseAnimator_VerySimple animator(
        {{5, tz::RacetrackPosition::RaceDefinition::maxLaps}, 2, 1, false});
    animator.setup(*realm);
    ASSERT_EQ(realm->geese.size(), 2u);
    const auto shown = [&] {
        return std::vector<std::int16_t>{realm->geese[0]->varyables.emojiNumber,
                                         realm->geese[1]->varyables.emojiNumber};
    };
    EXPECT_EQ(shown(), (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(realm->geese[1]->s.someIntIndex, 1);
    EXPECT_EQ(realm->geese[1]->varyables.alpha, 1);
    EXPECT_FLOAT_EQ(realm->geese[1]->vi.coordinate_interpolated.x, 250);
    // Frames 0 to 4 are all lap 0, and setup has already shown its groups. Nothing may change
    // until frame 5 begins lap 1.
    for (int f = 0; f < 5; ++f)
        animator.updateModelToFrame(f, *realm);
    EXPECT_EQ(shown(), (std::vector<std::int16_t>{0, 1}));
    animator.updateModelToFrame(5, *realm);
    EXPECT_EQ(shown(), (std::vector<std::int16_t>{2, 1}));
    for (int f = 6; f <= 10; ++f)
        animator.updateModelToFrame(f, *realm);
    // Lap 2 is the second goose's turn. The three groups are used up by then, so the count wraps
    // to group 0.
    EXPECT_EQ(shown(), (std::vector<std::int16_t>{2, 0}));
    // Frames 11 to 14 are skipped. The change belongs to the start of lap 3, so it happens even
    // when the frames before it were never delivered.
    animator.updateModelToFrame(15, *realm);
    EXPECT_EQ(shown(), (std::vector<std::int16_t>{1, 0}));
}

// ---- parade

Parade::Settings paradeSettings(std::optional<double> rate, std::int64_t strides = 1) {
    Parade::Settings s;
    s.raceDefinition = {strides, tz::RacetrackPosition::RaceDefinition::maxLaps};
    s.initialPlacementRate = rate;
    return s;
}

// Resting geese have no index and are missing from the map, so comparing maps checks both who is
// on the band and where.
std::map<std::int64_t, std::int64_t> placesOf(const GooseRealm& realm) {
    std::map<std::int64_t, std::int64_t> places;
    for (const auto& g : realm.geese)
        if (g->s.someIntIndex)
            places[g->gooseNumber] = *g->s.someIntIndex;
    return places;
}

TEST(GooseParade, LapTable) {
    using Places = std::map<std::int64_t, std::int64_t>;
    struct Case {
        const char* name;
        std::size_t geese, tellers;
        std::optional<double> rate;
        std::vector<Places> afterFrames; // frames 0, 1, ...
    };
    // In the full band goose 0 stands on the last teller and is retired in frame 0, while the
    // others move up one place. Goose 3 takes teller 1 in that lap, so nobody enters. In frame 1
    // teller 1 becomes free and goose 0 comes back, just as goose 1 is retired.
    const std::vector<Case> cases{
        {"free band: one enters per lap, all move",
         2,
         6,
         std::nullopt,
         {{{0, 1}}, {{0, 2}, {1, 1}}, {{0, 3}, {1, 2}}}},
        {"rate 1 fills in reverse; no entry while teller 1 is taken",
         3,
         6,
         1.0,
         {{{0, 3}, {1, 2}, {2, 1}}, {{0, 4}, {1, 3}, {2, 2}}, {{0, 5}, {1, 4}, {2, 3}}}},
        {"full band: the leader leaves, the rest move as one",
         4,
         4,
         1.0,
         {{{1, 3}, {2, 2}, {3, 1}}, {{2, 3}, {3, 2}, {0, 1}}, {{3, 3}, {0, 2}, {1, 1}}}},
    };
    for (const auto& c : cases) {
        auto realm = numberedRealm(c.geese);
        Parade parade(paradeSettings(c.rate));
        // The tellers are handed in directly, which leaves out the grid layout and the thinning
        // and gives the table its exact band lengths.
        parade.setupWithTellers(*realm, line(c.tellers));
        // Only the second case meets this condition, and the expected places are written for its
        // three geese. Another case with a rate and a free band would need its own starting
        // places.
        if (c.rate && c.geese < c.tellers) {
            // The first goose stands farthest along.
            EXPECT_EQ(placesOf(*realm), (Places{{0, 2}, {1, 1}, {2, 0}})) << c.name;
        }
        for (std::size_t f = 0; f < c.afterFrames.size(); ++f) {
            parade.updateModelToFrame(static_cast<std::int64_t>(f), *realm);
            EXPECT_EQ(placesOf(*realm), c.afterFrames[f]) << c.name << " frame " << f;
            EXPECT_EQ(parade.invariantFault(), std::nullopt) << c.name << " frame " << f;
        }
    }
}

// A lap has 10 strides here, so a frame can fall inside a lap. The goose moves from teller 2 to 3
// while fading during lap 0, and it leaves the band only when lap 1 starts.
TEST(GooseParade, TheGooseOnTheLastButOneTellerFadesOutAndIsRetired) {
    auto realm = numberedRealm(4);
    Parade parade(paradeSettings(1.0, 10));
    parade.setupWithTellers(*realm, line(4));
    parade.updateModelToFrame(0, *realm);
    // The reference stays valid because the list of geese does not change after setup; geese only
    // pass between the active and the resting ones.
    const auto& g1 = realm->geese[1];
    ASSERT_EQ(g1->s.lapInstructions.size(), 2u);
    const auto* move = std::get_if<GooseInstance::Move>(&g1->s.lapInstructions[0]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->from, 2);
    EXPECT_EQ(move->to, 3);
    EXPECT_TRUE(std::holds_alternative<GooseInstance::FadeOut>(g1->s.lapInstructions[1]));
    // Goose 0 already stood on the last teller after setup, so it is retired at the first lap and
    // is the one resting goose.
    EXPECT_FALSE(realm->geese[0]->s.someIntIndex);
    EXPECT_EQ(parade.m.restingGeese.size(), 1u);
    // Frame 5 of 10 is half the lap: alpha is 1 - 0.5 and x lies midway between 2 and 3.
    parade.updateModelToFrame(5, *realm);
    EXPECT_NEAR(g1->varyables.alpha, 0.5f, 1e-6);
    EXPECT_NEAR(g1->vi.coordinate_interpolated.x, 2.5f, 1e-6);
    parade.updateModelToFrame(10, *realm);
    EXPECT_FALSE(g1->s.someIntIndex);
    // A retired goose joins the end of the resting list, behind goose 0, which went there a lap
    // earlier.
    EXPECT_EQ(parade.m.restingGeese.back(), g1);
}

TEST(GooseParade, SkinTonesSwitchEveryThreeLapsShiftedByEachGoose) {
    for (const bool switching : {true, false}) {
        std::vector<std::vector<EmojiIdentifier>> groups;
        // The slot holds the group in its upper byte and the tone in its lowest digits, so one
        // number shows both. Goose k must stay within 0x100 * k.
        for (std::uint32_t g = 0; g < 6; ++g)
            groups.push_back({eid({0x100 * g}), eid({0x100 * g + 1}), eid({0x100 * g + 2})});
        GooseRealm realm({1000, 500}, groups,
                         [](const EmojiIdentifier& e) -> std::optional<std::int16_t> {
                             return static_cast<std::int16_t>(e.uint32s()[0]);
                         });
        auto settings = paradeSettings(1.0);
        settings.skinToneSwitching = switching ? Parade::Settings::SkinToneSwitching::every(3)
                                               : Parade::Settings::SkinToneSwitching::never();
        Parade parade(settings);
        parade.setupWithTellers(realm, line(10));
        parade.updateModelToFrame(0, realm);
        // The starting numbers are read after lap 0 and not assumed, because a goose whose offset
        // is a multiple of 3 may already have switched in that lap.
        std::vector<std::int16_t> expected;
        for (const auto& g : realm.geese)
            expected.push_back(g->varyables.emojiNumber);
        for (std::int64_t lap = 1; lap <= 12; ++lap) {
            parade.updateModelToFrame(lap, realm);
            for (std::size_t k = 0; k < realm.geese.size(); ++k) {
                const auto& g = realm.geese[k];
                // With an offset of 4, lap 2 gives 6, a multiple of 3, and so tone 6 / 3 mod 3 =
                // 2. Laps 3 and 4 give 7 and 8 and keep it, and lap 5 gives 9 and returns to tone
                // 0. The rule is checked for each goose, on the band or not.
                const auto v = lap + g->skinToneLapOffset;
                if (switching && v % 3 == 0)
                    expected[k] = static_cast<std::int16_t>(0x100 * k + (v / 3) % 3);
                EXPECT_EQ(g->varyables.emojiNumber, expected[k]) << "lap " << lap << " goose " << k;
            }
        }
    }
}

// This combines random entry, thinning and rotation over 1000 laps of 3 frames. The seed is set
// before the realm and the parade are built, because creating and placing geese draws numbers too.
TEST(GooseParade, ASeededLongRunKeepsTheInvariants) {
    plat::SeededRandomNumberGenerator seeded(33);
    plat::ScopedRandomOverride scoped(seeded);
    auto realm = numberedRealm(30, {800, 600});
    Parade::Settings s = paradeSettings(0.5, 3);
    s.emojiHeidth = EmojiHeidth::small;
    s.insertionProbability = 0.7;
    s.thinning = ThinLogic::probability(0.6);
    s.randomRotation = true;
    Parade parade(s);
    parade.setup(*realm);
    // Thinning keeps both ends of the walk, so the band must not fall below two tellers.
    ASSERT_GE(parade.m.band.tellers.size(), 2u);
    std::size_t retired = 0;
    for (std::int64_t f = 0; f < 3000; ++f) {
        const auto resting = parade.m.restingGeese.size();
        parade.updateModelToFrame(f, *realm);
        // The checks are made when a lap has just begun, which is when geese change places. A
        // goose must be either active or resting, so the two lists together always hold 30.
        if (f % 3 == 0) {
            ASSERT_EQ(parade.invariantFault(), std::nullopt) << "frame " << f;
            ASSERT_EQ(parade.m.activeGeese.size() + parade.m.restingGeese.size(), 30u);
            // Only laps in which the resting list grew are counted. A retirement matched by an
            // entry in the same lap is missed, so the count is a lower bound and is compared only
            // with 0.
            retired += parade.m.restingGeese.size() > resting;
        }
    }
    EXPECT_GT(retired, 0u);
}

TEST(GooseParade, AHaltedGooseFinishesItsMoveThenWaitsOnTheTeller) {
    auto realm = numberedRealm(1);
    Parade parade(paradeSettings(std::nullopt));
    auto tellers = line(5);
    // The goose is to stay on teller 2 for two laps before it moves on.
    tellers[2].haltValues = {2};
    parade.setupWithTellers(*realm, tellers);
    const auto& goose = realm->geese[0];
    // The rotation is set to 1 so that its reset shows: by the time the move onto teller 2 begins
    // it must be 0 again.
    goose->s.rotation = 1;
    std::vector<std::int64_t> places;
    std::vector<float> xs;
    for (std::int64_t f = 0; f <= 4; ++f) {
        parade.updateModelToFrame(f, *realm);
        ASSERT_EQ(parade.invariantFault(), std::nullopt) << "frame " << f;
        // The index names the teller a move leads to, already at the start of the lap. The place
        // is therefore 2 in frame 1 while x is still 1, and it stays 2 through the waiting laps 2
        // and 3.
        places.push_back(*goose->s.someIntIndex);
        if (f == 1) {
            EXPECT_EQ(goose->s.moveOnCounter, 2);
            EXPECT_EQ(goose->s.rotation, 0);
            EXPECT_EQ(goose->s.lapInstructions.size(), 1u);
        }
        // Each frame is the first stride of its lap, so x is where the move starts and not where
        // it ends. In frame 4 the goose is bound for teller 3 but is still drawn at 2.
        xs.push_back(goose->vi.coordinate_interpolated.x);
    }
    EXPECT_EQ(places, (std::vector<std::int64_t>{1, 2, 2, 2, 3}));
    // Frame 1 starts the move onto teller 2; frames 2 and 3 stand there.
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 2, 2}));
}

// A drawable of 100 x 80 has no room for a grid cell, so a fixed band takes the place of the empty
// walk. It is measured in half widths of 50 and half heights of 40, and its last teller at (100,
// -80) lies outside the drawable.
TEST(GooseParade, ASmallDrawableGetsTheFourTellerBand) {
    auto realm = numberedRealm(2, {100, 80});
    Parade parade(paradeSettings(std::nullopt));
    parade.setup(*realm);
    const auto& t = parade.m.band.tellers;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].coordinate.x, -50);
    EXPECT_EQ(t[2].coordinate.x, 50);
    EXPECT_EQ(t[2].coordinate.y, -40);
    EXPECT_EQ(t[3].coordinate.x, 100);
    EXPECT_EQ(t[3].coordinate.y, -80);
    ASSERT_EQ(t[2].instructions.size(), 1u);
    // Positive angles turn counter-clockwise, so this is a quarter turn clockwise at the lower
    // right corner.
    EXPECT_FLOAT_EQ(std::get<Teller::Rotate>(t[2].instructions[0]).radians,
                    -std::numbers::pi_v<float> / 2);
}

// A placement rate of 1 asks for a full band, yet there is no group to make a goose from. Setup
// and frames have to get by with an empty list.
TEST(GooseParade, ARealmWithoutGroupsHasNoGeese) {
    GooseRealm realm({1920, 1080}, {}, nullptr);
    Parade parade(paradeSettings(1.0));
    parade.setup(realm);
    for (std::int64_t f = 0; f < 5; ++f)
        parade.updateModelToFrame(f, realm);
    EXPECT_TRUE(realm.geese.empty());
    EXPECT_EQ(parade.invariantFault(), std::nullopt);
}

TEST(GooseParade, EveryEmojiOfTheDatabasePasses) {
    std::vector<EmojiIdentifier> all;
    for (const auto& info : emojis::builtInEmojiInfos())
        all.push_back(info.emoji().eid());
    std::map<EmojiIdentifier, std::int16_t> slots;
    // The size is read before the insertion, so the slots count up from 0 without gaps. A repeated
    // identifier would keep its first slot.
    for (const auto& e : all)
        slots.emplace(e, static_cast<std::int16_t>(slots.size()));
    auto groups = gooseEmojiGroups(all, database());
    // The count is taken before the groups are moved into the realm, as the vector cannot be
    // relied on afterwards.
    const auto groupCount = groups.size();
    EXPECT_GT(groupCount, 1000u);
    GooseRealm realm({1920, 1080}, std::move(groups),
                     [&](const EmojiIdentifier& e) -> std::optional<std::int16_t> {
                         // The lookup refers to the map outside it, so the map has to live as long
                         // as the realm. An empty result stands for an identifier without a slot.
                         const auto found = slots.find(e);
                         if (found == slots.end())
                             return std::nullopt;
                         return found->second;
                     });
    Parade::Settings s = paradeSettings(1.0);
    s.emojiHeidth = EmojiHeidth::tiny;
    Parade parade(s);
    parade.setup(realm);
    const auto tellers = parade.m.band.tellers.size();
    // The tiny grid on this drawable has 40 x 22 = 880 cells, and without thinning each of them
    // becomes a teller.
    EXPECT_EQ(tellers, 880u);
    std::vector<bool> placed(groupCount, false);
    // At most one goose enters per lap, so the run is long enough for the filled band to move on
    // and for each waiting goose to get its turn.
    for (std::size_t f = 0; f < groupCount + tellers + 2; ++f) {
        parade.updateModelToFrame(static_cast<std::int64_t>(f), realm);
        // Goose numbers are used as indices here, which works because there is one goose per
        // group, numbered from 0.
        for (const auto& g : parade.m.activeGeese)
            placed[static_cast<std::size_t>(g->gooseNumber)] = true;
    }
    EXPECT_EQ(std::count(placed.begin(), placed.end(), false), 0);
    EXPECT_EQ(parade.invariantFault(), std::nullopt);
    // Each identifier has a slot, so the placeholder showing up would mean that a lookup had gone
    // wrong.
    for (const auto& g : realm.geese)
        EXPECT_NE(g->varyables.emojiNumber, GooseInstance::neonGreenEmojiNumber);
}

// ---- descriptions

TEST(GooseDescriptions, SettingsLines) {
    // The order of the keys is checked first because the rest of the test reaches the lines by
    // position: 2 is the band kind, 3 the thinning and 5 the skin tones. A line added in between
    // shifts these indices.
    const GooseCanvasView_AllEmojiParade_ScreenSaverDescription parade;
    const GooseCanvasView_VerySimple_ScreenSaverDescription simple;
    const auto keys = [](const std::vector<SettingsLine>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.lineKey());
        return out;
    };
    EXPECT_EQ(
        keys(parade.settingsLines({})),
        (std::vector<std::string>{"Global_brandName", "Global_emojiHeidth",
                                  "GooseAllEmojisParade_bandKind", "GooseAllEmojisParade_thinning",
                                  "Global_movingSpeed", "GooseAllEmojisParade_animateSkinTones"}));
    EXPECT_EQ(keys(simple.settingsLines({})),
              (std::vector<std::string>{"Global_brandName", "GooseVerySimple_count",
                                        "GooseVerySimple_spacing", "GooseVerySimple_random",
                                        "Global_timerIntervalInTicks"}));
    const auto lines = parade.settingsLines({});
    std::vector<std::string> thinning;
    for (const auto& e : lines[3].popUpButton_StringBacked_values) {
        thinning.push_back(e.value);
        EXPECT_FALSE(e.disabled);
        EXPECT_FALSE(e.title.empty());
    }
    // The values are in text order, which puts regular10 before regular2.
    EXPECT_EQ(thinning, (std::vector<std::string>{"none", "regular10", "regular2", "regular5",
                                                  "thick", "thin"}));
    EXPECT_EQ(lines[2].popUpButton_StringBacked_defaultValue, "snake");
    EXPECT_EQ(lines[3].popUpButton_StringBacked_defaultValue, "none");
    EXPECT_EQ(lines[5].checkbox_defaultValues, (std::vector<bool>{false}));
    const auto simpleLines = simple.settingsLines({});
    EXPECT_EQ(simpleLines[1].intArrayBacked_values.size(), 10u);
    EXPECT_EQ(simpleLines[1].intArrayBacked_values.back().title, "10");
    // The default is the count itself and not a position in the list, which starts at 1 and ends
    // at 10.
    EXPECT_EQ(simpleLines[1].intArrayBacked_defaultValue, 3);
    // These bounds are also the limits to which a stored spacing is brought when it lies outside
    // them.
    EXPECT_EQ(simpleLines[2].slider_Double_minValue, 0.1);
    EXPECT_EQ(simpleLines[2].slider_Double_maxValue, 1.0);
    EXPECT_EQ(simpleLines[2].slider_Double_defaultValue, 0.6);
    EXPECT_EQ(simpleLines[3].checkbox_defaultValues, (std::vector<bool>{true}));
}

// Each case writes raw stored values and checks what becomes of them. A value that cannot be used
// gives way to the default instead of the nearest allowed value: speeds of 0 and of 20000 both
// become 60.
TEST(GooseDescriptions, StoredParadeValues) {
    const GooseCanvasView_AllEmojiParade_ScreenSaverDescription parade;
    struct Case {
        std::string band, thinning;
        bool skin;
        std::optional<std::string> heidth;
        std::optional<std::int64_t> speed;
        TellersFactory::Kind kind;
        // This is the position of the alternative in the thinning variant: 0 for regular steps, 1
        // for a probability and 2 for no thinning. Reordering the variant would change these
        // numbers.
        std::size_t thinIndex;
        EmojiHeidth expectedHeidth;
        std::int64_t expectedSpeed;
    };
    using K = TellersFactory::Kind;
    const std::vector<Case> cases{
        {"spiralCounterClockwise", "regular10", true, "40", 20, K::spiralCounterClockwise, 0,
         EmojiHeidth::tiny, 20},
        {"", "bogus", false, std::nullopt, std::nullopt, K::snake, 2, EmojiHeidth::original, 60},
        {"snakeVertical", "thick", false, "huge?", 0, K::snakeVertical, 1, EmojiHeidth::original,
         60},
        {"spiral", "none", false, "240", 20000, K::spiral, 2, EmojiHeidth::huge, 60},
    };
    // The capture is opened before the loop so that it also holds the lines logged by the cases
    // with an unusable speed, which are searched for further down.
    plat::LogCapture capture;
    for (const auto& c : cases) {
        SaverSettingsLinesData data;
        data.string_values["GooseAllEmojisParade_bandKind"] = c.band;
        data.string_values["GooseAllEmojisParade_thinning"] = c.thinning;
        data.bool_values["GooseAllEmojisParade_animateSkinTones"] = c.skin;
        // Leaving the key out is a case of its own, different from storing a value that cannot be
        // read. Both end at the original size.
        if (c.heidth)
            data.string_values["Global_emojiHeidth"] = *c.heidth;
        if (c.speed)
            data.int_values["Global_movingSpeed"] = *c.speed;
        const auto s = parade.storedSettings({}, data);
        EXPECT_EQ(s.tellersFactoryKind, c.kind) << c.band;
        EXPECT_EQ(s.thinning.value.index(), c.thinIndex) << c.thinning;
        EXPECT_EQ(s.emojiHeidth, c.expectedHeidth) << c.band;
        EXPECT_EQ(s.raceDefinition.strides_per_lap, c.expectedSpeed) << c.band;
        EXPECT_EQ(s.skinToneSwitching.laps, c.skin ? std::optional<std::int64_t>(3) : std::nullopt);
        EXPECT_EQ(s.initialPlacementRate, 1.0);
        // The preview uses the tiny size whatever was stored, since geese of a larger size would
        // leave hardly any tellers in a small drawable.
        const auto preview = GooseCanvasView_AllEmojiParade_ScreenSaverDescription::forCanvas(
            s, CanvasViewType::screenSaverPreview);
        EXPECT_EQ(preview.emojiHeidth, EmojiHeidth::tiny);
    }
    const auto s = parade.storedSettings({}, SaverSettingsLinesData{});
    // The variant index above cannot tell regular10 from the other regular steps, so the step
    // itself is read here. std::get throws if the variant holds another alternative.
    EXPECT_EQ(std::get<ThinLogic::Regular>(
                  parade
                      .storedSettings({},
                                      [] {
                                          SaverSettingsLinesData d;
                                          d.string_values["GooseAllEmojisParade_thinning"] =
                                              "regular10";
                                          return d;
                                      }())
                      .thinning.value)
                  .modulo,
              10);
    EXPECT_EQ(s.tellersFactoryKind, K::snake);
    // One matching line is enough, so this shows that unusable speeds are reported but not for
    // which case.
    bool speedLogged = false;
    for (const auto& m : capture.messages())
        speedLogged |= m.find("Global_movingSpeed") != std::string::npos;
    EXPECT_TRUE(speedLogged);
    // The huge preset becomes tiny in the preview.
    const auto huge = GooseCanvasView_AllEmojiParade_ScreenSaverDescription::forCanvas(
        Parade::Settings::goodSettings[1], CanvasViewType::screenSaverPreview);
    EXPECT_EQ(huge.emojiHeidth, EmojiHeidth::tiny);
    EXPECT_EQ(Parade::Settings::goodSettings[0].tellersFactoryKind, K::spiral);
    EXPECT_EQ(Parade::Settings::goodSettings[1].raceDefinition.strides_per_lap, 300);
}

// Unlike the parade's speed, these values are moved to the nearest bound: a count of 99 becomes
// 10, ticks of -5 become 1 and a spacing of 7.0 becomes 1.0.
TEST(GooseDescriptions, StoredVerySimpleValuesAreReadWithinTheirLines) {
    const GooseCanvasView_VerySimple_ScreenSaverDescription simple;
    struct Case {
        std::optional<std::int64_t> count, ticks;
        std::optional<double> spacing;
        std::int64_t expectedCount, expectedTicks;
        float expectedSpacing;
    };
    const std::vector<Case> cases{
        {4, 30, 0.5, 4, 30, 0.5f},
        {0, 0, 0.0, 1, 1, 0.1f},
        {std::nullopt, std::nullopt, std::nullopt, 3, 1, 0.6f},
        {99, -5, 7.0, 10, 1, 1.0f},
    };
    for (const auto& c : cases) {
        SaverSettingsLinesData data;
        // Absent values are not written at all. A stored count of 0 is raised to 1, while a
        // missing count gives the default of 3, so the two must not be confused.
        if (c.count)
            data.int_values["GooseVerySimple_count"] = *c.count;
        if (c.ticks)
            data.int_values["Global_timerIntervalInTicks"] = *c.ticks;
        if (c.spacing)
            data.double_values["GooseVerySimple_spacing"] = *c.spacing;
        const auto s = simple.storedSettings({}, data);
        EXPECT_EQ(s.simultaneousCount, c.expectedCount);
        EXPECT_EQ(s.raceDefinition.strides_per_lap, c.expectedTicks);
        EXPECT_FLOAT_EQ(s.spacingFactor, c.expectedSpacing);
    }
}

} // namespace
} // namespace floxwyn
