/*
 * Turns stored or random settings into the parts a grid saver's canvas is built from. Brand and
 * tile size have fallbacks, so a missing or unknown value still yields a usable one, while the
 * provider is reached from bag codes through bags to shuffled sacks. matrixCanvas comes last,
 * because it takes the finished brand, tile side and animator. The functions share no state
 * besides the logger.
 */
#include "saver/savers/grid/GridSaverFactory.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "saver/metal/LeggedSacksProvider.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"

namespace floxwyn::gridSaver {
namespace {

plat::Logger& log() {
    static plat::Logger logger = saverLogger("GridSaver");
    return logger;
}

} // namespace

emojis::Brand brand(const emojis::EmojiManagers& emojiManagers,
                    const SaverSettingsLinesData& saverSettingsLinesData,
                    bool provideRandomSettings) {
    const auto& tm = emojiManagers.tm;
    plat::precondition(tm != nullptr, "a grid saver needs the type manager");
    // The stored brand name is not consulted here; the good default is reached, and logged, only
    // when neither list yields a brand.
    if (provideRandomSettings) {
        if (auto drawn = plat::randomElement(saverSettingsLinesData.random_brands()))
            return *drawn;
        if (auto drawn = plat::randomElement(tm->brands()))
            return *drawn;
        log().error("No brand to draw from: %{public}s", tm->brand_goodDefault().name().c_str());
        return tm->brand_goodDefault();
    }
    // A stored name the type manager does not know falls through to the default without a log
    // entry.
    if (const auto name = saverSettingsLinesData.brandName())
        if (auto known = tm->brand(*name))
            return *known;
    return tm->brand_goodDefault();
}

float pixels(EmojiHeidth heidth) {
    return static_cast<float>(emojiHeidth::nominalHeight(heidth));
}

EmojiHeidth storedEmojiHeidth(const SaverSettingsLinesData& saverSettingsLinesData) {
    return emojiHeidth::from(saverSettingsLinesData.emojiHeidth()).value_or(EmojiHeidth::original);
}

int usableTickInterval(std::int64_t stored) {
    // Below 60 the value is rounded up, and the search stops at 60 at the latest: 7 becomes 10, 31
    // becomes 60. From 60 on it is rounded down, so 119 becomes 60. Values under 1 are caught
    // first, because a remainder by 0 is undefined.
    std::int64_t t = stored;
    if (t < 1)
        t = 1;
    else if (t < 60)
        while (60 % t != 0)
            ++t;
    else
        t -= t % 60;
    // The cap is itself a multiple of 60, and it makes the cast to int below fit.
    t = std::min<std::int64_t>(t, 60 * 60 * 24);
    if (t != stored)
        log().error("A tick interval of %lld is taken as %lld", static_cast<long long>(stored),
                    static_cast<long long>(t));
    return static_cast<int>(t);
}

bool drawsFirstRandomPreset() {
    // Read as signed, the draw is negative exactly when its top bit is set, which splits the range
    // in half.
    return static_cast<std::int64_t>(plat::systemRandom().next()) < 0;
}

std::shared_ptr<EmojiProvider> emojiProvider(const emojis::EmojiManagers& emojiManagers,
                                             const SaverSettingsLinesData& saverSettingsLinesData,
                                             const emojis::Brand& brand) {
    plat::precondition(emojiManagers.sm != nullptr && emojiManagers.bm != nullptr,
                       "a grid saver needs the sack and bag managers");
    std::vector<emojis::EmojiBagCode> codes;
    for (const auto& code : saverSettingsLinesData.emojiBagCodes())
        codes.emplace_back(code);
    const auto bags = emojiManagers.bm->enabledBagsFor_fallbackToAll(codes);
    auto sacks = emojiManagers.sm->sacksAtLeastAllSack(bags, brand);
    plat::shuffle(sacks);
    // A missing thickness counts as 1, and one below 1 is raised before the cast, where a negative
    // number would become a huge size.
    const std::int64_t thickness = saverSettingsLinesData.emojiBagsThickness().value_or(1);
    // providerForSacks starts at the first sack with its first emojis prepared.
    return providerForSacks(std::move(sacks),
                            static_cast<std::size_t>(std::max<std::int64_t>(thickness, 1)),
                            emojiManagers.eim, brand);
}

emojis::EmojiIdentifier recordedIdentifier(const emojis::EmojiInfoManager& eim,
                                           const emojis::EmojiIdentifier& eid) {
    if (const auto info = eim[eid])
        return info->emoji().eid();
    return eid;
}

// emojiHeidth is a side in pixels here, not the size class.
CanvasViewRef matrixCanvas(const CanvasViewDescription& canvasViewDescription,
                           const emojis::EmojiManagers& emojiManagers, const std::string& saverCode,
                           const emojis::Brand& brand, float emojiHeidth,
                           std::shared_ptr<MatrixAnimator> matrixAnimator) {
    return CanvasView::make<MatrixAnimatorCanvasView>(
        tz::rectWithZeroOrigin(canvasViewDescription.size), canvasViewDescription.scale,
        canvasViewDescription.canvasViewType, saverCode, emojiManagers, brand, emojiHeidth,
        std::move(matrixAnimator));
}

} // namespace floxwyn::gridSaver
