/*
 * Turns a render script's calls into quad records and paints them into the easel. easel_draw opens
 * the pass, sets the pipeline, projection and textures, and keeps the encoder in a member while
 * the script runs. Meanwhile drawPixel, fill and fillPixel build records and hand them to encode,
 * which only collects them; drawWaitingQuads sends them before the pass ends. The encoder member
 * doubles as the sign that a painting is on, so it must be set before the first script call and
 * emptied after the last. Matrices are built relative to the grid's origin, which the projection
 * accounts for.
 */
#include "saver/canvas/RenderScriptCanvasView.hpp"

#include <limits>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/metal/MTLClearColorFrom.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"

namespace floxwyn {

namespace {

// Every painted frame, as the scripts count their steps in frames at 60 a second.
const SaverTiming renderScriptTiming(60, 1);

} // namespace

// Metal wants the pipeline's colour format to match the texture it draws into, so an easel of
// another pixel format needs a change here too.
std::shared_ptr<plat::MTLRenderPipelineState>
makeEmojiQuad2PipelineState(const emojis::EmojiManagers& emojiManagers, const char* label) {
    const auto& config = emojiManagers.metalManager->config();
    plat::MTLRenderPipelineDescriptor descriptor;
    descriptor.label = label;
    descriptor.vertexFunction = config.library->makeFunction("v_emojiQuad2");
    descriptor.fragmentFunction = config.library->makeFunction("f_emojiQuad");
    descriptor.colorAttachments[0].pixelFormat = plat::MTLPixelFormat::bgra8Unorm;
    try {
        return config.device->makeRenderPipelineState(descriptor);
    } catch (const plat::MTLRenderPipelineError& error) {
        plat::fatalError(std::string("The emoji tiles' pipeline cannot be made: ") + error.what());
    }
}

RenderScriptCanvasView::RenderScriptCanvasView(
    const plat::CGRect& frame, CanvasViewType canvasViewType, std::string saverCode,
    emojis::EmojiManagers emojiManagers, const SaverSettingsLinesData&,
    std::shared_ptr<RenderScriptCanvasView_Script> renderScript,
    emojis::EmojiRendererContext rendererContext, emojis::Brand brand)
    : EaselCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers, std::nullopt,
                      renderScriptTiming, std::move(brand), nullptr)
    , renderScript(std::move(renderScript))
    , pipelineState(makeEmojiQuad2PipelineState(emojiManagers, "render-script tiles"))
    , emojiRendererContext_(std::move(rendererContext)) {
    // Tests the member, since the parameter of the same name has been moved from and is empty by
    // now.
    if (this->renderScript == nullptr) {
        plat::fatalError("A render-script canvas needs a script");
    }
}

// The script gets the canvas here and not in the constructor, because a shared pointer to the
// canvas is needed and none exists until construction is over.
void RenderScriptCanvasView::didFinishConstruction() {
    EaselCanvasView::didFinishConstruction();
    renderScript->setup(std::static_pointer_cast<RenderScriptCanvasView>(sharedView()));
}

PerEmojiQuad RenderScriptCanvasView::quad_factory(const tz::MatrixCoordinate& coord,
                                                  tz::ImageRotation rotation,
                                                  std::int16_t emojiNumber,
                                                  std::int64_t textureNumber) const {
    // Tested before the cast below, which would wrap: 40000 would become -25536 and name another
    // texture.
    if (textureNumber < std::numeric_limits<std::int16_t>::min() ||
        textureNumber > std::numeric_limits<std::int16_t>::max()) {
        plat::fatalError("A texture number outside 16 bits: " + std::to_string(textureNumber));
    }
    const auto& tiles = emojiRendererContext_.tileMatrixDescription;
    const auto side = static_cast<float>(tiles.tileSize.width);
    // Turns the row over, as the script counts from the top and the matrix from the bottom: with
    // 10 rows, y 0 becomes row 9 and y 9 becomes row 0.
    const std::int64_t row = plat::checkedSubtract(
        plat::checkedSubtract<std::int64_t>(tiles.matrixSize.height, 1), coord.y);
    PerEmojiQuad quad;
    quad.viewMatrix = tileQuads::tileMatrix(side, coord.x, row, rotation);
    quad.emojiNumber = emojiNumber;
    quad.textureNumber = static_cast<std::int16_t>(textureNumber);
    return quad;
}

