#pragma once
// Step-wise drawing on an emoji renderer: every draw() is one vuelta (normally one frame) and a
// command goes on until isFinished(). Commands are values: a copy carries its progress. Drawing
// a finished command is a programming error that stops the program with the command's message.
// The grid painted is the renderer's matrix size, read when a command needs it.
//
// Arguments that would make a command hang or misbehave are settled at creation: an empty
// emoji or coordinate list and negative counts stop the program with a message naming the
// command; an emojisPerVuelta or pixelsPerVuelta of 0 becomes 1 with one error line (it would
// paint nothing and never finish); Sleep and Script with fewer than one frame finish after one
// vuelta. A Text layout or RandomRect size larger than the grid is placed at 0 on that axis,
// RandomRect sizes being cut to the grid.

#include "emojis/database/Emoji.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/EmojiRenderer.hpp"
#include "emojis/rendering/RenderTask.hpp"
#include "tolvane/values/CoordinateIterator.hpp"
#include "tolvane/values/CoordinateIteratorType.hpp"
#include "tolvane/values/ImageRotation.hpp"
#include "tolvane/values/Matrix.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class DrawingCommand {
public:
    virtual ~DrawingCommand() = default;
    virtual void reset() = 0;
    virtual bool isFinished() const = 0;
    virtual void draw(EmojiRenderer& er) = 0;
    virtual std::unique_ptr<DrawingCommand> clone() const = 0;

    // Vueltas until finished; nothing for a finished command.
    void drawCompletely(EmojiRenderer& er);
};

template <class Command>
class DrawingCommandBase : public DrawingCommand {
public:
    std::unique_ptr<DrawingCommand> clone() const override {
        return std::make_unique<Command>(static_cast<const Command&>(*this));
    }
};

// Any command as a value, for pipes and Combined.
class AnyDrawingCommand {
public:
    template <std::derived_from<DrawingCommand> C>
    AnyDrawingCommand(C command)
        : command_(std::make_unique<C>(std::move(command))) {}
    AnyDrawingCommand(const AnyDrawingCommand& other)
        : command_(other.command_->clone()) {}
    AnyDrawingCommand(AnyDrawingCommand&&) noexcept = default;
    AnyDrawingCommand& operator=(const AnyDrawingCommand& other) {
        if (this != &other)
            command_ = other.command_->clone();
        return *this;
    }
    AnyDrawingCommand& operator=(AnyDrawingCommand&&) noexcept = default;

    void reset() { command_->reset(); }
    bool isFinished() const { return command_->isFinished(); }
    void draw(EmojiRenderer& er) { command_->draw(er); }
    void drawCompletely(EmojiRenderer& er) { command_->drawCompletely(er); }
    DrawingCommand& command() { return *command_; }
    const DrawingCommand& command() const { return *command_; }

private:
    std::unique_ptr<DrawingCommand> command_;
};

using EmojiProvider = std::function<Emoji()>;

// emojisPerVuelta random emojis on random cells, numberOfVueltas times.
class RandomPixelDrawingCommand final : public DrawingCommandBase<RandomPixelDrawingCommand> {
public:
    RandomPixelDrawingCommand(std::vector<Emoji> emojis, std::int64_t numberOfVueltas,
                              std::int64_t emojisPerVuelta);
    void reset() override { currentVuelta = 0; }
    bool isFinished() const override { return currentVuelta >= numberOfVueltas; }
    void draw(EmojiRenderer& er) override;

    std::int64_t emojisPerVuelta;
    std::int64_t numberOfVueltas;
    std::int64_t currentVuelta = 0;
    const std::vector<Emoji>& emojis() const { return emojis_; }

private:
    std::vector<Emoji> emojis_;
};

// Every cell in the iterator's order, the emojis in turn, emojisPerVuelta cells a vuelta (all
// at once without). No rotation means a random one per cell. A reset keeps the emoji cycle.
class FillDrawingCommand final : public DrawingCommandBase<FillDrawingCommand> {
public:
    FillDrawingCommand(std::vector<Emoji> emojis, std::optional<tz::ImageRotation> rotation,
                       std::optional<std::int64_t> emojisPerVuelta,
                       tz::CoordinateIteratorType2 coordinateIteratorType2);
    void reset() override {
        didRender = false;
        iterator.reset();
    }
    bool isFinished() const override { return didRender; }
    void draw(EmojiRenderer& er) override;

