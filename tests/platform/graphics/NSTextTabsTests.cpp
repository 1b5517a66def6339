/*
 * Lays out short tabbed or indented strings, either drawn into a small bitmap or only measured,
 * and checks where the ink or the width ends up. A drawing test builds a paragraph style, wraps it
 * with styled, passes the string to render and scans the alpha channel of the image for the
 * outermost inked column or row. Glyphs have side bearings and soft edges, so most ink positions
 * are compared within a few pixels, while measured widths are held to half a point or less. The
 * last tests compare styles and fonts as values, without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.hpp"

namespace plat {
namespace {

// Has to hold the furthest stop drawn, 173.5, and the glyph after it, since the scans stop at the
// last column.
constexpr std::int64_t canvasWidth = 260;
constexpr std::int64_t canvasHeight = 80;

// The text drawn from the top left of a canvas, in black.
std::shared_ptr<CGImage> render(const NSAttributedString& text,
                                CGFloat width = static_cast<CGFloat>(canvasWidth)) {
    // The scans read the fourth sample of a pixel, so the bitmap needs an alpha channel, and
    // undrawn pixels have to stay transparent.
    auto rep = NSBitmapImageRep::create(canvasWidth, canvasHeight, 8, 4, true, false,
                                        NSColorSpaceName::deviceRGB);
    // The current context is shared state. Saving comes before setCurrent, so that the restore
    // puts the earlier context back for whatever runs next.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromBitmapImageRep(rep));
    // The width is the layout width only: a value below 260 forces wrapping while the bitmap keeps
    // its size.
    text.drawInRect(CGRect(0, 0, width, static_cast<CGFloat>(canvasHeight)));
    NSGraphicsContext::restoreGraphicsState();
    return rep->cgImage();
}

// The first column at or after `from` with ink in rows [top, bottom).
std::optional<std::size_t> firstInk(const CGImage& image, std::size_t from, std::size_t top = 0,
                                    std::size_t bottom = canvasHeight) {
    // Columns are the outer loop, so the result is the leftmost inked column whichever row the ink
    // is in. The threshold of 40 out of 255 passes over the faintest edge pixels.
    for (std::size_t x = from; x < static_cast<std::size_t>(canvasWidth); ++x)
        for (std::size_t y = top; y < bottom; ++y)
            if (image.pixel(x, y)[3] > 40)
                return x;
    return std::nullopt;
}

std::optional<std::size_t> lastInk(const CGImage& image) {
    // The comparison happens before the decrement, so the body sees 259 down to 0 and never a
    // wrapped unsigned index.
    for (std::size_t x = canvasWidth; x-- > 0;)
        for (std::size_t y = 0; y < static_cast<std::size_t>(canvasHeight); ++y)
            if (image.pixel(x, y)[3] > 40)
                return x;
    return std::nullopt;
}

// The first ink row from the top.
std::optional<std::size_t> firstInkRow(const CGImage& image) {
    // Rows are the outer loop here, with row 0 at the top of the picture.
    for (std::size_t y = 0; y < static_cast<std::size_t>(canvasHeight); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(canvasWidth); ++x)
            if (image.pixel(x, y)[3] > 40)
                return y;
    return std::nullopt;
}

// Passing {} gives a default paragraph style, which is not the same as having none; the test of
// default tabs covers both.
NSTextAttributes styled(const NSParagraphStyle& style, CGFloat size = 20) {
    NSTextAttributes attributes;
    attributes.font = NSFont::systemFont(size);
    attributes.foregroundColor = NSColor::black();
    attributes.paragraphStyle = style;
    return attributes;
}

// The stops keep the order they are given in, unsorted if the caller wrote them so, and share one
// alignment.
NSParagraphStyle tabsAt(std::vector<CGFloat> locations,
                        NSTextAlignment alignment = NSTextAlignment::left) {
    NSParagraphStyle style;
    for (CGFloat location : locations)
        style.tabStops.push_back({alignment, location, {}});
    return style;
}

// "a" is about 12 points wide at size 20; ink after x = 20 belongs to what follows the tab.
constexpr std::size_t afterTheA = 20;

TEST(NSTextTab, TextAfterATabStartsAtTheStop) {
    for (CGFloat location : {40.0, 100.0, 173.5}) {
        const auto image = render(NSAttributedString("a\tb", styled(tabsAt({location}))));
        const auto b = firstInk(*image, afterTheA);
        ASSERT_TRUE(b.has_value()) << location;
        // "b" has a small left side bearing.
        EXPECT_GE(static_cast<double>(*b), location - 0.5) << location;
        // For the stop at 100 the accepted columns are 100 to 104, which leaves room for the
        // bearing but not for a tab that ignores the stop.
        EXPECT_LE(static_cast<double>(*b), location + 4) << location;
    }
}

TEST(NSTextTab, MeasuringCountsTheTabStop) {
    // The tab carries "b" to 100 however wide "a" is, so the width of "a" does not appear in the
    // expected sum.
    const NSAttributedString tabbed("a\tb", styled(tabsAt({100})));
    const CGFloat b = NSAttributedString("b", styled({})).size().width;
    EXPECT_NEAR(tabbed.size().width, 100 + b, 0.5);
}

TEST(NSTextTab, StopsAreUsedInOrderOfLocation) {
    // The stops are given backwards. Taken in that order, the first tab would carry "b" to 150
    // instead of 60.
    const auto image = render(NSAttributedString("a\tb\tc", styled(tabsAt({150, 60}))));
    const auto b = firstInk(*image, afterTheA);
    ASSERT_TRUE(b.has_value());
    EXPECT_NEAR(static_cast<double>(*b), 61, 2.5);
    // Starting at column 90 skips "b", which stands near 60, so the next ink belongs to "c".
    const auto c = firstInk(*image, 90);
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(static_cast<double>(*c), 151, 2.5);
}

TEST(NSTextTab, ARightStopEndsTheTextAtItsLocation) {
    const auto image =
        render(NSAttributedString("a\tbb", styled(tabsAt({150}, NSTextAlignment::right))));
    const auto end = lastInk(*image);
    ASSERT_TRUE(end.has_value());
    // The last inked column lies just inside the stop, since a text ending at 150 can ink column
    // 149 at most and has a bearing besides.
    EXPECT_NEAR(static_cast<double>(*end), 148, 3);
    const auto start = firstInk(*image, afterTheA);
    ASSERT_TRUE(start.has_value());
    // Text that began at the stop would have its first ink at 150 or later; here both letters must
    // stand to its left.
    EXPECT_LT(*start, 140u);
}

TEST(NSTextTab, WithoutStopsATabIsEightSpacesWide) {
    const auto attributes = styled({});
    // The "b" keeps the tab and the spaces from being trailing white space, so the comparison does
    // not hang on how that is measured.
    const CGFloat tab = NSAttributedString("\tb", attributes).size().width;
    const CGFloat spaces = NSAttributedString("        b", attributes).size().width;
    EXPECT_NEAR(tab, spaces, 0.5);
    // No paragraph style at all lays out the same way.
    NSTextAttributes plain = attributes;
    plain.paragraphStyle.reset();
    EXPECT_DOUBLE_EQ(NSAttributedString("\tb", plain).size().width, tab);
}

TEST(NSParagraphStyle, TheFirstLineHeadIndentMovesTheFirstLineOnly) {
    NSParagraphStyle indented;
    indented.firstLineHeadIndent = 40;
    // Two words that wrap into two lines at width 120.
    const std::string text = "mmmm mmmm";
    const auto plainImage = render(NSAttributedString(text, styled({})), 120);
    const auto image = render(NSAttributedString(text, styled(indented)), 120);
    const auto top = firstInkRow(*image);
    ASSERT_TRUE(top.has_value());
    const std::size_t lineHeight = 23; // size 20 in the system font
    const std::size_t secondLine = *top + lineHeight;
    // Both images are split at the same row below, which only works if the indent leaves the
    // vertical position alone.
    ASSERT_EQ(firstInkRow(*plainImage), top);

    const auto plainFirst = firstInk(*plainImage, 0, 0, secondLine);
    const auto first = firstInk(*image, 0, 0, secondLine);
    const auto plainSecond = firstInk(*plainImage, 0, secondLine);
    const auto second = firstInk(*image, 0, secondLine);
    ASSERT_TRUE(plainFirst && first && plainSecond && second);
    // The indent is a whole number of points and so of pixels, which moves the glyphs without
    // changing their edges; exact equality can be asked for.
    EXPECT_EQ(*first, *plainFirst + 40);
    EXPECT_EQ(*second, *plainSecond);

    // Measured without a width limit, both words share one line, so the indent is added once.
    const CGFloat unwrapped = NSAttributedString(text, styled({})).size().width;
    EXPECT_NEAR(NSAttributedString(text, styled(indented)).size().width, unwrapped + 40, 0.5);
}

TEST(NSParagraphStyle, TabStopsCountFromTheLeftEdgeNotFromTheIndent) {
    NSParagraphStyle style = tabsAt({100});
    style.firstLineHeadIndent = 30;
    const auto image = render(NSAttributedString("a\tb", styled(style)));
    const auto a = firstInk(*image, 0);
    ASSERT_TRUE(a.has_value());
    EXPECT_GE(*a, 30u);
    // The scan starts at column 50, past the indented "a". A stop counted from the indent would
    // put "b" near 130, outside the range checked below.
    const auto b = firstInk(*image, 30 + afterTheA);
    ASSERT_TRUE(b.has_value());
    EXPECT_GE(static_cast<double>(*b), 99.5);
    EXPECT_LE(static_cast<double>(*b), 104);
}

TEST(NSParagraphStyle, OddIndentsAndStopLocationsAreHeldInRange) {
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    const CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    const CGFloat plain = NSAttributedString("a\tb", styled({})).size().width;
    // A negative, NaN or negative infinite indent has to measure exactly as no indent does.
    for (CGFloat odd : {-50.0, nan, -inf}) {
        NSParagraphStyle style;
        style.firstLineHeadIndent = odd;
        EXPECT_DOUBLE_EQ(NSAttributedString("a\tb", styled(style)).size().width, plain) << odd;
    }
    // Stops out of range stay finite and ordered; nothing overflows.
    const CGFloat huge = NSAttributedString("a\tb", styled(tabsAt({1e300}))).size().width;
    EXPECT_TRUE(std::isfinite(huge));
    // The lower bound shows that a huge stop is brought into range rather than ignored.
    EXPECT_GE(huge, 100000);
    // NaN compares false with every number, so locations sorted as they come would have no valid
    // order.
    const CGFloat below = NSAttributedString("a\tb", styled(tabsAt({-20, nan}))).size().width;
    EXPECT_TRUE(std::isfinite(below));
    NSParagraphStyle indentedHuge;
    indentedHuge.firstLineHeadIndent = inf;
    EXPECT_TRUE(std::isfinite(NSAttributedString("a", styled(indentedHuge)).size().width));
}

TEST(NSParagraphStyle, TabStopsAndIndentTakePartInEquality) {
    NSParagraphStyle a = tabsAt({104});
    NSParagraphStyle b = tabsAt({104});
    EXPECT_EQ(a, b);
    b.tabStops[0].options["columnTerminators"] = ",";
    EXPECT_NE(a, b);
    // Copying back removes the difference in options, so the next inequality can come from the
    // indent alone.
    b = a;
    b.firstLineHeadIndent = 0.1;
    EXPECT_NE(a, b);
    EXPECT_NE(a, tabsAt({104}, NSTextAlignment::right));
    // The tests that pass {} as a style rest on these defaults.
    EXPECT_TRUE(NSParagraphStyle{}.tabStops.empty());
    EXPECT_EQ(NSParagraphStyle{}.firstLineHeadIndent, 0);
}

TEST(NSFont, MonospacedDigitFiguresHaveEqualAdvances) {
    const auto font = NSFont::monospacedDigitSystemFont(20, NSFont::Weight::regular);
    EXPECT_TRUE(font->hasMonospacedDigits());
    EXPECT_EQ(font->familyName(), NSFont::systemFont(20)->familyName());
    EXPECT_DOUBLE_EQ(font->pointSize(), 20);
    EXPECT_EQ(font->weight(), NSFont::Weight::regular);
    EXPECT_TRUE(font->withSize(9)->hasMonospacedDigits());
    EXPECT_FALSE(NSFont::systemFont(20)->hasMonospacedDigits());

    NSTextAttributes attributes;
    attributes.font = font;
    const CGFloat ones = sizeWithAttributes("111", attributes).width;
    for (const char* digits : {"888", "000", "747", "123"})
        EXPECT_NEAR(sizeWithAttributes(digits, attributes).width, ones, 0.01) << digits;
    // Guards against widths that are equal only because they are all zero.
    EXPECT_GT(ones, 20);
}

TEST(NSFont, TheMenuFontIsTheSystemFontOfTheSize) {
    const auto menu = NSFont::menuFont(14);
    const auto system = NSFont::systemFont(14);
    EXPECT_EQ(menu->familyName(), system->familyName());
    EXPECT_EQ(menu->fontName(), system->fontName());
    EXPECT_DOUBLE_EQ(menu->pointSize(), 14);
    EXPECT_EQ(menu->weight(), system->weight());
    EXPECT_FALSE(menu->hasMonospacedDigits());
}

} // namespace
} // namespace plat
