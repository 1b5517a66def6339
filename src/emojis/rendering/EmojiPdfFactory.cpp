/*
 * Lays out named emojis in a grid and prints them as PDF pages, either as cards with picture and
 * name together or as sheets with pictures on one page and names on the next. A shared generator
 * checks that pictures can be had, opens the document, cuts each set into page-sized groups and
 * passes every group to a drawing callback. The callback begins and ends its own pages and sets a
 * flag once it has drawn a cell. If that flag is still false at the end, the caller gets nothing
 * instead of a document of empty grids.
 */
#include "emojis/rendering/EmojiPdfFactory.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CTFramesetter.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"

#include <algorithm>
#include <iostream>
#include <memory>

#ifndef FLOXWYN_SITE_URL
#error "FLOXWYN_SITE_URL must be set by the build"
#endif

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("EmojiPdfFactory");
    return instance;
}

constexpr plat::CGFloat pageWidth = 595, pageHeight = 842;
constexpr std::int64_t columns = 5;

// A grid filling 95% of the page in each direction, with the rest split into equal margins. Cells
// are 113.05 wide; five rows make them 159.98 high and seven rows about 114.27. The margins are
// 14.875 at the sides and 21.05 at top and bottom. The row count is a divisor and must be
// positive.
struct Layout {
    std::int64_t rows;
    plat::CGFloat cellWidth, cellHeight, marginX, marginY;

    explicit Layout(std::int64_t rows)
        : rows(rows)
        , cellWidth(pageWidth * 0.95 / columns)
        , cellHeight(pageHeight * 0.95 / static_cast<plat::CGFloat>(rows))
        , marginX((pageWidth - columns * cellWidth) / 2)
        , marginY((pageHeight - static_cast<plat::CGFloat>(rows) * cellHeight) / 2) {}

    std::int64_t perPage() const { return columns * rows; }
    // Row 0 at the top.
    plat::CGRect cell(std::int64_t column, std::int64_t row) const {
        // PDF y coordinates grow upwards, so the row is counted from the bottom: with five rows,
        // row 0 starts at y = 660.97 and row 4 at 21.05.
        return {marginX + static_cast<plat::CGFloat>(column) * cellWidth,
                marginY + static_cast<plat::CGFloat>(rows - 1 - row) * cellHeight, cellWidth,
                cellHeight};
    }
};

plat::NSAttributedString styled(const std::string& text, plat::CGFloat fontSize,
                                plat::NSColorRef color, plat::NSTextAlignment alignment) {
    plat::NSParagraphStyle paragraph;
    paragraph.alignment = alignment;
    return plat::NSAttributedString(text,
                                    plat::NSTextAttributes{plat::NSFont::systemFont(fontSize),
                                                           std::move(color), nullptr, paragraph});
}

// Applies the requested skin tone to an emoji that has one and returns others unchanged. With no
// tone given the choice is random at each call, so a caller that needs the same result twice must
// keep it.
Emoji toned(const Emoji& emoji, const std::optional<SkinTone>& skinTone) {
    if (!emoji.containsSkinToneScalar())
        return emoji;
    if (!skinTone)
        return emoji.randomizedSkinTone();
    if (*skinTone == SkinTone::neutral) {
        std::vector<std::uint32_t> scalars;
        // Neutral means no modifier at all: the five skin tone scalars are dropped and the others
        // keep their order, so 1F44D 1F3FD becomes 1F44D.
        for (const std::uint32_t v : emoji.uint32s())
            if (v < 0x1F3FB || v > 0x1F3FF)
                scalars.push_back(v);
        return Emoji(std::move(scalars));
    }
    return emoji.emoji(*skinTone);
}

std::string described(const Emoji& emoji) {
    return "Emoji(" + emoji.string() + ", " + emoji.hex() + ")";
}

// The name laid out in the rectangle, moved down by half its last baseline's height; a name
// without room is reported and left out.
void drawName(plat::CGContext& cg, const std::string& name, const plat::CGRect& rect,
              plat::CGFloat fontSize, const Emoji& emoji) {
    const auto frame = plat::CTFramesetter::create(styled(name, fontSize, plat::NSColor::black(),
                                                          plat::NSTextAlignment::center))
                           ->createFrame(rect);
    // This check also protects the lookup of the last line origin below, which needs at least one
    // line.
    if (frame->lineCount() == 0) {
        std::cout << "📮 📮 📮  lineCount == 0, " << described(emoji) << std::endl;
        return;
    }
    // Text is laid out from the top, so the last baseline's height is roughly the space left
    // beneath it. Moving down by half of that centres the name: a baseline at 20 shifts the text
    // by 10.
    const plat::CGFloat baseline = frame->lineOrigins().back().y;
    // Without the saved state the shift would carry over into the cells drawn afterwards.
    cg.saveGState();
    cg.translateBy(0, -baseline / 2);
    frame->draw(cg);
    cg.restoreGState();
}

