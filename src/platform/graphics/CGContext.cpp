/*
 * Draws paths, rectangles and images through cairo, onto a bitmap or into a PDF streamed to a Data
 * object. The graphics state is split: cairo keeps the matrix, clip and line settings, while a
 * parallel stack of GState keeps colours, alpha, blend mode and interpolation, which reach cairo
 * just before painting. saveGState and restoreGState move both stacks together. Coordinates pass
 * through a base matrix that usually turns the y axis upwards. For a PDF, pages are begun and
 * ended in turn, and closing writes the end of the document.
 */
#include "platform/graphics/CGContext.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/graphics/BitmapStore.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace {

const Logger& logger() {
    static const Logger log("plat.graphics", "CGContext");
    return log;
}

// The part of the graphics state that cairo does not hold in this form. Setters change the top
// entry and painting reads it, so a setter alone has no effect on cairo.
struct GState {
    CGColor fill = CGColor::rgb(0, 0, 0, 1);
    CGColor stroke = CGColor::rgb(0, 0, 0, 1);
    CGFloat alpha = 1;
    CGBlendMode blend = CGBlendMode::normal;
    CGInterpolationQuality interpolation = CGInterpolationQuality::default_;
};

cairo_operator_t cairoOperator(CGBlendMode mode) {
    switch (mode) {
    case CGBlendMode::normal:
        return CAIRO_OPERATOR_OVER;
    case CGBlendMode::multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::screen:
        return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::darken:
        return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::colorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::colorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::softLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::hardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::clear:
        return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::copy:
        return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::sourceIn:
        return CAIRO_OPERATOR_IN;
    case CGBlendMode::sourceOut:
        return CAIRO_OPERATOR_OUT;
    case CGBlendMode::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::destinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::destinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::destinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::destinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::xor_:
        return CAIRO_OPERATOR_XOR;
    case CGBlendMode::plusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    // A value outside the enumeration draws as normal does.
    return CAIRO_OPERATOR_OVER;
}

// Both types list the terms in the same order, so a, b, c, d, tx, ty become xx, yx, xy, yy, x0,
// y0. fromCairo must keep that order, or rotations would come back reversed.
cairo_matrix_t toCairo(const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

CGAffineTransform fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

} // namespace

struct CGContext::Impl {
    cairo_t* cr = nullptr;
    std::vector<std::uint8_t> rgba;
    // Maps user space to the surface's device space before any transformation by the caller. ctm()
    // takes it out and setCTM() puts it back, so callers never see it.
    cairo_matrix_t base;
    // Never empty: it starts with one entry and restoreGState refuses to pop the last, so state()
    // can call back() without a check.
    std::vector<GState> states{GState{}};
    GState& state() { return states.back(); }
    const GState& state() const { return states.back(); }

    // Called right before a fill or stroke, because cairo's source and operator are not kept in
    // step with GState. The two alphas multiply: a colour at 0.5 under a context alpha of 0.5
    // paints at 0.25.
    void setSource(const CGColor& color) {
        const auto c = color.toRGBA();
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * state().alpha);
        cairo_set_operator(cr, cairoOperator(state().blend));
    }
    // Appends to cairo's current path without starting a new one. Points go through the matrix in
    // force at this moment, so a later transformation does not move what has been added.
    void buildPath(const CGPath& path) {
        for (const auto& e : path.elements()) {
            switch (e.type) {
            case CGPath::ElementType::moveToPoint:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                break;
            case CGPath::ElementType::addLineToPoint:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                break;
            case CGPath::ElementType::addCurveToPoint:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                               e.points[2].x, e.points[2].y);
                break;
            case CGPath::ElementType::closeSubpath:
                cairo_close_path(cr);
                break;
            }
        }
    }
};

