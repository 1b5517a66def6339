/*
 * Pairs each goose setup with a factory that builds a new animator and canvas per call, so runs
 * share no animation state. The stored defaults are read once and copied into the factories, while
 * the frame and managers come from the harness. After the timed frames, the harness asks the
 * canvas how many geese are placed.
 */
#pragma once
// The goose savers in the saver-frame benchmark: the parade with its first Random preset (tiny
// geese on a spiral, the band full from the start) and with its stored defaults, and the very
// simple saver with its stored defaults.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "saver/savers/goose/GooseCanvasView.hpp"
#include "saver/savers/goose/GooseSaverDescriptions.hpp"

namespace floxwyn {

struct GooseBenchEntry {
    std::string name;
    std::function<std::shared_ptr<MetalCanvasView>(const plat::CGRect&,
                                                   const emojis::EmojiManagers&)>
        factory;
    int warmUpFrames = 30;
};

inline std::vector<GooseBenchEntry> gooseBenchEntries(const emojis::Brand& brand) {
    using Make = std::function<std::shared_ptr<GooseAnimator>()>;
    const auto entry = [brand](std::string name, std::string code, Make make) {
        return GooseBenchEntry{
            std::move(name),
            [=](const plat::CGRect& frame, const emojis::EmojiManagers& m) {
                // Keeps only the size of the frame: the canvas sits at the origin wherever the
                // given rectangle lies.
                return std::static_pointer_cast<MetalCanvasView>(
                    CanvasView::make<GooseCanvasView>(plat::CGRect(plat::CGPoint::zero, frame.size),
                                                      CanvasViewType::screenSaverRegular, code, m,
                                                      GooseCanvasView::Settings{brand}, make()));
            },
            30};
    };
    const GooseCanvasView_AllEmojiParade_ScreenSaverDescription parade;
    const GooseCanvasView_VerySimple_ScreenSaverDescription simple;
    // Empty managers are enough to read the settings here; the real ones reach the canvas through
    // the factory's argument.
    const emojis::EmojiManagers none;
    const SaverSettingsLinesData defaults;
    const auto paradeDefaults = parade.storedSettings(none, defaults);
    const auto simpleDefaults = simple.storedSettings(none, defaults);
    return {
        entry("GooseAllEmojisParade/preset0", parade.code,
              [] {
                  return std::make_shared<GooseAnimator_AllEmojiParade>(
                      GooseAnimator_AllEmojiParade::Settings::goodSettings[0]);
              }),
        entry("GooseAllEmojisParade/defaults", parade.code,
              [=] { return std::make_shared<GooseAnimator_AllEmojiParade>(paradeDefaults); }),
        entry("GooseVerySimple/defaults", simple.code,
              [=] { return std::make_shared<GooseAnimator_VerySimple>(simpleDefaults); }),
    };
}

// A goose counts only once its someIntIndex is set, so with 50 geese of which 12 have one the
// result is 12. A goose canvas with none placed gives 0, which is still reported; another kind of
// canvas gives nullopt and no "geese" counter.
inline std::optional<std::int64_t> placedGeeseCount(const MetalCanvasView& canvas) {
    const auto* goose = dynamic_cast<const GooseCanvasView*>(&canvas);
    if (goose == nullptr)
        return std::nullopt;
    std::int64_t placed = 0;
    for (const auto& g : goose->realm->geese)
        placed += g->s.someIntIndex.has_value();
    return placed;
}

} // namespace floxwyn
