#pragma once
// Things written into a grid at a position: a text laid out letter by letter in a bitmap font,
// or a rectangle's outline. bitmapped() writes a task into a grid of its own size whose other
// cells stay without a value.
//
// Layout: x grows to the right, y downward line by line from (0, 0). Every scalar is a letter
// of the font (a space too); a letter the font lacks is logged and replaced by the font's
// letter 26, or, in a font without one, left out. A text wraps only at a width limit, before a
// letter whose last column would reach it, moving down by that letter's height and the line
// spacing; the trailing letter spacing is not part of the size, which is at least 1 x 1.
//
// Writing a text stacks its lines bottom up: a letter goes to column x and row size.height -
// y - font.height (the first line gets the highest rows); `at` shifts every letter by its
// amount. A rectangle task writes the outline of its rectangle moved by `at`. Cells outside
// the grid are skipped.

#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/MatrixExtensions.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

// bitmapped() and description() for every task.
template <class Task>
class RenderTaskBase {
public:
    tz::Matrix<bool> bitmapped() const {
        const Task& task = static_cast<const Task&>(*this);
        tz::Matrix<bool> matrix(task.size(), std::nullopt);
        task.render(true, matrix, tz::MatrixCoordinate(0, 0));
        return matrix;
    }
    // "RenderTask(size=MatrixSize(11, 7))".
    std::string description() const {
        return "RenderTask(size=" + static_cast<const Task&>(*this).size().description() + ")";
    }
};

template <class T>
concept RenderTask = requires(const T& task, tz::Matrix<int>& into) {
    { task.size() } -> std::convertible_to<tz::MatrixSize>;
    task.render(1, into, tz::MatrixCoordinate(0, 0));
    { task.bitmapped() } -> std::same_as<tz::Matrix<bool>>;
    { task.description() } -> std::convertible_to<std::string>;
};

struct LetterRenderInfo {
    // The letter whose bitmap is drawn (26 for a letter the font lacks).
    std::uint32_t letter;
    tz::MatrixCoordinate coordinate;
    tz::MatrixRect rect;
};

class TextRenderTask : public RenderTaskBase<TextRenderTask> {
public:
    TextRenderTask(tz::MatrixSize size, BitmapFont font, std::vector<LetterRenderInfo> renderInfos)
        : size_(size)
        , font_(std::move(font))
        , renderInfos_(std::move(renderInfos)) {}

    static TextRenderTask from(std::string_view text, const BitmapFont& withFont,
                               std::optional<std::int64_t> limitWidthTo);
    static tz::MatrixSize matrixSize(std::string_view text, const BitmapFont& withFont,
                                     std::optional<std::int64_t> maxWidth);

    const tz::MatrixSize& size() const { return size_; }
    const BitmapFont& font() const { return font_; }
    const std::vector<LetterRenderInfo>& renderInfos() const { return renderInfos_; }

    template <class T>
    void render(const T& element, tz::Matrix<T>& into, const tz::MatrixCoordinate& at) const {
        for (const LetterRenderInfo& info : renderInfos_) {
            const auto found = font_.letters2Bitmaps.find(info.letter);
            if (found == font_.letters2Bitmaps.end())
                continue;
            const std::int64_t row = size_.height - info.coordinate.y - font_.height;
            emojis::draw(into, found->second, tz::MatrixCoordinate(info.coordinate.x, row) + at,
                         element);
        }
    }

private:
    tz::MatrixSize size_;
    BitmapFont font_;
    std::vector<LetterRenderInfo> renderInfos_;
};

class RectRenderTask : public RenderTaskBase<RectRenderTask> {
public:
    explicit RectRenderTask(tz::MatrixRect rect)
        : rect(rect) {}
    static RectRenderTask from(const tz::MatrixRect& rect) { return RectRenderTask(rect); }

    const tz::MatrixSize& size() const { return rect.size(); }

    template <class T>
    void render(const T& element, tz::Matrix<T>& into, const tz::MatrixCoordinate& at) const {
        detail::walkOutline(rect.rectMovedBy(at.x, at.y), [&](const tz::MatrixCoordinate& cell) {
            if (into.containsCoordinate(cell))
                into.set(cell, element);
        });
    }

    tz::MatrixRect rect;
};

} // namespace emojis
