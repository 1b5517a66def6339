/*
 * Lets a bitmap render script be set up and stepped in memory, with its results readable as plain
 * values. A test takes the managers and a context for its grid, hands the recording renderer to
 * the script and reads the painted cells from the renderer's lists. Pipes are compared as lists of
 * text lines, while details missing from those lines, such as the order of the pixels, are read
 * from the command itself. The managers are built on first use and that draws random numbers, so a
 * test that compares seeded runs must ask for them beforehand.
 */
#pragma once
// What the tests of the two bitmap render scripts share: the emoji managers over the shipped
// catalogues (no GPU), a renderer that records what it is asked to paint, and a reading of a
// pipe as one line per command.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../settings/TypeManagerTestSupport.hpp"
#include "../grid/GridAnimatorTestSupport.hpp"
#include "emojis/rendering/ArtworkManager.hpp"
#include "emojis/rendering/DrawingCommand.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/EmojiRenderer.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/savers/words/RenderScriptPipe.hpp"

namespace floxwyn::testing {

inline plat::URL jsonsFolder(const std::string& name) {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/" + name, true);
}

// The database, the shipped bags, fonts and artworks, and placeholder brands.
// Made once per process: the catalogues are only read.
inline emojis::EmojiManagers scriptManagers() {
    // The static is filled by the first call alone. Callers get a copy of the struct, but its
    // bags, fonts and artworks are held by shared pointers, so all copies use the same catalogues.
    static const emojis::EmojiManagers shared = [] {
        auto managers = managersWithTypes({{"Twemoji", 160}, {"NotoEmoji", 64}});
        managers.eim = builtInEim();
        managers.bm = std::make_shared<const emojis::EmojiBagManager>(jsonsFolder("bags"));
        managers.fm = std::make_shared<emojis::EmojiFontManager>(jsonsFolder("fonts"));
        managers.am = std::make_shared<const emojis::ArtworkManager>(jsonsFolder("artworks"));
        return managers;
    }();
    return shared;
}

// A grid of columns x rows tiles of 10 points.
inline emojis::EmojiRendererContext scriptContext(std::int64_t columns, std::int64_t rows) {
    // The board is exactly as large as its tiles: 40 x 30 cells give 400 x 300 points, with no
    // margin around the grid.
    const tz::TileMatrixDescription grid{tz::MatrixSize(columns, rows), plat::CGPoint{0, 0},
                                         plat::CGSize{10, 10}};
    return emojis::EmojiRendererContext(plat::CGSize{10.0 * double(columns), 10.0 * double(rows)},
                                        1, grid, emojis::BitmapFont("Empty", 1, 1, 1, false, {}),
                                        plat::NSColor::black(), emojis::EmojiRotation::left);
}

// Keeps each painted pixel in call order, so a test can tell from the growth of the list what a
// single vuelta has painted.
class RecordingScriptRenderer final : public emojis::EmojiRenderer {
public:
    struct Draw {
        emojis::Emoji emoji;
        tz::MatrixCoordinate at;
        std::optional<tz::ImageRotation> rotation;
    };

    explicit RecordingScriptRenderer(emojis::EmojiRendererContext context)
        : context_(std::move(context)) {}

    const emojis::EmojiRendererContext& emojiRendererContext() const override { return context_; }
    void setEmojiRendererContext(emojis::EmojiRendererContext context) override {
        context_ = std::move(context);
    }
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at) override {
        // The overload without a rotation stores none, which is how tests tell upright pixels from
        // turned ones.
        draws.push_back({emoji, at, std::nullopt});
    }
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at,
                   tz::ImageRotation rotation) override {
        draws.push_back({emoji, at, rotation});
    }
    using emojis::EmojiRenderer::fill;
    // This override alone would hide the base class's other fill overloads, so the using
    // declaration above brings them back. A null color is recorded as not black instead of being
    // dereferenced.
    void fill(const plat::CGRect& rect, const plat::NSColorRef& color) override {
        fills.push_back({rect, color && *color == *plat::NSColor::black()});
    }
    // Filled pixels are not recorded, so they show up in neither list.
    void fillPixel(const plat::NSColorRef&, const tz::MatrixCoordinate&) override {}

    struct Fill {
        plat::CGRect rect;
        bool black;
    };
    std::vector<Draw> draws;
    std::vector<Fill> fills;

private:
    emojis::EmojiRendererContext context_;
};

// "fill 500", "sleep 60", "script 1", "pixels 15 per 2 x3 at 4,5 turning".
inline std::string describe(const emojis::AnyDrawingCommand& any) {
    // The kind of command is found by trying the casts in turn. A fill without a limit per vuelta
    // reads \"fill -1\", and a kind not listed here reads \"other\", so it still takes up a line
    // and keeps the positions right.
    const auto& command = any.command();
    if (const auto* fill = dynamic_cast<const emojis::FillDrawingCommand*>(&command))
        return "fill " + plat::describe(fill->emojisPerVuelta().value_or(-1));
    if (const auto* sleep = dynamic_cast<const emojis::SleepDrawingCommand*>(&command))
        return "sleep " + plat::describe(sleep->framesToDelay);
    if (const auto* script = dynamic_cast<const emojis::ScriptDrawingCommand*>(&command))
        return "script " + plat::describe(script->framesToDelay);
    if (const auto* pixels = dynamic_cast<const emojis::CoordinatesArrayDrawingCommand*>(&command))
        return "pixels " +
               plat::describe(static_cast<std::int64_t>(pixels->coordinatesArray().size())) +
               " per " + plat::describe(pixels->pixelsPerVuelta()) + " x" +
               plat::describe(pixels->vueltas()) + " at " +
               plat::describe(pixels->offsetCoordinate.x) + "," +
               plat::describe(pixels->offsetCoordinate.y) +
               (pixels->randomizeRotation() ? " turning" : "");
    return "other";
}

inline std::vector<std::string> describe(const renderScriptPipe::Pipe& pipe) {
    std::vector<std::string> lines;
    for (const auto& command : pipe)
        lines.push_back(describe(command));
    return lines;
}

// Throws std::bad_cast when the command is of another kind, which fails the test at a wrong index.
// The reference points into the command, so the pipe has to outlive it.
inline const emojis::CoordinatesArrayDrawingCommand&
pixelsCommand(const emojis::AnyDrawingCommand& any) {
    return dynamic_cast<const emojis::CoordinatesArrayDrawingCommand&>(any.command());
}

// A bitmap of the rows, "X" set, anything else empty.
inline tz::Matrix<bool> bitmapOf(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and no later row may be
    // longer. Cells without an \"X\" stay without a value instead of becoming false: {\"XX\", \"X
    // \"} gives a 2 x 2 matrix with three set cells.
    tz::Matrix<bool> bitmap(static_cast<std::int64_t>(rows.front().size()),
                            static_cast<std::int64_t>(rows.size()), std::nullopt);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == 'X')
                bitmap.set({static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)}, true);
    return bitmap;
}

// A full rectangle of set pixels.
inline tz::Matrix<bool> block(std::int64_t width, std::int64_t height) {
    return tz::Matrix<bool>(width, height, true);
}

} // namespace floxwyn::testing
