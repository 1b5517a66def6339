/*
 * Changes a duck's position, scale, rotation or alpha while its age lies in an action's range.
 * Range ends are inclusive throughout, and the DuckAction constructors reject a range that is
 * reversed or shorter than one frame. Keyframe actions read a field with current and write a value
 * between from and toValue with apply. The custom actions instead compute their change from the
 * age, from the duck's present value or in a closure.
 */
#include "saver/savers/duck/DuckAction.hpp"

#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/metal/VectorExtensions.hpp"
#include "saver/savers/duck/DuckInstance.hpp"

namespace floxwyn {

namespace {

AgeRange checkedRange(AgeRange range) {
    plat::precondition(range.lower <= range.upper, "a duck action's range ends before it starts");
    return range;
}

// The last frame is from + duration - 1: starting at 10 for 5 frames gives 10 to 14, for which
// duration() returns 5 again.
AgeRange rangeFrom(std::int64_t from, std::int64_t duration) {
    plat::precondition(duration >= 1, "a duck action lasts at least one frame");
    return AgeRange{from, plat::checkedAdd<std::int64_t>(from, duration - 1)};
}

constexpr float twoPi = 2 * plat::floatPi;

} // namespace

DuckAction::DuckAction(AgeRange range)
    : range(checkedRange(range)) {}

DuckAction::DuckAction(std::int64_t from, std::int64_t duration)
    : range(rangeFrom(from, duration)) {}

std::int64_t DuckAction::duration() const {
    return plat::checkedAdd<std::int64_t>(plat::checkedSubtract(range.upper, range.lower), 1);
}

void DuckAction::doAction(DuckInstance&, std::int64_t) {}

std::string DuckAction::description() const {
    return "DuckAction(from:" + std::to_string(range.lower) +
           ", to:" + std::to_string(range.upper) + ")";
}

// Earlier start first, then earlier end: 0 to 150 comes before 0 to 180, and that before 180 to
// 360. Equal ranges are less in neither direction, as a strict ordering for sorting requires.
bool actionOrderLess(const DuckAction& a, const DuckAction& b) {
    if (a.range.lower != b.range.lower)
        return a.range.lower < b.range.lower;
    return a.range.upper < b.range.upper;
}

DuckAction_Stop::DuckAction_Stop(std::int64_t at)
    : DuckAction(AgeRange{at, at}) {}

// Counts the current frame as done, so the last frame reaches exactly 1. For the range 10 to 14,
// age 10 gives 0.2 and age 14 gives 1. Nothing is clamped: ages outside the range give values
// outside that span.
template <class Value>
float DuckAction_KeyFrameAnimation<Value>::progress(std::int64_t age) const {
    const auto done = plat::checkedAdd<std::int64_t>(plat::checkedSubtract(age, range.lower), 1);
    const auto length =
        plat::checkedAdd<std::int64_t>(plat::checkedSubtract(range.upper, range.lower), 1);
    return static_cast<float>(done) / static_cast<float>(length);
}

// The template's member is defined in this source file, so these instantiations let other files
// link to it. A further Value type needs its own line here.
template class DuckAction_KeyFrameAnimation<plat::simd_float2>;
template class DuckAction_KeyFrameAnimation<float>;

plat::simd_float2 DuckAction_KeyFrameAnimation_Position::current(const DuckInstance& duck) const {
    return xy(duck.poscroal.position);
}

void DuckAction_KeyFrameAnimation_Position::apply(DuckInstance& duck, const plat::simd_float2& from,
                                                  float e) const {
    setXy(duck.poscroal.position, lerp(e, from, toValue));
}

float DuckAction_KeyFrameAnimation_Scale::current(const DuckInstance& duck) const {
    return duck.poscroal.scale;
}

void DuckAction_KeyFrameAnimation_Scale::apply(DuckInstance& duck, const float& from,
                                               float e) const {
    duck.poscroal.scale = from + (toValue - from) * e;
}

float DuckAction_KeyFrameAnimation_Rotation::current(const DuckInstance& duck) const {
    return duck.poscroal.rotation;
}

// Interpolates the plain radians without wrapping, so a target more than a full turn away really
// spins that far.
void DuckAction_KeyFrameAnimation_Rotation::apply(DuckInstance& duck, const float& from,
                                                  float e) const {
    duck.poscroal.rotation = from + (toValue - from) * e;
}

float DuckAction_KeyFrameAnimation_Alpha::current(const DuckInstance& duck) const {
    return duck.poscroal.alpha;
}

void DuckAction_KeyFrameAnimation_Alpha::apply(DuckInstance& duck, const float& from,
                                               float e) const {
    duck.poscroal.alpha = from + (toValue - from) * e;
}

CustomDuckAction_Blow::CustomDuckAction_Blow(std::int64_t from, std::int64_t duration, float speed)
    : DuckAction(from, duration)
    , speed(speed) {}

// The push swings between 0 and speed over 100 frames, so a positive speed never moves the duck
// back: age 25 adds the full speed, age 75 nothing. A whole cycle adds about 50 * speed.
void CustomDuckAction_Blow::doAction(DuckInstance& duck, std::int64_t age) {
    const float phase = static_cast<float>(age % 100) / 100.0f;
    duck.poscroal.position.x += (0.5f * std::sin(twoPi * phase) + 0.5f) * speed;
}

void CustomDuckAction_AlphaDown::doAction(DuckInstance& duck, std::int64_t) {
    auto& alpha = duck.poscroal.alpha;
    alpha = alpha < 0.1f ? 0.0f : alpha * 0.97f;
}

CustomDuckAction_Wobble::CustomDuckAction_Wobble(AgeRange range, std::int64_t percTotal)
    : DuckAction(range)
    , percTotal(percTotal) {
    // doAction divides by percTotal and takes a remainder by it, which is undefined for zero.
    plat::precondition(percTotal != 0, "a wobble needs a period of at least one frame");
}

// Sets the rotation instead of adding to it, so an earlier rotation is lost. The swing is 30
// degrees each way: with percTotal = 120, age 30 gives +30 and age 90 gives -30.
void CustomDuckAction_Wobble::doAction(DuckInstance& duck, std::int64_t age) {
    const float phase = static_cast<float>(age % percTotal) / static_cast<float>(percTotal);
    duck.poscroal.rotation = std::sin(twoPi * phase) * plat::floatPi / 6;
}

CustomDuckActionC::CustomDuckActionC(AgeRange range, Closure closure)
    : DuckAction(range)
    , closure(std::move(closure)) {}

// Passes the action itself along, so the closure can relate the age to the action's range.
void CustomDuckActionC::doAction(DuckInstance& duck, std::int64_t age) {
    closure(*this, duck, age);
}

} // namespace floxwyn
