/*
 * Paints a matrix of optional emoji as textured tiles into the easel, redrawing only cells that
 * changed. The tile layout is worked out once, at construction, and sizes both the matrix and the
 * object buffers. The animator sets the matrix up when building finishes, is told of each frame
 * through easel_nextUp, and makes its step in easel_draw. There the matrix is compared with a copy
 * of the one last painted, each differing cell becomes a record in the current flight's buffer,
 * and one instanced draw shows them. That copy must match what the easel holds, so an initial
 * painting discards it.
 */
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"

#include <cstring>
#include <limits>

#include "emojis/feskcode/FeskCodeAssetsSource.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/metal/MTLClearColorFrom.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("MatrixAnimatorCanvasView");
    return logger;
}

// The first image number that no longer fits in the arrays bound for one bundle.
constexpr std::int64_t slicesBound = MatrixAnimatorCanvasView::arraysPerBundle *
                                     emojis::MtlEmojiBrandTextureBundle::slicesPerTexture;
constexpr std::uint32_t keycapMark = 0x20E3;

// Lays tiles out in pixels: a frame of 1440 by 900 points at scale 2 is treated as 2880 by 1800.
// The tile side is not scaled, so it must already be in pixels. The preview uses 20 whatever side
// was asked for.
tz::TileMatrixDescription layOut(const plat::CGRect& frame, plat::CGFloat scale,
                                 CanvasViewType canvasViewType, float emojiHeidth) {
    const double side = canvasViewType == CanvasViewType::screenSaverPreview
                            ? 20.0
                            : static_cast<double>(emojiHeidth);
    return tz::TileMatrixDescription::fromFrameSize(
        plat::CGSize{frame.size.width * scale, frame.size.height * scale}, plat::CGSize{side, side},
        tz::TileMatrixDescription::TilePlacement::centered);
}

// The identifier's image in the bundle: its number when the bundle has a picture for it within
// the arrays the shader binds.
std::optional<std::int16_t> imageNumber(const emojis::EmojiIdentifier& eid,
                                        const emojis::MtlEmojiBrandTextureBundle& bundle,
                                        bool& beyondArrays) {
    const auto number = bundle.emojiNumber(eid);
    // A bundle may number an emoji it has no picture for; that counts as no image. beyondArrays is
    // only ever raised here, so the caller must start it as false.
    if (!number || bundle.eids_missing().contains(eid)) {
        return std::nullopt;
    }
    if (*number >= slicesBound) {
        beyondArrays = true;
        return std::nullopt;
    }
    return number;
}

// Tells keycap emoji such as a boxed digit by their last scalar. The test for emptiness comes
// first because back() on an empty sequence is undefined.
bool isKeycap(const emojis::EmojiIdentifier& eid) {
    return !eid.uint32s().empty() && eid.uint32s().back() == keycapMark;
}

} // namespace

// Tries the brand first (texture number 0), then the fallback (1). If neither has a picture, the
// image keeps its initial values. beyondBrandArrays stays set even when the fallback helps, so the
// caller can still report it.
MatrixAnimatorCanvasView::CellImage
MatrixAnimatorCanvasView::cellImage(const emojis::EmojiIdentifier& eid, const Bundle& brandBundle,
                                    const Bundle& fallbackBundle) {
    CellImage image;
    if (const auto number = imageNumber(eid, *brandBundle, image.beyondBrandArrays)) {
        image.emojiNumber = *number;
        image.textureNumber = 0;
        return image;
    }
    // A missing fallback stops the program only when an emoji actually needs it.
    if (fallbackBundle == nullptr) {
        plat::fatalError("The matrix canvas has no fallback bundle for " + eid.description());
    }
    bool fallbackBeyond = false;
    if (const auto number = imageNumber(eid, *fallbackBundle, fallbackBeyond)) {
        image.emojiNumber = *number;
        image.textureNumber = 1;
    }
    return image;
}

// Works out the layout first and delegates, because the base already needs the number of tiles to
// size its buffers, before this class's members exist.
MatrixAnimatorCanvasView::MatrixAnimatorCanvasView(const plat::CGRect& frame, plat::CGFloat scale,
                                                   CanvasViewType canvasViewType,
                                                   std::string saverCode,
                                                   emojis::EmojiManagers emojiManagers,
                                                   emojis::Brand brand, float emojiHeidth,
                                                   std::shared_ptr<MatrixAnimator> matrixAnimator)
    : MatrixAnimatorCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                               std::move(brand), std::move(matrixAnimator),
                               layOut(frame, scale, canvasViewType, emojiHeidth)) {}

