#pragma once
// What paints emoji into the cells of a tile matrix, one cell at a time, and the context every
// painter carries. Row 0 of the grid is where the painter puts it: the CoreGraphics renderer
// uses TileMatrixDescription::rect unchanged (row 0 at the top).
//
// The operations below the five requirements are built on them alone and are not virtual.
// An implementation that overrides fill(CGRect, colour) adds `using EmojiRenderer::fill;` so
// that the cell-rectangle overloads stay visible through it.
//
// Coordinates outside the grid are handed to the requirements unchanged; what happens to them
// is the implementation's rule. A cell rectangle without columns or rows paints nothing, and a
// letter-bitmap cell without a value counts as unset.

#include "emojis/database/Emoji.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Geometry.hpp"
#include "tolvane/values/ImageRotation.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/TileMatrixDescription.hpp"

#include <cstdint>
#include <optional>

namespace emojis {

// The board's turn, carried with the context; no painter of the library consults it.
enum class EmojiRotation : std::uint8_t {
    none,
    left,
    leftLeft,
    right,
    flipped,
    flippedLeft,
    flippedLeftLeft,
    flippedRight,
};

class EmojiRendererContext {
public:
    EmojiRendererContext(plat::CGSize canvasSize, plat::CGFloat scale,
                         tz::TileMatrixDescription tileMatrixDescription, BitmapFont niceFont,
                         plat::NSColorRef boardColor, EmojiRotation rotation)
        : canvasSize(canvasSize)
        , tileMatrixDescription(tileMatrixDescription)
        , niceFont(std::move(niceFont))
        , boardColor(std::move(boardColor))
        , rotation(rotation)
        , scale_(scale) {}

    // The canvas's size in points.
    plat::CGSize canvasSize;
    // The backing scale of the canvas's screen, fixed for the context's life.
    plat::CGFloat scale() const { return scale_; }
    tz::TileMatrixDescription tileMatrixDescription;
    // The bitmap font offered to render scripts for lettering.
    BitmapFont niceFont;
    // An empty cell's colour; clearing a cell paints it.
    plat::NSColorRef boardColor;
    EmojiRotation rotation;

private:
    plat::CGFloat scale_;
};

class EmojiRenderer {
public:
    virtual ~EmojiRenderer() = default;

    // The context in use; a new one is given as a whole.
    virtual const EmojiRendererContext& emojiRendererContext() const = 0;
    virtual void setEmojiRendererContext(EmojiRendererContext context) = 0;
    // The emoji's picture over whatever the cell shows.
    virtual void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at) = 0;
    virtual void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at,
                           tz::ImageRotation rotation) = 0;
    // A rectangle of the view, in points.
    virtual void fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) = 0;
    virtual void fillPixel(const plat::NSColorRef& color, const tz::MatrixCoordinate& at) = 0;

    // The cell in the board colour of the context current at the call.
    void clearPixel(const tz::MatrixCoordinate& at);
    // The emoji on the board colour: nothing of what the cell showed before stays.
    void drawPixelCb(const Emoji& emoji, const tz::MatrixCoordinate& at);
    void drawPixelCb(const Emoji& emoji, const tz::MatrixCoordinate& at,
                     tz::ImageRotation rotation);
    // The view rectangle that covers exactly the rectangle's cells.
    void fill(const tz::MatrixRect& rect, const plat::NSColorRef& withColor);
    // Every cell, column by column; with clearBackground one board-colour fill first.
    void fill(const tz::MatrixRect& rect, const Emoji& withEmoji, bool clearBackground);
    // The outline: top row, left column, bottom row, right column (corners twice). A single
    // cell is always cleared first; other cells only with clearBackground.
    void draw(const tz::MatrixRect& rect, const Emoji& withEmoji, bool clearBackground);
    // Set cells get withEmoji, unset cells backgroundEmoji when given (else they are left), both
    // on the board colour; the bitmap's (0, 0) goes to `at`.
    void draw(const tz::Matrix<bool>& letterBitmap, const tz::MatrixCoordinate& at,
              const Emoji& withEmoji, const std::optional<Emoji>& backgroundEmoji);

private:
    void paintOutlineCell(const tz::MatrixCoordinate& at, const Emoji& emoji, bool clear);
};

} // namespace emojis
