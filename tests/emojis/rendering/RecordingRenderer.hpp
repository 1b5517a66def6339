/*
 * Lets tests check drawing code by comparing lines of text instead of pixels. A test builds a
 * context with gridContext, hands it to the renderer, runs the code under test and then reads the
 * recorded lines, which stay in call order and are not cleared between calls. Names and colours
 * are resolved at the moment of each call, so the emoji names must be filled in before drawing,
 * and a new context changes only how later colours are written.
 */
#pragma once
// A renderer that paints nothing and writes down every call it gets, as short lines:
//   "draw A 1,2", "draw A 1,2 left" (rotated), "fillPixel board 1,2", "fill board 0,0,30,20".
// Emojis are named by the test (unknown ones by their text), colours "board" or "other".

#include "emojis/rendering/EmojiRenderer.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/TileMatrixDescription.hpp"

#include <map>
#include <string>
#include <vector>

namespace rendering_test {

inline std::string rotationName(tz::ImageRotation rotation) {
    switch (rotation) {
    case tz::ImageRotation::nune:
        return "nune";
    case tz::ImageRotation::left:
        return "left";
    case tz::ImageRotation::leftLeft:
        return "leftLeft";
    case tz::ImageRotation::right:
        return "right";
    case tz::ImageRotation::flipped:
        return "flipped";
    case tz::ImageRotation::flippedLeft:
        return "flippedLeft";
    case tz::ImageRotation::flippedLeftLeft:
        return "flippedLeftLeft";
    case tz::ImageRotation::flippedRight:
        return "flippedRight";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

inline emojis::BitmapFont emptyFont() {
    return emojis::BitmapFont("Empty", 1, 1, 1, false, {});
}

// A grid of columns x rows tiles of 10 points at (0, 0).
inline emojis::EmojiRendererContext gridContext(std::int64_t columns, std::int64_t rows,
                                                plat::NSColorRef board = plat::NSColor::black(),
                                                emojis::BitmapFont font = emptyFont()) {
    // The grid starts at the origin and fills the context without a margin: 3 columns and 2 rows
    // give a size of 30 x 20 points.
    const tz::TileMatrixDescription grid{tz::MatrixSize(columns, rows), plat::CGPoint{0, 0},
                                         plat::CGSize{10, 10}};
    return emojis::EmojiRendererContext(plat::CGSize{10.0 * double(columns), 10.0 * double(rows)},
                                        1, grid, std::move(font), std::move(board),
                                        emojis::EmojiRotation::none);
}

class RecordingRenderer final : public emojis::EmojiRenderer {
public:
    explicit RecordingRenderer(emojis::EmojiRendererContext context)
        : context_(std::move(context)) {}

    const emojis::EmojiRendererContext& emojiRendererContext() const override { return context_; }
    void setEmojiRendererContext(emojis::EmojiRendererContext context) override {
        context_ = std::move(context);
    }
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at) override {
        calls.push_back("draw " + name(emoji) + " " + cell(at));
    }
    // The rotation is written even when it is nune, so a line shows which of the two overloads was
    // called.
    void drawPixel(const emojis::Emoji& emoji, const tz::MatrixCoordinate& at,
                   tz::ImageRotation rotation) override {
        calls.push_back("draw " + name(emoji) + " " + cell(at) + " " + rotationName(rotation));
    }
    // The numbers are the left edge, the top or bottom edge given by minY, the width and the
    // height. Overriding one fill hides the base class's others, which the using line below brings
    // back.
    void fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) override {
        calls.push_back("fill " + colour(withColor) + " " + plat::describe(rect.minX()) + "," +
                        plat::describe(rect.minY()) + "," + plat::describe(rect.width()) + "," +
                        plat::describe(rect.height()));
    }
    using EmojiRenderer::fill;
    void fillPixel(const plat::NSColorRef& color, const tz::MatrixCoordinate& at) override {
        calls.push_back("fillPixel " + colour(color) + " " + cell(at));
    }

    // Only the lines that start with the prefix.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> kept;
        // Matches at position 0 only. The prefix "fill" also keeps the "fillPixel" lines, while
        // "fill " with a space keeps just the rectangles; an empty prefix keeps everything.
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0)
                kept.push_back(call);
        return kept;
    }

    std::map<std::string, std::string> names; // emoji text to name
    std::vector<std::string> calls;

private:
    static std::string cell(const tz::MatrixCoordinate& at) {
        return plat::describe(at.x) + "," + plat::describe(at.y);
    }
    std::string name(const emojis::Emoji& emoji) const {
        // Uses find rather than operator[], which would insert an empty name and cannot be used in
        // a const method.
        const auto found = names.find(emoji.string());
        return found == names.end() ? emoji.string() : found->second;
    }
    std::string colour(const plat::NSColorRef& color) const {
        // Compares the colours by value, not by pointer, so an equal colour made elsewhere still
        // counts as "board". A null on either side gives "other".
        return color && context_.boardColor && *color == *context_.boardColor ? "board" : "other";
    }

    emojis::EmojiRendererContext context_;
};

} // namespace rendering_test
