/*
 * Plays many small emoji scripts at once on one grid, each holding a single cell. On a frame where
 * a drama is due, animateStep() lets it run its commands up to the next emoji or wait, then
 * removes it if it has finished or paints it at its current cell. The grid doubles as the record
 * of occupied cells, so dramas handled earlier in a frame block those handled later. New dramas
 * are drawn by weight, the short ones more often, and start in a random empty cell.
 */
#include "saver/savers/drama/MatrixAnimator_Drama.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/values/RandomDraws.hpp"
#include "tolvane/values/SortedSearches.hpp"

namespace floxwyn {
namespace {

using Direction = tz::MatrixCoordinate::Direction;
using Command = emojis::EmojiDrama::Command;

Direction randomDirection() {
    return *plat::randomElement(tz::MatrixCoordinate::allDirections);
}

// Clockwise runs up, right, down, left and back to up, so four turns in one sense restore the
// direction.
Direction turned(Direction direction, bool clockwise) {
    switch (direction) {
    case Direction::up:
        return clockwise ? Direction::right : Direction::left;
    case Direction::right:
        return clockwise ? Direction::down : Direction::up;
    case Direction::down:
        return clockwise ? Direction::left : Direction::right;
    case Direction::left:
        return clockwise ? Direction::up : Direction::down;
    }
    return direction;
}

// Skips commands and empty lists. A drama without any emoji stops the program, so a running drama
// has something to paint from the start.
const emojis::Emoji& firstEmoji(const std::vector<emojis::EmojiDrama::Actor>& actors,
                                const emojis::EmojiDrama& drama) {
    for (const auto& actor : actors) {
        if (const auto* emoji = actor.emoji())
            return *emoji;
        if (const auto* list = actor.emojis(); list && !list->empty())
            return list->front();
    }
    plat::fatalError("the drama \"" + drama.code.rawValue + "\" has no emoji actor");
}

} // namespace

// Shuffling touches the separate list of actors; the drama's own list keeps its order.
RunningDrama::RunningDrama(const emojis::EmojiDrama& original, tz::MatrixCoordinate coordinate)
    : drama(original.singularized())
    , dramaActors(drama.actors)
    , coordinate(coordinate)
    , currentEmoji(firstEmoji(drama.actors, drama))
    , averageNumberOfRepetitions(drama.averageNumberOfRepetitions)
    , uniqueId(tz::Int::random()) {
    if (drama.randomizeActors)
        plat::shuffle(dramaActors);
    // A shuffle may put a command first: the drama starts with its first emoji.
    currentEmoji = firstEmoji(dramaActors, drama);
}

// The index is empty until the first call. With three actors the calls give 0, 1, 2, 0, and the
// fourth marks the first full round and adds one to the distance.
void RunningDrama::advance() {
    if (!index) {
        index = 0;
        return;
    }
    *index += 1;
    if (*index == static_cast<std::int64_t>(dramaActors.size())) {
        index = 0;
        animatedAtLeastOnce = true;
        distance += 1;
    }
}

// Does nothing when the target is absent, outside the grid or occupied. Otherwise it clears the
// old cell but leaves the new one unpainted; animateStep() paints it before the next drama has its
// turn.
void RunningDrama::moveTo(std::optional<tz::MatrixCoordinate> target,
                          MatrixAnimator::EmojiMatrix& grid) {
    if (!target || !grid.containsCoordinate(*target) || grid.get(*target))
        return;
    grid.set(coordinate, std::nullopt);
    coordinate = *target;
}

// Returns true for a move, even a blocked one, which tells animateDrama() to go on with the next
// actor. An emoji or a wait returns false and ends the turn.
bool RunningDrama::play(const emojis::EmojiDrama::Actor& actor, MatrixAnimator::EmojiMatrix& grid) {
    if (const auto* emoji = actor.emoji()) {
        // With random skin tones the tone is drawn anew each time the actor comes up.
        currentEmoji =
            drama.randomizeSkinTones ? emoji->ifContainsSkinTone_randomizedSkinTone() : *emoji;
        return false;
    }
    if (const auto* list = actor.emojis()) {
        // singularized leaves none; a list counts as its first emoji.
        currentEmoji = list->front();
        return false;
    }
    const Command command = *actor.command();
    const auto size = grid.size();
    const auto neighbour = [&](std::int64_t dx,
                               std::int64_t dy) -> std::optional<tz::MatrixCoordinate> {
        // Rows count downwards, so moving up subtracts from y.
        const tz::MatrixCoordinate target(coordinate.x + dx, coordinate.y + dy);
        if (!size.contains(target))
            return std::nullopt;
        return target;
    };
    switch (command) {
    case Command::wait:
        return false;
    case Command::moveLeft:
    case Command::moveRight:
    case Command::moveUp:
    case Command::moveDown: {
        const auto target = command == Command::moveLeft    ? neighbour(-1, 0)
                            : command == Command::moveRight ? neighbour(1, 0)
                            : command == Command::moveUp    ? neighbour(0, -1)
                                                            : neighbour(0, 1);
        // Without a repetition count isFinished() needs no chance draw, so the drama ends when
        // next found at index 0 after a full round. An occupied neighbour is still a target and
        // does not count as leaving the screen.
        if (!target && drama.finishWhenMovedOffOfScreen)
            averageNumberOfRepetitions.reset();
        moveTo(target, grid);
        return true;
    }
    case Command::moveToRandomDirection_Keeping:
        // The direction is kept between moves, with a chance of 1 in 300 for a new draw at each
        // one.
        if (!currentDirection || tz::Bool::probabilityOneTo(300))
            currentDirection = randomDirection();
        moveTo(coordinate.coordinateTo(*currentDirection, 1, size), grid);
        return true;
    case Command::moveClockwise:
    case Command::moveCounterClockwise: {
        if (!currentDirection)
            currentDirection = randomDirection();
        Direction direction = *currentDirection;
        // Tries the current direction first, then turns until a free cell is found, and remembers
        // the direction that worked. Heading up with up and right taken, a clockwise drama goes
        // down. If all four are blocked, both cell and direction stay.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const auto target = coordinate.coordinateTo(direction, 1, size);
            if (target && !grid.get(*target)) {
                moveTo(target, grid);
                currentDirection = direction;
                break;
            }
            direction = turned(direction, command == Command::moveClockwise);
        }
        return true;
    }
    }
    return false;
}

