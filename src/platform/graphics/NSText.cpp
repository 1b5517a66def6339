/*
 * Turns attributed UTF-8 text into Pango layouts, which it measures, hit-tests and draws through
 * Cairo, and edits the text itself. A string is one byte buffer plus runs, each with a byte start,
 * a byte length and attributes. Callers' ranges are converted to byte offsets before an edit; the
 * edit cuts runs at its edges, changes them, joins equal neighbours and then reports the change.
 * Measuring and drawing both go through makeLayout, so they agree on fonts, wrapping and spacing.
 * Drawing goes to the current graphics context and does nothing when there is none.
 */
#include "platform/graphics/NSText.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapStore.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/PangoText.hpp"

namespace plat {

namespace detail {

// The caller owns the description and frees it with pango_font_description_free.
PangoFontDescription* fontDescription(const NSFont& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.familyName().c_str());
    const CGFloat w = font.weight();
    // The first bound above the weight wins, so the bounds must stay in ascending order. A weight
    // of 0 passes the first three tests and is normal; 0.3 is not below 0.26 but is below 0.35, so
    // it is semibold.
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
    // An absolute size is not scaled by the font map's resolution, so one point is one unit of the
    // drawing space: 12 points become 12 * 1024 = 12288 Pango units. The clamp above keeps the
    // product well inside the int that Pango stores.
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    return d;
}

// Returns a new reference that the caller releases. A null cr means measuring only. Both uses get
// the same font options, so that measured text keeps its widths when drawn.
PangoContext* textContext(cairo_t* cr) {
    // Members are initialized in declaration order, so the surface must stay declared before the
    // context made from it.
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
        // Allocations made between this call and __lsan_enable are not reported as leaks, so
        // everything that fills the lasting caches has to stay between the two.
        __lsan_disable();
#endif
        FcInit();
        Measuring first;
        PangoContext* context = pango_cairo_create_context(first.cr);
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans 12");
        // Loading one font makes Pango and fontconfig build their caches now. The result may be
        // null when no font is found, and then there is no reference to drop.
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
    // Each thread measures on its own one-pixel surface, since a cairo_t must not be used by two
    // threads at once. It lives until the thread ends.
    thread_local Measuring measuring;
    PangoContext* context = pango_cairo_create_context(cr ? cr : measuring.cr);
    // Hinted metrics and rounded glyph positions would snap advances to whole pixels, and text
    // widths would then change unevenly with size and scale. Both are off, so advances stay
    // fractional.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    // Pango has copied the options, so this copy can go.
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

namespace {
// Maps 0..1 to 0..65535, clamping first because wide-gamut components can lie outside that range.
// 0.5 gives 32767.5, which rounds to 32768.
guint16 channel(CGFloat v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Pango's colour attributes carry no alpha, so each colour becomes two attributes over the same
// byte range, one for RGB and one for opacity.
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
        // The list takes ownership of the attribute, so it must be neither freed nor inserted
        // again.
        pango_attr_list_insert(list, attribute);
    }
}
// Points to pango units, with out-of-range and non-finite values kept to what pango can hold.
int pangoUnits(CGFloat points) {
    // Zero, negative, NaN and both infinities all give 0. Larger finite values stop at 100000
    // points, which is 102400000 units and still fits an int; 10.5 points give 10752.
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
    // Justified and the remaining alignments have no tab counterpart here and align left.
    default:
        return PANGO_TAB_LEFT;
    }
}

void setTabs(PangoLayout* layout, std::vector<NSTextTab> stops) {
    // Tab positions must ascend. The sort compares converted units rather than raw locations,
    // because a NaN would break the ordering std::stable_sort relies on; such stops count as 0.
    // Stops at equal positions keep their given order.
    std::stable_sort(stops.begin(), stops.end(), [](const NSTextTab& a, const NSTextTab& b) {
        return pangoUnits(a.location) < pangoUnits(b.location);
    });
    // FALSE says the positions are in Pango units, not pixels, matching pangoUnits.
    PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(stops.size()), FALSE);
    for (std::size_t i = 0; i < stops.size(); ++i)
        pango_tab_array_set_tab(tabs, static_cast<gint>(i), tabAlign(stops[i].alignment),
                                pangoUnits(stops[i].location));
    pango_layout_set_tabs(layout, tabs);
    // The layout keeps its own copy of the array.
    pango_tab_array_free(tabs);
}
} // namespace

