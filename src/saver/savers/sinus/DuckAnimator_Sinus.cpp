/*
 * Adds groups of emoji at a fixed frame interval and steers each emoji by a closure that works out
 * its place and size from its age alone. updateModelToFrame decides on which frames and how many
 * groups come in, and _insertSinusAtom draws a group's random values once into an Atom. Each
 * duck's custom action then keeps its own copy of that Atom with the duck's index, so ducks of a
 * group stay in step without sharing state. The ScaleFactorTypes functions turn the pulse kind
 * into text and back.
 */
#include "saver/savers/sinus/DuckAnimator_Sinus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/SaverLog.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("DuckAnimator");
    return logger;
}

constexpr float twoPi = 2 * plat::floatPi;

// A draw from −v … v; nothing to draw from when v is not positive.
float symmetricDraw(float v) {
    return v > 0 ? tz::randomed_minus2Plus(v) : 0.0f;
}

// The values one group has in common, drawn once and not changed after the actions copy them: sx
// and sy are periods in frames, px and py the starting offsets within them, h the full size, and
// step the angle between neighbours.
struct Atom {
    std::int64_t sx, sy, px, py;
    float h, rx, ry, cx, cy, step;
    std::int64_t n;
    DuckAnimator_Sinus::ScaleFactorType type;
    bool poked;
};

// Nothing accumulates from frame to frame: the same age always gives the same place. With sx = sy
// = 600, no offsets and i = 0, age 150 gives fx = fy = 0.25, so the duck stands at cx + rx, cy.
void electronRule(const Atom& atom, std::int64_t i, DuckInstance& duck, std::int64_t age) {
    // The remainder is taken on integers before the division, which keeps the fraction below 1 and
    // the float precision steady however old the duck is.
    const float fx = static_cast<float>((atom.px + age) % atom.sx) / static_cast<float>(atom.sx);
    const float fy = static_cast<float>((atom.py + age) % atom.sy) / static_cast<float>(atom.sy);
    const float phase = static_cast<float>(i) * atom.step;
    duck.poscroal.position.x = atom.cx + atom.rx * std::sin(phase + twoPi * fx);
    duck.poscroal.position.y = atom.cy + atom.ry * std::cos(phase + twoPi * fy);
    float f = 1;
    switch (atom.type) {
    case DuckAnimator_Sinus::ScaleFactorType::sinus: {
        // The index shifts each duck along the 300-frame pulse, so the swelling travels round the
        // ring. With n = 10, i = 3 and age 0, shifted is 90 and f is about 0.98.
        const std::int64_t shifted = (i * 300 / atom.n + age) % 300;
        f = 0.5f * std::sin(twoPi * static_cast<float>(shifted) / 300.0f) + 0.5f;
        break;
    }
    case DuckAnimator_Sinus::ScaleFactorType::bigSmall:
        // The small ones end up at 0.3 + 0.7 * 0.4 = 0.58 of h. With an odd n above 1 the first
        // and last duck, which are neighbours on the ring, are both big.
        f = i % 2 == 0 ? 1.0f : 0.4f;
        break;
    // _insertSinusAtom replaces random by a concrete kind before an Atom gets here, so this case
    // only completes the switch; f stays 1.
    case DuckAnimator_Sinus::ScaleFactorType::constant:
    case DuckAnimator_Sinus::ScaleFactorType::random:
        break;
    }
    // The floor of 0.3 keeps a duck visible at the bottom of its pulse, where f is 0.
    duck.poscroal.scale = atom.h * (0.3f + 0.7f * f);
    if (atom.poked)
        duck.poscroal.rotation = twoPi * static_cast<float>(age % 600) / 600.0f;
}

} // namespace

std::string_view ScaleFactorTypes::rawValue(DuckAnimator_Sinus::ScaleFactorType type) {
    switch (type) {
    case DuckAnimator_Sinus::ScaleFactorType::sinus:
        return "sinus";
    case DuckAnimator_Sinus::ScaleFactorType::constant:
        return "constant";
    case DuckAnimator_Sinus::ScaleFactorType::bigSmall:
        return "bigSmall";
    case DuckAnimator_Sinus::ScaleFactorType::random:
        return "random";
    }
    plat::fatalError("unknown scale factor type");
}

std::optional<DuckAnimator_Sinus::ScaleFactorType>
ScaleFactorTypes::fromRawValue(std::string_view raw) {
    // The match is exact, letter case included, unlike from().
    for (const auto type : allCases)
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

std::optional<DuckAnimator_Sinus::ScaleFactorType> ScaleFactorTypes::from(std::string_view text) {
    const std::string lower = plat::asciiLowercased(text);
    if (lower == "sinus")
        return DuckAnimator_Sinus::ScaleFactorType::sinus;
    if (lower == "constant")
        return DuckAnimator_Sinus::ScaleFactorType::constant;
    // The text is already lowercased, so the literal has to be lowercase too and differs from the
    // raw value "bigSmall".
    if (lower == "bigsmall")
        return DuckAnimator_Sinus::ScaleFactorType::bigSmall;
    if (lower == "random")
        return DuckAnimator_Sinus::ScaleFactorType::random;
    return std::nullopt;
}

DuckAnimator_Sinus::DuckAnimator_Sinus(Settings settings)
    : DuckAnimator(false)
    , settings(settings) {
    // addInterval and the drawn periods are used as divisors of a remainder, and a period less 1
    // is the upper end of the offset draw. Checking the lower ends is enough, as a draw cannot
    // fall below them.
    plat::precondition(this->settings.addInterval > 0 &&
                           this->settings.rotationSpeedXRange.lower > 0 &&
                           this->settings.rotationSpeedYRange.lower > 0,
                       "the sinus saver's intervals and periods must be at least 1 frame");
}

void DuckAnimator_Sinus::updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                                            const DuckCanvasViewSettings& canvasSettings,
                                            Transmitter& transmitter) {
    // Frame 0 passes as well, so the first atoms come at once; with an interval of 300 the next
    // follow at 300 and 600.
    if (frameNumber % settings.addInterval != 0)
        return;
    for (std::int64_t k = 0; k < settings.addCount; ++k) {
        // The test takes the largest possible group because the real size is drawn later. With an
        // upper end of 20, a total of 9979 still admits an atom and 9980 does not.
        if (realm.totalCount + settings.electronCountRange.upper > 9999) {
            log().debug("FULL! ducks[0].count = %ld", static_cast<long>(realm.totalCount));
            return;
        }
        _insertSinusAtom(frameNumber, realm, canvasSettings, transmitter);
    }
}

