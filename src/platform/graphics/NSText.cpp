#include "platform/graphics/NSText.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/PangoText.hpp"

namespace plat {

namespace detail {

PangoFontDescription* fontDescription(const NSFont& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.familyName().c_str());
    const CGFloat w = font.weight();
    const PangoWeight weight = w < -0.7   ? PANGO_WEIGHT_THIN
                               : w < -0.5 ? PANGO_WEIGHT_ULTRALIGHT
                               : w < -0.2 ? PANGO_WEIGHT_LIGHT
                               : w < 0.1  ? PANGO_WEIGHT_NORMAL
                               : w < 0.26 ? PANGO_WEIGHT_MEDIUM
                               : w < 0.35 ? PANGO_WEIGHT_SEMIBOLD
                               : w < 0.5  ? PANGO_WEIGHT_BOLD
                               : w < 0.6  ? PANGO_WEIGHT_ULTRABOLD
                                          : PANGO_WEIGHT_HEAVY;
    pango_font_description_set_weight(d, weight);
    pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const double size = std::clamp(font.pointSize(), 0.0, 100000.0);
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    return d;
}

PangoContext* textContext(cairo_t* cr) {
    struct Measuring {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Measuring() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    // fontconfig and pango keep their configuration and caches until the process ends; they
    // are set up once with the leak checker told so.
    static const bool initialized = [] {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        FcInit();
        Measuring first;
        PangoContext* context = pango_cairo_create_context(first.cr);
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans 12");
        if (PangoFont* font = pango_context_load_font(context, d))
            g_object_unref(font);
        pango_font_description_free(d);
        g_object_unref(context);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        return true;
    }();
    (void)initialized;
    thread_local Measuring measuring;
    PangoContext* context = pango_cairo_create_context(cr ? cr : measuring.cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

namespace {
guint16 channel(CGFloat v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

void addColor(PangoAttrList* list, const NSColor& color, bool background, guint start, guint end) {
    const auto c = color.cgColor().toRGBA();
    PangoAttribute* rgb = background
                              ? pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b))
                              : pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b));
    // Pango takes alpha 0 as "unset"; 1 of 65535 is invisible.
    const guint16 a = std::max<guint16>(1, channel(c.a));
    PangoAttribute* alpha =
        background ? pango_attr_background_alpha_new(a) : pango_attr_foreground_alpha_new(a);
    for (PangoAttribute* attribute : {rgb, alpha}) {
        attribute->start_index = start;
        attribute->end_index = end;
        pango_attr_list_insert(list, attribute);
    }
}
// Points to pango units, with out-of-range and non-finite values kept to what pango can hold.
int pangoUnits(CGFloat points) {
    if (!std::isfinite(points) || points <= 0)
        return 0;
    return static_cast<int>(std::lround(std::min(points, 100000.0) * PANGO_SCALE));
}

PangoTabAlign tabAlign(NSTextAlignment alignment) {
    switch (alignment) {
    case NSTextAlignment::right:
        return PANGO_TAB_RIGHT;
    case NSTextAlignment::center:
        return PANGO_TAB_CENTER;
    default:
        return PANGO_TAB_LEFT;
    }
}

void setTabs(PangoLayout* layout, std::vector<NSTextTab> stops) {
    std::stable_sort(stops.begin(), stops.end(), [](const NSTextTab& a, const NSTextTab& b) {
        return pangoUnits(a.location) < pangoUnits(b.location);
    });
    PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(stops.size()), FALSE);
    for (std::size_t i = 0; i < stops.size(); ++i)
        pango_tab_array_set_tab(tabs, static_cast<gint>(i), tabAlign(stops[i].alignment),
                                pangoUnits(stops[i].location));
    pango_layout_set_tabs(layout, tabs);
    pango_tab_array_free(tabs);
}
} // namespace