std::shared_ptr<CGContext> CGContext::bitmap(std::size_t width, std::size_t height,
                                             std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                             const std::shared_ptr<const CGColorSpace>& space,
                                             CGBitmapInfo bitmapInfo) {
    if (bitsPerComponent != 8 || !space || space->model() != CGColorSpaceModel::rgb)
        return nullptr;
    const CGBitmapInfo alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    // Two pixel layouts are accepted: RGBA bytes with premultiplied alpha last, and 32-bit
    // little-endian words with alpha, or an ignored byte, first. Anything else gives nullptr.
    const bool rgbaLast = alpha == kCGImageAlphaPremultipliedLast &&
                          (order == kCGBitmapByteOrderDefault || order == kCGBitmapByteOrder32Big);
    const bool bgraFirst =
        (alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst) &&
        order == kCGBitmapByteOrder32Little;
    if (!rgbaLast && !bgraFirst)
        return nullptr;
    std::size_t rowBytes = 0;
    // The overflow check comes first because the comparison below relies on a true row size. For a
    // width of 100, 0 bytes per row means 400, 399 is refused and 512 is kept as a padded row.
    if (__builtin_mul_overflow(width, std::size_t{4}, &rowBytes))
        return nullptr;
    if (bytesPerRow == 0)
        bytesPerRow = rowBytes;
    if (bytesPerRow < rowBytes)
        return nullptr;
    auto store = detail::BitmapStore::make(width, height);
    if (!store)
        return nullptr;
    return std::make_shared<CGContext>(std::move(store), bytesPerRow);
}

// Cairo holds this object's address as the stream's closure, so it must not move while the surface
// lives. Handing over the unique_ptr keeps the address.
struct CGContext::PDFTarget {
    std::shared_ptr<Data> consumer;
    CGRect mediaBox;
    cairo_surface_t* surface = nullptr;
    bool pageOpen = false;
    bool closed = false;

    // Destroying the surface can still write its last bytes. The consumer is alive then, since
    // members are destroyed after this body has run.
    ~PDFTarget() {
        if (surface)
            cairo_surface_destroy(surface);
    }
    static cairo_status_t write(void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<PDFTarget*>(closure)->consumer->append(bytes, length);
        return CAIRO_STATUS_SUCCESS;
    }
};

