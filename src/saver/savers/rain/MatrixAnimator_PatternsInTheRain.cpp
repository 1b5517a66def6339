/*
 * Repaints or empties an emoji grid in endless phases, each seen through a randomly chosen
 * direction. setupNextPhase picks the transform, the pattern and the mode and prepares that mode's
 * state; animateStep then runs one step function per frame until it reports completion, and sets
 * up the next phase at once. Pattern phases walk a coordinate iterator over the grid, while rain
 * phases move a list of running drops, at most one per column, and share the set of free columns.
 * The steps work in transformed coordinates sized by phaseSize_, so the transform has to be chosen
 * before the other phase state.
 */
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"

#include <algorithm>
#include <iterator>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {
namespace {

std::string iteratorCaseName(tz::CoordinateIteratorType1 type) {
    switch (type) {
    case tz::CoordinateIteratorType1::ordered:
        return "ordered";
    case tz::CoordinateIteratorType1::checkered:
        return "checkered";
    case tz::CoordinateIteratorType1::spiral:
        return "spiral";
    case tz::CoordinateIteratorType1::randomOuterLine:
        return "randomOuterLine";
    case tz::CoordinateIteratorType1::random:
        return "random";
    }
    plat::fatalError("unknown coordinate iterator type");
}

} // namespace

std::string MatrixAnimator_PatternsInTheRain::Pattern::code() const {
    return iterator ? "iterator_" + iteratorCaseName(*iterator) : "rain";
}

const std::vector<MatrixAnimator_PatternsInTheRain::Pattern>&
MatrixAnimator_PatternsInTheRain::Pattern::allPatterns() {
    using T = tz::CoordinateIteratorType1;
    static const std::vector<Pattern> all{rain(),
                                          iteratorOf(T::checkered),
                                          iteratorOf(T::ordered),
                                          iteratorOf(T::spiral),
                                          iteratorOf(T::randomOuterLine),
                                          iteratorOf(T::random)};
    return all;
}

MatrixAnimator_PatternsInTheRain::MatrixAnimator_PatternsInTheRain(
    emojis::EmojiManagers emojiManagers, Settings settings, SaverTiming timing,
    std::shared_ptr<EmojiProvider> provider)
    : MatrixAnimator(std::move(emojiManagers), timing)
    , settings(std::move(settings))
    , provider(std::move(provider)) {
    // The checks read the members through this-> because the parameters of the same names have
    // been moved from; the provider parameter is already null here. Later code dereferences a
    // random pick from both lists without testing it, so neither may be empty.
    plat::precondition(!this->settings.patterns.empty() && !this->settings.rain.velocities.empty(),
                       "the rain needs patterns and drop velocities");
    plat::precondition(this->provider != nullptr && this->emojiManagers.eim != nullptr,
                       "the rain needs an emoji provider and the emoji database");
    setCanAdvanceToNextBag(true);
}

void MatrixAnimator_PatternsInTheRain::setup(EmojiMatrix& matrix) {
    MatrixAnimator::setup(matrix);
    setupNextPhase(matrix);
}

void MatrixAnimator_PatternsInTheRain::advanceToNextBag() {
    provider->advanceToNextSack();
}

emojis::EmojiIdentifier
MatrixAnimator_PatternsInTheRain::recorded(const emojis::EmojiIdentifier& eid) const {
    return gridSaver::recordedIdentifier(*emojiManagers.eim, eid);
}

void MatrixAnimator_PatternsInTheRain::setupNewCurrentTransform(const tz::MatrixSize& matrixSize) {
    const auto direction = *plat::randomElement(tz::TransformationMatrix::allDirections);
    matrixCurrentTransform = tz::TransformationMatrix::makeDirection(direction, matrixSize);
}