PangoLayout* makeLayout(PangoContext* context, const NSAttributedString& text, double width,
                        double height, bool truncate) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.string().c_str(), static_cast<int>(text.string().size()));
    PangoAttrList* list = pango_attr_list_new();
    NSParagraphStyle paragraph;
    bool paragraphSet = false;
    static const NSFontRef defaultFont = NSFont::systemFont(12);
    for (const auto& run : text.runs()) {
        const auto start = static_cast<guint>(run.start);
        const auto end = static_cast<guint>(run.start + run.length);
        PangoFontDescription* d =
            fontDescription(run.attributes.font ? *run.attributes.font : *defaultFont);
        PangoAttribute* font = pango_attr_font_desc_new(d);
        pango_font_description_free(d);
        font->start_index = start;
        font->end_index = end;
        pango_attr_list_insert(list, font);
        addColor(list,
                 run.attributes.foregroundColor ? *run.attributes.foregroundColor
                                                : *NSColor::black(),
                 false, start, end);
        if (run.attributes.backgroundColor)
            addColor(list, *run.attributes.backgroundColor, true, start, end);
        if (run.attributes.font && run.attributes.font->hasMonospacedDigits()) {
            PangoAttribute* features = pango_attr_font_features_new("tnum");
            features->start_index = start;
            features->end_index = end;
            pango_attr_list_insert(list, features);
        }
        if (!paragraphSet && run.attributes.paragraphStyle) {
            paragraph = *run.attributes.paragraphStyle;
            paragraphSet = true;
        }
    }
    if (paragraph.maximumLineHeight > 0) {
        PangoAttribute* lineHeight = pango_attr_line_height_new_absolute(
            static_cast<int>(paragraph.maximumLineHeight * PANGO_SCALE));
        pango_attr_list_insert(list, lineHeight);
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    pango_layout_set_spacing(layout, static_cast<int>(paragraph.lineSpacing * PANGO_SCALE));
    if (paragraph.firstLineHeadIndent > 0)
        pango_layout_set_indent(layout, pangoUnits(paragraph.firstLineHeadIndent));
    if (!paragraph.tabStops.empty())
        setTabs(layout, paragraph.tabStops);
    switch (paragraph.alignment) {
    case NSTextAlignment::center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case NSTextAlignment::right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case NSTextAlignment::justified:
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
    const bool wraps = paragraph.lineBreakMode == NSLineBreakMode::byWordWrapping ||
                       paragraph.lineBreakMode == NSLineBreakMode::byCharWrapping;
    if (width >= 0 && std::isfinite(width) && width < 1e6) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, paragraph.lineBreakMode == NSLineBreakMode::byCharWrapping
                                          ? PANGO_WRAP_CHAR
                                          : PANGO_WRAP_WORD_CHAR);
        if (!wraps) {
            pango_layout_set_ellipsize(
                layout, paragraph.lineBreakMode == NSLineBreakMode::byTruncatingHead
                            ? PANGO_ELLIPSIZE_START
                        : paragraph.lineBreakMode == NSLineBreakMode::byTruncatingMiddle
                            ? PANGO_ELLIPSIZE_MIDDLE
                        : paragraph.lineBreakMode == NSLineBreakMode::byTruncatingTail
                            ? PANGO_ELLIPSIZE_END
                            : PANGO_ELLIPSIZE_NONE);
            if (paragraph.lineBreakMode == NSLineBreakMode::byClipping)
                pango_layout_set_width(layout, -1);
        }
        if (truncate && height > 0 && std::isfinite(height) && height < 1e6) {
            pango_layout_set_height(layout, static_cast<int>(height * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    return layout;
}

} // namespace detail

namespace {

CGSize extents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    int width = logical.width;
    // A left-aligned first-line indent is part of the text's width: the widest line counts
    // from the left edge.
    if (pango_layout_get_indent(layout) > 0 &&
        pango_layout_get_alignment(layout) == PANGO_ALIGN_LEFT) {
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(lines, nullptr, &line);
            width = std::max(width, line.x + line.width);
        } while (pango_layout_iter_next_line(lines));
        pango_layout_iter_free(lines);
    }
    return {width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

void drawLayout(const NSAttributedString& text, const CGRect& rect, bool wrap, bool clip,
                bool truncate) {
    auto context = NSGraphicsContext::current();
    if (!context || text.string().empty())
        return;
    auto* cr = static_cast<cairo_t*>(context->cgContext()->cairo());
    const CGRect r = rect.standardized();
    cairo_save(cr);
    if (context->isFlipped()) {
        cairo_translate(cr, r.minX(), r.minY());
    } else {
        cairo_translate(cr, r.minX(), r.maxY());
        cairo_scale(cr, 1, -1);
    }
    if (clip) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, r.width(), r.height());
        cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    PangoContext* pango = detail::textContext(cr);
    PangoLayout* layout =
        detail::makeLayout(pango, text, wrap ? r.width() : -1, r.height(), truncate);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_restore(cr);
}

} // namespace

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)) {
    runs_.push_back({0, text_.size(), std::move(attributes)});
}

