#pragma once
// An easel canvas that runs a render script: a grid saver's object that paints emoji tiles and
// coloured rectangles step by step through the EmojiRenderer interface. The canvas is that
// renderer: every drawPixel, fill and fillPixel becomes one quad record, and a painting's
// records are drawn in their order as one instanced draw into the easel. It paints on every
// frame at 60 frames a second: on the first frame and the first after a size change it clears
// the easel to the background and calls drawInitial, then on every painted frame drawVuelta;
// what earlier steps painted stays.
//
// - Renderer calls are valid only while the canvas paints; one made at any other time stops
//   the program.
// - The grid comes from the context (in points, row 0 at the top); emoji images from the
//   canvas's brand bundle, as it is at the painting ("b" changes it for later paintings). An
//   emoji the bundle has no number for shows no image (a transparent tile).
// - drawPixel and fillPixel outside the grid paint nothing (a script may place a picture
//   partly off the grid); fill takes view points, origin top left.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emojis/rendering/EmojiRenderer.hpp"
#include "saver/canvas/EaselCanvasView.hpp"
#include "saver/metal/PerEmojiQuad.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

namespace floxwyn {

class RenderScriptCanvasView_Script {
public:
    virtual ~RenderScriptCanvasView_Script() = default;

    // Paints what belongs on a cleared easel.
    virtual void drawInitial(const plat::CGRect& rect) = 0;
    // Whether the script has more steps; the canvas does not ask.
    virtual bool hasNextVuelta() = 0;
    // Paints one step.
    virtual void drawVuelta(const plat::CGRect& rect) = 0;
    // The renderer to paint with. Held weakly: the renderer (the canvas) owns the script.
    virtual void setup(std::weak_ptr<emojis::EmojiRenderer> emojiRenderer) = 0;
    // The renderer taken, nullptr before setup or once it is gone.
    virtual std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const = 0;
};

// The pipeline of the tile canvases: "v_emojiQuad2" and "f_emojiQuad", BGRA8, no blending, no
// depth. An error stops the program.
std::shared_ptr<plat::MTLRenderPipelineState>
makeEmojiQuad2PipelineState(const emojis::EmojiManagers& emojiManagers, const char* label);

class RenderScriptCanvasView : public EaselCanvasView, public emojis::EmojiRenderer {
public:
    // saverSettingsLinesData is accepted and not used.
    RenderScriptCanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                           std::string saverCode, emojis::EmojiManagers emojiManagers,
                           const SaverSettingsLinesData& saverSettingsLinesData,
                           std::shared_ptr<RenderScriptCanvasView_Script> renderScript,
                           emojis::EmojiRendererContext rendererContext, emojis::Brand brand);

    const std::shared_ptr<RenderScriptCanvasView_Script> renderScript;
    const std::shared_ptr<plat::MTLRenderPipelineState> pipelineState;

    const emojis::EmojiRendererContext& emojiRendererContext() const override {
        return emojiRendererContext_;
    }
    void setEmojiRendererContext(emojis::EmojiRendererContext context) override {
        emojiRendererContext_ = std::move(context);
    }
    // The encoder of the painting in progress; nullptr outside it.
    virtual const std::shared_ptr<plat::MTLRenderCommandEncoder>&
    emojiRendererContextTheEncoder() const {
        return emojiRendererContextTheEncoder_;
    }
    virtual void
    setEmojiRendererContextTheEncoder(std::shared_ptr<plat::MTLRenderCommandEncoder> encoder) {
        emojiRendererContextTheEncoder_ = std::move(encoder);
    }

    // The tile of a grid cell (row 0 at the top) in the context's points. A texture number
    // outside 16 bits stops the program.
    virtual PerEmojiQuad quad_factory(const tz::MatrixCoordinate& coord, tz::ImageRotation rotation,
                                      std::int16_t emojiNumber, std::int64_t textureNumber) const;
    // A coloured rectangle in view points, origin top left.
    virtual PerEmojiQuad quad_factory_fill(const plat::CGRect& rect,
                                           const plat::NSColorRef& color) const;

    using emojis::EmojiRenderer::fill;
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at) override;
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at,
                   tz::ImageRotation rotation) override;
    void fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) override;
    void fillPixel(const plat::NSColorRef& color, const tz::MatrixCoordinate& at) override;

    // The projection of a painting into an easel of that pixel size: the context's points
    // (the pixels divided by its scale), from the grid's origin.
    plat::simd_float4x4 projectionForEasel(std::size_t pixelWidth, std::size_t pixelHeight) const;

    // With rendering data on, "(columns x rows) with <brand>, tiles <w>x<h>" before the frame
    // loop's averages; a script without its renderer then stops the program.
    std::vector<std::string> cv_getInfoLabelStrings() const override;
    void easel_draw(const std::shared_ptr<plat::MTLTexture>& into,
                    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                    std::int64_t frameNumber, bool initial) override;

protected:
    void didFinishConstruction() override;

private:
    // Quads of a painting wait here and are drawn together, in order, as one instanced draw.
    void encode(const PerEmojiQuad& quad, const char* call);
    void drawWaitingQuads();

    emojis::EmojiRendererContext emojiRendererContext_;
    std::shared_ptr<plat::MTLRenderCommandEncoder> emojiRendererContextTheEncoder_;
    std::vector<PerEmojiQuad> waitingQuads_;
};

} // namespace floxwyn
