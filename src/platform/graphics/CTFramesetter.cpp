/*
 * Lays text out with pango twice: when a frame is built, to settle which lines fit and where their
 * baselines lie, and again at each draw, on the target's cairo context. The passes share only the
 * text, the rectangle and the count of kept lines, so both must call makeLayout with the same
 * width and options. Pango measures down from the top, so each pass turns y round.
 */
#include "platform/graphics/CTFramesetter.hpp"

#include <cairo.h>

#include <cmath>

#include "platform/graphics/BitmapStore.hpp"
#include "platform/graphics/PangoText.hpp"

namespace plat {

namespace {

struct Line {
    double x;
    double baseline;
    double bottom;
};

// The lines of the layout from its top, in points.
std::vector<Line> linesOf(PangoLayout* layout) {
    std::vector<Line> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        lines.push_back({logical.x / double(PANGO_SCALE),
                         pango_layout_iter_get_baseline(iter) / double(PANGO_SCALE),
                         (logical.y + logical.height) / double(PANGO_SCALE)});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

bool usable(const CGRect& r) {
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

} // namespace

std::shared_ptr<CTFramesetter> CTFramesetter::create(NSAttributedString text) {
    return std::make_shared<CTFramesetter>(std::move(text));
}

std::shared_ptr<CTFrame> CTFramesetter::createFrame(const CGRect& rect) const {
    return std::make_shared<CTFrame>(text_, rect.standardized());
}

CTFrame::CTFrame(NSAttributedString text, const CGRect& rect)
    : text_(std::move(text))
    , rect_(rect) {
    if (text_.string().empty() || !usable(rect_))
        return;
    PangoContext* pango = detail::textContext(nullptr);
    PangoLayout* layout = detail::makeLayout(pango, text_, rect_.width(), 0, false);
    // A hair of slack against rounding in pango units.
    constexpr double slack = 1e-3;
    for (const Line& line : linesOf(layout)) {
        // A pango unit is 1/1024 point, just under the slack, so a bottom one unit too low still
        // fits. Stopping at the first overflow keeps the lines a prefix, which draw relies on.
        if (line.bottom > rect_.height() + slack)
            break;
        origins_.push_back(CGPoint{line.x, rect_.height() - line.baseline});
    }
    g_object_unref(layout);
    g_object_unref(pango);
}

void CTFrame::draw(CGContext& context) const {
    if (origins_.empty())
        return;
    auto* cr = static_cast<cairo_t*>(context.cairo());
    cairo_save(cr);
    // Puts the origin at the top edge with y downwards, as the layout counts: with maxY 150, a
    // baseline at 12 lands at 138. Without the flip the glyphs would stand upside down.
    cairo_translate(cr, rect_.minX(), rect_.maxY());
    cairo_scale(cr, 1, -1);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    PangoContext* pango = detail::textContext(cr);
    PangoLayout* layout = detail::makeLayout(pango, text_, rect_.width(), 0, false);
    const std::vector<Line> lines = linesOf(layout);
    for (std::size_t i = 0; i < origins_.size() && i < lines.size(); ++i) {
        cairo_move_to(cr, lines[i].x, lines[i].baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, int(i)));
    }
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_restore(cr);
    // Checked last, so that a throw leaves no unbalanced cairo_save and no leaked layout.
    detail::throwIfOutOfMemory(cr);
}

} // namespace plat
