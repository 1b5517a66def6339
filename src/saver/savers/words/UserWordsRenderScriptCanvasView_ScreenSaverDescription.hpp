#pragma once
// The user-words saver, "Words": the words and pictures of the user's text written in emoji by
// the bitmap-flicker script on the render-script canvas.
//
// The text is split at line breaks and commas; each piece, trimmed, is a word, or the name of
// an artwork when it is "$" + name + "$". A stored minimum width outside its line's 1...100 is
// read within it, with one error line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/EmojiRenderer.hpp"
#include "platform/foundation/CharacterSet.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/savers/words/UserWordsRenderScriptRenderObject.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {

inline constexpr std::string_view WordsSaverCode = "Words";

// The pieces of the text between any two characters of separatorSet (empty pieces kept),
// each trimmed of the characters of set.
std::vector<std::string> componentsSeparatedByStringTrimmed(std::string_view text,
                                                            const plat::CharacterSet& separatorSet,
                                                            const plat::CharacterSet& set);

class UserWordsRenderScriptCanvasView_ScreenSaverDescription final : public ScreenSaverDescription {
public:
    UserWordsRenderScriptCanvasView_ScreenSaverDescription();

    // "DOWNLOAD AT", "SCREEN SAVER", "$HeartSmall$" and the web address, one a line.
    static std::string defaultWords();
    // The items of a text, in its order; empty pieces are empty words.
    static std::vector<UserWordsRenderScriptRenderObject> items(std::string_view words);

    struct Made {
        std::vector<UserWordsRenderScriptRenderObject> items;
        emojis::Brand brand;
        EmojiHeidth emojiHeidth;
        std::int64_t minimumWidth;
        emojis::BitmapFont font;
    };
    static Made makeSettings(const emojis::EmojiManagers& emojiManagers,
                             const SaverSettingsLinesData& saverSettingsLinesData,
                             bool provideRandomSettings);
    // Tiles of the emoji height, shrunk until the grid has at least minimumWidth columns.
    static emojis::EmojiRendererContext
    rendererContext(const CanvasViewDescription& canvasViewDescription, EmojiHeidth emojiHeidth,
                    std::int64_t minimumWidth, emojis::BitmapFont niceFont);

    std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const override;
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;
};

} // namespace floxwyn
