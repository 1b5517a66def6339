/*
 * Assembles the commercial's canvas from its pictures. viewFactory() gets the pool, derives the
 * smallest grid from it, hands the pool to an endlessly looping script and makes a renderer
 * context whose tiles respect that grid. The order of the pool carries meaning: the script treats
 * the second picture and the last one as optional.
 */
#include "saver/savers/commercial/FloxwynCommercial_ScreenSaverDescription.hpp"

#include <algorithm>
#include <memory>

#include "emojis/rendering/RenderTask.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/commercial/FloxwynCommercial_RenderScript.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/savers/words/ProductWebAddress.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"

namespace floxwyn {
namespace {

// Serves both the address picture and the renderer context, so the two use the same font.
emojis::BitmapFont baseFontBold(const emojis::EmojiManagers& managers) {
    plat::precondition(managers.fm != nullptr, "the commercial needs the font manager");
    return managers.fm->codeForcedSetup("basefontbold");
}

} // namespace

FloxwynCommercial_ScreenSaverDescription::FloxwynCommercial_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(CommercialSaverCode), Options::excludedFromRandom) {}

// Keep the name first, the heart second and the address last; chooseBitmaps() drops pictures by
// these positions.
std::vector<tz::Matrix<bool>>
FloxwynCommercial_ScreenSaverDescription::bitmapPool(const emojis::EmojiManagers& managers) {
    plat::precondition(managers.am != nullptr, "the commercial needs the artwork manager");
    const auto font = baseFontBold(managers);
    return {managers.am->nameForced("Floxwyn"), managers.am->nameForced("HeartSmall"),
            emojis::TextRenderTask::from(productWebAddress(), font, std::nullopt).bitmapped()};
}

// The height starts at -1 to cancel the blank row counted after the last picture: heights 7, 5 and
// 7 give -1 + 8 + 6 + 8 = 21. Widths 40, 9 and 60 give 60 + 10 = 70. An empty pool yields 10 by 1,
// as the height is never below one row.
tz::MatrixSize
FloxwynCommercial_ScreenSaverDescription::minimumGrid(const std::vector<tz::Matrix<bool>>& pool) {
    std::int64_t width = 0;
    std::int64_t height = pool.empty() ? 0 : -1;
    for (const auto& bitmap : pool) {
        width = std::max(width, bitmap.size().width);
        height += bitmap.size().height + 1;
    }
    return tz::MatrixSize(width + 10, std::max<std::int64_t>(height, 1));
}

std::vector<SettingsLine> FloxwynCommercial_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    using Common = CommonSaverSettingsLineTypes;
    return {Common::factory(Common::brand(), emojiManagers)};
}

// The unnamed last argument, the request for random settings, has no effect here.
CanvasViewRef FloxwynCommercial_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool) const {
    auto pool = bitmapPool(emojiManagers);
    // Measured before the pool is moved into the script, which leaves nothing to rely on in the
    // local.
    const auto minimum = minimumGrid(pool);
    auto script =
        std::make_shared<FloxwynCommercial_RenderScript>(emojiManagers, true, std::move(pool));
    emojis::EmojiRendererContext context(
        canvasViewDescription.size, canvasViewDescription.scale,
        tz::TileMatrixDescription::fromFrameSizeMin(
            canvasViewDescription.size, minimum, plat::CGSize{160, 160},
            tz::TileMatrixDescription::TilePlacement::centered),
        baseFontBold(emojiManagers), plat::NSColor::black(), emojis::EmojiRotation::left);
    return CanvasView::make<RenderScriptCanvasView>(
        tz::rectWithZeroOrigin(canvasViewDescription.size), canvasViewDescription.canvasViewType,
        code, emojiManagers, saverSettingsLinesData, std::move(script), std::move(context),
        gridSaver::brand(emojiManagers, saverSettingsLinesData, false));
}

} // namespace floxwyn