PerEmojiQuad RenderScriptCanvasView::quad_factory_fill(const plat::CGRect& rect,
                                                       const plat::NSColorRef& color) const {
    // The bottom edge of the rectangle, measured from the canvas's bottom. On a canvas 600 high, a
    // rectangle at y 100 with height 50 gives 450; with a grid origin at y 20, the matrix then
    // moves it to 430.
    const double y = emojiRendererContext_.canvasSize.height - rect.size.height - rect.origin.y;
    const auto& o = emojiRendererContext_.tileMatrixDescription.origin;
    PerEmojiQuad quad;
    quad.viewMatrix = tileQuads::translationMatrix(static_cast<float>(rect.origin.x - o.x),
                                                   static_cast<float>(y - o.y)) *
                      tileQuads::scaleMatrix(static_cast<float>(rect.size.width),
                                             static_cast<float>(rect.size.height));
    const auto rgba = tz::rgba(*color);
    quad.backgroundColor = {static_cast<float>(rgba.r), static_cast<float>(rgba.g),
                            static_cast<float>(rgba.b), static_cast<float>(rgba.a)};
    return quad;
}

// Issues no Metal command. The test comes before the push, so that a stray quad cannot wait in the
// list and turn up in the next painting. The call text completes the message, as in "asked to fill
// a rectangle outside its painting".
void RenderScriptCanvasView::encode(const PerEmojiQuad& quad, const char* call) {
    if (emojiRendererContextTheEncoder_ == nullptr) {
        plat::fatalError(std::string("The render-script canvas was asked to ") + call +
                         " outside its painting");
    }
    waitingQuads_.push_back(quad);
}

void RenderScriptCanvasView::drawWaitingQuads() {
    // A script step may paint nothing, and then no empty draw is issued.
    if (waitingQuads_.empty()) {
        return;
    }
    emojiRendererContextTheEncoder_->setVertexBytes(waitingQuads_.data(),
                                                    waitingQuads_.size() * sizeof(PerEmojiQuad), 1);
    // Six vertices make the two triangles of one quad, and the instance count is the number of
    // records: 100 records are drawn as 100 instances of 6 vertices. Instances keep the list's
    // order, so a later quad lies over an earlier one.
    emojiRendererContextTheEncoder_->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 6,
                                                    waitingQuads_.size());
    waitingQuads_.clear();
}

void RenderScriptCanvasView::drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at) {
    drawPixel(emoji, at, tz::ImageRotation::nune);
}

void RenderScriptCanvasView::drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at,
                                       tz::ImageRotation rotation) {
    // encode makes this test too, but a cell outside the grid returns before reaching it. Testing
    // first stops a mistimed call wherever its cell lies.
    if (emojiRendererContextTheEncoder_ == nullptr) {
        plat::fatalError("The render-script canvas was asked to draw a pixel outside its painting");
    }
    if (!emojiRendererContext_.tileMatrixDescription.matrixSize.contains(at)) {
        return;
    }
    const auto number =
        brandEmojiTextureBundle()->emojiNumber(emoji.eid()).value_or(PerEmojiQuad::noImage);
    encode(quad_factory(at, rotation, number, 0), "draw a pixel");
}

void RenderScriptCanvasView::fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) {
    encode(quad_factory_fill(rect, withColor), "fill a rectangle");
}

void RenderScriptCanvasView::fillPixel(const plat::NSColorRef& color,
                                       const tz::MatrixCoordinate& at) {
    if (emojiRendererContextTheEncoder_ == nullptr) {
        plat::fatalError("The render-script canvas was asked to fill a pixel outside its painting");
    }
    const auto& tiles = emojiRendererContext_.tileMatrixDescription;
    if (!tiles.matrixSize.contains(at)) {
        return;
    }
    // The tile where drawPixel puts the cell, whatever the grid's placement on the canvas.
    const plat::CGRect cell = tiles.rect(at);
    // Only the colour of quad_factory_fill's record is kept. That function turns y over, while the
    // cell's y is used here as it stands. For a canvas 600 high, an origin y of 20 and a 40-point
    // cell at y 100, this gives 80; the replaced matrix would have given 440.
    const auto& o = tiles.origin;
    PerEmojiQuad quad = quad_factory_fill(cell, color);
    quad.viewMatrix = tileQuads::translationMatrix(static_cast<float>(cell.origin.x - o.x),
                                                   static_cast<float>(cell.origin.y - o.y)) *
                      tileQuads::scaleMatrix(static_cast<float>(cell.size.width),
                                             static_cast<float>(cell.size.height));
    encode(quad, "fill a pixel");
}

