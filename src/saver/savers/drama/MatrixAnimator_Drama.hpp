#pragma once
// Plays emoji dramas on the grid: each starts at a random empty cell, shows its current emoji
// there, steps through its actors at its speed, moves without entering occupied cells or
// leaving the grid, and ends after a random number of passes. Short dramas are drawn more
// often than long ones.
//
// A drama needs an emoji actor: a chain of moves with nothing to show would never end a step.
// A step's chain of moves ends at the next emoji or wait, or after one pass over the actors.

#include <cstdint>
#include <optional>
#include <vector>

#include "emojis/catalogues/EmojiDrama.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"

namespace floxwyn {

struct RunningDrama {
    // drama must hold an emoji actor (else the program stops).
    RunningDrama(const emojis::EmojiDrama& drama, tz::MatrixCoordinate coordinate);

    emojis::EmojiDrama drama; // singularized
    std::vector<emojis::EmojiDrama::Actor> dramaActors;
    tz::MatrixCoordinate coordinate;
    std::optional<std::int64_t> index;
    bool animatedAtLeastOnce = false;
    emojis::Emoji currentEmoji;
    std::int64_t timerOffset = 0;
    std::optional<tz::MatrixCoordinate::Direction> currentDirection;
    std::optional<std::int64_t> averageNumberOfRepetitions;
    std::int64_t uniqueId = 0;
    std::int64_t distance = 0;

    // One step: the actors up to the next emoji or wait.
    void animateDrama(MatrixAnimator::EmojiMatrix& grid);
    // After a step: at the end of a pass, and the repetitions say so.
    bool isFinished() const;

private:
    void advance();
    // True when the actor was a move (the step goes on).
    bool play(const emojis::EmojiDrama::Actor& actor, MatrixAnimator::EmojiMatrix& grid);
    void moveTo(std::optional<tz::MatrixCoordinate> target, MatrixAnimator::EmojiMatrix& grid);
};

class MatrixAnimator_Drama : public MatrixAnimator {
public:
    struct Settings {
        std::int64_t maximumDramasSimultaneously = 10;
        std::int64_t addRate = 60; // at least 1
        bool synchronous = false;
    };

    template <class T>
    struct WeightedRandomEntry {
        double weight;
        double cumulatedWeight;
        T type;
    };

    // 60 frames per second, every frame drawn; dramas must not be empty.
    MatrixAnimator_Drama(emojis::EmojiManagers emojiManagers,
                         std::vector<emojis::EmojiDrama> dramas, Settings settings);

    std::vector<RunningDrama> runningDramas;
    Settings settings;
    const std::vector<emojis::EmojiDrama> dramas;
    std::vector<double> cumulatedWeightDoubles;
    double currentCumWeight = 0;
    std::vector<WeightedRandomEntry<std::string>> weightedEntries;

    void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) override;

    const emojis::EmojiDrama& _provideDrama() const;

private:
    emojis::EmojiIdentifier recorded(const emojis::Emoji& emoji) const;
};

} // namespace floxwyn