// Builds a layout that the caller releases with g_object_unref. A negative width means no
// wrapping. The height matters only when truncate is set and a usable width is given.
PangoLayout* makeLayout(PangoContext* context, const NSAttributedString& text, double width,
                        double height, bool truncate) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.string().c_str(), static_cast<int>(text.string().size()));
    PangoAttrList* list = pango_attr_list_new();
    NSParagraphStyle paragraph;
    bool paragraphSet = false;
    // Runs without a font are laid out in this 12-point system font, created once and shared by
    // later calls.
    static const NSFontRef defaultFont = NSFont::systemFont(12);
    // Pango indexes attributes by byte, as the runs do, so offsets pass through unconverted.
    for (const auto& run : text.runs()) {
        const auto start = static_cast<guint>(run.start);
        const auto end = static_cast<guint>(run.start + run.length);
        PangoFontDescription* d =
            fontDescription(run.attributes.font ? *run.attributes.font : *defaultFont);
        PangoAttribute* font = pango_attr_font_desc_new(d);
        // The attribute holds its own copy of the description.
        pango_font_description_free(d);
        font->start_index = start;
        font->end_index = end;
        pango_attr_list_insert(list, font);
        // The foreground is always set, with black when the run names none, while a missing
        // background adds no attribute.
        addColor(list,
                 run.attributes.foregroundColor ? *run.attributes.foregroundColor
                                                : *NSColor::black(),
                 false, start, end);
        if (run.attributes.backgroundColor)
            addColor(list, *run.attributes.backgroundColor, true, start, end);
        if (run.attributes.font && run.attributes.font->hasMonospacedDigits()) {
            // The OpenType feature "tnum" gives digits equal widths, so that changing numbers do
            // not shift the text around them.
            PangoAttribute* features = pango_attr_font_features_new("tnum");
            features->start_index = start;
            features->end_index = end;
            pango_attr_list_insert(list, features);
        }
        // Alignment, spacing, indent and tabs belong to the whole layout, so the first run that
        // has a paragraph style decides them and later styles are ignored.
        if (!paragraphSet && run.attributes.paragraphStyle) {
            paragraph = *run.attributes.paragraphStyle;
            paragraphSet = true;
        }
    }
    if (paragraph.maximumLineHeight > 0) {
        PangoAttribute* lineHeight = pango_attr_line_height_new_absolute(
            static_cast<int>(paragraph.maximumLineHeight * PANGO_SCALE));
        // No range is set on this attribute, so it keeps Pango's default of the whole text.
        pango_attr_list_insert(list, lineHeight);
    }
    pango_layout_set_attributes(layout, list);
    // The layout now holds its own reference to the list.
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
        // Justifying is separate from alignment in Pango; the alignment stays at its left default,
        // which places the last line of a paragraph.
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
    const bool wraps = paragraph.lineBreakMode == NSLineBreakMode::byWordWrapping ||
                       paragraph.lineBreakMode == NSLineBreakMode::byCharWrapping;
    // A negative, non-finite or huge width leaves the layout unlimited. The bound also protects
    // the conversion: just under 1000000 * 1024 still fits an int.
    if (width >= 0 && std::isfinite(width) && width < 1e6) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Word wrapping falls back to breaking inside a word when the word alone is wider than the
        // line.
        pango_layout_set_wrap(layout, paragraph.lineBreakMode == NSLineBreakMode::byCharWrapping
                                          ? PANGO_WRAP_CHAR
                                          : PANGO_WRAP_WORD_CHAR);
        // Without wrapping, Pango's default height keeps one line per paragraph and shortens it to
        // the width with an ellipsis at the chosen place.
        if (!wraps) {
            pango_layout_set_ellipsize(
                layout, paragraph.lineBreakMode == NSLineBreakMode::byTruncatingHead
                            ? PANGO_ELLIPSIZE_START
                        : paragraph.lineBreakMode == NSLineBreakMode::byTruncatingMiddle
                            ? PANGO_ELLIPSIZE_MIDDLE
                        : paragraph.lineBreakMode == NSLineBreakMode::byTruncatingTail
                            ? PANGO_ELLIPSIZE_END
                            : PANGO_ELLIPSIZE_NONE);
            // Clipped text must run on past the edge unshortened, so the width limit set above is
            // removed again; cutting it off is left to the drawing code's clip.
            if (paragraph.lineBreakMode == NSLineBreakMode::byClipping)
                pango_layout_set_width(layout, -1);
        }
        // Pango ellipsizes only when a width is set, which is why this sits inside the width test.
        // Lines that do not fit the height are dropped and the last one shown gets the ellipsis,
        // replacing a head or middle mode chosen above.
        if (truncate && height > 0 && std::isfinite(height) && height < 1e6) {
            pango_layout_set_height(layout, static_cast<int>(height * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    return layout;
}

} // namespace detail

namespace {

// Returns the logical size in points, which covers advances and line heights rather than the inked
// pixels.
CGSize extents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    int width = logical.width;
    // A left-aligned first-line indent is part of the text's width: the widest line counts
    // from the left edge.
    if (pango_layout_get_indent(layout) > 0 &&
        pango_layout_get_alignment(layout) == PANGO_ALIGN_LEFT) {
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        // A layout has at least one line even for empty text, so the first line can be read before
        // advancing.
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(lines, nullptr, &line);
            // A line at x 20480 with width 102400 ends at 122880 units, so the result is at least
            // 120 points even if the layout's own width says 100.
            width = std::max(width, line.x + line.width);
        } while (pango_layout_iter_next_line(lines));
        pango_layout_iter_free(lines);
    }
    return {width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

// Lays the text out from the rectangle's top edge in either orientation. With wrap off, makeLayout
// gets no width, so truncate has no effect either.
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
        // The y axis points up here but Pango lays lines downwards, so the origin moves to the top
        // edge and y is mirrored. For a rectangle from y 10 to 30, a layout y of 5 lands at 25;
        // without the mirroring the glyphs would stand on their heads.
        cairo_translate(cr, r.minX(), r.maxY());
        cairo_scale(cr, 1, -1);
    }
    if (clip) {
        // A path left over from earlier drawing would otherwise become part of the clip.
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, r.width(), r.height());
        cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Created after the transform is set, because Pango reads the transformation from cr at this
    // point.
    PangoContext* pango = detail::textContext(cr);
    PangoLayout* layout =
        detail::makeLayout(pango, text, wrap ? r.width() : -1, r.height(), truncate);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_restore(cr);
    // Checked last, so a throw leaves no reference behind and the context's state is already
    // restored.
    detail::throwIfOutOfMemory(cr);
}

} // namespace

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)) {
    // The length is read from the member, since the parameter has been moved from. Empty text gets
    // a run of length zero, which the editing code later drops.
    runs_.push_back({0, text_.size(), std::move(attributes)});
}

