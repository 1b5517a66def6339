/*
 * Turns the lap instructions of a goose into a place, an angle and an alpha, and packs them into
 * the record that is drawn. interpolateAt serves the moments within a lap and interpolate_finish
 * its end; both run the same list through applyAt, which writes to vi, varyables and, at the end
 * of a turn, the state. encode comes after them, since it copies whatever they left behind. The
 * realm turns its emoji groups into numbers for setGraphic, at random or group after group.
 */
#include "saver/savers/goose/GooseModel.hpp"

#include <cstring>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/metal/Float4x4Extensions.hpp"

namespace floxwyn {

namespace {

// Made on the first call, so no other static object can meet it before it is built.
const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("GooseAnimator");
    return logger;
}

// Joins several lambdas into one visitor; the using line lets all their call operators compete by
// argument type. A new kind of LapInstruction does not compile until applyAt has a lambda for it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

// A new goose has alpha 0 and so stays invisible until a fade or setAlpha raises it, which leaves
// time to set its emoji number and coordinate.
GooseInstance::GooseInstance(std::int64_t gooseNumber, float heidth,
                             std::vector<emojis::EmojiIdentifier> eids)
    : gooseNumber(gooseNumber)
    , baseHeidth(heidth)
    , eids(std::move(eids))
    , skinToneLapOffset(plat::randomInClosedRange<std::int64_t>(0, 100)) {
    vi.coordinate_interpolated = plat::simd_float2{0, 0};
    vi.scale = heidth;
    varyables.emojiNumber = 0;
    varyables.alpha = 0;
}

// Runs the instructions in list order, so of two that set the coordinate the later wins. What no
// instruction touches keeps its value from earlier calls.
void GooseInstance::applyAt(float p, const Band& band, bool finish) {
    const auto coordinate = [&](std::int64_t index) -> const plat::simd_float2* {
        if (index < 0 || static_cast<std::size_t>(index) >= band.tellers.size())
            return nullptr;
        return &band.tellers[static_cast<std::size_t>(index)].coordinate;
    };
    for (const auto& instruction : s.lapInstructions) {
        std::visit(Overloaded{
                       [&](const Position& position) {
                           if (const auto* c = coordinate(position.at))
                               vi.coordinate_interpolated = *c;
                       },
                       [&](const Move& move) {
                           const auto* from = coordinate(move.from);
                           const auto* to = coordinate(move.to);
                           if (from == nullptr || to == nullptr)
                               return;
                           // Takes the target itself, as the formula below can miss it by a
                           // rounding error even with p = 1. Under way, a move from x = 100 to x =
                           // 300 gives 150 at p = 0.25.
                           if (finish) {
                               vi.coordinate_interpolated = *to;
                               return;
                           }
                           vi.coordinate_interpolated = plat::simd_float2{
                               from->x + (to->x - from->x) * p, from->y + (to->y - from->y) * p};
                       },
                       [&](const Rotate& rotate) {
                           // s.rotation stays the fixed start during the lap and takes the target
                           // only at the end; changing it earlier would bend the turn. From 1 to 3
                           // radians, p = 0.25 gives 1.5.
                           if (finish)
                               s.rotation = rotate.radians;
                           else
                               vi.rotationAngle_interpolated =
                                   s.rotation + (rotate.radians - s.rotation) * p;
                       },
                       [&](const FadeIn&) { setAlpha(finish ? 1 : p); },
                       [&](const FadeOut&) { setAlpha(finish ? 0 : 1 - p); },
                   },
                   instruction);
    }
}

void GooseInstance::interpolateAt(const tz::RacetrackPosition& rp, const Band& withinBand) {
    applyAt(rp.percentage(), withinBand, false);
}

void GooseInstance::interpolate_finish(const Band& withinBand) {
    applyAt(1, withinBand, true);
}

void GooseInstance::setVi(plat::simd_float2 interpolatedCoordinate, std::optional<float> andScale) {
    vi.coordinate_interpolated = interpolatedCoordinate;
    if (andScale)
        vi.scale = *andScale;
}

// A corner is turned first, then scaled, then moved. The scale leaves z alone, so the depth passed
// in arrives unchanged. The copy also carries the emoji number and alpha set before this call.
void GooseInstance::encode(DuuseInstanceVaryables* into, float z) {
    plat::simd_float4x4 matrix;
    translate(matrix,
              plat::simd_float3{vi.coordinate_interpolated.x, vi.coordinate_interpolated.y, z});
    matrix = matrix * plat::simd_float4x4::diagonal(plat::simd_float4{vi.scale, vi.scale, 1, 1});
    rotate(matrix, vi.rotationAngle_interpolated, plat::simd_float3{0, 0, 1});
    varyables.localWorldMatrix = matrix;
    std::memcpy(static_cast<void*>(into), &varyables, sizeof(DuuseInstanceVaryables));
}

std::string GooseInstance::description() const {
    return "GooseInstance(#" + std::to_string(gooseNumber) + ", #" +
           std::to_string(s.lapInstructions.size()) + " lap instructions, #" +
           std::to_string(eids.size()) + " eids, baseHeidth=" + plat::describe(baseHeidth) + ")";
}

GooseRealm::GooseRealm(tz::FloatSize screenSize,
                       std::vector<std::vector<emojis::EmojiIdentifier>> eidsArrays,
                       Lookuper emojiNumberLookuper)
    : screenSize(screenSize)
    , eidsArrays(std::move(eidsArrays))
    , emojiNumberLookuper(std::move(emojiNumberLookuper)) {}

// The lookup may be empty, and calling an empty std::function throws, hence the test before the
// call.
std::int16_t GooseRealm::emojiNumber(const emojis::EmojiIdentifier& eid) const {
    if (emojiNumberLookuper)
        if (const auto number = emojiNumberLookuper(eid))
            return *number;
    return GooseInstance::neonGreenEmojiNumber;
}

std::int16_t GooseRealm::numberOfRandomMember(const std::vector<emojis::EmojiIdentifier>& group) {
    const auto eid = plat::randomElement(group);
    return eid ? emojiNumber(*eid) : GooseInstance::neonGreenEmojiNumber;
}

// Draws a group first and then one of its members, so the number of skin tones does not add to a
// group's chances.
std::int16_t GooseRealm::randomEmojiNumber() {
    if (eidsArrays.empty()) {
        if (!loggedNoGroups_)
            log().error("The goose realm has no emoji groups: geese show the placeholder");
        loggedNoGroups_ = true;
        return GooseInstance::neonGreenEmojiNumber;
    }
    return numberOfRandomMember(*plat::randomElement(eidsArrays));
}

std::int16_t GooseRealm::nextSequentialEmojiNumber() {
    if (eidsArrays.empty()) {
        if (!loggedNoGroups_)
            log().error("The goose realm has no emoji groups: geese show the placeholder");
        loggedNoGroups_ = true;
        ++_provideIndex;
        return GooseInstance::neonGreenEmojiNumber;
    }
    const auto count = static_cast<std::int64_t>(eidsArrays.size());
    // Keeps the index within the groups even if the public counter was set below zero: with 5
    // groups, 7 gives 2 and -2 gives 3. The group follows the sequence, while the member within it
    // is random.
    const auto index = ((_provideIndex % count) + count) % count;
    ++_provideIndex;
    return numberOfRandomMember(eidsArrays[static_cast<std::size_t>(index)]);
}

GooseAnimator::GooseAnimator(bool renderOrderFrontToBack)
    : renderOrderFrontToBack(renderOrderFrontToBack) {}

void GooseAnimator::setup(GooseRealm&) {
    plat::fatalError("Must be overriden.");
}

void GooseAnimator::updateModelToFrame(std::int64_t, GooseRealm&) {
    plat::fatalError("Must be overriden.");
}

} // namespace floxwyn
