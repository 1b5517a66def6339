#pragma once
// Atoms: groups of emoji (electrons) that circle a common centre on an ellipse or, with unequal
// periods, on a Lissajous figure, evenly spaced and pulsing in size. Atoms appear at an
// interval at random places, live a set time and fade in and out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "saver/savers/duck/DuckAnimator.hpp"
#include "tolvane/values/Range.hpp"

namespace floxwyn {

class DuckAnimator_Sinus final : public DuckAnimator {
public:
    struct Settings {
        enum class ScaleFactorType { sinus, constant, bigSmall, random };

        tz::ClosedRange<std::int64_t> electronCountRange{10, 20};
        // Emoji size as a multiple of the medium height.
        tz::ClosedRange<float> heidthFactorRange{1.0f, 1.0f};
        // Each radius as a fraction of the free half-width or half-height.
        tz::ClosedRange<float> ellipseRadiusRange{0.3f, 1.0f};
        // Frames per period.
        tz::ClosedRange<std::int64_t> rotationSpeedXRange{600, 1800};
        tz::ClosedRange<std::int64_t> rotationSpeedYRange{600, 1800};
        ScaleFactorType scaleFactorType = ScaleFactorType::random;
        std::int64_t totalDuration = 660;
        // At least 1.
        std::int64_t addInterval = 300;
        std::int64_t addCount = 1;
    };
    using ScaleFactorType = Settings::ScaleFactorType;

    explicit DuckAnimator_Sinus(Settings settings);

    const Settings settings;

    void updateModelToFrame(std::int64_t frameNumber, DuckRealm& realm,
                            const DuckCanvasViewSettings& canvasSettings,
                            Transmitter& transmitter) override;
    virtual void _insertSinusAtom(std::int64_t currentFrameNumber, DuckRealm& realm,
                                  const DuckCanvasViewSettings& canvasSettings,
                                  Transmitter& transmitter);
};

namespace ScaleFactorTypes {
inline constexpr std::array<DuckAnimator_Sinus::ScaleFactorType, 4> allCases{
    DuckAnimator_Sinus::ScaleFactorType::sinus, DuckAnimator_Sinus::ScaleFactorType::constant,
    DuckAnimator_Sinus::ScaleFactorType::bigSmall, DuckAnimator_Sinus::ScaleFactorType::random};
// "sinus", "constant", "bigSmall", "random".
std::string_view rawValue(DuckAnimator_Sinus::ScaleFactorType type);
std::optional<DuckAnimator_Sinus::ScaleFactorType> fromRawValue(std::string_view raw);
// Any letter case.
std::optional<DuckAnimator_Sinus::ScaleFactorType> from(std::string_view text);
} // namespace ScaleFactorTypes

} // namespace floxwyn