std::shared_ptr<CGContext> CGContext::pdf(std::shared_ptr<Data> consumer, const CGRect& mediaBox,
                                          const CGPDFInfo& info) {
    const CGRect box = mediaBox.standardized();
    // PDF viewers refuse pages beyond 200 inches a side.
    constexpr CGFloat largest = 14400;
    // The sizes are tested as a negated range so that NaN, which fails every comparison, is
    // refused as well. The limit of 14,400 is 200 inches at 72 points each.
    if (!consumer || !std::isfinite(box.minX()) || !std::isfinite(box.minY()) ||
        !(box.width() >= 1 && box.width() <= largest) ||
        !(box.height() >= 1 && box.height() <= largest))
        return nullptr;
    auto target = std::make_unique<PDFTarget>();
    target->consumer = std::move(consumer);
    target->mediaBox = box;
    target->surface = cairo_pdf_surface_create_for_stream(&PDFTarget::write, target.get(),
                                                          box.width(), box.height());
    // Returning here lets the target's destructor release the failed surface.
    if (cairo_surface_status(target->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    const std::pair<cairo_pdf_metadata_t, const std::string*> entries[] = {
        {CAIRO_PDF_METADATA_TITLE, &info.title},
        {CAIRO_PDF_METADATA_AUTHOR, &info.author},
        {CAIRO_PDF_METADATA_SUBJECT, &info.subject},
        {CAIRO_PDF_METADATA_CREATOR, &info.creator}};
    for (const auto& [key, text] : entries)
        if (!text->empty())
            cairo_pdf_surface_set_metadata(target->surface, key, text->c_str());
    return std::make_shared<CGContext>(std::move(target));
}

CGContext::CGContext(std::shared_ptr<detail::BitmapStore> store, std::size_t bytesPerRow,
                     bool flipped)
    : store_(std::move(store))
    , bytesPerRow_(bytesPerRow)
    , impl_(std::make_unique<Impl>()) {
    // The store is read through the member, as the parameter has been moved from by now.
    start(store_->surface, flipped, static_cast<double>(store_->height()));
}

CGContext::CGContext(std::unique_ptr<PDFTarget> pdf)
    : pdf_(std::move(pdf))
    , bytesPerRow_(0)
    , impl_(std::make_unique<Impl>()) {
    start(pdf_->surface, false, pdf_->mediaBox.height());
    // User space is the media box's.
    cairo_matrix_translate(&impl_->base, -pdf_->mediaBox.minX(), -pdf_->mediaBox.minY());
    // start() installed the matrix before the translation was added, so it is set again. With a
    // box at (10, 20) and 200 high, the point (10, 20) first becomes (0, 0), then (0, 200), the
    // page's lower left corner.
    cairo_set_matrix(impl_->cr, &impl_->base);
}

// Cairo's y axis points down. Unless flipped is set, the base matrix turns it up by mapping y to
// height - y: on a height of 100, y = 0 lands on 100 and y = 100 on 0. The line width is set
// because cairo's default is 2.
void CGContext::start(void* surface, bool flipped, double height) {
    impl_->cr = cairo_create(static_cast<cairo_surface_t*>(surface));
    if (flipped)
        cairo_matrix_init_identity(&impl_->base);
    else
        cairo_matrix_init(&impl_->base, 1, 0, 0, -1, 0, height);
    cairo_set_matrix(impl_->cr, &impl_->base);
    cairo_set_line_width(impl_->cr, 1);
    cairo_set_miter_limit(impl_->cr, 10);
}

CGContext::~CGContext() {
    // The PDF is closed while the cairo context still exists, because ending an open page restores
    // states and shows the page through it.
    if (pdf_)
        closePDF();
    cairo_destroy(impl_->cr);
}

// A page still open is ended first, so begin calls need not be paired by hand. The saved state
// lets endPDFPage undo the page's changes.
void CGContext::beginPDFPage() {
    if (!pdf_ || pdf_->closed)
        return;
    if (pdf_->pageOpen)
        endPDFPage();
    pdf_->pageOpen = true;
    saveGState();
}

// Does nothing without an open page, so closePDF can call it freely. If drawing leaves two extra
// saves, the stack is four deep and three restores bring it back to one. A page with nothing drawn
// on it is still emitted.
void CGContext::endPDFPage() {
    if (!pdf_ || pdf_->closed || !pdf_->pageOpen)
        return;
    // Back to the page's initial state, whatever the drawing left saved.
    while (impl_->states.size() > 1)
        restoreGState();
    cairo_show_page(impl_->cr);
    pdf_->pageOpen = false;
}

// Finishing the surface makes cairo write the remaining bytes to the consumer, so the document is
// complete only after this. Later calls return at once.
void CGContext::closePDF() {
    if (!pdf_ || pdf_->closed)
        return;
    endPDFPage();
    cairo_surface_finish(pdf_->surface);
    pdf_->closed = true;
}

// The pointer is lent: the context destroys it in its own destructor.
void* CGContext::cairo() const {
    return impl_->cr;
}

std::size_t CGContext::width() const {
    // A PDF has no pixels, so its size in points is rounded to the nearest whole number: 595.5
    // gives 596.
    if (pdf_)
        return static_cast<std::size_t>(std::lround(pdf_->mediaBox.width()));
    return store_->width();
}

std::size_t CGContext::height() const {
    if (pdf_)
        return static_cast<std::size_t>(std::lround(pdf_->mediaBox.height()));
    return store_->height();
}

// The image is a copy, so later drawing does not change it. A PDF context has no pixels to copy
// and gives nullptr.
std::shared_ptr<CGImage> CGContext::makeImage() const {
    if (!store_)
        return nullptr;
    return store_->snapshot(bytesPerRow_);
}

// Returns a copy of the pixels as RGBA rows, not the live surface: it does not follow later
// drawing, and the next call may move or overwrite it. The rows need bytesPerRow_ to be at least
// width × 4, which bitmap() ensures.
const std::uint8_t* CGContext::data() {
    if (!store_)
        return nullptr;
    cairo_surface_t* surface = store_->surface;
    cairo_surface_flush(surface);
    const std::size_t w = width(), h = height();
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t>& out = impl_->rgba;
    // Clearing the whole buffer also zeroes the padding at the end of rows.
    out.assign(bytesPerRow_ * h, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        std::uint8_t* dst = out.data() + y * bytesPerRow_;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t v = src[x];
            dst[4 * x + 0] = static_cast<std::uint8_t>(v >> 16);
            dst[4 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            dst[4 * x + 2] = static_cast<std::uint8_t>(v);
            dst[4 * x + 3] = static_cast<std::uint8_t>(v >> 24);
        }
    }
    return out.data();
}

void CGContext::saveGState() {
    cairo_save(impl_->cr);
    // The new top is a copy of the old one, so drawing goes on unchanged. push_back copes with an
    // argument inside the same vector even when it has to grow.
    impl_->states.push_back(impl_->state());
}

void CGContext::restoreGState() {
    // An unbalanced restore is ignored, as on the platform.
    if (impl_->states.size() < 2)
        return;
    cairo_restore(impl_->cr);
    impl_->states.pop_back();
}

CGAffineTransform CGContext::ctm() const {
    cairo_matrix_t m, inverseBase = impl_->base, user;
    cairo_get_matrix(impl_->cr, &m);
    // The base matrix is the identity or a mirror with an offset, so it can always be inverted. On
    // a height of 100, after translateBy(5, 7), m has y0 = 93, and taking out the base gives back
    // the offset (5, 7).
    cairo_matrix_invert(&inverseBase);
    // m = user × base, so user = m × base⁻¹.
    cairo_matrix_multiply(&user, &m, &inverseBase);
    return fromCairo(user);
}

void CGContext::translateBy(CGFloat x, CGFloat y) {
    cairo_translate(impl_->cr, x, y);
}

// Exact zeros are replaced; negative factors pass through and mirror the drawing.
void CGContext::scaleBy(CGFloat x, CGFloat y) {
    // A zero scale would put cairo into an error state; draw nothing instead.
    cairo_scale(impl_->cr, x == 0 ? 1e-12 : x, y == 0 ? 1e-12 : y);
}

// The angle is in radians. With y pointing up a positive angle turns counterclockwise; in a
// flipped context it turns clockwise.
void CGContext::rotate(CGFloat angle) {
    cairo_rotate(impl_->cr, angle);
}

// Points go through the new transformation first and then through the existing one, as with
// translateBy, scaleBy and rotate.
void CGContext::concatenate(const CGAffineTransform& transform) {
    const cairo_matrix_t m = toCairo(transform);
    cairo_transform(impl_->cr, &m);
}

void CGContext::setCTM(const CGAffineTransform& transform) {
    const cairo_matrix_t user = toCairo(transform);
    cairo_matrix_t m;
    // Setting the user matrix alone would lose the turned y axis, so the base is applied after it.
    cairo_matrix_multiply(&m, &user, &impl_->base);
    cairo_set_matrix(impl_->cr, &m);
}

void CGContext::setFillColor(const CGColor& color) {
    impl_->state().fill = color;
}

void CGContext::setStrokeColor(const CGColor& color) {
    impl_->state().stroke = color;
}

// The reference points into the state stack, so saving or restoring can invalidate it. Copy the
// colour to keep it longer.
const CGColor& CGContext::fillColor() const {
    return impl_->state().fill;
}

// Cairo measures the width in user space at the time of stroking, so a scale set after this call
// still affects it.
void CGContext::setLineWidth(CGFloat width) {
    cairo_set_line_width(impl_->cr, width);
}

void CGContext::setLineCap(CGLineCap cap) {
    cairo_set_line_cap(impl_->cr, cap == CGLineCap::butt    ? CAIRO_LINE_CAP_BUTT
                                  : cap == CGLineCap::round ? CAIRO_LINE_CAP_ROUND
                                                            : CAIRO_LINE_CAP_SQUARE);
}

void CGContext::setLineJoin(CGLineJoin join) {
    cairo_set_line_join(impl_->cr, join == CGLineJoin::miter   ? CAIRO_LINE_JOIN_MITER
                                   : join == CGLineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                                               : CAIRO_LINE_JOIN_BEVEL);
}

// Clamped to 0 to 1: 1.5 becomes 1 and -0.2 becomes 0. It applies to fills, strokes and images
// drawn from now on.
void CGContext::setAlpha(CGFloat alpha) {
    impl_->state().alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
}

void CGContext::setBlendMode(CGBlendMode mode) {
    impl_->state().blend = mode;
}

CGBlendMode CGContext::blendMode() const {
    return impl_->state().blend;
}

void CGContext::setShouldAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

CGInterpolationQuality CGContext::interpolationQuality() const {
    return impl_->state().interpolation;
}

// Read by draw() when it picks the filter for an image; paths are not affected.
void CGContext::setInterpolationQuality(CGInterpolationQuality quality) {
    impl_->state().interpolation = quality;
}

// Cairo does not save the path with the graphics state, so restoreGState does not bring back the
// one dropped here.
void CGContext::beginPath() {
    cairo_new_path(impl_->cr);
}

void CGContext::move(CGPoint to) {
    cairo_move_to(impl_->cr, to.x, to.y);
}

// Without a current point cairo treats this as a move, so the first line of a path may draw
// nothing.
void CGContext::addLine(CGPoint to) {
    cairo_line_to(impl_->cr, to.x, to.y);
}

// The end point comes first here but last in cairo, so the arguments are reordered.
void CGContext::addCurve(CGPoint to, CGPoint control1, CGPoint control2) {
    cairo_curve_to(impl_->cr, control1.x, control1.y, control2.x, control2.y, to.x, to.y);
}

void CGContext::closePath() {
    cairo_close_path(impl_->cr);
}

void CGContext::addRect(const CGRect& rect) {
    CGPath path;
    path.addRect(rect);
    impl_->buildPath(path);
}

void CGContext::addEllipse(const CGRect& rect) {
    CGPath path;
    path.addEllipse(rect);
    impl_->buildPath(path);
}

void CGContext::addPath(const CGPath& path) {
    impl_->buildPath(path);
}

// Cairo returns an empty path when its context is in an error state, so the answer is then true as
// well. The copy must be destroyed in either case.
bool CGContext::isPathEmpty() const {
    cairo_path_t* path = cairo_copy_path(impl_->cr);
    const bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

// Two nested squares drawn in the same direction show the rule: evenOdd leaves the inner one open,
// winding fills it. Filling consumes the path, so a stroke of the same shape needs the path added
// again.
void CGContext::fillPath(CGPathFillRule rule) {
    cairo_set_fill_rule(impl_->cr, rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                   : CAIRO_FILL_RULE_WINDING);
    impl_->setSource(impl_->state().fill);
    cairo_fill(impl_->cr);
    detail::throwIfOutOfMemory(impl_->cr);
}

void CGContext::strokePath() {
    impl_->setSource(impl_->state().stroke);
    cairo_stroke(impl_->cr);
    detail::throwIfOutOfMemory(impl_->cr);
}

// Intersects the current clip with the path and consumes the path. The clip can only shrink this
// way; restoring an earlier state widens it again.
void CGContext::clip(CGPathFillRule rule) {
    cairo_set_fill_rule(impl_->cr, rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                   : CAIRO_FILL_RULE_WINDING);
    cairo_clip(impl_->cr);
    detail::throwIfOutOfMemory(impl_->cr);
}

// A path under construction is discarded, or it would become part of the clip. The fill and stroke
// helpers below do the same.
void CGContext::clip(const CGRect& rect) {
    cairo_new_path(impl_->cr);
    addRect(rect);
    clip();
}

CGRect CGContext::clipBoundingBox() const {
    double x1, y1, x2, y2;
    // The corners come back in current user coordinates, so (10, 20) and (60, 50) make a rectangle
    // 50 wide and 30 high.
    cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
    return CGRect(x1, y1, x2 - x1, y2 - y1).standardized();
}

void CGContext::fill(const CGRect& rect) {
    cairo_new_path(impl_->cr);
    addRect(rect);
    fillPath();
}

void CGContext::stroke(const CGRect& rect) {
    cairo_new_path(impl_->cr);
    addRect(rect);
    strokePath();
}

void CGContext::stroke(const CGRect& rect, CGFloat width) {
    // Cairo's own save is enough here, because the line width lives in cairo and GState does not
    // change.
    cairo_save(impl_->cr);
    cairo_set_line_width(impl_->cr, width);
    stroke(rect);
    cairo_restore(impl_->cr);
}

void CGContext::fillEllipse(const CGRect& rect) {
    cairo_new_path(impl_->cr);
    addEllipse(rect);
    fillPath();
}

void CGContext::strokeEllipse(const CGRect& rect) {
    cairo_new_path(impl_->cr);
    addEllipse(rect);
    strokePath();
}

void CGContext::clear(const CGRect& rect) {
    cairo_save(impl_->cr);
    cairo_new_path(impl_->cr);
    addRect(rect);
    // Set directly, so the fill colour, alpha and blend mode play no part. The pixels inside the
    // rectangle and the clip become transparent, and the restore brings back the earlier operator.
    cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(impl_->cr);
    cairo_restore(impl_->cr);
    detail::throwIfOutOfMemory(impl_->cr);
}

// Returns true when the image is painted or the rectangle is empty, and false after logging a
// reason. A want of memory throws instead. The path under construction is lost in painting.
bool CGContext::draw(const CGImage& image, const CGRect& rect) {
    const CGRect r = rect.standardized();
    const auto notDrawn = [&](const char* reason) {
        logger().error("An image of %ld x %ld pixels is not drawn: %{public}s",
                       static_cast<long>(image.width()), static_cast<long>(image.height()),
                       std::string(reason));
        return false;
    };
    if (r.isEmpty())
        return true;
    // Cairo would take such a rectangle for a transformation it cannot invert and draw nothing
    // more on the context.
    if (!std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !std::isfinite(r.width()) ||
        !std::isfinite(r.height()))
        return notDrawn("its rectangle is not finite");
    cairo_t* cr = impl_->cr;
    // A failure before this one left the context unable to draw.
    detail::throwIfOutOfMemory(cr);
    // A cairo error stays with its context, so painting now would do nothing without telling the
    // caller.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return notDrawn(cairo_status_to_string(cairo_status(cr)));
    // A copy of the pixels in cairo's format, owned here until the destroy below. An image with a
    // side of 0 gets no surface, so the divisions in the scale are never by zero.
    cairo_surface_t* surface = detail::surfaceFromImage(image);
    if (!surface)
        return notDrawn("it is larger than a drawing can hold");
    cairo_save(cr);
    cairo_new_path(cr);
    // Copy and the other unbounded modes act only inside the image's rectangle, as on the
    // platform.
    addRect(r);
    cairo_clip(cr);
    // Image rows run downwards while y points up, so the origin moves to the rectangle's top and
    // the y scale is negative. A 200 × 100 image in a rectangle at (10, 20) of 100 × 50 is scaled
    // by 0.5 and -0.5: its first corner lands on (10, 70), the opposite one on (110, 20).
    cairo_translate(cr, r.minX(), r.maxY());
    cairo_scale(cr, r.width() / static_cast<double>(image.width()),
                -r.height() / static_cast<double>(image.height()));
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Filtering at the border reads beyond the image. Repeating the edge pixels keeps the rim from
    // fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    const auto quality = impl_->state().interpolation;
    cairo_pattern_set_filter(pattern, quality == CGInterpolationQuality::none ? CAIRO_FILTER_NEAREST
                                      : quality == CGInterpolationQuality::high
                                          ? CAIRO_FILTER_BEST
                                          : CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, cairoOperator(impl_->state().blend));
    // The context's alpha is given here because an image source has no colour to multiply it into,
    // as setSource does.
    cairo_paint_with_alpha(cr, impl_->state().alpha);
    cairo_restore(cr);
    // The source pattern holds a reference of its own, so this gives up just the one taken above.
    cairo_surface_destroy(surface);
    detail::throwIfOutOfMemory(cr);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return notDrawn(cairo_status_to_string(cairo_status(cr)));
    return true;
}

// Needed before other code reads the surface directly; makeImage() and data() flush for
// themselves.
void CGContext::flush() {
    cairo_surface_flush(cairo_get_target(impl_->cr));
}

} // namespace plat
