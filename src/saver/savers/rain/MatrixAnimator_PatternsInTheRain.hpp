#pragma once
// Fills the grid with emoji and empties it again, phase after phase. A pattern phase walks the
// grid in one visiting order and fills (transitioning) or empties a fixed number of cells per
// step; a rain phase lets drops fall column by column until the grid is full, or lets the
// emoji leave it one drop at a time. Every phase runs in one of the grid's eight orientations
// drawn at random, and moves the provider on to its next sack.
//
// A phase always ends with the grid full or empty, so every phase starts on a full or empty
// grid; the first, on the canvas's empty grid, fills.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "saver/metal/EmojiProvider.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "tolvane/values/CoordinateIterator.hpp"
#include "tolvane/values/CoordinateIteratorType.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

namespace floxwyn {

class MatrixAnimator_PatternsInTheRain : public MatrixAnimator {
public:
    // A coordinate pattern, or the rain (no iterator type).
    struct Pattern {
        std::optional<tz::CoordinateIteratorType1> iterator;

        static Pattern rain() { return {}; }
        static Pattern iteratorOf(tz::CoordinateIteratorType1 type) { return {type}; }
        bool isRain() const { return !iterator.has_value(); }
        // "rain", or "iterator_" and the iterator's case name.
        std::string code() const;

        static const std::vector<Pattern>& allPatterns();
        friend bool operator==(const Pattern&, const Pattern&) = default;
    };

    enum class Mode { rain_Filling, rainEmptying, emptying, transitioning };
    enum class Rain_Distribution { random, gauss, firstFree };

    struct Settings {
        struct RainSettings {
            std::int64_t maxRunningDrops = 10;
            double addProbability = 0.5;
            std::int64_t maxSimultaneousAdds = 3;
            std::vector<std::int64_t> velocities; // never empty
            bool synchronous = false;
        };
        std::int64_t epf = 1;
        std::vector<Pattern> patterns; // never empty
        RainSettings rain;
    };

    struct RunningDrop {
        emojis::EmojiIdentifier eid;
        tz::MatrixCoordinate coordinate;
        std::int64_t velocity = 1;
        std::int64_t velocityOffset = 0;
    };

    // canAdvanceToNextBag is true.
    MatrixAnimator_PatternsInTheRain(emojis::EmojiManagers emojiManagers, Settings settings,
                                     SaverTiming timing, std::shared_ptr<EmojiProvider> provider);

    const Settings settings;
    const std::shared_ptr<EmojiProvider> provider;

    Mode mode12 = Mode::rain_Filling;
    Rain_Distribution rain_distribution = Rain_Distribution::gauss;
    std::set<std::int64_t> rain_freeRunningDropColumns;
    std::optional<tz::Matrix<bool>> rain_fillMatrix;
    std::vector<RunningDrop> rain_runningDrops;
    std::map<std::int64_t, tz::MatrixCoordinate> rain_nextUpDropCoordinates;
    std::optional<EmojiMatrix> rain_copyOfMatrixAtStartOfTransition;
    std::optional<tz::CoordinateIterator> currentCoordinateIterator;
    tz::CoordinateIteratorType1 currentCoordinateIterator_type =
        tz::CoordinateIteratorType1::spiral;
    std::int64_t currentCoordinateIterator_progressCount = 0;
    std::optional<tz::TransformationMatrix> matrixCurrentTransform;

    // The base's, then the first phase.
    void setup(EmojiMatrix& matrix) override;
    void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) override;
    void advanceToNextBag() override;

    // Phase completions seen so far (tests watch phases end).
    std::int64_t completedPhases() const { return completedPhases_; }

private:
    void setupNewCoordinateIterator(tz::CoordinateIteratorType1 type,
                                    const tz::MatrixSize& matrixSize);
    void setupNewCurrentTransform(const tz::MatrixSize& matrixSize);
    void setupNextPhase(EmojiMatrix& matrix);

    // True when the phase is complete.
    bool patternStep(EmojiMatrix& matrix);
    bool rainFillingStep(EmojiMatrix& matrix, std::int64_t frameNumber);
    bool rainEmptyingStep(EmojiMatrix& matrix, std::int64_t frameNumber);
    // The columns of the new drops of this step.
    std::vector<std::int64_t> startDropColumns(const tz::MatrixSize& size);
    RunningDrop newDrop(emojis::EmojiIdentifier eid, tz::MatrixCoordinate at) const;
    emojis::EmojiIdentifier recorded(const emojis::EmojiIdentifier& eid) const;

    tz::MatrixSize phaseSize_;
    std::int64_t completedPhases_ = 0;
};

} // namespace floxwyn
