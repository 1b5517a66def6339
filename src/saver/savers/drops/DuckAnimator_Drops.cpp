/*
 * Starts drops of emoji at the rate the bib sets and gives each its whole life in advance.
 * updateModelToFrame decides how many drops begin in a frame and checks for room; insertDrop,
 * which checks nothing itself, then appends the falling instance and its splash copies. Movement
 * comes from the keyframe actions attached at insertion, timed by age: the fall runs from 0 to t2
 * and the splash from t2 to d. The instances of one drop share emoji, position and lifetime.
 */
#include "saver/savers/drops/DuckAnimator_Drops.hpp"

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

using Alpha = DuckAction_KeyFrameAnimation_Alpha;
using Scale = DuckAction_KeyFrameAnimation_Scale;
using Rotation = DuckAction_KeyFrameAnimation_Rotation;

} // namespace

DuckAnimator_Drops::DuckAnimator_Drops(Settings settings)
    : DuckAnimator(false)
    , settings(std::move(settings)) {
    // The parameter of the same name hides the member and has already been moved from, so this->
    // is needed.
    if (this->settings.circleOrRect)
        rotationsPerTenMinutes = tz::randomSign<std::int64_t>(1);
}

void DuckAnimator_Drops::updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                            const DuckCanvasViewSettings& canvasSettings,
                                            Transmitter& transmitter) {
    const std::int64_t k = settings.bib.countInBucketDistributed(frameNumber);
    for (std::int64_t i = 0; i < k; ++i) {
        // Asks for one place more than the largest drop takes: with 3 to 5 ducks it wants 6, and
        // insertDrop appends at most 5. When full, the frame's remaining drops are given up, not
        // postponed, and no emoji is drawn from the transmitter for them.
        if (!realm.hasSpaceFor(settings.waterDuckCount.upper + 1)) {
            log().debug("FULL! ducks[0].count = %ld", static_cast<long>(realm.totalCount));
            return;
        }
        insertDrop(transmitter.transmitOne().second, frameNumber, realm, canvasSettings);
    }
}

void DuckAnimator_Drops::insertDrop(std::int16_t emojiNumber, std::int64_t currentFrameNumber,
                                    DuckRealm& realm, const DuckCanvasViewSettings&) {
    const auto& pond = realm.pond;
    const float m = pond.screenSize.heidthMin();
    const float medium = pond.duckHeidth_medium;
    const std::int64_t c = plat::randomInClosedRange<std::int64_t>(settings.waterDuckCount.lower,
                                                                   settings.waterDuckCount.upper);
    const plat::simd_float2 p = settings.circleOrRect ? pond.positionCircleAreaRandom_inner() * 0.9f
                                                      : pond.positionScreenAreaRandom() * 0.97f;
    const std::int64_t t2 = settings.t2_impact;
    const std::int64_t d = plat::checkedAdd(t2, settings.splashDuration);
    const float f = plat::randomInClosedRange<float>(settings.splashSizeFactor.lower,
                                                     settings.splashSizeFactor.upper);
    // The splash grows from s0 to 24 * f times that size. With m = 1200, s0 is 10 and s1 is 240 *
    // f, so 192 to 480 for factors of 0.8 to 2.
    const float s0 = m / 120;
    const float s1 = m / 5 * f;
    // Range ends are inclusive, so age t2 belongs to both. The fall ends at s0 and the splash
    // starts there, which avoids a jump in size.
    const AgeRange fall{0, t2};
    const AgeRange splash{t2, d};
    const auto ease = CurveEnum::quadraticEaseOut;

    auto drop = std::make_shared<DuckInstance>(emojiNumber, currentFrameNumber, d);
    drop->poscroal = DuckPoscroal{{p.x, p.y, 0}, std::nullopt, 1, 0, 0};
    // With t2 = 180 the fade-in ends at age 150, leaving the drop opaque until impact. A t2 below
    // 30 would make this range end before it starts.
    drop->insertWatingActions({
        std::make_shared<Alpha>(AgeRange{0, t2 - 30}, 0.0f, 1.0f, CurveEnum::quadraticEaseIn),
        std::make_shared<Scale>(fall, medium, s0, CurveEnum::quarticEaseIn),
    });
    const float a0 = tz::asRadians(plat::randomInClosedRange<float>(-45, 45));
    const float w = plat::floatPi / 6;
    drop->insertWatingActions({
        std::make_shared<Scale>(splash, s0, s1, ease),
        std::make_shared<Rotation>(splash, a0, a0 + w, ease),
        std::make_shared<Alpha>(splash, 0.4f, 0.0f, ease),
    });
    realm.append(std::move(drop), 0);

    // Begins at 1 because the drop itself is the first of the c splash emojis; c = 1 adds no copy.
    // With c = 4 the copies start 90, 180 and 270 degrees from a0. The extra turn applies to
    // copies alone.
    for (std::int64_t j = 1; j < c; ++j) {
        auto copy = std::make_shared<DuckInstance>(emojiNumber, currentFrameNumber, d);
        copy->poscroal = DuckPoscroal{{p.x, p.y, 0}, std::nullopt, s0, 0, 0};
        const float start = a0 + static_cast<float>(j) * 2 * plat::floatPi / static_cast<float>(c);
        const float extra = settings.animateOnWater
                                ? plat::randomInClosedRange<float>(-plat::floatPi, plat::floatPi)
                                : 0.0f;
        copy->insertWatingActions({
            std::make_shared<Scale>(splash, s0, s1, ease),
            std::make_shared<Rotation>(splash, start, start + w + extra, ease),
            std::make_shared<Alpha>(splash, 0.4f, 0.0f, ease),
        });
        realm.append(std::move(copy), 0);
    }
}

} // namespace floxwyn
