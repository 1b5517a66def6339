#pragma once
// Frame-ranged actions that animate a duck. An action runs once for every age of its closed
// range; a keyframe without a start value starts where the duck is at its first age.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/simd/simd.hpp"
#include "saver/metal/CurveEnum.hpp"

namespace floxwyn {

class DuckInstance;

// A closed range of ages; lower ≤ upper.
struct AgeRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;

    friend bool operator==(const AgeRange&, const AgeRange&) = default;
};

class DuckAction {
public:
    // An upper bound below the lower stops the program.
    explicit DuckAction(AgeRange range);
    // from … from + duration − 1; a duration below 1 stops the program.
    DuckAction(std::int64_t from, std::int64_t duration);
    virtual ~DuckAction() = default;
    DuckAction(const DuckAction&) = delete;
    DuckAction& operator=(const DuckAction&) = delete;

    const AgeRange range;

    virtual std::int64_t startFrame() const { return range.lower; }
    virtual std::int64_t endFrame() const { return range.upper; }
    // The number of ages the action runs.
    virtual std::int64_t duration() const;
    virtual void doAction(DuckInstance& duck, std::int64_t age);
    // "DuckAction(from:<lower>, to:<upper>)".
    virtual std::string description() const;
};

using DuckActionRef = std::shared_ptr<DuckAction>;

// By lower bound, then by upper bound.
bool actionOrderLess(const DuckAction& a, const DuckAction& b);

// Its presence at its start age removes the duck.
class DuckAction_Stop final : public DuckAction {
public:
    // The single age `at`.
    explicit DuckAction_Stop(std::int64_t at);
};

// The keyframe step shared by the four animated properties.
template <class Value>
class DuckAction_KeyFrameAnimation : public DuckAction {
public:
    DuckAction_KeyFrameAnimation(AgeRange range, std::optional<Value> from, Value to,
                                 CurveEnum ease)
        : DuckAction(range)
        , toValue(to)
        , ease(ease)
        , fromValue_(from) {}
    DuckAction_KeyFrameAnimation(std::int64_t start, std::int64_t duration,
                                 std::optional<Value> from, Value to, CurveEnum ease)
        : DuckAction(start, duration)
        , toValue(to)
        , ease(ease)
        , fromValue_(from) {}

    const Value toValue;
    const CurveEnum ease;

    virtual const std::optional<Value>& fromValue() const { return fromValue_; }
    virtual void setFromValue(std::optional<Value> value) { fromValue_ = value; }

    void doAction(DuckInstance& duck, std::int64_t age) override {
        if (!fromValue_)
            fromValue_ = current(duck);
        const float e = eval(ease, progress(age));
        apply(duck, *fromValue_, e);
    }

protected:
    virtual Value current(const DuckInstance& duck) const = 0;
    virtual void apply(DuckInstance& duck, const Value& from, float e) const = 0;
    // (age − lower + 1) / (upper − lower + 1): the last age gives exactly 1.
    float progress(std::int64_t age) const;

private:
    std::optional<Value> fromValue_;
};

extern template class DuckAction_KeyFrameAnimation<plat::simd_float2>;
extern template class DuckAction_KeyFrameAnimation<float>;

class DuckAction_KeyFrameAnimation_Position final
    : public DuckAction_KeyFrameAnimation<plat::simd_float2> {
public:
    using DuckAction_KeyFrameAnimation::DuckAction_KeyFrameAnimation;

protected:
    plat::simd_float2 current(const DuckInstance& duck) const override;
    void apply(DuckInstance& duck, const plat::simd_float2& from, float e) const override;
};

class DuckAction_KeyFrameAnimation_Scale final : public DuckAction_KeyFrameAnimation<float> {
public:
    using DuckAction_KeyFrameAnimation::DuckAction_KeyFrameAnimation;

protected:
    float current(const DuckInstance& duck) const override;
    void apply(DuckInstance& duck, const float& from, float e) const override;
};

class DuckAction_KeyFrameAnimation_Rotation final : public DuckAction_KeyFrameAnimation<float> {
public:
    using DuckAction_KeyFrameAnimation::DuckAction_KeyFrameAnimation;

protected:
    float current(const DuckInstance& duck) const override;
    void apply(DuckInstance& duck, const float& from, float e) const override;
};

class DuckAction_KeyFrameAnimation_Alpha final : public DuckAction_KeyFrameAnimation<float> {
public:
    using DuckAction_KeyFrameAnimation::DuckAction_KeyFrameAnimation;

protected:
    float current(const DuckInstance& duck) const override;
    void apply(DuckInstance& duck, const float& from, float e) const override;
};

// Drifts to the right in pulses of 100 frames.
class CustomDuckAction_Blow final : public DuckAction {
public:
    CustomDuckAction_Blow(std::int64_t from, std::int64_t duration, float speed);
    const float speed;
    void doAction(DuckInstance& duck, std::int64_t age) override;
};

// Fades by 3 % a frame, to nothing below 0.1.
class CustomDuckAction_AlphaDown final : public DuckAction {
public:
    using DuckAction::DuckAction;
    void doAction(DuckInstance& duck, std::int64_t age) override;
};

// Rocks by up to 30 degrees with a period of percTotal frames; a period of 0 stops the program.
class CustomDuckAction_Wobble final : public DuckAction {
public:
    CustomDuckAction_Wobble(AgeRange range, std::int64_t percTotal);
    const std::int64_t percTotal;
    void doAction(DuckInstance& duck, std::int64_t age) override;
};

class CustomDuckActionC final : public DuckAction {
public:
    using Closure = std::function<void(DuckAction&, DuckInstance&, std::int64_t)>;
    CustomDuckActionC(AgeRange range, Closure closure);
    const Closure closure;
    void doAction(DuckInstance& duck, std::int64_t age) override;
};

} // namespace floxwyn
