#pragma once
// The steps the view factories of the grid savers share: brand, tile
// size, the random preset, the emoji provider and the matrix canvas.

#include <memory>
#include <string>

#include "emojis/database/Brand.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/metal/EmojiProvider.hpp"
#include "saver/savers/grid/MatrixAnimator.hpp"
#include "saver/settings/EmojiHeidth.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

namespace floxwyn::gridSaver {

// Random: one of the Random page's brands, else one of the type manager's. Stored: the brand
// of the stored name, else the type manager's good default.
emojis::Brand brand(const emojis::EmojiManagers& emojiManagers,
                    const SaverSettingsLinesData& saverSettingsLinesData,
                    bool provideRandomSettings);

// The tile side in pixels of a size class.
float pixels(EmojiHeidth heidth);
// The class of the stored common line, "original" when absent or not a number.
EmojiHeidth storedEmojiHeidth(const SaverSettingsLinesData& saverSettingsLinesData);

// The stored tick interval the canvas can run at: it only runs at rates that divide 60, so an
// interval below 60 ticks becomes the next one that divides 60, one from 60 on a whole number
// of seconds (at most a day); a changed value is logged.
int usableTickInterval(std::int64_t stored);

// One random 64-bit draw: negative picks a saver's first random preset.
bool drawsFirstRandomPreset();

// The sacks of the selected bags for the brand, shuffled, walked with the stored thickness.
std::shared_ptr<EmojiProvider> emojiProvider(const emojis::EmojiManagers& emojiManagers,
                                             const SaverSettingsLinesData& saverSettingsLinesData,
                                             const emojis::Brand& brand);

// The identifier of the database's record of the emoji; an identifier the database lacks
// (artwork beyond the database) is written as it is rather than stopping the saver.
emojis::EmojiIdentifier recordedIdentifier(const emojis::EmojiInfoManager& eim,
                                           const emojis::EmojiIdentifier& eid);

// The matrix canvas over the whole view, driven by the animator.
CanvasViewRef matrixCanvas(const CanvasViewDescription& canvasViewDescription,
                           const emojis::EmojiManagers& emojiManagers, const std::string& saverCode,
                           const emojis::Brand& brand, float emojiHeidth,
                           std::shared_ptr<MatrixAnimator> matrixAnimator);

} // namespace floxwyn::gridSaver
