/*
 * Draws placeholder tiles for a given list of emojis: the emoji itself on a blue square, with its
 * code points written over it. The source stores the emojis by identifier and no pictures, so each
 * request looks up the emoji and draws its tile again. The image and PNG answers are both built
 * from that one drawing, and an identifier outside the list gets none.
 */
#include "emojis/sources/AssetSourzeVospel.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <algorithm>
#include <cmath>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AssetSourze.Vospel");
    return log;
}

std::string firstFive(const std::vector<Emoji>& emojis) {
    std::string result;
    for (std::size_t i = 0; i < emojis.size() && i < 5; ++i) {
        if (i > 0)
            result += ", ";
        result += emojis[i].string();
    }
    return result;
}

} // namespace

// The code is written with one code point per line, so the size is the height divided by the
// number of lines, rounded down. Counting at least four lines keeps short codes from filling the
// tile: at height 72 one line gives 72 / 4 = 18, and seven lines give 72 / 7, rounded down to 10.
std::int64_t VospelDrawing::codeFontSize(const Emoji& emoji, std::int64_t inHeidth) {
    const auto lines = static_cast<std::int64_t>(tz::components(emoji.hex(), "-").size());
    return static_cast<std::int64_t>(std::floor(
        static_cast<double>(inHeidth) / static_cast<double>(std::max<std::int64_t>(lines, 4))));
}

plat::CGImageRef VospelDrawing::draw(const Emoji& emoji, std::int64_t inHeidth) {
    tz::precondition(inHeidth >= 1, "VospelDrawing: no tile of height " + std::to_string(inHeidth));
    const auto h = static_cast<plat::CGFloat>(inHeidth);

    plat::NSTextAttributes emojiAttributes;
    emojiAttributes.font = plat::NSFont::systemFont(h);
    // Measured with the same attributes it is drawn with, or the centring below would be off.
    const plat::CGSize emojiSize = plat::sizeWithAttributes(emoji.string(), emojiAttributes);

    const std::vector<std::string> lines = tz::components(emoji.hex(), "-");
    std::string codeText;
    for (std::size_t i = 0; i < lines.size(); ++i)
        codeText += (i > 0 ? "\n" : "") + lines[i];
    const auto s = static_cast<plat::CGFloat>(codeFontSize(emoji, inHeidth));
    plat::NSParagraphStyle style;
    style.lineSpacing = 0;
    // Capping the line height at the font size makes the lines fit: seven lines of 10 take 70 of
    // 72.
    style.maximumLineHeight = s;
    style.lineBreakMode = plat::NSLineBreakMode::byWordWrapping;
    plat::NSTextAttributes codeAttributes;
    codeAttributes.font = plat::NSFont::monospacedSystemFont(s, plat::NSFont::Weight::medium);
    codeAttributes.paragraphStyle = style;
    codeAttributes.foregroundColor = plat::NSColor::yellow();
    codeAttributes.backgroundColor = plat::NSColor::blue()->withAlphaComponent(0.3);

    tz::ImageDrawing drawing(plat::CGSize{h, h}, 1, false);
    drawing.startDrawing();
    // The order matters, as later drawing covers earlier: background, emoji, then the code, whose
    // own background is faint enough for the emoji to show through.
    drawing.draw([&](plat::CGContext&, const plat::CGRect& rect, plat::CGFloat) {
        plat::NSColor::blue()->withAlphaComponent(0.8)->setFill();
        plat::NSBezierPath::fillRect(rect);
        // Centres the emoji. One wider than the tile gets a negative offset and sticks out equally
        // on both sides: width 90 in a tile of 72 starts at -9.
        plat::drawInRect(emoji.string(),
                         plat::CGRect((h - emojiSize.width) / 2, (h - emojiSize.height) / 2,
                                      emojiSize.width, emojiSize.height),
                         emojiAttributes);
        plat::drawInRect(codeText, rect, codeAttributes);
    });
    // The picture is taken while the drawing is still open.
    auto snapshot = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    return snapshot;
}

namespace AssetSourze {

Vospel::Vospel(const std::vector<Emoji>& emojis, std::int64_t heidth)
    : heidth_(heidth) {
    tz::precondition(heidth >= 1, "AssetSourze.Vospel: no placeholder tiles of height " +
                                      std::to_string(heidth));
    std::vector<Emoji> kept;
    for (const Emoji& emoji : emojis) {
        // emplace does not overwrite, so its false result marks a repeated identifier. Skipping
        // the rest of the loop keeps the map, the list and the set in step, and the list in the
        // order given.
        if (!eid2emoji_.emplace(emoji.eid(), emoji).second) {
            logger().error(
                "☢️ %{public}s is listed twice for placeholder tiles. Keeping the first.",
                emoji.eid().description());
            continue;
        }
        kept.push_back(emoji);
        eids_.push_back(emoji.eid());
        eids_set_.insert(emoji.eid());
    }
    // Both texts count the emojis without repeats. They depend on that count and the first five
    // emojis; neither the height nor later emojis change them.
    info_ = "Vospel " + std::to_string(kept.size()) + " emojis: " + firstFive(kept);
    code_ = "vospel_" + std::to_string(kept.size()) + "_" + firstFive(kept);
}

plat::CGImageRef Vospel::cgImage(const EmojiIdentifier& eid) const {
    const auto found = eid2emoji_.find(eid);
    if (found == eid2emoji_.end())
        return nullptr;
    return VospelDrawing::draw(found->second, heidth_);
}

plat::NSImageRef Vospel::image(const EmojiIdentifier& eid) const {
    auto tile = cgImage(eid);
    if (!tile)
        return nullptr;
    const auto h = static_cast<plat::CGFloat>(heidth_);
    // The size in points equals the tile height, so one point stands for one unit of the drawing.
    return plat::NSImage::withCGImage(tile, plat::CGSize{h, h});
}

plat::URL Vospel::url(const EmojiIdentifier&) const {
    throw AssetSourceError::assetsNotStoredAsIndividualFiles();
}

std::optional<plat::Data> Vospel::pngData(const EmojiIdentifier& eid) const {
    auto tile = cgImage(eid);
    if (!tile)
        return std::nullopt;
    return tz::tzPngImageData(tile);
}

} // namespace AssetSourze

} // namespace emojis
