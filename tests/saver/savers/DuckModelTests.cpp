// The duck sprite model: lifetimes, action ranges and order, keyframes, the stop action, the
// realm's buckets and limit, the model matrix and the custom actions.

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/TextForms.hpp"
#include "saver/savers/duck/DuckRealm.hpp"

namespace floxwyn {
namespace {

// Records every age it runs at.
class RecordingAction final : public DuckAction {
public:
    // The vectors belong to the test and are written through bare pointers, so they must live as
    // long as the action can still run. Without an order vector the tag is never used.
    RecordingAction(AgeRange range, std::vector<std::int64_t>* log, int tag = 0,
                    std::vector<int>* order = nullptr)
        : DuckAction(range)
        , log_(log)
        , tag_(tag)
        , order_(order) {}
    // The age counts from the duck's start frame: a duck that starts at 10 and is animated at
    // frame 10 logs age 0.
    void doAction(DuckInstance&, std::int64_t age) override {
        log_->push_back(age);
        if (order_)
            order_->push_back(tag_);
    }

private:
    std::vector<std::int64_t>* log_;
    int tag_;
    std::vector<int>* order_;
};

// Emoji number 7 at the origin with no shift, scale 1, no rotation and full alpha, so a test sees
// a change in any of these at once. With no duration given, the duck does not go by its age.
DuckInstanceRef duckAt(std::int64_t start, std::optional<std::int64_t> duration = std::nullopt) {
    auto duck = std::make_shared<DuckInstance>(7, start, duration);
    duck->poscroal = DuckPoscroal{{0, 0, 0}, std::nullopt, 1, 0, 1};
    return duck;
}

TEST(DuckModel, ADurationThreeDuckIsAnimatedThreeTimesAndGoneAtItsDuration) {
    DuckRealm realm;
    std::vector<std::int64_t> ages;
    auto duck = duckAt(10, 3);
    // The range reaches far past the duration of 3, so it is the duck's end and not the action's
    // that stops the log.
    duck->insertWatingAction(std::make_shared<RecordingAction>(AgeRange{0, 100}, &ages));
    realm.append(duck, 0);
    for (std::int64_t n = 10; n <= 12; ++n) {
        realm.animateAndRemove(n);
        EXPECT_EQ(realm.totalCount, 1) << "frame " << n;
    }
    // Frame 13 is age 13 - 10 = 3, equal to the duration. The duck goes before its actions run,
    // which is why 3 is missing from the ages.
    realm.animateAndRemove(13);
    EXPECT_EQ(realm.totalCount, 0);
    EXPECT_TRUE(realm.ducks[0].empty());
    EXPECT_EQ(ages, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(DuckModel, AnActionRunsOnceForEachAgeOfItsRangeAndIsThenDropped) {
    std::vector<std::int64_t> ages;
    auto duck = duckAt(0);
    // Both ends of a range belong to it, so 5 to 7 gives three runs.
    duck->insertWatingAction(std::make_shared<RecordingAction>(AgeRange{5, 7}, &ages));
    for (std::int64_t n = 0; n <= 9; ++n)
        EXPECT_FALSE(duck->animateDuckModel(n));
    EXPECT_EQ(ages, (std::vector<std::int64_t>{5, 6, 7}));
    EXPECT_TRUE(duck->runningActions.empty());
    EXPECT_TRUE(duck->waitingActions.empty());
}

TEST(DuckModel, AnActionWhoseStartHasPassedNeverRuns) {
    std::vector<std::int64_t> ages;
    auto duck = duckAt(0);
    duck->animateDuckModel(3);
    // Ages 4 to 6 lie inside the range, yet the action does not join late: its start at 2 was
    // passed before it was inserted, so the next animation drops it whole.
    duck->insertWatingAction(std::make_shared<RecordingAction>(AgeRange{2, 6}, &ages));
    for (std::int64_t n = 4; n <= 8; ++n)
        duck->animateDuckModel(n);
    EXPECT_TRUE(ages.empty());
    EXPECT_TRUE(duck->waitingActions.empty());
}

TEST(DuckModel, KeyframesStepToTheirEndValueAndStartWhereTheDuckIsWithoutAStartValue) {
    auto duck = duckAt(0);
    // A range of n ages reaches its end value on its last age, so the first age already moves.
    // Position goes from 0 to 4 over ages 0 to 3, a quarter at a time: 1, 2, 3, 4. Scale starts
    // from the duck's own 1 and takes two steps to 2, then stays there once the action is over.
    duck->insertWatingActions({
        std::make_shared<DuckAction_KeyFrameAnimation_Position>(
            AgeRange{0, 3}, plat::simd_float2{0, 0}, plat::simd_float2{4, 0}, CurveEnum::linear),
        std::make_shared<DuckAction_KeyFrameAnimation_Scale>(AgeRange{0, 1}, std::nullopt, 2.0f,
                                                             CurveEnum::linear),
    });
    duck->poscroal.position.z = 9;
    const std::vector<float> xs{1, 2, 3, 4};
    const std::vector<float> scales{1.5f, 2, 2, 2};
    for (std::int64_t n = 0; n < 4; ++n) {
        duck->animateDuckModel(n);
        EXPECT_FLOAT_EQ(duck->poscroal.position.x, xs[static_cast<std::size_t>(n)]) << n;
        EXPECT_FLOAT_EQ(duck->poscroal.scale, scales[static_cast<std::size_t>(n)]) << n;
    }
    EXPECT_EQ(duck->poscroal.position.z, 9) << "a position keyframe keeps z";
}

TEST(DuckModel, AStopActionRemovesTheDuckAtItsAgeWhateverElseRuns) {
    DuckRealm realm;
    std::vector<std::int64_t> ages;
    auto duck = duckAt(0);
    // The duck has no duration and the other action would run until age 50, so the stop action at
    // age 4 is the one thing that can remove it.
    duck->insertWatingActions({std::make_shared<RecordingAction>(AgeRange{0, 50}, &ages),
                               std::make_shared<DuckAction_Stop>(4)});
    realm.append(duck, 0);
    for (std::int64_t n = 0; n <= 3; ++n)
        realm.animateAndRemove(n);
    EXPECT_EQ(realm.totalCount, 1);
    realm.animateAndRemove(4);
    EXPECT_EQ(realm.totalCount, 0);
}

TEST(DuckModel, ActionsWithEqualLowerBoundsStartInTheOrderOfTheirUpperBounds) {
    std::vector<std::int64_t> ages;
    std::vector<int> order;
    auto duck = duckAt(0);
    // Inserted out of order on purpose. Each tag is the place at which the action should run at
    // age 2.
    duck->insertWatingActions(
        {std::make_shared<RecordingAction>(AgeRange{2, 9}, &ages, 3, &order),
         std::make_shared<RecordingAction>(AgeRange{2, 4}, &ages, 1, &order),
         std::make_shared<RecordingAction>(AgeRange{1, 9}, &ages, 0, &order),
         std::make_shared<RecordingAction>(AgeRange{2, 6}, &ages, 2, &order)});
    // Age 1 starts the action tagged 0 alone. It runs again at age 2, hence the two zeros at the
    // head of the order.
    duck->animateDuckModel(1);
    duck->animateDuckModel(2);
    // Age 2: the running action from age 1 first, then the three new ones by upper bound.
    EXPECT_EQ(order, (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(DuckModel, BucketsAreOnlyAddedAndTheLimitLeavesRoomForAtMost9999Ducks) {
    DuckRealm realm;
    EXPECT_EQ(realm.ducks.size(), 1u);
    EXPECT_FLOAT_EQ(realm.pond.screenSize_half.width, 80);
    EXPECT_FLOAT_EQ(realm.pond.duckHeidth_small, 2.8125f);
    realm.ensureBucketCount(2);
    // Asking for fewer buckets than there are changes nothing, so bucket numbers already in use
    // stay valid.
    realm.ensureBucketCount(1);
    EXPECT_EQ(realm.ducks.size(), 2u);
    // The count is set directly, which spares the test thousands of ducks. At 9999 one place is
    // left but hasSpaceFor(1) says no, because the last place is kept free.
    realm.totalCount = 9998;
    EXPECT_TRUE(realm.hasSpaceFor(1));
    realm.totalCount = 9999;
    EXPECT_FALSE(realm.hasSpaceFor(1));
    EXPECT_EQ(realm.spaceLeft(), 1);
}

TEST(DuckModel, ThePondOfARetinaDrawable) {
    const auto pond = Pond::from({1440, 900});
    EXPECT_FLOAT_EQ(pond.screenSize_half.width, 720);
    EXPECT_FLOAT_EQ(pond.screenSize_half.height, 450);
    // The three heights are 900 / 32, 900 / 16 and 900 / 8.
    EXPECT_FLOAT_EQ(pond.duckHeidth_small, 28.125f);
    EXPECT_FLOAT_EQ(pond.duckHeidth_medium, 56.25f);
    EXPECT_FLOAT_EQ(pond.duckHeidth_large, 112.5f);
}

TEST(DuckModel, TheModelMatrixTranslatesWithTheShiftRotatesAndScales) {
    DuckPoscroal p{{10, 20, 0}, plat::simd_float2{1, 1}, 2, 0, 1};
    // The corner is scaled first, 0.5 * 2 = 1, and then moved by position and shift: 10 + 1 + 1 =
    // 12 and 20 + 1 + 1 = 22. The depth comes from the argument, not from the position's z.
    const auto corner = p.calculateEmojiMatrix(7) * plat::simd_float4{0.5f, 0.5f, 0, 1};
    EXPECT_FLOAT_EQ(corner.x, 12);
    EXPECT_FLOAT_EQ(corner.y, 22);
    EXPECT_FLOAT_EQ(corner.z, 7);
    // A quarter turn takes the corner (0.5, 0.5) to (−0.5, 0.5) before the translation.
    p.rotation = plat::floatPi / 2;
    // Without the shift the turned corner is (-1, 1) after scaling, which the position takes to
    // (9, 21).
    p.localPositionShift.reset();
    const auto turned = p.calculateEmojiMatrix(0) * plat::simd_float4{0.5f, 0.5f, 0, 1};
    EXPECT_NEAR(turned.x, 9, 1e-4);
    EXPECT_NEAR(turned.y, 21, 1e-4);
}

TEST(DuckModel, CustomActions) {
    auto duck = duckAt(0);
    CustomDuckAction_AlphaDown down(AgeRange{0, 0});
    // A step from 0.1 leaves 0.097, while a step from just below, 0.099, goes straight to 0, so a
    // fade comes to an end.
    duck->poscroal.alpha = 0.1f;
    down.doAction(*duck, 0);
    EXPECT_FLOAT_EQ(duck->poscroal.alpha, 0.097f);
    duck->poscroal.alpha = 0.099f;
    down.doAction(*duck, 0);
    EXPECT_EQ(duck->poscroal.alpha, 0);

    CustomDuckAction_Wobble wobble(AgeRange{0, 100}, 40);
    // Age 10 is a quarter of the period of 40, where the rotation stands at a sixth of pi, or 30
    // degrees.
    wobble.doAction(*duck, 10);
    EXPECT_NEAR(duck->poscroal.rotation, plat::floatPi / 6, 1e-5);

    CustomDuckAction_Blow blow(0, 10, 2);
    duck->poscroal.position.x = 0;
    // The call bypasses the range and uses an age past it, where x has moved by the full 2. A
    // length of 10 from age 0 gives the inclusive range 0 to 9.
    blow.doAction(*duck, 25);
    EXPECT_NEAR(duck->poscroal.position.x, 2, 1e-5);
    EXPECT_EQ(blow.range, (AgeRange{0, 9}));
    EXPECT_EQ(blow.description(), "DuckAction(from:0, to:9)");
}

TEST(DuckModel, WritingARecordSetsTheDepthAndCopiesAlphaAndEmoji) {
    auto duck = duckAt(3, 9);
    duck->poscroal.alpha = 0.25f;
    DuuseInstanceVaryables record;
    // The depth goes both into the duck's own position and into the translation column of the
    // record's matrix.
    duck->writeInstanceVaryable(&record, 5);
    EXPECT_EQ(duck->poscroal.position.z, 5);
    EXPECT_EQ(record.emojiNumber, 7);
    EXPECT_EQ(record.alpha, 0.25f);
    EXPECT_EQ(record.localWorldMatrix.columns[3].z, 5);
    EXPECT_EQ(duck->description(), "DuckInstance(startFrame:3,duration:9, poscroal.xy:0.0,0.0)");
}

using DuckModelDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. A new realm has bucket 0
// alone, and append does not create the missing one: ensureBucketCount has to come first.
TEST_F(DuckModelDeathTest, ProgrammingErrorsStop) {
    DuckRealm realm;
    EXPECT_DEATH(realm.append(duckAt(0), 1), "bucket that does not exist");
    EXPECT_DEATH(CustomDuckAction_Wobble(AgeRange{0, 1}, 0), "period");
    EXPECT_DEATH(DuckAction(AgeRange{3, 2}), "range");
}

} // namespace
} // namespace floxwyn
