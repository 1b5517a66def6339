#pragma once
// An easel canvas that shows a grid of emoji tiles: a matrix of optional emoji identifiers that
// a grid animator changes step by step. On every painted frame the animator steps, the canvas
// compares the matrix with the one it painted last and paints only the changed cells (every
// cell on an initial painting, emptied cells as blank tiles), as one instanced draw of tile
// records into the easel.
//
// - The grid is laid out once, at creation, in pixels: the frame times the screen's scale cut
//   into square tiles of the emoji height (20 pixels on the preview canvas), centred.
// - Images come from the canvas's brand bundle as it is at the painting ("b" changes it for
//   later paintings; cells painted earlier keep their art until they change), else from the
//   keycap-letter bundle in its blue theme, else the tile is blank. An image the brand bundle
//   lists as missing counts as not there.
// - The shader binds three arrays per bundle, the brand's at 0-2 and the fallback's from 3. A
//   number from 5,625 on counts as missing in its bundle (one error line per canvas), so a
//   brand emoji never reads a fallback array.
// - Keycaps (identifiers ending in U+20E3) are never turned.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saver/canvas/EaselCanvasView.hpp"
#include "saver/metal/PerEmojiQuad.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "tolvane/values/TileMatrixDescription.hpp"

namespace floxwyn {

class MatrixAnimatorCanvasView : public EaselCanvasView {
public:
    using EmojiMatrix = MatrixAnimator::EmojiMatrix;

    // Where a cell's picture comes from; both numbers noImage for a blank tile.
    struct CellImage {
        std::int16_t emojiNumber = PerEmojiQuad::noImage;
        std::int16_t textureNumber = PerEmojiQuad::noImage;
        // The brand bundle numbers the identifier past the arrays the shader binds.
        bool beyondBrandArrays = false;

        bool isBlank() const { return textureNumber == PerEmojiQuad::noImage; }
        friend bool operator==(const CellImage&, const CellImage&) = default;
    };
    static constexpr std::int64_t arraysPerBundle = 3;

    // The brand's image (texture number 0), else the fallback's (1), else blank. A missing
    // fallback bundle stops the program when the brand lacks the identifier.
    static CellImage cellImage(const emojis::EmojiIdentifier& eid, const Bundle& brandBundle,
                               const Bundle& fallbackBundle);

    // scale: the screen's backing scale; emojiHeidth: the tile side in pixels.
    MatrixAnimatorCanvasView(const plat::CGRect& frame, plat::CGFloat scale,
                             CanvasViewType canvasViewType, std::string saverCode,
                             emojis::EmojiManagers emojiManagers, emojis::Brand brand,
                             float emojiHeidth, std::shared_ptr<MatrixAnimator> matrixAnimator);

    // Matrix size, origin and tile size in pixels; fixed at creation.
    const tz::TileMatrixDescription tileMatrixDescription;
    // Of every tile; none means nune or flipped, drawn anew for each painting.
    std::optional<tz::ImageRotation> imageRotation;
    EmojiMatrix matrix;
    std::optional<EmojiMatrix> lastMatrixDrawnToEaselTexture;
    const std::shared_ptr<MatrixAnimator> matrixAnimator;
    // The object buffer of the next painting.
    std::size_t currentFlightIndex = 0;
    const std::shared_ptr<plat::MTLRenderPipelineState> pipelineState;
    const Bundle feskCodeBrandEmojiTextureBundle_fallback;

    // The tile of a grid cell (row 0 at the top), in pixels.
    PerEmojiQuad quad_factory(const tz::MatrixCoordinate& coord, tz::ImageRotation rotation,
                              std::int16_t emojiNumber, std::int64_t textureNumber) const;

    // Records the last painting wrote (and drew, when above 0).
    std::size_t recordsOfLastPainting() const { return recordsOfLastPainting_; }

    // With rendering data on, the matrix size alone.
    std::vector<std::string> cv_getInfoLabelStrings() const override;
    // "n" goes to the animator while it can change bags; "o" turns every tile one step.
    bool cv_canvasKeyPressed(CanvasKey key) override;
    // The grid stays as laid out at creation.
    void easel_sizeChanged() override;
    void easel_nextUp(std::int64_t frameNumber, bool initial) override;
    void easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                    std::int64_t frameNumber, bool initial) override;

protected:
    void didFinishConstruction() override;

private:
    MatrixAnimatorCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                             std::string saverCode, const emojis::EmojiManagers& emojiManagers,
                             emojis::Brand brand, std::shared_ptr<MatrixAnimator> matrixAnimator,
                             const tz::TileMatrixDescription& tiles);

    PerEmojiQuad blankRecord(std::int64_t x, std::int64_t y) const;

    std::size_t recordsOfLastPainting_ = 0;
    bool loggedBeyondBrandArrays_ = false;
};

} // namespace floxwyn