void NSAttributedString::append(const NSAttributedString& other) {
    if (text_.empty()) {
        text_ = other.text_;
        runs_ = other.runs_;
        return;
    }
    const std::size_t offset = text_.size();
    text_ += other.text_;
    for (auto run : other.runs_) {
        if (run.length == 0)
            continue;
        run.start += offset;
        runs_.push_back(std::move(run));
    }
}

CGSize NSAttributedString::size() const {
    return boundingRect({0, 0}, 0).size;
}

CGRect NSAttributedString::boundingRect(CGSize size, NSStringDrawingOptions options) const {
    const bool wrap = (options & NSStringDrawingUsesLineFragmentOrigin) != 0 && size.width > 0;
    const bool truncate = (options & NSStringDrawingTruncatesLastVisibleLine) != 0;
    PangoContext* pango = detail::textContext(nullptr);
    PangoLayout* layout =
        detail::makeLayout(pango, *this, wrap ? size.width : -1, size.height, truncate);
    const CGSize measured = extents(layout);
    g_object_unref(layout);
    g_object_unref(pango);
    return CGRect(0, 0, measured.width, measured.height);
}

NSTextLineMetrics NSAttributedString::lineMetrics() const {
    PangoContext* pango = detail::textContext(nullptr);
    PangoLayout* layout = detail::makeLayout(pango, *this, -1, 0, false);
    NSTextLineMetrics metrics;
    metrics.size = extents(layout);
    metrics.firstBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    g_object_unref(layout);
    g_object_unref(pango);
    return metrics;
}

void NSAttributedString::drawAtPoint(CGPoint point) const {
    const CGSize measured = size();
    auto context = NSGraphicsContext::current();
    const bool flipped = context && context->isFlipped();
    // The unflipped point is the text's lower-left corner.
    (void)flipped;
    const CGFloat y = point.y;
    drawLayout(*this, CGRect(point.x, y, measured.width + 1, measured.height), false, false, false);
}

void NSAttributedString::drawInRect(const CGRect& rect) const {
    drawLayout(*this, rect, true, true, false);
}

void NSAttributedString::draw(const CGRect& rect, NSStringDrawingOptions options) const {
    drawLayout(*this, rect, (options & NSStringDrawingUsesLineFragmentOrigin) != 0, true,
               (options & NSStringDrawingTruncatesLastVisibleLine) != 0);
}

CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes) {
    return NSAttributedString(text, attributes).size();
}

NSTextLineMetrics lineMetricsWithAttributes(const std::string& text,
                                            const NSTextAttributes& attributes) {
    return NSAttributedString(text, attributes).lineMetrics();
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSTextAttributes& attributes) {
    return NSAttributedString(text, attributes).boundingRect(size, options);
}

void drawAtPoint(const std::string& text, CGPoint point, const NSTextAttributes& attributes) {
    NSAttributedString(text, attributes).drawAtPoint(point);
}

void drawInRect(const std::string& text, const CGRect& rect, const NSTextAttributes& attributes) {
    NSAttributedString(text, attributes).drawInRect(rect);
}

void drawWithRect(const std::string& text, const CGRect& rect, NSStringDrawingOptions options,
                  const NSTextAttributes& attributes) {
    NSAttributedString(text, attributes).draw(rect, options);
}

} // namespace plat
