/*
 * Gives each equal part of the screen width one goose and replaces one goose's emoji per lap.
 * Set-up appends the geese to the realm in slot order, and the update depends on that order to
 * take them in turn. Positions are written once at set-up, so the update touches nothing but the
 * graphic.
 */
#include "saver/savers/goose/GooseAnimator_VerySimple.hpp"

namespace floxwyn {

const std::array<GooseAnimator_VerySimple::Settings, 2>
    GooseAnimator_VerySimple::Settings::goodSettings{{
        {{60, tz::RacetrackPosition::RaceDefinition::maxLaps}, 3, 0.4f, true},
        {{20, tz::RacetrackPosition::RaceDefinition::maxLaps}, 2, 1.0f, true},
    }};

std::vector<GooseAnimator_VerySimple::ScreenSlots>
GooseAnimator_VerySimple::ScreenSlots::provideNonOverlappingRects(tz::FloatSize screenSize,
                                                                  std::int64_t count,
                                                                  float spacingFactor) {
    std::vector<ScreenSlots> slots;
    // No slots means no geese, and the division below never meets a count of 0.
    if (count <= 0)
        return slots;
    const float w = screenSize.width;
    // A width of 1200 and a count of 3 give parts of 400 with centres at -400, 0 and 400; a
    // spacing factor of 0.4 makes each goose 160 in size.
    const float sw = w / static_cast<float>(count);
    for (std::int64_t i = 0; i < count; ++i)
        slots.push_back(
            ScreenSlots{plat::simd_float2{sw * 0.5f + sw * static_cast<float>(i) - w * 0.5f, 0},
                        sw * spacingFactor});
    return slots;
}

GooseAnimator_VerySimple::GooseAnimator_VerySimple(Settings settings)
    : GooseAnimator(false)
    , settings(settings) {}

std::int16_t GooseAnimator_VerySimple::nextEmojiNumber(GooseRealm& realm) const {
    return settings.random ? realm.randomEmojiNumber() : realm.nextSequentialEmojiNumber();
}

void GooseAnimator_VerySimple::setup(GooseRealm& realm) {
    m.screenRects = ScreenSlots::provideNonOverlappingRects(
        realm.screenSize, settings.simultaneousCount, settings.spacingFactor);
    for (std::size_t i = 0; i < m.screenRects.size(); ++i) {
        const auto& slot = m.screenRects[i];
        auto goose = std::make_shared<GooseInstance>(static_cast<std::int64_t>(i), slot.scale,
                                                     std::vector<emojis::EmojiIdentifier>{});
        // The canvas draws only geese that have an index here.
        goose->s.someIntIndex = static_cast<std::int64_t>(i);
        goose->setAlpha(1);
        goose->setGraphic(nextEmojiNumber(realm));
        goose->vi.coordinate_interpolated = slot.center;
        realm.append(std::move(goose));
    }
}

void GooseAnimator_VerySimple::updateModelToFrame(std::int64_t currentFrameNumber,
                                                  GooseRealm& realm) {
    const tz::RacetrackPosition rp(currentFrameNumber, settings.raceDefinition);
    // Lap 0 keeps the emojis from set-up, and skipping it keeps the index below from going
    // negative. An empty realm would mean a modulo by 0.
    if (rp.lap() == 0 || rp.stride() != 0 || realm.geese.empty())
        return;
    const auto n = static_cast<std::int64_t>(realm.geese.size());
    // With three geese, laps 1, 2 and 3 change geese 0, 1 and 2, and lap 4 starts again at 0.
    realm.geese[static_cast<std::size_t>((rp.lap() - 1) % n)]->setGraphic(nextEmojiNumber(realm));
}

} // namespace floxwyn
