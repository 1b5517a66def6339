#pragma once
// Step-wise drawing on a grid: a command draws totalCount items, and its driver asks it for the
// items of consecutive index ranges (0..<a, a..<b, ...), a few per frame, so the picture
// unfolds over time. Writing a cell goes through the grid's cell access, which keeps its fill
// count. setup runs once before the first draw, with the grid as it is then.
//
// A range is half-open and starts at or after 0; a command that indexes an array stops the
// program for a range reaching past it. Cells outside the grid are skipped by the lines and
// the filled rectangles and still count as drawn; the stroked rectangle must lie inside.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Fatal.hpp"
#include "saver/SaverLog.hpp"
#include "tolvane/values/CoordinateIterator.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"
#include "tolvane/values/Range.hpp"

namespace floxwyn {

using MatrixDrawingRange = tz::Range<std::int64_t>;

template <class T>
class MatrixDrawingCommand {
public:
    using Grid = tz::Matrix<T>;

    explicit MatrixDrawingCommand(std::int64_t totalCount)
        : totalCount(totalCount) {}
    virtual ~MatrixDrawingCommand() = default;
    MatrixDrawingCommand(const MatrixDrawingCommand&) = delete;
    MatrixDrawingCommand& operator=(const MatrixDrawingCommand&) = delete;

    const std::int64_t totalCount;
    // The driver ends the command early once the grid is full, or empty.
    bool flag_endingWhenMatrixIsFull = true;
    bool flag_endingWhenMatrixIsEmpty = true;

    virtual void setup(Grid& matrix) { (void)matrix; }
    virtual void draw(Grid& on, const MatrixDrawingRange& range) {
        (void)on;
        (void)range;
        plat::fatalError("MatrixDrawingCommand: Abstract method");
    }

protected:
    // A range over the indices of an array of `count` elements.
    static void requireWithin(const MatrixDrawingRange& range, std::size_t count,
                              const char* command) {
        if (range.lower < 0 || range.upper > static_cast<std::int64_t>(count))
            plat::fatalError(std::string(command) + ": range " + range.description() +
                             " reaches past its " + std::to_string(count) + " elements");
    }
    static void writeIfInside(Grid& on, const std::optional<tz::MatrixCoordinate>& cell,
                              const std::optional<T>& value) {
        if (cell && on.containsCoordinate(*cell))
            on.set(*cell, value);
    }
};

template <class T>
using MatrixDrawingCommandRef = std::shared_ptr<MatrixDrawingCommand<T>>;

// Pixel i: its content at its coordinate.
template <class T>
class MatrixDrawingCommand_Pixels final : public MatrixDrawingCommand<T> {
public:
    explicit MatrixDrawingCommand_Pixels(std::vector<tz::MatrixPixel<T>> pixels)
        : MatrixDrawingCommand<T>(static_cast<std::int64_t>(pixels.size()))
        , pixels(std::move(pixels)) {}

    const std::vector<tz::MatrixPixel<T>> pixels;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        this->requireWithin(range, pixels.size(), "MatrixDrawingCommand_Pixels");
        for (std::int64_t i = range.lower; i < range.upper; ++i) {
            const auto& pixel = pixels[static_cast<std::size_t>(i)];
            on.set(pixel.coordinate, pixel.content);
        }
    }
};

// content at coordinate i.
template <class T>
class MatrixDrawingCommand_CoordinatesAndContent final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_CoordinatesAndContent(std::vector<tz::MatrixCoordinate> coordinates,
                                               T content)
        : MatrixDrawingCommand<T>(static_cast<std::int64_t>(coordinates.size()))
        , coordinates(std::move(coordinates))
        , content(std::move(content)) {}

    const std::vector<tz::MatrixCoordinate> coordinates;
    const T content;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        this->requireWithin(range, coordinates.size(),
                            "MatrixDrawingCommand_CoordinatesAndContent");
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            on.set(coordinates[static_cast<std::size_t>(i)], content);
    }
};

// Element i at the cell i steps from the origin in the direction.
template <class T>
class MatrixDrawingCommand_Line final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_Line(tz::MatrixCoordinate origin,
                              tz::MatrixCoordinate::Direction direction, std::vector<T> with)
        : MatrixDrawingCommand<T>(static_cast<std::int64_t>(with.size()))
        , origin(origin)
        , elements(std::move(with))
        , direction(direction) {}

    const tz::MatrixCoordinate origin;
    const std::vector<T> elements;
    const tz::MatrixCoordinate::Direction direction;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        this->requireWithin(range, elements.size(), "MatrixDrawingCommand_Line");
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            this->writeIfInside(on, origin.coordinateTo(direction, i, on.size()),
                                elements[static_cast<std::size_t>(i)]);
    }
};

// One element, or none to empty the cells, along `length` cells from the origin.
template <class T>
class MatrixDrawingCommand_Line_SingleElement final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_Line_SingleElement(tz::MatrixCoordinate origin,
                                            tz::MatrixCoordinate::Direction direction,
                                            std::optional<T> with, std::int64_t length)
        : MatrixDrawingCommand<T>(length)
        , origin(origin)
        , element(std::move(with))
        , length(length)
        , direction(direction) {}

    const tz::MatrixCoordinate origin;
    const std::optional<T> element;
    const std::int64_t length;
    const tz::MatrixCoordinate::Direction direction;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            this->writeIfInside(on, origin.coordinateTo(direction, i, on.size()), element);
    }
};

