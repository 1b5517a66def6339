/*
 * Supplies a benchmark entry whose factory builds a complete canvas view around a wrapped words
 * script. Making the entry only stores the catalogue path and the brand; managers, bitmaps, script
 * and view are made on each call of the factory. The wrapper passes drawing on to the real script
 * and steps in only between vueltas, to restart the cycle. Its setup must run before the first
 * restart, which reuses the renderer received there.
 */
#pragma once
// The user-words saver in the saver-frame benchmark: its first frames, where the background
// fill covers the grid 500 cells a vuelta. The script is the saver's own, made from its
// stored defaults on the view; when the fill is over, its first cycle is built again, so
// every measured frame paints 500 cells.

#include <functional>
#include <memory>
#include <string>

#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/words/BlackAndWhiteBitmapFactory.hpp"
#include "saver/savers/words/RenderScript_BitmapFlickering.hpp"
#include "saver/savers/words/UserWordsRenderScriptCanvasView_ScreenSaverDescription.hpp"

namespace floxwyn {

class WordsFirstFramesScript final : public RenderScriptCanvasView_Script {
public:
    explicit WordsFirstFramesScript(std::shared_ptr<RenderScript_BitmapFlickering> words)
        : words_(std::move(words)) {}

    void drawInitial(const plat::CGRect& rect) override { words_->drawInitial(rect); }
    // Never asks the wrapped script, so the view can go on requesting vueltas for as long as the
    // benchmark runs.
    bool hasNextVuelta() override { return true; }
    void drawVuelta(const plat::CGRect& rect) override {
        // Index 0 is the fill. The test comes before drawing, so the vuelta that moves the index
        // on is still drawn whole and the next one starts with the rebuild, whose cost belongs to
        // that frame. The flag is raised first so that the pipe is built as an initial one, fill
        // included.
        if (words_->currentDrawingCommandIndex != 0) {
            words_->Flag_initialSetup = true;
            words_->setupDrawingPipeWith(renderer_);
        }
        words_->drawVuelta(rect);
    }
    void setup(std::weak_ptr<emojis::EmojiRenderer> renderer) override {
        // The copy must be taken before the move on the next line, which leaves the parameter
        // empty.
        renderer_ = renderer;
        words_->setup(std::move(renderer));
    }
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override {
        return words_->emojiRenderer();
    }

private:
    std::shared_ptr<RenderScript_BitmapFlickering> words_;
    // Weak, so the wrapper does not keep the renderer alive.
    std::weak_ptr<emojis::EmojiRenderer> renderer_;
};

struct WordsBenchEntry {
    std::string name;
    std::function<std::shared_ptr<MetalCanvasView>(const plat::CGRect&,
                                                   const emojis::EmojiManagers&)>
        factory;
    // With 0, as the entry below passes, measuring can begin at the very first frame.
    int warmUpFrames = 0;
};

// The managers need the font and artwork catalogues: jsons is the library's catalogue folder.
inline WordsBenchEntry wordsFirstFramesEntry(std::string jsons, const emojis::Brand& brand) {
    // The lambda owns its path and a copy of the brand, since it may run long after the arguments
    // are gone.
    return {"words/first-frames/500",
            [jsons = std::move(jsons), brand](const plat::CGRect& frame,
                                              const emojis::EmojiManagers& given) {
                using Description = UserWordsRenderScriptCanvasView_ScreenSaverDescription;
                // Only this copy gets the new font and artwork managers; the caller's set stays
                // untouched.
                auto managers = given;
                managers.fm = std::make_shared<emojis::EmojiFontManager>(
                    plat::URL::fileURLWithPath(jsons + "/fonts", true));
                managers.am = std::make_shared<const emojis::ArtworkManager>(
                    plat::URL::fileURLWithPath(jsons + "/artworks", true));
                SaverSettingsLinesData data("Words_");
                // The keys carry the same prefix as the data object, and they must be set before
                // makeSettings() reads them.
                data.string_values["Words_words"] = Description::defaultWords();
                data.bool_values["Words_randomize"] = true;
                data.int_values["Words_minimumWidth"] = 100;
                // Font, items, height and minimum width all come from this one result, so the
                // bitmaps and the renderer context agree.
                const auto made = Description::makeSettings(managers, data, false);
                const BlackAndWhiteBitmapFactory bitmaps{managers.am, made.font};
                auto words = std::make_shared<RenderScript_BitmapFlickering>(
                    managers, true, bitmaps.from(made.items));
                const CanvasViewDescription description{frame.size, 1.0,
                                                        CanvasViewType::screenSaverRegular};
                return CanvasView::make<RenderScriptCanvasView>(
                    frame, CanvasViewType::screenSaverRegular, "Words", managers, data,
                    std::make_shared<WordsFirstFramesScript>(std::move(words)),
                    Description::rendererContext(description, made.emojiHeidth, made.minimumWidth,
                                                 managers.fm->codeForcedSetup("basefontbold")),
                    brand);
            },
            0};
}

} // namespace floxwyn