plat::simd_float4x4 RenderScriptCanvasView::projectionForEasel(std::size_t pixelWidth,
                                                               std::size_t pixelHeight) const {
    // An easel of 2880 by 1800 pixels at scale 2 spans 1440 by 900 points, the unit in which the
    // quads are built.
    const double scale = emojiRendererContext_.scale();
    return tileQuads::projection(static_cast<double>(pixelWidth) / scale,
                                 static_cast<double>(pixelHeight) / scale,
                                 emojiRendererContext_.tileMatrixDescription.origin);
}

void RenderScriptCanvasView::easel_draw(
    const std::shared_ptr<plat::MTLTexture>& into,
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer, std::int64_t, bool initial) {
    auto pass = plat::MTLRenderPassDescriptor::make();
    auto& colour = pass->colorAttachments[0];
    colour.texture = into;
    // Loading brings back what earlier frames painted, which the script relies on as it adds only
    // one step a frame. The clear colour has an effect only when the action is clear.
    colour.loadAction = initial ? plat::MTLLoadAction::clear : plat::MTLLoadAction::load;
    colour.clearColor = MTLClearColor::from(*wombrelSaverBackgroundColor);
    // Without storing, the next frame would have nothing defined to load.
    colour.storeAction = plat::MTLStoreAction::store;
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    if (encoder == nullptr) {
        plat::fatalError("The render-script canvas cannot encode its painting");
    }
    encoder->setRenderPipelineState(pipelineState);
    const auto projection = projectionForEasel(into->width(), into->height());
    // Slot 2 holds the projection and slot 1 the quads from drawWaitingQuads; both numbers must
    // agree with the vertex function.
    encoder->setVertexBytes(&projection, sizeof projection, 2);
    // The shader reads a bundle's first three arrays (5,625 slices), which hold every emoji
    // the configured list can number.
    const auto& arrays = brandEmojiTextureBundle()->metalTextures();
    for (std::size_t i = 0; i < arrays.size() && i < 3; ++i) {
        encoder->setFragmentTexture(arrays[i], i);
    }
    // From here on renderer calls are accepted.
    emojiRendererContextTheEncoder_ = encoder;
    // In easel pixels, unlike the points that fill takes.
    const plat::CGRect whole(0, 0, static_cast<double>(into->width()),
                             static_cast<double>(into->height()));
    // On an initial frame both calls add to the same list, so the quads of drawInitial lie beneath
    // those of the first step.
    if (initial) {
        renderScript->drawInitial(whole);
    }
    renderScript->drawVuelta(whole);
    // Must run while the encoder member is still set, as it draws through it. The member is
    // emptied before encoding ends, so a late call meets the null test and not a finished encoder.
    drawWaitingQuads();
    emojiRendererContextTheEncoder_ = nullptr;
    encoder->endEncoding();
}

std::vector<std::string> RenderScriptCanvasView::cv_getInfoLabelStrings() const {
    auto strings = EaselCanvasView::cv_getInfoLabelStrings();
    if (!flag_drawRenderingData()) {
        return strings;
    }
    // Asked for only with rendering data on, so a script without a renderer does no harm while it
    // is off. The grid shown is that of the script's renderer, not read from this canvas's own
    // context.
    const auto renderer = renderScript->emojiRenderer();
    if (renderer == nullptr) {
        plat::fatalError("The render script shows rendering data without a renderer");
    }
    const auto& tiles = renderer->emojiRendererContext().tileMatrixDescription;
    strings.insert(strings.begin(), "(" + std::to_string(tiles.matrixSize.width) + "x" +
                                        std::to_string(tiles.matrixSize.height) + ") with " +
                                        brandEmojiTextureBundle()->brand().name() + ", tiles " +
                                        plat::describe(tiles.tileSize.width) + "x" +
                                        plat::describe(tiles.tileSize.height));
    return strings;
}

} // namespace floxwyn