    bool didRender = false;
    std::int64_t emojisIndex = 0;
    std::optional<tz::CoordinateIterator> iterator;
    const std::vector<Emoji>& emojis() const { return emojis_; }
    const std::optional<std::int64_t>& emojisPerVuelta() const { return emojisPerVuelta_; }
    const std::optional<tz::ImageRotation>& imageRotation() const { return imageRotation_; }
    const tz::CoordinateIteratorType2& coordinateIteratorType2() const {
        return coordinateIteratorType2_;
    }

private:
    void paint(EmojiRenderer& er, const tz::MatrixCoordinate& cell);

    std::vector<Emoji> emojis_;
    std::optional<std::int64_t> emojisPerVuelta_;
    std::optional<tz::ImageRotation> imageRotation_;
    tz::CoordinateIteratorType2 coordinateIteratorType2_;
};

// The text's regional-indicator emojis over the whole grid in the clockwise spiral, one vuelta.
class TextInEmojisDrawingCommand final : public DrawingCommandBase<TextInEmojisDrawingCommand> {
public:
    explicit TextInEmojisDrawingCommand(std::string_view text);
    void reset() override { didRender = false; }
    bool isFinished() const override { return didRender; }
    void draw(EmojiRenderer& er) override;

    std::string text;
    bool didRender = false;
    const std::vector<Emoji>& emojis() const { return emojis_; }

private:
    std::vector<Emoji> emojis_;
};

// The cells of a list, shifted by the offset, pixelsPerVuelta a vuelta, the list vueltas times.
class CoordinatesArrayDrawingCommand : public DrawingCommandBase<CoordinatesArrayDrawingCommand> {
public:
    CoordinatesArrayDrawingCommand(std::vector<tz::MatrixCoordinate> coordinatesArray,
                                   EmojiProvider emojiProvider, std::int64_t pixelsPerVuelta,
                                   tz::MatrixCoordinate offsetCoordinate, std::int64_t vueltas,
                                   bool randomizeRotation);
    void reset() override { currentPixelDrawnCount = 0; }
    bool isFinished() const override;
    void draw(EmojiRenderer& er) override;

    std::int64_t currentPixelDrawnCount = 0;
    tz::MatrixCoordinate offsetCoordinate;
    const std::vector<tz::MatrixCoordinate>& coordinatesArray() const { return coordinates_; }
    std::int64_t pixelsPerVuelta() const { return pixelsPerVuelta_; }
    std::int64_t vueltas() const { return vueltas_; }
    bool randomizeRotation() const { return randomizeRotation_; }

protected:
    struct Checked {};
    // For the bitmap command: the list may be empty, names in messages are the caller's.
    CoordinatesArrayDrawingCommand(Checked, std::string_view name,
                                   std::vector<tz::MatrixCoordinate> coordinates,
                                   EmojiProvider emojiProvider, std::int64_t pixelsPerVuelta,
                                   tz::MatrixCoordinate offsetCoordinate, std::int64_t vueltas,
                                   bool randomizeRotation);

private:
    std::vector<tz::MatrixCoordinate> coordinates_;
    EmojiProvider emojiProvider_;
    std::int64_t pixelsPerVuelta_;
    std::int64_t vueltas_;
    bool randomizeRotation_;
};

// The cells of a one-bit picture that hold a value (set or unset), in an order shuffled once.
// A picture without such cells is finished from the start.
class BitmapDrawingCommand final : public CoordinatesArrayDrawingCommand {
public:
    BitmapDrawingCommand(const tz::Matrix<bool>& bitmap, EmojiProvider emojiProvider,
                         std::int64_t pixelsPerVuelta, tz::MatrixCoordinate offsetCoordinate,
                         std::int64_t vueltas, bool randomizeRotation);
    std::unique_ptr<DrawingCommand> clone() const override {
        return std::make_unique<BitmapDrawingCommand>(*this);
    }
    const std::vector<tz::MatrixCoordinate>& coordinateArray() const { return coordinatesArray(); }
};