void DuckAnimator_Sinus::_insertSinusAtom(std::int64_t currentFrameNumber, DuckRealm& realm,
                                          const DuckCanvasViewSettings&, Transmitter& transmitter) {
    const auto& pond = realm.pond;
    const float halfW = pond.screenSize_half.width;
    const float halfH = pond.screenSize_half.height;
    const auto& s = settings;
    Atom atom{};
    atom.sx = plat::randomInClosedRange<std::int64_t>(s.rotationSpeedXRange.lower,
                                                      s.rotationSpeedXRange.upper);
    atom.sy = plat::randomInClosedRange<std::int64_t>(s.rotationSpeedYRange.lower,
                                                      s.rotationSpeedYRange.upper);
    // The two offsets are drawn independently, so even equal periods usually give a tilted ellipse
    // instead of an upright one.
    atom.px = plat::randomInClosedRange<std::int64_t>(0, atom.sx - 1);
    atom.py = plat::randomInClosedRange<std::int64_t>(0, atom.sy - 1);
    atom.h =
        plat::randomInClosedRange<float>(s.heidthFactorRange.lower, s.heidthFactorRange.upper) *
        pond.duckHeidth_medium;
    // The order of the draws matters: radii depend on h, and the centre on both. With halfW = 500,
    // h = 100 and a fraction of 0.5, rx is 200 and cx lies within ±250, so the outer edge reaches
    // at most 250 + 200 + 50 = 500. An emoji larger than the half-screen gets radius 0.
    atom.rx =
        std::max(0.0f, halfW - atom.h) *
        plat::randomInClosedRange<float>(s.ellipseRadiusRange.lower, s.ellipseRadiusRange.upper);
    atom.ry =
        std::max(0.0f, halfH - atom.h) *
        plat::randomInClosedRange<float>(s.ellipseRadiusRange.lower, s.ellipseRadiusRange.upper);
    atom.cx = symmetricDraw(halfW - atom.rx - atom.h / 2);
    atom.cy = symmetricDraw(halfH - atom.ry - atom.h / 2);

    // As many electrons as fit round the smaller radius, at least one.
    const float fit = atom.h > 0 ? 8 * std::min(atom.rx, atom.ry) / atom.h : 0.0f;
    // The cap keeps the conversion to an integer in range when h is tiny.
    const auto k = static_cast<std::int64_t>(std::min(fit, 1e9f));
    const std::int64_t upper = std::min(s.electronCountRange.upper, std::max<std::int64_t>(k, 1));
    // Pulling the lower end down keeps the range from turning inside out. For a range of 10 to 20,
    // a fit of 16 gives 10 to 16, while a fit of 4 gives exactly 4.
    const std::int64_t lower = std::min(s.electronCountRange.lower, upper);
    atom.n = plat::randomInClosedRange<std::int64_t>(lower, upper);
    atom.step = atom.n == 1 ? 0.0f : twoPi / static_cast<float>(atom.n);
    atom.type = s.scaleFactorType;
    // Drawn once per atom, so all its ducks pulse alike.
    if (atom.type == ScaleFactorType::random) {
        static constexpr std::array<ScaleFactorType, 3> drawn{
            ScaleFactorType::constant, ScaleFactorType::bigSmall, ScaleFactorType::sinus};
        atom.type = *plat::randomElement(drawn);
    }
    // Copied at birth: a later change of the flag reaches new atoms only.
    atom.poked = flag_poked;

    const std::int64_t t = s.totalDuration;
    for (std::int64_t i = 0; i < atom.n; ++i) {
        auto duck =
            std::make_shared<DuckInstance>(transmitter.transmitOne().second, currentFrameNumber, t);
        duck->poscroal = DuckPoscroal{{0, 0, 0}, std::nullopt, 1, 0, 0};
        // With t = 660 the fade-out runs from age 600 to 660; a t below 120 would make the two
        // fades overlap. The custom action has no practical end, so it moves the duck for its
        // whole life and overwrites the neutral position and scale set above.
        duck->insertWatingActions({
            std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{0, 60}, 0.0f, 1.0f,
                                                                 CurveEnum::quadraticEaseOut),
            std::make_shared<DuckAction_KeyFrameAnimation_Alpha>(AgeRange{t - 60, t}, 1.0f, 0.0f,
                                                                 CurveEnum::quadraticEaseIn),
            std::make_shared<CustomDuckActionC>(
                AgeRange{0, std::numeric_limits<std::int64_t>::max()},
                [atom, i](DuckAction&, DuckInstance& electron, std::int64_t age) {
                    electronRule(atom, i, electron, age);
                }),
        });
        realm.append(std::move(duck), 0);
    }
}

} // namespace floxwyn
