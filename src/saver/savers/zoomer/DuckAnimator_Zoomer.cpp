/*
 * Starts one emoji at a fixed beat and gives it its whole life at birth as key-frame actions, so
 * nothing here touches it afterwards. On a beat, updateModelToFrame draws one emoji from the
 * transmitter and appends what _createDuck builds from the realm's pond and the settings. The beat
 * is shorter than a life, and a new emoji starts in the frame where the one before it begins to
 * fade out.
 */
#include "saver/savers/zoomer/DuckAnimator_Zoomer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/Angles.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

DuckAnimator_Zoomer::DuckAnimator_Zoomer(Settings settings)
    : DuckAnimator(true)
    , settings(settings) {
    // An interval of 0 would make the remainder in updateModelToFrame a division by zero: 60 % of
    // 1 frame comes to 0, of 2 frames to 1.
    plat::precondition(startInterval() > 0, "a zoomer needs a lifetime of at least 2 frames");
}

std::int64_t DuckAnimator_Zoomer::startInterval() const {
    return tz::percentage<std::int64_t>(settings.zoomDuration, 60);
}

void DuckAnimator_Zoomer::updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                             const DuckCanvasViewSettings&,
                                             Transmitter& transmitter) {
    // Frame 0 passes, so the first emoji comes at once; at 480 frames the next ones follow at 288
    // and 576. The transmitter is asked only on a beat, so no emoji is used up in between.
    if (frameNumber % startInterval() != 0)
        return;
    realm.append(_createDuck(frameNumber, transmitter.transmitOne().second, realm), 0);
}

DuckInstanceRef DuckAnimator_Zoomer::_createDuck(std::int64_t fn, std::int16_t en,
                                                 const DuckRealm& realm) {
    const auto& pond = realm.pond;
    const std::int64_t z = settings.zoomDuration;
    const auto mark = [z](std::int64_t p) { return tz::percentage<std::int64_t>(z, p); };
    const float l = pond.duckHeidth_large;
    // The start point goes round a circle of radius l once in 600 frames, so neighbours start
    // apart: frame 288 gives 0.48 of a turn, about 173 degrees.
    const float a = 2 * plat::floatPi * static_cast<float>(fn % 600) / 600.0f;

    auto duck = std::make_shared<DuckInstance>(en, fn, z);
    duck->poscroal = DuckPoscroal{{l * std::sin(a), l * std::cos(a), 0}, std::nullopt, 1, 0, 0};
    const plat::simd_float2 p = pond.positionCircleAreaRandom_outer();
    // The sign is drawn after the size, so 30 to 40 degrees means a turn of that much either way,
    // not a value between -40 and 40.
    const float turn = tz::randomSign(tz::asRadiansf(plat::randomInClosedRange<std::int64_t>(
        settings.rotationRange.lower, settings.rotationRange.upper)));
    const float side = std::min(pond.screenSize.width, pond.screenSize.height);
    const float finalSize = side * plat::randomInClosedRange<float>(settings.destHeidthRange.lower,
                                                                    settings.destHeidthRange.upper);
    // For z = 480 the fade in covers 0 to 48, the turn 144 to 336 and the fade out 288 to 480. The
    // two alpha spans must stay apart, as both drive the same value.
    duck->insertWatingActions({
        std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{0, mark(10)}, 0.0f, 1.0f,
                                                             CurveEnum::quadraticEaseOut),
        std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{mark(60), z}, 1.0f, 0.0f,
                                                             CurveEnum::quadraticEaseOut),
        std::make_shared<DuckAction_KeyFrameAnimation_Scale>(AgeRange{0, z}, std::nullopt,
                                                             finalSize, CurveEnum::quadraticEaseIn),
        std::make_shared<DuckAction_KeyFrameAnimation_Position>(AgeRange{0, z}, std::nullopt,
                                                                p * 0.7f, CurveEnum::linear),
        std::make_shared<DuckAction_KeyFrameAnimation_Rotation>(
            AgeRange{mark(30), mark(70)}, 0.0f, turn, CurveEnum::quadraticEaseInOut),
    });
    return duck;
}

} // namespace floxwyn