// The element over the rectangle, row by row.
template <class T>
class MatrixDrawingCommand_FillRect final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_FillRect(tz::MatrixRect rect, T with)
        : MatrixDrawingCommand<T>(rect.size().count())
        , rect(std::move(rect))
        , element(std::move(with)) {}

    const tz::MatrixRect rect;
    const T element;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            this->writeIfInside(on, rect.size().coordinateForIndex(i) + rect.topLeft(), element);
    }
};

// Element i at the i-th cell of the rectangle, row by row, while both last.
template <class T>
class MatrixDrawingCommand_FillRectArray final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_FillRectArray(tz::MatrixRect rect, std::vector<T> with)
        : MatrixDrawingCommand<T>(
              std::min(static_cast<std::int64_t>(with.size()), rect.size().count()))
        , rect(std::move(rect))
        , elements(std::move(with)) {}

    const tz::MatrixRect rect;
    const std::vector<T> elements;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        this->requireWithin(range, static_cast<std::size_t>(this->totalCount),
                            "MatrixDrawingCommand_FillRectArray");
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            this->writeIfInside(on, rect.size().coordinateForIndex(i) + rect.topLeft(),
                                elements[static_cast<std::size_t>(i)]);
    }
};

// The element along the outline: top row, right column, bottom row, left column.
template <class T>
class MatrixDrawingCommand_StrokeRect final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_StrokeRect(tz::MatrixRect rect, T with)
        : MatrixDrawingCommand<T>(rect.size().countStrokedRect())
        , rect(std::move(rect))
        , element(std::move(with)) {}

    const tz::MatrixRect rect;
    const T element;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        for (std::int64_t i = range.lower; i < range.upper; ++i)
            on.set(rect.size().coordinateForStrokedRectIndex(i) + rect.topLeft(), element);
    }
};

// Each call writes the element once at a random cell, however long the range.
template <class T>
class MatrixDrawingCommand_Random final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_Random(std::int64_t totalCount, T with)
        : MatrixDrawingCommand<T>(totalCount)
        , element(std::move(with)) {}

    const T element;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        if (range.isEmpty())
            return;
        on.set(on.randomCoordinate(), element);
    }
};

// The elements, `multiplier` times over, each at a random empty cell. A full grid ends the
// range with one log line.
template <class T>
class MatrixDrawingCommand_Random_Array final : public MatrixDrawingCommand<T> {
public:
    MatrixDrawingCommand_Random_Array(std::vector<T> with, std::int64_t multiplier,
                                      bool overdrawing)
        : MatrixDrawingCommand<T>(
              plat::checkedMultiply(static_cast<std::int64_t>(with.size()), multiplier))
        , elements(std::move(with))
        , overdrawing(overdrawing)
        , multiplier(multiplier) {}

    const std::vector<T> elements;
    // Kept with the command; drawing never overdraws.
    const bool overdrawing;
    const std::int64_t multiplier;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        for (std::int64_t i = range.lower; i < range.upper; ++i) {
            if (on.isFull()) {
                logger().info("matrix is full: range=%{public}s, i=%ld",
                              range.description().c_str(), static_cast<long>(i));
                return;
            }
            const auto cell = on.randomEmptyCoordinate();
            plat::precondition(!elements.empty(),
                               "MatrixDrawingCommand_Random_Array has no elements");
            if (cell && on.containsCoordinate(*cell))
                on.set(*cell, elements[static_cast<std::size_t>(
                                  i % static_cast<std::int64_t>(elements.size()))]);
        }
    }

private:
    static const plat::Logger& logger() {
        static const plat::Logger log = saverLogger("MatrixDrawingCommand_Random_Array");
        return log;
    }
};

// Empties the filled cells along a clockwise spiral from the top left, one per item; only the
// range's length counts.
template <class T>
class MatrixDrawingCommand_Clear final : public MatrixDrawingCommand<T> {
public:
    using MatrixDrawingCommand<T>::MatrixDrawingCommand;

    // Coordinates taken from the spiral so far, less one.
    std::int64_t index = -1;
    std::optional<tz::CoordinateIterator> matrixCoordinateIterator;

    void setup(typename MatrixDrawingCommand<T>::Grid& matrix) override {
        index = -1;
        matrixCoordinateIterator = matrix.size().coordinateIterator_spiral(false);
    }

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        if (!matrixCoordinateIterator)
            plat::fatalError("MatrixDrawingCommand_Clear: draw before setup");
        const std::int64_t n = range.upper - range.lower;
        if (n == 0 || on.isEmpty())
            return;
        for (std::int64_t pass = 0; pass < n; ++pass) {
            if (on.isEmpty())
                return;
            for (;;) {
                const auto cell = matrixCoordinateIterator->next();
                if (!cell)
                    return;
                ++index;
                if (on.get(*cell)) {
                    on.set(*cell, std::nullopt);
                    break;
                }
            }
        }
    }
};

// Only takes time.
template <class T>
class MatrixDrawingCommand_Wait final : public MatrixDrawingCommand<T> {
public:
    using MatrixDrawingCommand<T>::MatrixDrawingCommand;

    void draw(typename MatrixDrawingCommand<T>::Grid& on,
              const MatrixDrawingRange& range) override {
        (void)on;
        (void)range;
    }
};

} // namespace floxwyn