void strokeFrame(plat::CGContext& cg, const plat::CGRect& cell) {
    // Static, so the colour is parsed on the first call only.
    static const plat::CGColor frameColor = tz::nsColor::fromHex("#EFEFEF")->cgColor();
    cg.setStrokeColor(frameColor);
    cg.setLineWidth(1);
    // Insetting by 2 puts the outlines of neighbouring cells 4 apart, which leaves a gap of 3
    // between strokes of width 1.
    cg.stroke(cell.insetBy(2, 2));
}

plat::CGRect centered(const plat::CGRect& cell, plat::CGFloat side) {
    return {cell.midX() - side / 2, cell.midY() - side / 2, side, side};
}

// One sheet document: the pages are drawn by the generator between begin and end.
class Sheet {
public:
    // The buffer is created before the context because the context writes into it, so the order of
    // the two members matters.
    Sheet()
        : data_(std::make_shared<plat::Data>())
        , cg_(plat::CGContext::pdf(data_, plat::CGRect(0, 0, pageWidth, pageHeight),
                                   {EmojiPdfFactory::documentTitle, EmojiPdfFactory::documentAuthor,
                                    EmojiPdfFactory::documentSubject(), "Floxwyn"})) {
        // The graphics state is saved only when a context exists, and the destructor restores it
        // under the same condition, which keeps the two calls balanced on every path.
        if (cg_) {
            plat::NSGraphicsContext::saveGraphicsState();
            plat::NSGraphicsContext::setCurrent(plat::NSGraphicsContext::fromCGContext(cg_, false));
        }
    }
    ~Sheet() {
        if (cg_)
            plat::NSGraphicsContext::restoreGraphicsState();
    }
    // A copy would restore the graphics state a second time when destroyed.
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    bool ok() const { return cg_ != nullptr; }
    plat::CGContext& cg() { return *cg_; }

    void beginPage(const std::string& title, std::size_t n, std::size_t count) {
        cg_->beginPDFPage();
        const std::string header =
            title + " (" + std::to_string(n) + "/" + std::to_string(count) + ")";
        // The frame has the size of the page but is moved 8 left and 8 down, so the right-aligned
        // header, such as "Title (1/3)", stays clear of the top right corner.
        plat::CTFramesetter::create(
            styled(header, 6, plat::NSColor::lightGray(), plat::NSTextAlignment::right))
            ->createFrame(plat::CGRect(-8, -8, pageWidth, pageHeight))
            ->draw(*cg_);
    }
    void endPage() { cg_->endPDFPage(); }

    // To be called once, after the last page has ended. Closing the context completes the bytes in
    // the buffer, so it must come before the buffer is moved out; it is done even when the result
    // is then dropped.
    std::optional<plat::Data> finish(bool drewSomething) {
        cg_->closePDF();
        if (!drewSomething)
            return std::nullopt;
        return std::move(*data_);
    }

private:
    std::shared_ptr<plat::Data> data_;
    std::shared_ptr<plat::CGContext> cg_;
};

plat::CGImageRef pictureOf(const Emoji& emoji, const EmojiType& type) {
    // The emoji is looked up with its tone already applied, so a missing toned variant counts as
    // missing even if the plain emoji has a picture.
    auto picture = cgImage(emoji.eid(), type);
    if (!picture)
        std::cout << "📮 📮 📮  Type \"" << type.brand().name() << "_" << type.pixelHeidth()
                  << "\" has missing image for " << described(emoji) << std::endl;
    return picture;
}

bool canStart(const std::vector<EmojiPdfFactory::EmojiSetPdfDesc>& descs) {
    if (descs.empty())
        return false;
    // The picture lookup stops the program when no cacher exists; testing here turns that into an
    // error line and an empty result.
    if (!EmojiImageCacher::current()) {
        logger().error("☢️ No emoji sheet without an image cacher: no pictures to print");
        return false;
    }
    return true;
}

// Calls the callback once per group, with page numbers starting at 1 within each description. The
// flag is passed by reference and shared by all groups, so one drawn cell anywhere is enough to
// keep the document.
template <class DrawGroup>
std::optional<plat::Data> generate(const std::vector<EmojiPdfFactory::EmojiSetPdfDesc>& descs,
                                   const Layout& layout, DrawGroup&& drawGroup) {
    if (!canStart(descs))
        return std::nullopt;
    Sheet sheet;
    if (!sheet.ok()) {
        logger().error("☢️ No PDF context for an emoji sheet");
        return std::nullopt;
    }
    bool drewSomething = false;
    for (const auto& desc : descs) {
        const auto& tuples = desc.tuples;
        const auto perPage = static_cast<std::size_t>(layout.perPage());
        // Rounds up: 52 emojis at 25 per page give 76 / 25 = 3 groups of 25, 25 and 2. A
        // description without emojis gives 0 groups and adds no page.
        const std::size_t groups = (tuples.size() + perPage - 1) / perPage;
        for (std::size_t g = 0; g < groups; ++g) {
            const auto first = tuples.begin() + static_cast<std::ptrdiff_t>(g * perPage);
            // The minimum keeps the last, shorter group from running past the end: the third group
            // of 52 ends at 52 and not at 75.
            const auto last = tuples.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(tuples.size(), (g + 1) * perPage));
            const std::vector<tz::NamedThingy<Emoji>> group(first, last);
            drawGroup(sheet, desc, group, g + 1, groups, drewSomething);
        }
    }
    return sheet.finish(drewSomething);
}

} // namespace