// Fields set in other win and unset ones leave the present value. An underline can be switched on
// this way but not off.
void NSTextAttributes::merge(const NSTextAttributes& other) {
    if (other.font)
        font = other.font;
    if (other.foregroundColor)
        foregroundColor = other.foregroundColor;
    if (other.backgroundColor)
        backgroundColor = other.backgroundColor;
    if (other.paragraphStyle)
        paragraphStyle = other.paragraphStyle;
    if (other.link)
        link = other.link;
    if (other.underline)
        underline = true;
}

namespace {

template <class T>
bool samePointee(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    // Two nulls are equal and one null is not; otherwise the values are compared, so separately
    // created equal objects match.
    return a == b || (a && b && *a == *b);
}

bool sameFont(const NSFontRef& a, const NSFontRef& b) {
    return a == b || (a && b && a->fontName() == b->fontName() &&
                      a->familyName() == b->familyName() && a->pointSize() == b->pointSize() &&
                      a->weight() == b->weight() && a->isItalic() == b->isItalic());
}

} // namespace

bool operator==(const NSTextAttributes& a, const NSTextAttributes& b) {
    return sameFont(a.font, b.font) && samePointee(a.foregroundColor, b.foregroundColor) &&
           samePointee(a.backgroundColor, b.backgroundColor) &&
           a.paragraphStyle == b.paragraphStyle && a.link == b.link && a.underline == b.underline;
}