// The buffer length allows one record for each cell: 48 by 30 tiles need 1440 records, so a full
// repaint fits. The timing is read with a null test because the check for a missing animator can
// run only in the body, after the base is built.
MatrixAnimatorCanvasView::MatrixAnimatorCanvasView(
    const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
    const emojis::EmojiManagers& emojiManagers, emojis::Brand brand,
    std::shared_ptr<MatrixAnimator> matrixAnimator, const tz::TileMatrixDescription& tiles)
    : EaselCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                      plat::checkedMultiply<std::size_t>(
                          static_cast<std::size_t>(tiles.matrixSize.count()), sizeof(PerEmojiQuad)),
                      matrixAnimator ? matrixAnimator->timing : SaverTiming::sixtyFps,
                      std::move(brand), nullptr)
    , tileMatrixDescription(tiles)
    , imageRotation(tz::ImageRotation::nune)
    , matrix(tiles.matrixSize, std::nullopt)
    , matrixAnimator(std::move(matrixAnimator))
    , pipelineState(makeEmojiQuad2PipelineState(emojiManagers, "matrix tiles"))
    , feskCodeBrandEmojiTextureBundle_fallback(emojiManagers.metalManager->textureBundle(
          emojis::AnyAssetSource(emojis::FeskCodeAssetsSource(
              emojis::MtlEmojiBrandTextureBundle::EmojiHeidth, "blue")),
          emojis::Brand::FeskCodeBlue(), false)) {
    // The parameter has been moved from by now, so the member is tested.
    if (this->matrixAnimator == nullptr) {
        plat::fatalError("A matrix canvas needs an animator");
    }
}

void MatrixAnimatorCanvasView::didFinishConstruction() {
    EaselCanvasView::didFinishConstruction();
    matrixAnimator->setup(matrix);
}

// Matrix rows count from the opposite edge to tile rows, so y is turned round: with 30 rows, y 0
// becomes row 29 and y 29 becomes row 0.
PerEmojiQuad MatrixAnimatorCanvasView::quad_factory(const tz::MatrixCoordinate& coord,
                                                    tz::ImageRotation rotation,
                                                    std::int16_t emojiNumber,
                                                    std::int64_t textureNumber) const {
    // Checked before the narrowing cast below, which would otherwise change the number silently.
    if (textureNumber < std::numeric_limits<std::int16_t>::min() ||
        textureNumber > std::numeric_limits<std::int16_t>::max()) {
        plat::fatalError("A texture number outside 16 bits: " + std::to_string(textureNumber));
    }
    const auto side = static_cast<float>(tileMatrixDescription.tileSize.width);
    const std::int64_t row = plat::checkedSubtract(
        plat::checkedSubtract<std::int64_t>(tileMatrixDescription.matrixSize.height, 1), coord.y);
    PerEmojiQuad quad;
    quad.viewMatrix = tileQuads::tileMatrix(side, coord.x, row, rotation);
    quad.emojiNumber = emojiNumber;
    quad.textureNumber = static_cast<std::int16_t>(textureNumber);
    return quad;
}

// A record placed like quad_factory's but with the default emoji and texture numbers. Its row must
// be turned round in the same way, or it would land on another cell's tile.
PerEmojiQuad MatrixAnimatorCanvasView::blankRecord(std::int64_t x, std::int64_t y) const {
    PerEmojiQuad quad;
    quad.viewMatrix = tileQuads::tileMatrix(
        static_cast<float>(tileMatrixDescription.tileSize.width), x,
        tileMatrixDescription.matrixSize.height - 1 - y, tz::ImageRotation::nune);
    return quad;
}

// Runs on skipped frames too, whereas animateStep runs only when the easel is painted.
void MatrixAnimatorCanvasView::easel_nextUp(std::int64_t frameNumber, bool) {
    matrixAnimator->nextUp(matrix, frameNumber);
}

// Nothing to do: the tile layout stays as built, and the next painting is initial and writes all
// cells again.
void MatrixAnimatorCanvasView::easel_sizeChanged() {}