// One letter a vuelta, laid out in the font (upper-cased), at a fixed or a random offset; set
// cells get the first emoji, unset cells the second when there is one.
class TextDrawingCommand final : public DrawingCommandBase<TextDrawingCommand> {
public:
    TextDrawingCommand(std::string_view text, std::vector<Emoji> emojis, BitmapFont font,
                       std::optional<tz::MatrixCoordinate> fixedOffsetCoordinate);
    void reset() override {
        currentLetterIndex = 0;
        offsetCoordinate.reset();
    }
    bool isFinished() const override { return currentLetterIndex == textLength; }
    void draw(EmojiRenderer& er) override;

    std::string text;
    std::int64_t textLength;
    std::int64_t currentLetterIndex = 0;
    std::optional<tz::MatrixCoordinate> offsetCoordinate;
    std::optional<tz::MatrixCoordinate> fixedOffsetCoordinate;
    const std::vector<Emoji>& emojis() const { return emojis_; }
    const TextRenderTask& renderTask() const { return *renderTask_; }
    const BitmapFont& font() const { return renderTask_->font(); }

private:
    std::vector<Emoji> emojis_;
    // Shared between copies: it never changes, and it carries the font.
    std::shared_ptr<const TextRenderTask> renderTask_;
};

// count random rectangles, filled or outlined, one a vuelta; the emojis taken from the back.
class RandomRectDrawingCommand final : public DrawingCommandBase<RandomRectDrawingCommand> {
public:
    RandomRectDrawingCommand(std::int64_t count, std::vector<Emoji> emojis, tz::MatrixSize minSize,
                             tz::MatrixSize maxSize, bool filled);
    void reset() override { currentCounter = counter; }
    bool isFinished() const override { return currentCounter < 1; }
    void draw(EmojiRenderer& er) override;

    std::int64_t counter;
    std::int64_t currentCounter;
    const std::vector<Emoji>& emojis() const { return emojis_; }
    const tz::MatrixSize& maxSize() const { return maxSize_; }
    const tz::MatrixSize& minSize() const { return minSize_; }
    bool filled() const { return filled_; }

private:
    std::vector<Emoji> emojis_;
    tz::MatrixSize maxSize_;
    tz::MatrixSize minSize_;
    bool filled_;
};

// Holds the picture for frameCount vueltas.
class SleepDrawingCommand final : public DrawingCommandBase<SleepDrawingCommand> {
public:
    explicit SleepDrawingCommand(std::int64_t frameCount)
        : framesToDelay(frameCount) {}
    void reset() override {
        didRender = false;
        currentRelativeFrame = 0;
    }
    bool isFinished() const override { return didRender; }
    void draw(EmojiRenderer& er) override;

    bool didRender = false;
    const std::int64_t framesToDelay;
    std::int64_t currentRelativeFrame = 0;
};

// Runs the closure once a vuelta for frameCount vueltas.
class ScriptDrawingCommand final : public DrawingCommandBase<ScriptDrawingCommand> {
public:
    ScriptDrawingCommand(std::int64_t frameCount, std::function<void(EmojiRenderer&)> command)
        : framesToDelay(frameCount)
        , command(std::move(command)) {}
    void reset() override {
        didRender = false;
        currentRelativeFrame = 0;
    }
    bool isFinished() const override { return didRender; }
    void draw(EmojiRenderer& er) override;

    bool didRender = false;
    const std::int64_t framesToDelay;
    std::int64_t currentRelativeFrame = 0;
    std::function<void(EmojiRenderer&)> command;
};

// Every contained command drawn completely in one vuelta, in list order.
class CombinedDrawingCommand final : public DrawingCommandBase<CombinedDrawingCommand> {
public:
    explicit CombinedDrawingCommand(std::vector<AnyDrawingCommand> commands)
        : commands(std::move(commands)) {}
    void reset() override;
    bool isFinished() const override { return didRender; }
    void draw(EmojiRenderer& er) override;

    bool didRender = false;
    std::vector<AnyDrawingCommand> commands;
};

} // namespace emojis