bool operator==(const NSAttributedString& a, const NSAttributedString& b) {
    if (a.text_ != b.text_) {
        return false;
    }
    // Compared character by character of attributes, whatever the runs' cuts.
    std::size_t i = 0, j = 0;
    std::size_t offset = 0;
    // Both run lists are walked together, comparing once per stretch in which neither changes.
    // With runs 0-3 and 3-6 against a single run 0-6, the comparisons happen at offsets 0 and 3.
    // This needs the runs sorted by start.
    while (offset < a.text_.size()) {
        while (i < a.runs_.size() && a.runs_[i].start + a.runs_[i].length <= offset)
            ++i;
        while (j < b.runs_.size() && b.runs_[j].start + b.runs_[j].length <= offset)
            ++j;
        // Text that no run covers counts as having default attributes, so a gap equals a run with
        // nothing set.
        const NSTextAttributes none;
        const NSTextAttributes& x =
            i < a.runs_.size() && a.runs_[i].start <= offset ? a.runs_[i].attributes : none;
        const NSTextAttributes& y =
            j < b.runs_.size() && b.runs_[j].start <= offset ? b.runs_[j].attributes : none;
        if (!(x == y))
            return false;
        std::size_t next = a.text_.size();
        if (i < a.runs_.size())
            next = std::min(next, a.runs_[i].start > offset ? a.runs_[i].start
                                                            : a.runs_[i].start + a.runs_[i].length);
        if (j < b.runs_.size())
            next = std::min(next, b.runs_[j].start > offset ? b.runs_[j].start
                                                            : b.runs_[j].start + b.runs_[j].length);
        // The offset moves on by at least one byte, so the loop ends.
        offset = std::max(next, offset + 1);
    }
    return true;
}

// Counted in UTF-16 units, not in bytes as the runs are: a character outside the basic plane is
// four bytes but two units.
std::size_t NSAttributedString::length() const {
    return utf16Length(text_);
}

NSTextAttributes NSAttributedString::attributesAt(std::size_t location,
                                                  NSRange* effectiveRange) const {
    auto bytes = stringRange(NSRange{location, 0}, text_);
    // The end of the text is a valid position but has no character, so it is answered like a
    // location out of range, with empty attributes and NSNotFound.
    if (!bytes || bytes->lowerBound >= text_.size()) {
        if (effectiveRange)
            *effectiveRange = NSRange{NSNotFound, 0};
        return {};
    }
    const std::size_t at = bytes->lowerBound;
    for (const auto& run : runs_) {
        if (at >= run.start && at < run.start + run.length) {
            // The effective range is that of the stored run. A neighbouring run may have equal
            // attributes, because append does not join runs.
            if (effectiveRange)
                *effectiveRange = nsRange(StringRange{run.start, run.start + run.length}, text_);
            return run.attributes;
        }
    }
    // The character exists but no run covers it, so the range is empty at the asked location.
    if (effectiveRange)
        *effectiveRange = NSRange{location, 0};
    return {};
}

NSAttributedString
NSAttributedString::withDefaultAttributes(const NSTextAttributes& defaults) const {
    NSAttributedString copy = *this;
    // Text without runs first gets one over its whole length, or the defaults would have nothing
    // to attach to.
    if (copy.runs_.empty() && !copy.text_.empty())
        copy.runs_.push_back({0, copy.text_.size(), {}});
    for (auto& run : copy.runs_) {
        // The run's own attributes are merged over the defaults, so they win where both are set.
        NSTextAttributes merged = defaults;
        merged.merge(run.attributes);
        run.attributes = std::move(merged);
    }
    return copy;
}

void NSAttributedString::append(const NSAttributedString& other) {
    // Taking over the other's runs also discards the zero-length run an empty string may hold.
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
        // Run starts are relative to their own string: appended to 5 bytes, a run starting at 0
        // now starts at 5.
        run.start += offset;
        runs_.push_back(std::move(run));
    }
}

// Mutable strings ------------------------------------------------------------------------------