// Moves take no time of their own: for the actors A, moveRight, B, the first turn shows A and the
// second moves and shows B. The bound of one round stops the loop even if no actor ends the turn.
void RunningDrama::animateDrama(MatrixAnimator::EmojiMatrix& grid) {
    for (std::size_t played = 0; played < dramaActors.size(); ++played) {
        advance();
        if (!play(dramaActors[static_cast<std::size_t>(*index)], grid))
            return;
    }
}

// Tested after a turn, when index 0 means a new round has begun. A count of 5 gives a chance of 1
// in 5 at each such test, hence about five tests on average; no count ends the drama at the first.
bool RunningDrama::isFinished() const {
    if (index != 0 || !animatedAtLeastOnce)
        return false;
    return !averageNumberOfRepetitions || tz::Bool::probabilityOneTo(*averageNumberOfRepetitions);
}

MatrixAnimator_Drama::MatrixAnimator_Drama(emojis::EmojiManagers emojiManagers,
                                           std::vector<emojis::EmojiDrama> dramasToPlay,
                                           Settings settings)
    : MatrixAnimator(std::move(emojiManagers), SaverTiming::sixtyFps)
    , settings(settings)
    , dramas(std::move(dramasToPlay)) {
    plat::precondition(!dramas.empty(), "the drama saver needs at least one drama");
    // The rate divides the frame number in animateStep(), so zero must be refused.
    plat::precondition(settings.addRate >= 1, "the drama saver's add rate must be at least 1");
    std::vector<double> lengths;
    double total = 0;
    for (const auto& drama : dramas) {
        const double length = static_cast<double>(drama.countEmojiActors()) *
                              drama.durationPerEmojiInTicks() *
                              static_cast<double>(drama.averageNumberOfRepetitions.value_or(1));
        // Without emoji actors or repetitions a drama has no length; it counts as one tick.
        lengths.push_back(length > 0 ? length : 1);
        total += lengths.back();
    }
    double sum = 0;
    for (std::size_t i = 0; i < dramas.size(); ++i) {
        // The weight is inverse to the length. Lengths 100 and 300 with span factor 1 give 400 /
        // 100 = 4 and 400 / 300 = 1.33, cumulated 4 and 5.33, so the short drama is drawn three
        // times as often. Cutting negative weights to 0 keeps the sums ascending, as the search in
        // _provideDrama() requires.
        sum += std::max(total / lengths[i] * dramas[i].spanFactor, 0.0);
        cumulatedWeightDoubles.push_back(sum);
        weightedEntries.push_back({lengths[i], sum, dramas[i].code.rawValue});
    }
    currentCumWeight = sum;
}

