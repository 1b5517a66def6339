/*
 * Turns saver descriptions into named canvas factories that the harness can run without knowing
 * the duck types. Settings are worked out once, while the list is built, and captured by value.
 * The animator is made inside the factory, so each canvas starts with fresh animation state
 * however often its entry runs. Frame and managers arrive only with the factory call.
 */
#pragma once
// The duck savers in the saver-frame benchmark: each at its default settings and with each of
// its Random presets, warmed up for one sprite lifetime, and two stress runs without a goal.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saver/savers/drops/DuckCanvasView_Drops_ScreenSaverDescription.hpp"
#include "saver/savers/duck/DuckCanvasView.hpp"
#include "saver/savers/duck/DuckSaverSupport.hpp"
#include "saver/savers/rollingmojis/DuckCanvasView_Rollingmojis_ScreenSaverDescription.hpp"
#include "saver/savers/sinus/DuckCanvasView_Sinus_ScreenSaverDescription.hpp"
#include "saver/savers/starfield/DuckCanvasView_Starfield_ScreenSaverDescription.hpp"
#include "saver/savers/zoomer/DuckCanvasView_Zoomer_ScreenSaverDescription.hpp"

namespace floxwyn {

struct DuckBenchEntry {
    // Follows "saver/" and "host/" in the benchmark names. The reporter keys its results by those,
    // so a duplicate would overwrite the earlier entry's numbers.
    std::string name;
    std::function<std::shared_ptr<MetalCanvasView>(const plat::CGRect&,
                                                   const emojis::EmojiManagers&)>
        factory;
    int warmUpFrames = 0;
};

// Gives nullopt for a canvas of another kind, as the pointer form of dynamic_cast yields null
// instead of throwing; the harness then leaves out the "ducks" counter rather than reporting 0.
inline std::optional<std::int64_t> duckCount(const MetalCanvasView& canvas) {
    if (const auto* duck = dynamic_cast<const DuckCanvasView*>(&canvas))
        return duck->realm->totalCount;
    return std::nullopt;
}

inline std::vector<DuckBenchEntry> duckBenchEntries(const emojis::Brand& brand) {
    using Make = std::function<std::shared_ptr<DuckAnimator>()>;
    // The factory holds copies of all it needs, because it runs after this function has returned.
    // It calls make() itself: an animator made out here would be shared by the canvas-only and
    // host runs and carry state from one into the other.
    const auto entry = [brand](std::string name, std::string code, Make make, int warmUp,
                               EmojiProgressInterval interval = EmojiProgressInterval::eachEmoji) {
        return DuckBenchEntry{
            std::move(name),
            [=](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
                auto canvas = makeDuckCanvas(
                    CanvasViewDescription{frame.size, 1, CanvasViewType::screenSaverRegular}, code,
                    managers,
                    DuckCanvasViewSettings{brand, {}, presetTransmitterSettings(interval)}, make());
                return std::static_pointer_cast<MetalCanvasView>(canvas);
            },
            warmUp};
    };
    const DuckCanvasView_Drops_ScreenSaverDescription drops;
    const DuckCanvasView_Rollingmojis_ScreenSaverDescription rolling;
    const DuckCanvasView_Starfield_ScreenSaverDescription starfield;
    const DuckCanvasView_Zoomer_ScreenSaverDescription zoomer;
    const DuckCanvasView_Sinus_ScreenSaverDescription sinus;
    const emojis::EmojiManagers none;
    const SaverSettingsLinesData defaults;

    std::vector<DuckBenchEntry> entries;
    const auto dropsDefault = drops.storedSettings(none, defaults);
    entries.push_back(entry(
        "drops", drops.code, [=] { return std::make_shared<DuckAnimator_Drops>(dropsDefault); },
        360));
    // Picked once per list, so the canvas-only and host runs of this entry compare the same
    // settings.
    const auto dropsRandom = drops.randomSettings();
    entries.push_back(entry(
        "drops-random", drops.code,
        [=] { return std::make_shared<DuckAnimator_Drops>(dropsRandom); }, 420));

    const auto rows = rolling.storedSettings(none, defaults);
    entries.push_back(entry(
        "rollingmojis", rolling.code,
        [=] { return std::make_shared<DuckAnimator_Rollingmojis>(rows); }, 1321));
    // A and B are elements 0 and 1, so randomPresets() must give at least two.
    const auto rowPresets = rolling.randomPresets();
    entries.push_back(entry(
        "rollingmojis-A", rolling.code,
        [=] { return std::make_shared<DuckAnimator_Rollingmojis>(rowPresets[0]); }, 781));
    entries.push_back(entry(
        "rollingmojis-B", rolling.code,
        [=] { return std::make_shared<DuckAnimator_Rollingmojis>(rowPresets[1]); }, 1321));

    // Copies the rotation rate onto the animator after construction; every starfield entry, the
    // stress run included, goes through here.
    const auto starfieldAnimator = [](DuckAnimator_Starfield::Settings s) {
        auto animator = std::make_shared<DuckAnimator_Starfield>(s);
        animator->rotationsPerTenMinutes = s.rotationsPerTenMinutes;
        return animator;
    };
    const auto stars = starfield.storedSettings(none, defaults);
    entries.push_back(entry(
        "starfield", starfield.code, [=] { return starfieldAnimator(stars); }, 240));
    const auto starPresets = starfield.randomPresets();
    entries.push_back(entry(
        "starfield-A", starfield.code, [=] { return starfieldAnimator(starPresets[0]); }, 360));
    entries.push_back(entry(
        "starfield-B", starfield.code, [=] { return starfieldAnimator(starPresets[1]); }, 600));

    const auto zoom = zoomer.storedSettings(none, defaults);
    entries.push_back(entry(
        "zoomer", zoomer.code, [=] { return std::make_shared<DuckAnimator_Zoomer>(zoom); }, 480));
    // Warm-up goes with the preset, not the saver: A's 900 frames are 15 s at 60 a second, B's 480
    // are 8 s. Nothing derives these numbers, so a changed preset needs them checked by hand.
    const auto zoomPresets = zoomer.randomPresets();
    entries.push_back(entry(
        "zoomer-A", zoomer.code,
        [=] { return std::make_shared<DuckAnimator_Zoomer>(zoomPresets[0]); }, 900));
    entries.push_back(entry(
        "zoomer-B", zoomer.code,
        [=] { return std::make_shared<DuckAnimator_Zoomer>(zoomPresets[1]); }, 480));

    const auto atoms = sinus.storedSettings(none, defaults);
    entries.push_back(entry(
        "sinus", sinus.code, [=] { return std::make_shared<DuckAnimator_Sinus>(atoms); }, 660));
    const auto atomPresets = sinus.randomPresets();
    // Both presets replace the default eachEmoji interval; the plain and stress sinus entries keep
    // it.
    entries.push_back(entry(
        "sinus-A", sinus.code, [=] { return std::make_shared<DuckAnimator_Sinus>(atomPresets[0]); },
        600, EmojiProgressInterval::eachActiveFrame));
    entries.push_back(entry(
        "sinus-B", sinus.code, [=] { return std::make_shared<DuckAnimator_Sinus>(atomPresets[1]); },
        540, EmojiProgressInterval::eachActiveFrame));

    // Stress, no goal: 4,000 stars over 2 s; atoms at "MIN" × 10 up to the cap.
    auto manyStars = stars;
    manyStars.totalStarCount = 4000;
    manyStars.starDuration = 120;
    // Built from the same two numbers as the fields above, so all three must change together:
    // 4,000 over 120 buckets averages 33.3 each. The 240 warm-up frames span that duration twice.
    manyStars.bib = tz::BallsInBuckets(4000, 120);
    entries.push_back(entry(
        "stress-starfield-4000", starfield.code, [=] { return starfieldAnimator(manyStars); },
        240));
    auto manyAtoms = atoms;
    manyAtoms.addInterval = 1;
    manyAtoms.addCount = 10;
    entries.push_back(entry(
        "stress-sinus-min-x10", sinus.code,
        [=] { return std::make_shared<DuckAnimator_Sinus>(manyAtoms); }, 660));
    return entries;
}

} // namespace floxwyn
