/*
 * Splits a step number into a lap and a step within that lap, and stores the results beside the
 * inputs instead of working them out on each read. Constructors and setI() go through recompute(),
 * whereas decode() fills the fields directly. A change to the set of fields has to be carried
 * through encode(), decode() and the position's hash together.
 */
#include "tolvane/values/RacetrackPosition.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

// The seed is shifted into the sum, so the order of the values counts: 20 strides by 3 laps and 3
// by 20 are mixed differently.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Equal numbers hash alike, 0 and -0 included.
std::size_t hashFloat(float value) {
    return std::hash<float>{}(value == 0 ? 0.0f : value);
}

} // namespace

RacetrackPosition::RacetrackPosition(std::int64_t i, const RaceDefinition& def)
    : i_(i)
    , def_(def) {
    recompute();
}

RacetrackPosition::RacetrackPosition(std::int64_t i, std::int64_t strides_per_lap,
                                     std::int64_t laps)
    : RacetrackPosition(i, RaceDefinition{strides_per_lap, laps}) {}

void RacetrackPosition::setI(std::int64_t i) {
    i_ = i;
    recompute();
}

void RacetrackPosition::recompute() {
    const std::int64_t s = def_.strides_per_lap;
    precondition(s != 0, "a race track needs at least one step per lap");
    const std::int64_t raceStrides = plat::checkedMultiply(s, def_.laps);
    // The lap has to be known before the stride, which is what remains after whole laps: step 45
    // with 20 strides per lap gives lap 2, stride 45 - 40 = 5 and percentage 0.25.
    lap_ = plat::checkedDivide(i_, s);
    stride_ = plat::checkedSubtract(i_, plat::checkedMultiply(lap_, s));
    percentage_ = static_cast<float>(stride_) / static_cast<float>(s);
    percentage_race_ = static_cast<float>(stride_) / static_cast<float>(raceStrides);
}

std::string RacetrackPosition::description() const {
    return "RacetrackPosition(" + plat::describe(i_) + "/" + plat::describe(def_.strides_per_lap) +
           "*" + plat::describe(def_.laps) + ")";
}

void RacetrackPosition::RaceDefinition::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(strides_per_lap, "strides_per_lap");
    container.encode(laps, "laps");
}

RacetrackPosition::RaceDefinition
RacetrackPosition::RaceDefinition::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    // The values fill the struct in declaration order, so this order has to follow the members.
    return {container.decode<std::int64_t>("strides_per_lap"),
            container.decode<std::int64_t>("laps")};
}

void RacetrackPosition::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(i_, "i");
    container.encode(stride_, "stride");
    container.encode(percentage_, "percentage");
    container.encode(lap_, "lap");
    container.encode(percentage_race_, "percentage_race");
    container.encode(def_, "def");
}

RacetrackPosition RacetrackPosition::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    // The private default constructor skips recompute(), so a position saved after setDef() comes
    // back with the derived fields it had.
    RacetrackPosition position;
    position.i_ = container.decode<std::int64_t>("i");
    position.stride_ = container.decode<std::int64_t>("stride");
    position.percentage_ = container.decode<float>("percentage");
    position.lap_ = container.decode<std::int64_t>("lap");
    position.percentage_race_ = container.decode<float>("percentage_race");
    position.def_ = container.decode<RaceDefinition>("def");
    return position;
}

} // namespace tz

std::size_t std::hash<tz::RacetrackPosition::RaceDefinition>::operator()(
    const tz::RacetrackPosition::RaceDefinition& def) const noexcept {
    return tz::combine(std::hash<std::int64_t>{}(def.strides_per_lap),
                       std::hash<std::int64_t>{}(def.laps));
}

std::size_t
std::hash<tz::RacetrackPosition>::operator()(const tz::RacetrackPosition& p) const noexcept {
    // Covers the six fields that operator== compares, since positions with equal i and def can
    // still differ in their derived fields after setDef().
    std::size_t seed = std::hash<std::int64_t>{}(p.i());
    seed = tz::combine(seed, std::hash<std::int64_t>{}(p.stride()));
    seed = tz::combine(seed, tz::hashFloat(p.percentage()));
    seed = tz::combine(seed, std::hash<std::int64_t>{}(p.lap()));
    seed = tz::combine(seed, tz::hashFloat(p.percentage_race()));
    return tz::combine(seed, std::hash<tz::RacetrackPosition::RaceDefinition>{}(p.def()));
}
