#pragma once
// Every emoji group of the brand walks in single file along a band of tellers: a goose fades in
// at the start, every goose steps one teller on per lap when the one ahead has moved, and the
// goose at the end fades out and joins the back of the waiting line.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "saver/savers/goose/GooseModel.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {

class GooseAnimator_AllEmojiParade final : public GooseAnimator {
public:
    struct Settings {
        struct SkinToneSwitching {
            // Every that many laps the next variant; none: never.
            std::optional<std::int64_t> laps;
            static SkinToneSwitching every(std::int64_t l) { return {l}; }
            static SkinToneSwitching never() { return {}; }
        };

        EmojiHeidth emojiHeidth = EmojiHeidth::original;
        tz::RacetrackPosition::RaceDefinition raceDefinition{
            60, tz::RacetrackPosition::RaceDefinition::maxLaps};
        std::optional<double> initialPlacementRate = 1.0;
        double insertionProbability = 1.0;
        ThinLogic thinning = ThinLogic::no();
        TellersFactory::Kind tellersFactoryKind = TellersFactory::Kind::snake;
        SkinToneSwitching skinToneSwitching = SkinToneSwitching::never();
        bool randomRotation = false;

        static const std::array<Settings, 2> goodSettings;
    };

    struct Model {
        // Front: farthest along; back: last inserted.
        std::deque<GooseRef> activeGeese;
        std::deque<GooseRef> restingGeese;
        Band band = Band::empty();
    };

    explicit GooseAnimator_AllEmojiParade(Settings settings);

    const Settings settings;
    Model m;

    void setup(GooseRealm& realm) override;
    void updateModelToFrame(std::int64_t currentFrameNumber, GooseRealm& realm) override;
    virtual void _setupNextLap();

    // Set-up with a band given as it is (no grid, thinning or rotation): for a hand-built band.
    void setupWithTellers(GooseRealm& realm, std::vector<Teller> tellers);
    // Places strictly fall from front to back, occupancy matches the places, resting geese have
    // none; the first fault found, or nothing.
    std::optional<std::string> invariantFault() const;

private:
    void placeInitially();
};

} // namespace floxwyn