void MatrixAnimator_PatternsInTheRain::setupNewCoordinateIterator(
    tz::CoordinateIteratorType1 type, const tz::MatrixSize& matrixSize) {
    currentCoordinateIterator_progressCount = 0;
    currentCoordinateIterator_type = type;
    switch (type) {
    case tz::CoordinateIteratorType1::ordered:
        currentCoordinateIterator = matrixSize.coordinateIterator();
        break;
    case tz::CoordinateIteratorType1::checkered:
        currentCoordinateIterator =
            matrixSize.coordinateIterator_checkered(plat::randomInClosedRange<std::int64_t>(2, 14));
        break;
    case tz::CoordinateIteratorType1::spiral:
        currentCoordinateIterator = matrixSize.coordinateIterator_spiral(tz::Bool::coinToss());
        break;
    case tz::CoordinateIteratorType1::randomOuterLine:
        currentCoordinateIterator = matrixSize.coordinateIterator_randomOuterLine();
        break;
    case tz::CoordinateIteratorType1::random:
        currentCoordinateIterator = matrixSize.coordinateIterator_randomPrecalculated();
        break;
    }
}

void MatrixAnimator_PatternsInTheRain::setupNextPhase(EmojiMatrix& matrix) {
    setupNewCurrentTransform(matrix.originalSize());
    phaseSize_ = matrix.originalSize().transformed(*matrixCurrentTransform);
    const Pattern pattern = *plat::randomElement(settings.patterns);
    const bool wasEmpty = matrix.isEmpty();
    // An empty grid has nothing to remove, so it gets a filling mode; otherwise a coin toss
    // decides. A spiral pattern on a filled grid thus becomes either emptying or transitioning.
    const bool empties = !wasEmpty && tz::Bool::coinToss();
    if (pattern.isRain())
        mode12 = empties ? Mode::rainEmptying : Mode::rain_Filling;
    else
        mode12 = empties ? Mode::emptying : Mode::transitioning;

    std::set<std::int64_t> allColumns;
    for (std::int64_t x = 0; x < phaseSize_.width; ++x)
        allColumns.insert(allColumns.end(), x);

    if (pattern.iterator)
        setupNewCoordinateIterator(*pattern.iterator, phaseSize_);
    if (mode12 == Mode::rain_Filling) {
        rain_distribution =
            tz::Bool::coinToss() ? Rain_Distribution::random : Rain_Distribution::gauss;
        // Landed drops are tracked apart from the picture, since the grid may still show the
        // previous phase's emoji, which must not stop a drop.
        rain_fillMatrix = tz::Matrix<bool>(phaseSize_, false);
        rain_runningDrops.clear();
        rain_freeRunningDropColumns = allColumns;
        rain_copyOfMatrixAtStartOfTransition.reset();
        if (!wasEmpty) {
            // The drops pass over the old picture, and rainFillingStep puts it back behind them
            // from this copy. The copy needs the new transform too, or the same coordinates would
            // name different cells in it and in the grid.
            rain_copyOfMatrixAtStartOfTransition = matrix;
            rain_copyOfMatrixAtStartOfTransition->setTransform(*matrixCurrentTransform);
        }
    } else if (mode12 == Mode::rainEmptying) {
        rain_distribution =
            tz::Bool::coinToss() ? Rain_Distribution::random : Rain_Distribution::gauss;
        // Each column empties from row 0 upward: this map holds the next cell to set falling, and
        // a missing entry means the column has no cells left to start.
        rain_nextUpDropCoordinates.clear();
        for (std::int64_t x = 0; x < phaseSize_.width; ++x)
            rain_nextUpDropCoordinates.emplace(x, tz::MatrixCoordinate(x, 0));
        rain_runningDrops.clear();
        rain_freeRunningDropColumns = allColumns;
    }
    provider->advanceToNextSack();
}

void MatrixAnimator_PatternsInTheRain::animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) {
    if (!matrixCurrentTransform) {
        matrix.setTransform(tz::TransformationMatrix::identity);
        setupNextPhase(matrix);
    }
    matrix.setTransform(*matrixCurrentTransform);
    bool complete = false;
    switch (mode12) {
    case Mode::emptying:
    case Mode::transitioning:
        complete = patternStep(matrix);
        break;
    case Mode::rain_Filling:
        complete = rainFillingStep(matrix, frameNumber);
        break;
    case Mode::rainEmptying:
        complete = rainEmptyingStep(matrix, frameNumber);
        break;
    }
    // The new phase is only prepared here; its first drawing comes with the next call.
    if (complete) {
        ++completedPhases_;
        setupNextPhase(matrix);
    }
}