const char* EmojiPdfFactory::documentSubject() {
    return FLOXWYN_SITE_URL;
}

std::optional<plat::Data>
EmojiPdfFactory::generatePdfCards(const std::vector<EmojiSetPdfDesc>& descs,
                                  std::optional<SkinTone> skinTone, plat::CGFloat fontSize) {
    // Five rows of five columns, hence 25 cards to a page.
    const Layout layout(5);
    return generate(descs, layout,
                    [&](Sheet& sheet, const EmojiSetPdfDesc& desc,
                        const std::vector<tz::NamedThingy<Emoji>>& group, std::size_t n,
                        std::size_t count, bool& drewSomething) {
                        sheet.beginPage(desc.title, n, count);
                        auto& cg = sheet.cg();
                        for (std::size_t i = 0; i < group.size(); ++i) {
                            const Emoji emoji = toned(group[i].thingy(), skinTone);
                            const auto picture = pictureOf(emoji, desc.type);
                            // Skipping leaves this cell empty, and the following emojis keep their
                            // places because the position depends only on the index.
                            if (!picture)
                                continue;
                            // Cells fill row by row: index 7 goes to column 2 of row 1.
                            const plat::CGRect cell =
                                layout.cell(static_cast<std::int64_t>(i) % columns,
                                            static_cast<std::int64_t>(i) / columns);
                            strokeFrame(cg, cell);
                            // The picture sits 22 above the centre to make room for the name. In a
                            // cell 159.98 high its lower edge lies 73.49 above the cell's bottom.
                            const plat::CGRect pictureRect = centered(cell, 57).offsetBy(0, 22);
                            cg.draw(*picture, pictureRect);
                            drewSomething = true;
                            // The name gets what remains under the picture, less a gap of 4: about
                            // 109.05 wide and 69.49 high.
                            const plat::CGRect label(cell.minX() + 2, cell.minY(), cell.width() - 4,
                                                     pictureRect.minY() - 4 - cell.minY());
                            drawName(cg, group[i].name(), label, fontSize, emoji);
                        }
                        // The page is completed even when every picture on it was missing, so the
                        // numbering in the headers has no holes.
                        sheet.endPage();
                    });
}

std::optional<plat::Data>
EmojiPdfFactory::generatePdfQuads(const std::vector<EmojiSetPdfDesc>& descs,
                                  std::optional<SkinTone> skinTone, plat::CGFloat fontSize) {
    // Seven rows of five columns, hence 35 emojis to a sheet.
    const Layout layout(7);
    enum class Side { front, back };
    return generate(descs, layout,
                    [&](Sheet& sheet, const EmojiSetPdfDesc& desc,
                        const std::vector<tz::NamedThingy<Emoji>>& group, std::size_t n,
                        std::size_t count, bool& drewSomething) {
                        // The same tones on both sides of the sheet.
                        std::vector<Emoji> emojis;
                        for (const auto& tuple : group)
                            emojis.push_back(toned(tuple.thingy(), skinTone));
                        // Each group yields two consecutive pages with the same header number,
                        // pictures first and names second.
                        for (const Side side : {Side::front, Side::back}) {
                            sheet.beginPage(desc.title, n, count);
                            auto& cg = sheet.cg();
                            for (std::size_t i = 0; i < group.size(); ++i) {
                                // The back asks for the picture too, although it draws only the
                                // name, so an emoji without a picture gets no name there either.
                                const auto picture = pictureOf(emojis[i], desc.type);
                                if (!picture)
                                    continue;
                                std::int64_t column = static_cast<std::int64_t>(i) % columns;
                                // The back is mirrored from left to right so that each name lies
                                // behind its picture once the sheet is turned over sideways.
                                // Column 0 becomes 4, 1 becomes 3 and 2 stays. A last row with two
                                // emojis fills columns 0 and 1 in front and 4 and 3 behind.
                                if (side == Side::back)
                                    column = columns - 1 - column;
                                const plat::CGRect cell =
                                    layout.cell(column, static_cast<std::int64_t>(i) / columns);
                                strokeFrame(cg, cell);
                                drewSomething = true;
                                // Each side has the cell to itself: the picture is centred without
                                // an upward shift, and the name may use the cell's full height.
                                if (side == Side::front)
                                    cg.draw(*picture, centered(cell, 64));
                                else
                                    drawName(cg, group[i].name(), cell, fontSize, emojis[i]);
                            }
                            sheet.endPage();
                        }
                    });
}

} // namespace emojis