namespace {

// Cuts the runs so that a run starts at the byte offset.
void splitRunsAt(std::vector<NSAttributedString::Run>& runs, std::size_t at) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto& run = runs[i];
        // An offset on a run's edge needs no cut. A run of 10 bytes from 0, cut at 4, becomes 4
        // bytes from 0 and 6 bytes from 4.
        if (at > run.start && at < run.start + run.length) {
            NSAttributedString::Run tail{at, run.start + run.length - at, run.attributes};
            run.length = at - run.start;
            // The insertion may move the vector's storage and invalidate run, so the run is
            // shortened before it and not touched afterwards.
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

// Runs of equal attributes next to each other become one.
void joinRuns(std::vector<NSAttributedString::Run>& runs) {
    std::vector<NSAttributedString::Run> joined;
    for (auto& run : runs) {
        if (run.length == 0)
            continue;
        // Runs must touch as well as match, so gaps survive: 3 bytes from 0 and 2 bytes from 3
        // become 5 bytes from 0. Zero-length runs are dropped, which can leave an empty list for
        // empty text.
        if (!joined.empty() && joined.back().start + joined.back().length == run.start &&
            joined.back().attributes == run.attributes) {
            joined.back().length += run.length;
        } else {
            joined.push_back(std::move(run));
        }
    }
    runs = std::move(joined);
}

} // namespace

// Applies change to the bytes from up to, but not including, to. An empty range changes nothing
// and sends no notification.
void NSMutableAttributedString::applyToBytes(std::size_t from, std::size_t to,
                                             const std::function<void(NSTextAttributes&)>& change) {
    if (from >= to)
        return;
    auto& runs = runs_;
    if (runs.empty())
        runs.push_back({0, string().size(), {}});
    splitRunsAt(runs, from);
    splitRunsAt(runs, to);
    // After the two cuts no run straddles an edge, so testing for full containment is enough. For
    // bytes 3 to 7 of one 10-byte run, only the middle one of the three pieces is changed.
    for (auto& run : runs) {
        if (run.start >= from && run.start + run.length <= to)
            change(run.attributes);
    }
    joinRuns(runs);
    // Called once the runs are joined again, so whatever it triggers sees a consistent string.
    textDidChange();
}

// Returns false, with the string untouched, when the range does not convert to byte offsets of
// this text.
bool NSMutableAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    auto bytes = stringRange(range, string());
    if (!bytes)
        return false;
    applyToBytes(bytes->lowerBound, bytes->upperBound,
                 [&](NSTextAttributes& a) { a.merge(attributes); });
    return true;
}

bool NSMutableAttributedString::setAttributes(const NSTextAttributes& attributes, NSRange range) {
    auto bytes = stringRange(range, string());
    if (!bytes)
        return false;
    // The whole attribute set is replaced, so attributes missing from the new one are cleared,
    // unlike in addAttributes.
    applyToBytes(bytes->lowerBound, bytes->upperBound,
                 [&](NSTextAttributes& a) { a = attributes; });
    return true;
}

bool NSMutableAttributedString::removeAttribute(NSAttributedStringKey key, NSRange range) {
    auto bytes = stringRange(range, string());
    if (!bytes)
        return false;
    // Only the named attribute returns to its unset state; for a font or text colour, layout then
    // falls back to its default.
    applyToBytes(bytes->lowerBound, bytes->upperBound, [&](NSTextAttributes& a) {
        switch (key) {
        case NSAttributedStringKey::font:
            a.font.reset();
            break;
        case NSAttributedStringKey::foregroundColor:
            a.foregroundColor.reset();
            break;
        case NSAttributedStringKey::backgroundColor:
            a.backgroundColor.reset();
            break;
        case NSAttributedStringKey::paragraphStyle:
            a.paragraphStyle.reset();
            break;
        case NSAttributedStringKey::link:
            a.link.reset();
            break;
        case NSAttributedStringKey::underlineStyle:
            a.underline = false;
            break;
        }
    });
    return true;
}

void NSMutableAttributedString::replaceBytes(std::size_t from, std::size_t to,
                                             const std::string& text) {
    // The new text takes the attributes of the character before it, or after it at the start.
    NSTextAttributes attributes;
    const auto& runs = this->runs();
    // An insertion at byte 5 looks at byte 4. At the start, byte 0 is used, which is the first
    // replaced character if there is one. In empty text nothing matches and the attributes stay
    // default.
    const std::size_t probe = from > 0 ? from - 1 : from;
    for (const auto& run : runs) {
        if (probe >= run.start && probe < run.start + run.length) {
            attributes = run.attributes;
            break;
        }
    }
    replaceBytes(from, to, NSAttributedString(text, attributes));
}

