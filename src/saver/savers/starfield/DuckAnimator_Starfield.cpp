/*
 * Animates stars that fly out from near the origin, with an optional cluster of flickering emoji,
 * the pulsar, around it. setup fills bucket 1 with the pulsar's ducks once; each
 * updateModelToFrame then adds new stars to bucket 0 and restyles the pulsar. A star gets its
 * whole course as key-frame actions when inserted and is not touched here again, whereas the
 * pulsar's ducks get no actions and are rewritten on each update. setup must run first, since it
 * readies bucket 1 and keeps the transmitter.
 */
#include "saver/savers/starfield/DuckAnimator_Starfield.hpp"

#include <cmath>

#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/SaverLog.hpp"
#include "tolvane/values/Angles.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("DuckAnimator");
    return logger;
}

constexpr float twoPi = 2 * plat::floatPi;

} // namespace

DuckAnimator_Starfield::DuckAnimator_Starfield(Settings settings)
    : DuckAnimator(true)
    , settings(std::move(settings)) {}

void DuckAnimator_Starfield::setup(DuckRealm& realm, const DuckCanvasViewSettings&,
                                   Transmitter& canvasTransmitter) {
    // Only the address is kept, so the transmitter must outlive this animator's updates.
    transmitter = &canvasTransmitter;
    if (!settings.pulsar)
        return;
    realm.ensureBucketCount(2);
    const auto emojiNumber = canvasTransmitter.transmitCurrent().second;
    for (std::int64_t i = 0; i < settings.pulsarElementCount; ++i) {
        auto duck = std::make_shared<DuckInstance>(emojiNumber, 0, std::nullopt);
        duck->poscroal = DuckPoscroal{{0, 0, 0}, std::nullopt, 1, 0, 0};
        realm.append(std::move(duck), 1);
    }
}

void DuckAnimator_Starfield::updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                                const DuckCanvasViewSettings& canvasSettings,
                                                Transmitter& canvasTransmitter) {
    const std::int64_t k = settings.bib.countInBucketDistributed(frameNumber);
    for (std::int64_t i = 0; i < k; ++i) {
        // Stars stop at a total of 9999 ducks in the realm; the test precedes transmitOne, so a
        // full realm uses up no emoji. The pulsar is still updated.
        if (realm.totalCount + 1 > 9999) {
            log().debug("FULL! ducks[0].count = %ld", static_cast<long>(realm.totalCount));
            break;
        }
        _insertStar(canvasTransmitter.transmitOne().second, frameNumber, realm, canvasSettings);
    }
    if (settings.pulsar)
        _updatePulsar(realm, frameNumber);
}

void DuckAnimator_Starfield::_insertStar(std::int16_t emojiNumber, std::int64_t currentFrameNumber,
                                         DuckRealm& realm, const DuckCanvasViewSettings&) {
    const auto& pond = realm.pond;
    const std::int64_t d = settings.starDuration;
    // The starting point circles the origin once in 180 frames at 5% of m: frame 45 gives t 0.25
    // and start (0.05 × m, 0).
    const float t = static_cast<float>(currentFrameNumber % 180) / 180.0f;
    const float a = twoPi * t;
    const float m = pond.screenSize_half.heidthMin();
    const plat::simd_float2 start{std::sin(a) * m * 0.05f, std::cos(a) * m * 0.05f};

    auto duck = std::make_shared<DuckInstance>(emojiNumber, currentFrameNumber, d);
    duck->poscroal = DuckPoscroal{{0, 0, 0}, std::nullopt, 1, 0, 0};
    const plat::simd_float2 p = pond.positionCircleAreaRandom_outer();
    const plat::simd_float2 end = p * 1.5f - start;
    const float turn = tz::randomSign(tz::asRadians(plat::randomInClosedRange<float>(0.0f, 40.0f)));
    // Ages are in frames. With d 300 the star fades in over 0 ... 60 and out over 240 ... 300,
    // while growing from 0 throughout; its turn ends at 241. A d below 120 would make the two
    // fades overlap.
    duck->insertWatingActions({
        std::make_shared<DuckAction_KeyFrameAnimation_Position>(AgeRange{0, d}, start, end,
                                                                CurveEnum::linear),
        std::make_shared<DuckAction_KeyFrameAnimation_Scale>(
            AgeRange{0, d}, 0.0f, pond.duckHeidth_medium * settings.starSizeFactor,
            CurveEnum::linear),
        std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{0, 60}, 0.0f, 1.0f,
                                                             CurveEnum::quadraticEaseOut),
        std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{d - 60, d}, 1.0f, 0.0f,
                                                             CurveEnum::quadraticEaseInOut),
        std::make_shared<DuckAction_KeyFrameAnimation_Rotation>(AgeRange{0, d - 59}, 0.0f, turn,
                                                                CurveEnum::linear),
    });
    realm.append(std::move(duck), 0);
}

void DuckAnimator_Starfield::_updatePulsar(DuckRealm& realm, std::int64_t frameNumber) {
    if (realm.ducks.size() < 2)
        return;
    auto& bucket = realm.ducks[1];
    const std::int64_t n = settings.pulsarElementCount;
    const auto& pond = realm.pond;
    const float m = pond.screenSize_half.heidthMin();
    // Each element in turn owns 10 frames: with n 5, frame 23 gives 2, and frame 50 starts again
    // at 0. While its turn lasts it takes a new emoji on each update.
    const std::int64_t changing = (frameNumber % (10 * n)) / 10;
    for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(bucket.size()); ++i) {
        auto& duck = *bucket[static_cast<std::size_t>(i)];
        if (changing == i && transmitter != nullptr)
            duck.varyables.emojiNumber = transmitter->transmitOne().second;
        duck.poscroal.scale = pond.duckHeidth_medium * plat::randomInClosedRange<float>(0.6f, 1.0f);
        // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
        // radius, and that inner circle holds a quarter of the area. A plain draw would crowd the
        // centre.
        const float r = m * 0.05f * std::sqrt(plat::randomInClosedRange<float>(0.0f, 1.0f));
        const float theta = plat::randomInRange<float>(0.0f, twoPi);
        duck.poscroal.position.x = r * std::sin(theta);
        duck.poscroal.position.y = r * std::cos(theta);
        duck.poscroal.alpha = plat::randomInClosedRange<float>(0.3f, 0.5f);
        duck.poscroal.rotation = plat::randomInClosedRange<float>(-plat::floatPi, plat::floatPi);
    }
}

} // namespace floxwyn
