/*
 * Keeps each row supplied with one rolling emoji at a time. On every frame updateModelToFrame
 * looks for empty buckets, and insertRollingmoji puts a duck there whose whole course is fixed at
 * once as timed position and rotation actions: in, halt, out. The row stays occupied until its
 * bucket is empty again. setup must run first, because buckets are indexed by row without a check.
 */
#include "saver/savers/rollingmojis/DuckAnimator_Rollingmojis.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

// The first curve of a pair brings the emoji in and the second takes it out. Ease-out slows
// towards the halt and ease-in gathers speed from it, so swapping them would make the stop and the
// start abrupt.
const std::array<std::pair<CurveEnum, CurveEnum>, 8>& DuckAnimator_Rollingmojis::easePairs() {
    static const std::array<std::pair<CurveEnum, CurveEnum>, 8> pairs{{
        {CurveEnum::backEaseOut, CurveEnum::sineEaseIn},
        {CurveEnum::quadraticEaseOut, CurveEnum::quadraticEaseIn},
        {CurveEnum::cubicEaseOut, CurveEnum::cubicEaseIn},
        {CurveEnum::quarticEaseOut, CurveEnum::quarticEaseIn},
        {CurveEnum::quinticEaseOut, CurveEnum::quinticEaseIn},
        {CurveEnum::circularEaseOut, CurveEnum::circularEaseIn},
        {CurveEnum::exponentialEaseOut, CurveEnum::exponentialEaseIn},
        {CurveEnum::sineEaseOut, CurveEnum::sineEaseIn},
    }};
    return pairs;
}

DuckAnimator_Rollingmojis::DuckAnimator_Rollingmojis(Settings settings)
    : DuckAnimator(true)
    , settings(settings) {}

void DuckAnimator_Rollingmojis::setup(DuckRealm& realm, const DuckCanvasViewSettings&,
                                      Transmitter&) {
    // A negative count would turn into a huge std::size_t, hence the floor of 0.
    realm.ensureBucketCount(static_cast<std::size_t>(std::max<std::int64_t>(settings.rowCount, 0)));
}

void DuckAnimator_Rollingmojis::updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                                   const DuckCanvasViewSettings&,
                                                   Transmitter& transmitter) {
    for (std::int64_t r = 0; r < settings.rowCount; ++r) {
        if (!realm.ducks[static_cast<std::size_t>(r)].empty())
            continue;
        // Without phasing, an empty row waits 180 frames on average. The emoji is drawn from the
        // transmitter only after this test, so waiting rows use none up.
        if (!settings.phased && !tz::coinToss(1, 180))
            continue;
        insertRollingmoji(transmitter.transmitOne().second, frameNumber, realm, r);
    }
}

void DuckAnimator_Rollingmojis::insertRollingmoji(std::int16_t emojiNumber,
                                                  std::int64_t currentFrameNumber, DuckRealm& realm,
                                                  std::int64_t rollingRow) {
    const float w = realm.pond.screenSize.width;
    const float h = realm.pond.screenSize.height;
    const std::int64_t roll = plat::randomInClosedRange<std::int64_t>(settings.rollDuration.lower,
                                                                      settings.rollDuration.upper);
    const std::int64_t halt = settings.haltDuration;
    // The extra 1 matches the roll-out starting one frame after the halt, which keeps both rolls
    // equally long. With roll 120 and halt 120 the life is 361 frames: in from 0 to 120, out from
    // 241 to 361.
    const std::int64_t duration = plat::checkedAdd<std::int64_t>(
        plat::checkedAdd(plat::checkedMultiply<std::int64_t>(2, roll), halt), 1);
    const float rowH = h / static_cast<float>(settings.rowCount);
    const float size = settings.emojiHeidthFactor * rowH;

    auto duck = std::make_shared<DuckInstance>(emojiNumber, currentFrameNumber, duration);
    duck->poscroal = DuckPoscroal{{0, 0, 0}, std::nullopt, size, 0, 1};
    const auto [in, out] = *plat::randomElement(easePairs());
    // The row's middle, with 0 at the centre of the screen. For h 900 and 3 rows, y is -300, 0 and
    // 300.
    const float y = (static_cast<float>(rollingRow) + 0.5f) * rowH - h / 2;
    // Both ends lie a full emoji size beyond the edge, so the emoji appears and vanishes out of
    // sight.
    const float xL = -w / 2 - size;
    const float xR = w / 2 + size;
    const float xM = tz::randomed_minus2Plus(w / 5);

    const float xS = tz::Bool::coinToss() ? xR : xL;
    const AgeRange rollIn{0, roll};
    std::vector<DuckActionRef> actions{std::make_shared<DuckAction_KeyFrameAnimation_Position>(
        rollIn, plat::simd_float2{xS, y}, plat::simd_float2{xM, y}, in)};
    // The angle runs to 0 over the same ages and curve as the position, so turning keeps step with
    // travel and the emoji halts upright. From xS -600 to xM 0 at size 100 it goes from 6 to 0;
    // from the right it starts at -6 and turns the other way.
    if (!flag_poked)
        actions.push_back(std::make_shared<DuckAction_KeyFrameAnimation_Rotation>(
            rollIn, (xM - xS) / size, 0.0f, in));

    // A separate toss from the one for entry, so the emoji may leave by the side it came from.
    const float xE = tz::Bool::coinToss() ? xL : xR;
    const AgeRange rollOut{roll + halt + 1, duration};
    actions.push_back(std::make_shared<DuckAction_KeyFrameAnimation_Position>(
        rollOut, plat::simd_float2{xM, y}, plat::simd_float2{xE, y}, out));
    if (!flag_poked)
        actions.push_back(std::make_shared<DuckAction_KeyFrameAnimation_Rotation>(
            rollOut, 0.0f, (xM - xE) / size, out));
    // The actions go in before the append, which gives up this function's pointer to the duck.
    duck->insertWatingActions(actions);
    realm.append(std::move(duck), static_cast<std::size_t>(rollingRow));
}

} // namespace floxwyn