void NSMutableAttributedString::replaceBytes(std::size_t from, std::size_t to,
                                             const NSAttributedString& text) {
    auto& own = text_;
    auto& runs = runs_;
    // Offsets past the end are pulled back to it, and an end before the start turns the call into
    // an insertion.
    from = std::min(from, own.size());
    to = std::clamp(to, from, own.size());
    splitRunsAt(runs, from);
    splitRunsAt(runs, to);
    const std::size_t removed = to - from;
    const std::size_t added = text.string().size();
    // The new list is built in text order: runs before the cut, the inserted runs, then the runs
    // after it. Runs inside the removed bytes match neither test and disappear.
    std::vector<Run> result;
    for (auto& run : runs) {
        if (run.start + run.length <= from) {
            result.push_back(run);
        }
    }
    for (auto run : text.runs()) {
        if (run.length == 0)
            continue;
        run.start += from;
        result.push_back(std::move(run));
    }
    for (auto& run : runs) {
        if (run.start >= to) {
            Run moved = run;
            // Replacing bytes 2 to 5 with 4 bytes moves a run from 5 to 5 - 3 + 4 = 6. Subtracting
            // first cannot wrap below zero, since the start is at least to, which is at least
            // removed.
            moved.start = run.start - removed + added;
            result.push_back(std::move(moved));
        }
    }
    own.replace(from, removed, text.string());
    runs = std::move(result);
    joinRuns(runs);
    textDidChange();
}

bool NSMutableAttributedString::replaceCharacters(NSRange range, const std::string& text) {
    auto bytes = stringRange(range, string());
    if (!bytes)
        return false;
    replaceBytes(bytes->lowerBound, bytes->upperBound, text);
    return true;
}

bool NSMutableAttributedString::replaceCharacters(NSRange range, const NSAttributedString& text) {
    auto bytes = stringRange(range, string());
    if (!bytes)
        return false;
    replaceBytes(bytes->lowerBound, bytes->upperBound, text);
    return true;
}

// Goes through the replacement of plain text, so the new string takes the attributes of the old
// first character.
void NSMutableAttributedString::setString(const std::string& text) {
    replaceBytes(0, string().size(), text);
}

// Layouts ---------------------------------------------------------------------------------------

struct NSTextLayout::Impl {
    // A copy is kept because draw lays the text out again and offsetAtPoint steps through its
    // bytes.
    NSAttributedString text;
    CGFloat width = -1;
    // The destructor releases this reference and the layout's.
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
};

NSTextLayout::NSTextLayout(const NSAttributedString& text, CGFloat width)
    : impl_(new Impl) {
    impl_->text = text;
    impl_->width = width;
    // A null context selects the thread's measuring surface, so a layout can be made and queried
    // with no graphics context current.
    impl_->context = detail::textContext(nullptr);
    impl_->layout = detail::makeLayout(impl_->context, text, width, 0, false);
}

NSTextLayout::~NSTextLayout() {
    g_object_unref(impl_->layout);
    g_object_unref(impl_->context);
    delete impl_;
}

CGSize NSTextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

// Distance in points from the layout's top down to the baseline of its first line.
CGFloat NSTextLayout::firstBaseline() const {
    return pango_layout_get_baseline(impl_->layout) / double(PANGO_SCALE);
}

std::size_t NSTextLayout::lineCount() const {
    return static_cast<std::size_t>(pango_layout_get_line_count(impl_->layout));
}

CGRect NSTextLayout::caretRect(std::size_t byteOffset) const {
    // Offsets past the end put the caret after the last character. The strong cursor is where text
    // of the paragraph's base direction would be inserted; the rectangle has zero width, since
    // only position and height are known.
    const auto index = static_cast<int>(std::min(byteOffset, impl_->text.string().size()));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(impl_->layout, index, &strong, nullptr);
    return CGRect(strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 0,
                  strong.height / double(PANGO_SCALE));
}