bool MatrixAnimator_PatternsInTheRain::patternStep(EmojiMatrix& matrix) {
    const std::int64_t total = phaseSize_.width * phaseSize_.height;
    // Reached when the previous step drew the last cell with its final turn. With 8 cells and an
    // epf of 4 the second step ends at 8 and returns false, and the third finishes here without
    // drawing; with 10 cells the third step draws 2 and finishes inside the loop.
    if (currentCoordinateIterator_progressCount == total) {
        matrix.setTransform(tz::TransformationMatrix::identity);
        return true;
    }
    plat::precondition(currentCoordinateIterator.has_value(), "a pattern phase without a pattern");
    for (std::int64_t turn = 0; turn < settings.epf; ++turn) {
        if (currentCoordinateIterator_progressCount >= total) {
            currentCoordinateIterator.reset();
            return true;
        }
        if (const auto coordinate = currentCoordinateIterator->next()) {
            if (mode12 == Mode::emptying)
                matrix.set(*coordinate, std::nullopt);
            else
                matrix.set(*coordinate, recorded(provider->nextEmojiIdentifier()));
            ++currentCoordinateIterator_progressCount;
        }
    }
    return false;
}

MatrixAnimator_PatternsInTheRain::RunningDrop
MatrixAnimator_PatternsInTheRain::newDrop(emojis::EmojiIdentifier eid,
                                          tz::MatrixCoordinate at) const {
    RunningDrop drop{std::move(eid), at, *plat::randomElement(settings.rain.velocities), 0};
    // The velocity counts frames per move, so a larger number is slower: at 3 with offset 0 a drop
    // moves in frames 0, 3 and 6. The random offset spreads drops of equal velocity over different
    // frames.
    if (!settings.rain.synchronous)
        drop.velocityOffset = plat::randomInClosedRange<std::int64_t>(0, 59);
    return drop;
}

// Chooses columns for new drops and takes them out of the free set, so that no column is handed
// out twice; the caller must start a drop there or give the column back. An empty result is
// normal: the chance fails, the random count is 0, the drop limit is reached or no column is free.
std::vector<std::int64_t>
MatrixAnimator_PatternsInTheRain::startDropColumns(const tz::MatrixSize& size) {
    std::vector<std::int64_t> columns;
    if (!tz::Bool::probability_percent(settings.rain.addProbability * 100))
        return columns;
    const auto n = plat::randomInClosedRange<std::int64_t>(0, settings.rain.maxSimultaneousAdds);
    for (std::int64_t turn = 0; turn < n; ++turn) {
        // The columns already picked in this call count toward the limit, because their drops join
        // the running list only after the return. With 9 running, 1 picked and a maximum of 10,
        // the loop stops.
        if (static_cast<std::int64_t>(rain_runningDrops.size() + columns.size()) >=
                settings.rain.maxRunningDrops ||
            rain_freeRunningDropColumns.empty())
            break;
        std::int64_t column = 0;
        if (rain_distribution == Rain_Distribution::gauss) {
            // Draws again until a free column comes up; the check above makes sure that there is
            // one, without which the loop could not end.
            do
                column = tz::Int::random_gauss(2.0, size.width - 1);
            while (!rain_freeRunningDropColumns.contains(column));
        } else if (rain_distribution == Rain_Distribution::firstFree) {
            column = *rain_freeRunningDropColumns.begin();
        } else {
            const auto offset = plat::randomInRange<std::int64_t>(
                0, static_cast<std::int64_t>(rain_freeRunningDropColumns.size()));
            column = *std::next(rain_freeRunningDropColumns.begin(), offset);
        }
        rain_freeRunningDropColumns.erase(column);
        columns.push_back(column);
    }
    return columns;
}