// Finds the drama whose stretch of the cumulated weights holds the random number: with sums 4 and
// 5.33, a draw of 4.5 lands on index 1. The closed range includes the upper end, so the index is
// capped at the last drama. If no weight is positive, the first drama is taken.
const emojis::EmojiDrama& MatrixAnimator_Drama::_provideDrama() const {
    if (!(currentCumWeight > 0))
        return dramas.front();
    const double r = plat::randomInClosedRange<double>(0, currentCumWeight);
    const auto index = tz::insertionIndexFor(cumulatedWeightDoubles, r, std::less<double>());
    return dramas[std::min(static_cast<std::size_t>(index), dramas.size() - 1)];
}

// Prefers the identifier of the database's entry and uses the emoji's own when there is no
// database or no entry.
emojis::EmojiIdentifier MatrixAnimator_Drama::recorded(const emojis::Emoji& emoji) const {
    if (emojiManagers.eim)
        if (const auto info = (*emojiManagers.eim)[emoji])
            return info->emoji().eid();
    return emoji.eid();
}

void MatrixAnimator_Drama::animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) {
    std::vector<std::size_t> finished;
    for (std::size_t i = 0; i < runningDramas.size(); ++i) {
        RunningDrama& running = runningDramas[i];
        // The offset shifts the beat: with a duration of 30 and an offset of 10 the drama is due
        // at frames 20, 50 and 80. Between beats it is just painted again.
        if ((frameNumber + running.timerOffset) % running.drama.durationPerEmojiInTicks() == 0) {
            running.animateDrama(matrix);
            if (running.isFinished()) {
                finished.push_back(i);
                matrix.set(running.coordinate, std::nullopt);
                // Skips the painting below, which would put the emoji back into the cell just
                // cleared.
                continue;
            }
        }
        matrix.set(running.coordinate, recorded(running.currentEmoji));
    }
    // The indexes were collected in ascending order; erasing from the back keeps the remaining
    // ones valid.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it)
        runningDramas.erase(runningDramas.begin() + static_cast<std::ptrdiff_t>(*it));

    // At most one drama is added per frame, and only on multiples of the rate: 60 allows frames 0,
    // 60 and 120. The count is taken after the removals, so a drama that ended in this frame has
    // already freed its place.
    if (frameNumber % settings.addRate != 0 ||
        static_cast<std::int64_t>(runningDramas.size()) >= settings.maximumDramasSimultaneously ||
        matrix.isFull())
        return;
    const auto cell = matrix.randomEmptyCoordinate();
    if (!cell)
        return;
    RunningDrama running(_provideDrama(), *cell);
    // Random offsets keep dramas of equal duration from all changing on the same frame.
    if (!settings.synchronous)
        running.timerOffset =
            plat::randomInClosedRange<std::int64_t>(0, running.drama.durationPerEmojiInTicks());
    // Painted at once, so that no other drama moves into its cell meanwhile.
    matrix.set(running.coordinate, recorded(running.currentEmoji));
    runningDramas.push_back(std::move(running));
}

} // namespace floxwyn