std::size_t NSTextLayout::offsetAtPoint(CGPoint point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(impl_->layout, static_cast<int>(point.x * PANGO_SCALE),
                             static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
    const std::string& s = impl_->text.string();
    const char* text = s.c_str();
    std::size_t offset = std::min(static_cast<std::size_t>(std::max(0, index)), s.size());
    // A click on the trailing half of a cluster puts the caret after it.
    if (trailing > 0) {
        // Pango gives trailing in characters, so the step must follow UTF-8: byte 2 with trailing
        // 1 on a two-byte character gives offset 4.
        const char* after = g_utf8_offset_to_pointer(text + offset, trailing);
        offset = std::min(static_cast<std::size_t>(after - text), s.size());
    }
    return offset;
}

// Takes byte offsets and gives rectangles in the layout's coordinates, in points from its top
// left. An empty selection gives none.
std::vector<CGRect> NSTextLayout::selectionRects(std::size_t from, std::size_t to) const {
    std::vector<CGRect> rects;
    if (from >= to)
        return rects;
    PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout);
    do {
        // The read-only form promises not to modify the line, so Pango can keep its cached
        // measurements.
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        const auto start = static_cast<std::size_t>(line->start_index);
        const auto end = start + static_cast<std::size_t>(line->length);
        const std::size_t a = std::max(from, start), b = std::min(to, end);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // A line's length leaves out its newline. In "ab\ncd" with bytes 1 to 4 selected, the
        // first line ends at 2 and 4 lies beyond it, so its newline is included; the second line
        // ends at 5 and gets no block.
        const bool includesNewline = to > end && from <= end;
        if (a < b || includesNewline) {
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, static_cast<int>(a),
                                           static_cast<int>(std::max(a, b)), &ranges, &count);
            // The array holds count pairs of left and right edges. Text of mixed direction can
            // give several separate pairs for one selected stretch.
            for (int i = 0; i < count; ++i) {
                rects.push_back(CGRect(ranges[2 * i] / double(PANGO_SCALE),
                                       logical.y / double(PANGO_SCALE),
                                       (ranges[2 * i + 1] - ranges[2 * i]) / double(PANGO_SCALE),
                                       logical.height / double(PANGO_SCALE)));
            }
            // Pango allocates the array for each call and leaves freeing it to the caller.
            g_free(ranges);
            if (includesNewline) {
                // A selected line end shows as a small block after the text.
                const double x = (logical.x + logical.width) / double(PANGO_SCALE);
                rects.push_back(CGRect(x, logical.y / double(PANGO_SCALE), 4,
                                       logical.height / double(PANGO_SCALE)));
            }
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

void NSTextLayout::draw(CGPoint topLeft) const {
    auto context = NSGraphicsContext::current();
    if (!context || impl_->text.string().empty())
        return;
    auto* cr = static_cast<cairo_t*>(context->cgContext()->cairo());
    cairo_save(cr);
    if (context->isFlipped()) {
        cairo_translate(cr, topLeft.x, topLeft.y);
    } else {
        // The point is already the top edge, so unlike in drawLayout no height is added and only
        // the direction of y changes.
        cairo_translate(cr, topLeft.x, topLeft.y);
        cairo_scale(cr, 1, -1);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    PangoContext* pango = detail::textContext(cr);
    // The stored layout belongs to the measuring context, so a new one with the same text and
    // width is made for the context being drawn to.
    PangoLayout* layout = detail::makeLayout(pango, impl_->text, impl_->width, 0, false);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_restore(cr);
    detail::throwIfOutOfMemory(cr);
}

CGSize NSAttributedString::size() const {
    // A zero size and no options mean no wrapping, but line breaks in the text still start new
    // lines and add height.
    return boundingRect({0, 0}, 0).size;
}

CGRect NSAttributedString::boundingRect(CGSize size, NSStringDrawingOptions options) const {
    // Without the line-fragment option or a positive width the text is measured unwrapped, and
    // truncation then has no effect.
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
    // Size and baseline come from a single layout, which spares laying the text out twice.
    metrics.size = extents(layout);
    metrics.firstBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    g_object_unref(layout);
    g_object_unref(pango);
    return metrics;
}

void NSAttributedString::drawAtPoint(CGPoint point) const {
    // The height is needed because drawLayout starts from the rectangle's top edge: unflipped, y
    // 10 and height 15 put the top at 25 and the bottom on the point. Flipped, the point itself is
    // the top left.
    const CGSize measured = size();
    auto context = NSGraphicsContext::current();
    const bool flipped = context && context->isFlipped();
    // The unflipped point is the text's lower-left corner.
    (void)flipped;
    const CGFloat y = point.y;
    drawLayout(*this, CGRect(point.x, y, measured.width + 1, measured.height), false, false, false);
}

void NSAttributedString::drawInRect(const CGRect& rect) const {
    // Lines wrap at the rectangle's width, and what overflows its height is cut by the clip
    // without an ellipsis.
    drawLayout(*this, rect, true, true, false);
}

// The text is clipped to the rectangle whatever the options say.
void NSAttributedString::draw(const CGRect& rect, NSStringDrawingOptions options) const {
    drawLayout(*this, rect, (options & NSStringDrawingUsesLineFragmentOrigin) != 0, true,
               (options & NSStringDrawingTruncatesLastVisibleLine) != 0);
}

// This and the following functions wrap the string in a temporary with a single run and lay it out
// anew on each call. NSTextLayout keeps its layout for repeated queries.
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