// Drops enter at row 0 and move toward higher rows until the edge or a landed drop stops them, so
// each column piles up back to row 0. The phase ends when no column is free and no drop is
// running.
bool MatrixAnimator_PatternsInTheRain::rainFillingStep(EmojiMatrix& matrix,
                                                       std::int64_t frameNumber) {
    plat::precondition(rain_fillMatrix.has_value(), "a filling rain phase without its fill grid");
    auto& fill = *rain_fillMatrix;
    std::vector<std::size_t> landed;
    for (std::size_t i = 0; i < rain_runningDrops.size(); ++i) {
        RunningDrop& drop = rain_runningDrops[i];
        if ((frameNumber + drop.velocityOffset) % drop.velocity != 0)
            continue;
        const auto target = drop.coordinate.up(1, phaseSize_);
        if (target && !fill.get(*target).value_or(false)) {
            drop.coordinate = *target;
            continue;
        }
        // The landed drop's emoji was drawn in an earlier step and stays in the grid; from here on
        // the cell blocks the drops that follow.
        fill.set(drop.coordinate, true);
        landed.push_back(i);
        // A drop resting in row 0 closes its column for the phase.
        if (drop.coordinate.y != 0)
            rain_freeRunningDropColumns.insert(drop.coordinate.x);
    }
    // Erasing from the back keeps the smaller indices still to come valid.
    for (auto it = landed.rbegin(); it != landed.rend(); ++it)
        rain_runningDrops.erase(rain_runningDrops.begin() + static_cast<std::ptrdiff_t>(*it));

    for (const std::int64_t column : startDropColumns(phaseSize_))
        rain_runningDrops.push_back(
            newDrop(provider->nextEmojiIdentifier(), tz::MatrixCoordinate(column, 0)));

    for (const RunningDrop& drop : rain_runningDrops) {
        matrix.set(drop.coordinate, recorded(drop.eid));
        // A drop leaves the cell behind it as it was before the phase, or empty if the grid
        // started empty. Only one drop runs per column, so this cannot wipe another running one.
        if (drop.coordinate.y > 0) {
            const tz::MatrixCoordinate behind(drop.coordinate.x, drop.coordinate.y - 1);
            matrix.set(behind, rain_copyOfMatrixAtStartOfTransition
                                   ? rain_copyOfMatrixAtStartOfTransition->get(behind)
                                   : std::nullopt);
        }
    }
    if (rain_freeRunningDropColumns.empty() && rain_runningDrops.empty()) {
        rain_copyOfMatrixAtStartOfTransition.reset();
        return true;
    }
    return false;
}

// Lets the picture fall out through row 0, one emoji per column at a time. Since a column starts
// with its lowest row, a later drop falls only through cells already cleared.
bool MatrixAnimator_PatternsInTheRain::rainEmptyingStep(EmojiMatrix& matrix,
                                                        std::int64_t frameNumber) {
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < rain_runningDrops.size(); ++i) {
        RunningDrop& drop = rain_runningDrops[i];
        if ((frameNumber + drop.velocityOffset) % drop.velocity != 0)
            continue;
        matrix.set(drop.coordinate, std::nullopt);
        if (const auto target = drop.coordinate.down(1, phaseSize_)) {
            drop.coordinate = *target;
            matrix.set(*target, recorded(drop.eid));
            continue;
        }
        gone.push_back(i);
        // A column without an entry has started its last cell and stays closed, which is what lets
        // the phase end. In a grid of height 3 the starts are rows 0, 1 and 2, and taking row 2
        // removes the entry.
        if (rain_nextUpDropCoordinates.contains(drop.coordinate.x))
            rain_freeRunningDropColumns.insert(drop.coordinate.x);
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        rain_runningDrops.erase(rain_runningDrops.begin() + static_cast<std::ptrdiff_t>(*it));

    for (const std::int64_t column : startDropColumns(phaseSize_)) {
        const auto entry = rain_nextUpDropCoordinates.find(column);
        plat::precondition(entry != rain_nextUpDropCoordinates.end(),
                           "a free rain column without its next cell");
        const tz::MatrixCoordinate start = entry->second;
        if (start.y + 1 < phaseSize_.height)
            entry->second = tz::MatrixCoordinate(column, start.y + 1);
        else
            rain_nextUpDropCoordinates.erase(entry);
        const auto eid = matrix.get(start);
        if (!eid) {
            // Only a grid that was not full when the phase began has holes; skip them.
            if (rain_nextUpDropCoordinates.contains(column))
                rain_freeRunningDropColumns.insert(column);
            continue;
        }
        const auto shown = recorded(*eid);
        matrix.set(start, shown);
        rain_runningDrops.push_back(newDrop(shown, start));
    }
    return rain_freeRunningDropColumns.empty() && rain_runningDrops.empty();
}

} // namespace floxwyn
