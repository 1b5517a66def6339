// Painting emoji grids on the CPU, each figure beside its reference in the same run.
//
// - gridFrameRenderer: one full frame of a 1920 x 1080 grid (48 x 27 cells of 40 points) of
//   64 px Twemoji pictures from the image cacher, through the CoreGraphics renderer;
//   gridFrameDirect: the same cached pictures drawn into the same rectangles with
//   CGContext::draw.
// - fillVuelta/0: one vuelta of a Fill command of 500 cells in random order with random
//   rotations over a 96 x 54 grid, on a renderer that draws nothing (the runs reset the
//   command when it is finished, as a pipe would); fillVuelta/1 the same row by row with one
//   rotation; bareLoop: the same 500 drawPixelCb calls from a list made beforehand.
#include "emojis/rendering/CoreGraphicsEmojiRenderer.hpp"
#include "emojis/rendering/DrawingCommand.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace emojis;

EmojiType twemoji64() {
    const std::string folder =
        std::string(FLOXWYN_EMOJI_ARTWORK_PACKAGES) + "/emoji-datasource-twitter/img/twitter/64";
    return EmojiType(EmojiType::Code(Brand::Twemoji(), 64),
                     AssetSourze::Dir(plat::URL::fileURLWithPath(folder, true)));
}

EmojiRendererContext gridContext(std::int64_t columns, std::int64_t rows, plat::CGFloat tile) {
    const tz::TileMatrixDescription grid{tz::MatrixSize(columns, rows), plat::CGPoint{0, 0},
                                         plat::CGSize{tile, tile}};
    return EmojiRendererContext(plat::CGSize{tile * double(columns), tile * double(rows)}, 1, grid,
                                BitmapFont("Empty", 1, 1, 1, false, {}), plat::NSColor::black(),
                                EmojiRotation::none);
}

struct Grid {
    EmojiType type = twemoji64();
    std::shared_ptr<EmojiImageCacher> cacher = EmojiImageCacher::make();
    EmojiRendererContext context = gridContext(48, 27, 40);
    // One emoji per cell, the type's first pictures in turn.
    std::vector<Emoji> emojis;

    Grid() {
        const auto& eids = type.source().eids();
        for (std::int64_t i = 0; i < 48 * 27; ++i)
            emojis.emplace_back(eids[static_cast<std::size_t>(i) % 200]);
        // Both caches warm.
        for (const auto& emoji : emojis) {
            (void)cacher->image(emoji.eid(), type);
            (void)cacher->cgImage(emoji.eid(), type);
        }
    }
};

Grid& grid() {
    static Grid instance;
    return instance;
}

void gridFrameRenderer(benchmark::State& state) {
    auto& g = grid();
    CoreGraphicsEmojiRenderer er(g.context, g.type, 1);
    tz::ImageDrawing drawing(plat::CGSize{1920, 1080}, 1, false);
    drawing.startDrawing();
    for (auto _ : state) {
        std::size_t i = 0;
        for (std::int64_t y = 0; y < 27; ++y)
            for (std::int64_t x = 0; x < 48; ++x)
                er.drawPixel(g.emojis[i++], {x, y});
    }
    drawing.endDrawing();
    state.SetItemsProcessed(state.iterations() * 48 * 27);
}
BENCHMARK(gridFrameRenderer)->Unit(benchmark::kMillisecond);

void gridFrameDirect(benchmark::State& state) {
    auto& g = grid();
    tz::ImageDrawing drawing(plat::CGSize{1920, 1080}, 1, false);
    std::vector<plat::CGImageRef> images;
    for (const auto& emoji : g.emojis)
        images.push_back(g.cacher->cgImage(emoji.eid(), g.type));
    const auto& tiles = g.context.tileMatrixDescription;
    for (auto _ : state) {
        std::size_t i = 0;
        for (std::int64_t y = 0; y < 27; ++y)
            for (std::int64_t x = 0; x < 48; ++x)
                drawing.ctx().draw(*images[i++], tiles.rect(tz::MatrixCoordinate(x, y)));
    }
    state.SetItemsProcessed(state.iterations() * 48 * 27);
}
BENCHMARK(gridFrameDirect)->Unit(benchmark::kMillisecond);

// Takes every call and does nothing with it.
class NullRenderer final : public EmojiRenderer {
public:
    explicit NullRenderer(EmojiRendererContext context)
        : context_(std::move(context)) {}
    const EmojiRendererContext& emojiRendererContext() const override { return context_; }
    void setEmojiRendererContext(EmojiRendererContext context) override {
        context_ = std::move(context);
    }
    void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at) override {
        benchmark::DoNotOptimize(&emoji);
        benchmark::DoNotOptimize(at);
    }
    void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at,
                   tz::ImageRotation rotation) override {
        benchmark::DoNotOptimize(&emoji);
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(rotation);
    }
    void fill(const plat::CGRect& rect, const plat::NSColorRef& color) override {
        benchmark::DoNotOptimize(rect);
        benchmark::DoNotOptimize(color.get());
    }
    using EmojiRenderer::fill;
    void fillPixel(const plat::NSColorRef& color, const tz::MatrixCoordinate& at) override {
        benchmark::DoNotOptimize(color.get());
        benchmark::DoNotOptimize(at);
    }

private:
    EmojiRendererContext context_;
};

const std::vector<Emoji> fillEmojis{Emoji::fromString("🌊"), Emoji::fromString("🐳"),
                                    Emoji::fromString("🐠")};

// Argument 0: random order and random rotations, as the savers' pipes fill the grid; 1: row by
// row with one rotation, the command's own bookkeeping only.
void fillVuelta(benchmark::State& state) {
    NullRenderer er(gridContext(96, 54, 20));
    const bool plain = state.range(0) == 1;
    FillDrawingCommand fill(
        fillEmojis, plain ? std::optional(tz::ImageRotation::left) : std::nullopt, 500,
        plain ? tz::CoordinateIteratorType2::ordered() : tz::CoordinateIteratorType2::random());
    for (auto _ : state) {
        if (fill.isFinished())
            fill.reset();
        fill.draw(er);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(fillVuelta)->Arg(0)->Arg(1);

void bareLoop(benchmark::State& state) {
    NullRenderer er(gridContext(96, 54, 20));
    const tz::MatrixSize size(96, 54);
    std::vector<tz::MatrixCoordinate> cells;
    std::vector<tz::ImageRotation> rotations;
    for (int i = 0; i < 500; ++i) {
        cells.push_back(size.randomCoordinate());
        rotations.push_back(tz::allImageRotations[static_cast<std::size_t>(i) % 8]);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < 500; ++i)
            er.drawPixelCb(fillEmojis[i % 3], cells[i], rotations[i]);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(bareLoop);

} // namespace

BENCHMARK_MAIN();