void MatrixAnimatorCanvasView::easel_draw(
    const std::shared_ptr<plat::MTLTexture>& into,
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer, std::int64_t frameNumber,
    bool initial) {
    // The animator steps before the comparison, so this painting shows the new state. Any
    // transform it left on the matrix is put back to identity before cells are read and the matrix
    // is copied.
    matrixAnimator->animateStep(matrix, frameNumber);
    matrix.setTransform(tz::TransformationMatrix::identity);
    // The easel is about to be cleared, so cells equal to the old copy must be drawn as well;
    // otherwise they would stay bare.
    if (initial) {
        lastMatrixDrawnToEaselTexture.reset();
    }
    const auto& objectBuffer = objectBuffers[currentFlightIndex];

    auto pass = plat::MTLRenderPassDescriptor::make();
    auto& colour = pass->colorAttachments[0];
    colour.texture = into;
    // Loading keeps the tiles that get no record in this painting.
    colour.loadAction = initial ? plat::MTLLoadAction::clear : plat::MTLLoadAction::load;
    colour.clearColor = MTLClearColor::from(*wombrelSaverBackgroundColor);
    colour.storeAction = plat::MTLStoreAction::store;
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    if (encoder == nullptr) {
        plat::fatalError("The matrix canvas cannot encode its painting");
    }
    encoder->setRenderPipelineState(pipelineState);

    // Chosen once for each painting: without a fixed rotation, the cells changed together share a
    // random one, while tiles painted earlier keep theirs.
    const tz::ImageRotation rotation = imageRotation.value_or(
        plat::randomBool() ? tz::ImageRotation::nune : tz::ImageRotation::flipped);
    // Taken once, so the image numbers in the records and the textures bound below belong to the
    // same bundle.
    const Bundle brandBundle = brandEmojiTextureBundle();
    const auto& fallback = feskCodeBrandEmojiTextureBundle_fallback;
    const auto& size = matrix.size();
    const std::size_t capacity = objectBuffer->length() / sizeof(PerEmojiQuad);
    auto* records = static_cast<std::uint8_t*>(objectBuffer->contents());
    std::size_t count = 0;
    for (std::int64_t y = 0; y < size.height; ++y) {
        for (std::int64_t x = 0; x < size.width; ++x) {
            const tz::MatrixCoordinate at{x, y};
            const auto& cell = matrix.get(at);
            // Only the cell's emoji is compared. A new rotation from the "o" key therefore shows
            // on a tile when its emoji next changes or at an initial painting.
            if (lastMatrixDrawnToEaselTexture && lastMatrixDrawnToEaselTexture->get(at) == cell) {
                continue;
            }
            // Tested before the write, so no record can run past the buffer's end.
            if (count == capacity) {
                plat::fatalError("The matrix canvas's object buffer is full");
            }
            PerEmojiQuad quad = blankRecord(x, y);
            // A cell that became empty keeps its blank record. Leaving it out would let the old
            // emoji stay on the easel.
            if (cell) {
                const CellImage image = cellImage(*cell, brandBundle, fallback);
                // Logged once for each canvas, since the same emoji may turn up in painting after
                // painting.
                if (image.beyondBrandArrays && !loggedBeyondBrandArrays_) {
                    loggedBeyondBrandArrays_ = true;
                    log().error("The brand %{public}s numbers %{public}s past the three arrays "
                                "the tiles read; such emoji are taken as missing",
                                brandBundle->brand().name().c_str(), cell->description().c_str());
                }
                if (!image.isBlank()) {
                    // Keycaps are drawn with the same rotation whatever was chosen for the others.
                    quad = quad_factory(at, isKeycap(*cell) ? tz::ImageRotation::nune : rotation,
                                        image.emojiNumber, image.textureNumber);
                }
            }
            // Records are packed by count and not by cell: three changed cells anywhere fill
            // places 0 to 2.
            std::memcpy(records + count * sizeof(PerEmojiQuad), &quad, sizeof quad);
            ++count;
        }
    }
    lastMatrixDrawnToEaselTexture = matrix;
    recordsOfLastPainting_ = count;

    // When no cell changed, the pass ends without a draw and the easel keeps its contents.
    if (count > 0) {
        // Tells Metal which bytes the processor changed; just the written records, not the whole
        // buffer.
        objectBuffer->didModifyRange(plat::MTLByteRange{0, count * sizeof(PerEmojiQuad)});
        encoder->setVertexBuffer(objectBuffer, 0, 1);
        const auto projection = tileQuads::projection(static_cast<double>(into->width()),
                                                      static_cast<double>(into->height()),
                                                      tileMatrixDescription.origin);
        encoder->setVertexBytes(&projection, sizeof projection, 2);
        // The brand's arrays start at slot 0 and the fallback's at arraysPerBundle, the same order
        // as texture numbers 0 and 1.
        const auto bind = [&](const Bundle& bundle, std::size_t base) {
            const auto& arrays = bundle->metalTextures();
            for (std::size_t i = 0; i < arrays.size() && i < arraysPerBundle; ++i) {
                encoder->setFragmentTexture(arrays[i], base + i);
            }
        };
        bind(brandBundle, 0);
        bind(fallback, arraysPerBundle);
        // Six vertices make a tile's two triangles, with one instance for each record.
        encoder->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 6, count);
    }
    encoder->endEncoding();
    // Moves on once for each painting, wrapping to 0: with three flights the buffers go 0, 1, 2,
    // 0.
    currentFlightIndex = (currentFlightIndex + 1) % framesInFlight;
}

std::vector<std::string> MatrixAnimatorCanvasView::cv_getInfoLabelStrings() const {
    if (!flag_drawRenderingData()) {
        return {};
    }
    return {matrix.size().description()};
}

bool MatrixAnimatorCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    // Asked before the base. If the animator cannot advance, "n" goes on to the base and is
    // reported unused unless the base takes it.
    if (key == CanvasKey::key_n && matrixAnimator->canAdvanceToNextBag()) {
        matrixAnimator->advanceToNextBag();
        return true;
    }
    if (EaselCanvasView::cv_canvasKeyPressed(key)) {
        return true;
    }
    if (key == CanvasKey::key_o) {
        // Without a fixed rotation the first press picks left; later presses step through the
        // rotations. Nothing here returns to the random choice.
        imageRotation = imageRotation ? tz::next(*imageRotation) : tz::ImageRotation::left;
        return true;
    }
    return false;
}

} // namespace floxwyn
