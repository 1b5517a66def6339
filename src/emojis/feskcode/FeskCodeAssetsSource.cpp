/*
 * Paints keycaps in one theme and size from a table of characters. The constructor looks up the
 * theme and builds the identifiers, the sorted list, the set and the map; the other methods only
 * read them. image() defers painting to a handler, cgImage() paints a bitmap at once, and
 * pngData() encodes that bitmap. Both ways of painting use drawKeycap(), which draws into the
 * current graphics context, so one must be set before it is called.
 */
#include "emojis/feskcode/FeskCodeAssetsSource.hpp"

#include "emojis/feskcode/KeycapStyleKit.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/OptionalTolvane.hpp"

#include <algorithm>

namespace emojis {

namespace {

constexpr std::uint32_t combiningEnclosingKeycap = 0x20E3;

std::optional<KeycapStyleKitTheme> themeNamed(const std::string& code) {
    const auto& themes = keycapThemes();
    if (const auto found = themes.find(code); found != themes.end())
        return found->second;
    return std::nullopt;
}

} // namespace

const EmojiIdentifier& spaceKeycapped() {
    static const EmojiIdentifier eid({0x20, combiningEnclosingKeycap});
    return eid;
}

FeskCodeAssetsSource::FeskCodeAssetsSource(std::int64_t size, const std::string& themeCode)
    : heidth_(size)
    , theme_(tz::forced(themeNamed(themeCode),
                        [&] { return "Theme with code " + themeCode + " not found."; }))
    , themeCode_(themeCode)
    , info_("FeskCode " + themeCode + " " + std::to_string(size))
    , code_("fc_" + themeCode + "_" + std::to_string(size)) {
    // The theme is resolved in the initialiser list, so with both arguments bad the program stops
    // on the theme, not on the size.
    tz::precondition(size >= 1, "Keycap height must be at least 1");
    for (const auto& entry : KeycapEntries()) {
        EmojiIdentifier eid({entry.code, combiningEnclosingKeycap});
        // The list takes a copy first, because the next line moves eid into the map.
        eids_.push_back(eid);
        // Codes in the table must be unique: for a repeated one the map would keep the first
        // entry, while the list, and so count(), would hold the identifier twice.
        eid2keycapEntry_.emplace(std::move(eid), entry);
    }
    std::sort(eids_.begin(), eids_.end());
    eids_set_.insert(eids_.begin(), eids_.end());
}

bool FeskCodeAssetsSource::hasImage(const EmojiIdentifier& eid) const {
    return eids_set_.contains(eid);
}

void FeskCodeAssetsSource::drawKeycap(const KeycapStyleKitTheme& theme, std::int64_t heidth,
                                      const KeycapStyleKitEntry& entry) {
    const auto h = static_cast<plat::CGFloat>(heidth);
    KeycapStyleKit::drawKeycap(plat::CGRect(0, 0, h, h), KeycapStyleKit::ResizingBehavior::fit,
                               theme.mainColor, theme.shadowColor, theme.flareColor,
                               theme.textColor, entry.letter, entry.offset);
}

plat::NSImageRef FeskCodeAssetsSource::image(const EmojiIdentifier& eid) const {
    const auto found = eid2keycapEntry_.find(eid);
    if (found == eid2keycapEntry_.end())
        return nullptr;
    const auto h = static_cast<plat::CGFloat>(heidth_);
    // What the handler draws lives in it: images outlive the source that made them.
    return plat::NSImage::withDrawingHandler(
        plat::CGSize(h, h), false,
        [theme = theme_, heidth = heidth_, entry = found->second](const plat::CGRect&) {
            // 0x09 is the tab. Returning true without painting reports success, so its image is
            // blank but has the full size; cgImage() has no such exception.
            if (entry.code != 0x09)
                drawKeycap(theme, heidth, entry);
            return true;
        });
}

plat::CGImageRef FeskCodeAssetsSource::cgImage(const EmojiIdentifier& eid) const {
    const auto found = eid2keycapEntry_.find(eid);
    if (found == eid2keycapEntry_.end())
        return nullptr;
    const auto side = static_cast<std::size_t>(heidth_);
    // Four components of 8 bits make 4 bytes a pixel, so a row takes side * 4 bytes: 640 for a
    // size of 160.
    auto context = plat::CGContext::bitmap(side, side, 8, side * 4, plat::CGColorSpace::deviceRGB(),
                                           plat::kCGImageAlphaPremultipliedLast);
    if (!context)
        return nullptr;
    // drawKeycap() takes no context, so the bitmap is made the current one for the call. Saving
    // and restoring gives the caller its own context back; a return added between the two would
    // leave the bitmap current.
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSGraphicsContext::setCurrent(plat::NSGraphicsContext::fromCGContext(context, false));
    drawKeycap(theme_, heidth_, found->second);
    plat::NSGraphicsContext::restoreGraphicsState();
    return context->makeImage();
}

plat::URL FeskCodeAssetsSource::url(const EmojiIdentifier&) const {
    throw AssetSourceError::assetsNotStoredAsIndividualFiles();
}

// Paints and encodes anew at each call, so callers that need the data often should keep it. An
// unknown identifier and a bitmap that could not be created both give nothing.
std::optional<plat::Data> FeskCodeAssetsSource::pngData(const EmojiIdentifier& eid) const {
    const auto image = cgImage(eid);
    if (!image)
        return std::nullopt;
    return tz::tzPngImageData(image);
}

} // namespace emojis
