/*
 * Pins the exact results of the `tz` geometry helpers for insets, sizes, rectangles, points,
 * vectors and their text forms. Most checks are exact comparisons on small literals, so a changed
 * sign, rounding rule or argument order shows up directly. Several helpers come in two kinds: one
 * returns a new value, the other changes its first argument, and the tests for the second kind
 * carry one variable through consecutive steps. In those runs each expectation depends on the
 * calls before it, so lines cannot be reordered alone. Conversions to integers that have no valid
 * result must end the process, which the death tests check by message.
 */
#include "tolvane/graphics/GeometryTolvane.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

using tz::CGPoint;
using tz::CGRect;
using tz::CGSize;
using tz::CGVector;
using tz::NSEdgeInsets;

TEST(GeometryTolvane, EdgeInsetArithmetic) {
    const NSEdgeInsets a{1, 2, 3, 4}; // top, left, bottom, right
    EXPECT_EQ(-a, (NSEdgeInsets{-1, -2, -3, -4}));
    EXPECT_EQ((a + NSEdgeInsets{10, 20, 30, 40}), (NSEdgeInsets{11, 22, 33, 44}));
    EXPECT_EQ(tz::edgeInsetsByAdding(a, a), (NSEdgeInsets{2, 4, 6, 8}));
    EXPECT_EQ(tz::nsEdgeInsets::withValue(5), (NSEdgeInsets{5, 5, 5, 5}));
    EXPECT_EQ(tz::edgeInsetsScaledBy(a, 0.5), (NSEdgeInsets{0.5, 1, 1.5, 2}));
    // The in-place forms work on a copy, because `a` is still needed as the addend below. Doubling
    // gives {2, 4, 6, 8}, and adding {1, 2, 3, 4} then gives {3, 6, 9, 12}.
    NSEdgeInsets b = a;
    tz::scaledBy(b, 2);
    EXPECT_EQ(b, (NSEdgeInsets{2, 4, 6, 8}));
    tz::add(b, a);
    EXPECT_EQ(b, (NSEdgeInsets{3, 6, 9, 12}));
    EXPECT_EQ(tz::width(a), 6);  // left + right
    EXPECT_EQ(tz::height(a), 4); // top + bottom
    EXPECT_EQ(NSEdgeInsets::zero, (NSEdgeInsets{0, 0, 0, 0}));
}

TEST(GeometryTolvane, SizeOperations) {
    const CGSize s{10, 20};
    EXPECT_EQ(s + 1, (CGSize{11, 21}));
    EXPECT_EQ(s - 1, (CGSize{9, 19}));
    EXPECT_EQ(s * 2, (CGSize{20, 40}));
    EXPECT_EQ(s / 4, (CGSize{2.5, 5}));
    // The ratio is width over height, 10 / 20; the inverse would give 2.
    EXPECT_EQ(tz::aspectRatio(s), 0.5);
    EXPECT_EQ(tz::sideLengthMax(s), 20);
    EXPECT_EQ(tz::sideLengthMax(CGSize{30, 20}), 30);
    // Each axis loses both of its edges: the width is 10 - (2 + 4) = 4 and the height 20 - (1 + 3)
    // = 16. A single number counts for all four edges, so 2.0 takes 4 from each axis.
    EXPECT_EQ(tz::insetting(s, NSEdgeInsets{1, 2, 3, 4}), (CGSize{4, 16}));
    EXPECT_EQ(tz::insetting(s, 2.0), (CGSize{6, 16}));
    // Adds, as the mutating modifier does.
    EXPECT_EQ(tz::insetting(s, 2.0, 3.0), (CGSize{12, 23}));
    EXPECT_EQ(tz::sizeModifiedBy(s, 2, 3), (CGSize{12, 23}));
    EXPECT_EQ(tz::sizeScaledBy(s, 2, 3), (CGSize{20, 60}));
    EXPECT_EQ(tz::sizeScaledBy(s, 1.5), (CGSize{15, 30}));
    // The height sets the factor for both axes: 40 / 20 = 2, so the width grows from 10 to 20.
    EXPECT_EQ(tz::sizeProportionallyScaledToHeight(s, 40), (CGSize{20, 40}));
    EXPECT_EQ(tz::rectWithZeroOrigin(s), (CGRect{0, 0, 10, 20}));
    EXPECT_EQ(tz::rectWithOriginZeroZero(s), (CGRect{0, 0, 10, 20}));
    EXPECT_EQ(tz::centerPoint(s), (CGPoint{5, 10}));
    EXPECT_EQ(tz::swapingWithAndHeight(s), (CGSize{20, 10}));
    CGSize m = s;
    // Both overloads shrink `m` in place, one after the other: {10, 20} becomes {8, 18} and then
    // {6, 16}. The second expectation holds only if the first call really changed `m`.
    tz::inset(m, 1.0);
    EXPECT_EQ(m, (CGSize{8, 18}));
    tz::inset(m, NSEdgeInsets{1, 1, 1, 1});
    EXPECT_EQ(m, (CGSize{6, 16}));
    EXPECT_EQ(tz::cgSize::make(3), (CGSize{3, 3}));
    EXPECT_EQ(tz::cgSize::make(2, 5), (CGSize{2, 5}));
}

// Spacing lies between cells and not after the last one, so n cells need n * cell + (n - 1) *
// spacing. Three cells of 10 with spacing 2 need exactly 34, hence 34 gives 3 and 33 gives 2. A
// width below one cell gives 0, as do zero and negative widths.
TEST(GeometryTolvane, FittingCounts) {
    const struct {
        double width, cell, spacing;
        std::int64_t count;
    } columns[] = {{34, 10, 2, 3}, {33, 10, 2, 2}, {10, 10, 2, 1},  {9.99, 10, 2, 0},
                   {0, 10, 2, 0},  {-5, 10, 2, 0}, {100, 10, 0, 10}};
    for (const auto& c : columns) {
        EXPECT_EQ(tz::fittingNumberOfColumnsOfCellWidth({c.width, 1}, c.cell, c.spacing), c.count)
            << c.width;
        // `divide2` is compared for positive widths alone; the zero and negative rows of the table
        // state results for the column function only.
        if (c.width > 0) {
            EXPECT_EQ(tz::divide2(c.width, c.cell, c.spacing), c.count) << c.width;
        }
    }
    // The pair holds columns first and rows second, whatever the order in the function name: 34
    // wide takes 3 columns, 22 high takes 2 rows.
    EXPECT_EQ(tz::fittingNumberOfRowsAndColumnsOfSize({34, 22}, {10, 10}, {2, 2}),
              (std::pair<std::int64_t, std::int64_t>{3, 2}));
    // One empty axis makes both counts 0, although a width of 34 would hold 3 columns.
    EXPECT_EQ(tz::fittingNumberOfRowsAndColumnsOfSize({34, 0}, {10, 10}, {2, 2}),
              (std::pair<std::int64_t, std::int64_t>{0, 0}));
    // `width2` is the plain inverse formula without a lower limit: 0 * 10 + (0 - 1) * 2 = -2.
    // Callers that may pass a count of 0 must expect a negative width.
    EXPECT_EQ(tz::width2(0, 10, 2), -2);
    EXPECT_EQ(tz::width2(3, 10, 2), 34);
}

TEST(GeometryTolvaneDeathTest, CountsThatCannotBeIntegersStop) {
    // With cell and spacing both 0 the division has no finite result, so the conversion has to
    // stop instead of returning some count.
    EXPECT_DEATH(tz::fittingNumberOfColumnsOfCellWidth({10, 1}, 0, 0),
                 "cannot be converted to Int");
    EXPECT_DEATH(tz::intValue(std::numeric_limits<double>::quiet_NaN()), "infinite, NaN");
    // 1e19 is finite but above the largest 64-bit signed integer, about 9.22e18, so the range
    // needs its own check beside the one for NaN and infinity.
    EXPECT_DEATH(tz::intValue(1e19), "cannot be converted to Int");
}

TEST(GeometryTolvane, RectOperations) {
    const CGRect r{10, 10, 100, 50};
    // The x values 5 and 1 arrive in descending order, yet the smaller one becomes the origin and
    // the distance 4 the width, so the size stays positive.
    EXPECT_EQ(tz::cgRect::fromX1(5, 1, 1, 4), (CGRect{1, 1, 4, 3}));
    EXPECT_EQ(tz::rectWithZeroOrigin(r), (CGRect{0, 0, 100, 50}));
    EXPECT_EQ(tz::insetting(r, 5.0), (CGRect{15, 15, 90, 40}));
    // The top inset is added to y.
    EXPECT_EQ(tz::insetting(r, NSEdgeInsets{1, 2, 3, 4}), (CGRect{12, 11, 94, 46}));
    // `nullopt` keeps the old component: x stays 10 and the width 100, while y and the height are
    // replaced.
    EXPECT_EQ(tz::rectMutatedTo(r, std::nullopt, 7, std::nullopt, 8), (CGRect{10, 7, 100, 8}));
    EXPECT_EQ(tz::rectTranslatedBy(r, 1, -1), (CGRect{11, 9, 100, 50}));
    EXPECT_EQ(tz::rectTranslatedBy(r, CGPoint{2, 3}), (CGRect{12, 13, 100, 50}));
    // The origin is floored and the size is rounded up, each component by itself. Flooring goes
    // towards minus infinity, so -1.5 becomes -2 and not -1.
    EXPECT_EQ(tz::flooredCeiledRect(CGRect{1.5, -1.5, 2.1, 3.9}), (CGRect{1, -2, 3, 4}));
    // The result shares the centre (60, 35) of `r`: half of {20, 10} is subtracted, which gives
    // the origin (50, 30).
    EXPECT_EQ(tz::centeredRectForSize(r, {20, 10}), (CGRect{50, 30, 20, 10}));
    // Here the origin of `r` is not added: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. The result
    // is relative to the rectangle's own corner, so it cannot replace the function above.
    EXPECT_EQ(tz::centeredRectForPictureWithSize(r, {20, 10}), (CGRect{40, 20, 20, 10}));
    // The shorter side, 50, becomes the side of the square. Only x moves, by (100 - 50) / 2 = 25,
    // from 10 to 35.
    EXPECT_EQ(tz::centeredMaximumSquareRect(r), (CGRect{35, 10, 50, 50}));
    // The origin is half the size, (50, 25), without the offset of `r`, unlike `centerPoint`
    // below, which gives (60, 35).
    EXPECT_EQ(tz::tzOnePointCenterRect(r), (CGRect{50, 25, 1, 1}));
    EXPECT_EQ(tz::centerPoint(r), (CGPoint{60, 35}));
    EXPECT_EQ(tz::swapingAxis(r), (CGRect{10, 10, 50, 100}));
    EXPECT_EQ(tz::cgRect::tzRectWithCenter({5, 5}, {4, 2}), (CGRect{3, 4, 4, 2}));
    CGRect m = r;
    tz::translateBy(m, 1, 2);
    EXPECT_EQ(m, (CGRect{11, 12, 100, 50}));
    tz::tzInset(m, NSEdgeInsets{1, 1, 1, 1});
    EXPECT_EQ(m, (CGRect{12, 13, 98, 48}));
}

// The parenthesised form needs both brackets and exactly four numbers. Spaces and tabs around the
// numbers are accepted, a line break is not, and malformed text gives `nullopt` instead of a
// partly filled rectangle. Writing always shows a decimal for whole values here, as in 300.0,
// while reading also takes plain integers.
TEST(GeometryTolvane, RectTextForms) {
    EXPECT_EQ(tz::tzToString(tz::TzCGRectDefaultRectViewController), "(0.0, 0.0, 300.0, 400.0)");
    EXPECT_EQ(tz::asString(tz::TzCGRectDefaultRectView), "(0.0, 0.0, 222.0, 111.0)");
    const struct {
        const char* text;
        std::optional<CGRect> rect;
    } cases[] = {
        {"(1, 2, 3, 4)", CGRect{1, 2, 3, 4}},
        {"( 1 ,2,3 , 4 )", CGRect{1, 2, 3, 4}},
        {"(1,2,3,4)", CGRect{1, 2, 3, 4}},
        {"(\t1,2,3,4\t)", CGRect{1, 2, 3, 4}},
        {"(0.1, -2.5, 1e2, 4)", CGRect{0.1, -2.5, 100, 4}},
        {"(1,2,3)", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"(1,2,3,4", std::nullopt},
        {"(1,2,x,4)", std::nullopt},
        {"(1,2,,4)", std::nullopt},
        {"(1,2,3,4,5)", std::nullopt},
        {"(1,\n2,3,4)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tz::cgRect::tzFromString(c.text), c.rect) << c.text;
        EXPECT_EQ(tz::cgRect::from(c.text), c.rect) << c.text;
    }
    // Double precision: the written text reads back exactly.
    const CGRect odd{0.1, 1.0 / 3, 1e-7, 123456789.123};
    EXPECT_EQ(tz::cgRect::tzFromString(tz::tzToString(odd)), odd);
}

TEST(GeometryTolvane, BraceFormsAreThePlatformOnes) {
    // The first check ties the output to the platform function itself; the literal "{7, 8}"
    // further down fixes the accepted text independently of what the writer produces.
    EXPECT_EQ(tz::StringFromPoint(CGPoint{1, 2}), plat::NSStringFromPoint(CGPoint{1, 2}));
    EXPECT_EQ(tz::RectFromString(tz::StringFromRect(CGRect{1, 2, 3, 4})), (CGRect{1, 2, 3, 4}));
    EXPECT_EQ(tz::SizeFromString(tz::StringFromSize(CGSize{5, 6})), (CGSize{5, 6}));
    EXPECT_EQ(tz::PointFromString("{7, 8}"), (CGPoint{7, 8}));
}

TEST(GeometryTolvane, PointsVectorsAndNumbers) {
    CGPoint p{1, 2};
    EXPECT_EQ((p + CGPoint{3, 4}), (CGPoint{4, 6}));
    EXPECT_EQ((p - CGPoint{3, 4}), (CGPoint{-2, -2}));
    EXPECT_EQ(-p, (CGPoint{-1, -2}));
    // From here `p` is changed step by step: (2, 3), (0, 1), (1, 2), (2, 3). `pointTranslatedBy`
    // and `offsetBy` return new points, which is why offsetting by (-2, -3) afterwards still gives
    // (0, 0).
    p += CGPoint{1, 1};
    EXPECT_EQ(p, (CGPoint{2, 3}));
    p -= CGPoint{2, 2};
    EXPECT_EQ(p, (CGPoint{0, 1}));
    tz::moved(p, 1, 1);
    EXPECT_EQ(p, (CGPoint{1, 2}));
    tz::translateBy(p, CGPoint{1, 1});
    EXPECT_EQ(p, (CGPoint{2, 3}));
    EXPECT_EQ(tz::pointTranslatedBy(p, 1, 1), (CGPoint{3, 4}));
    EXPECT_EQ(tz::offsetBy(p, -2, -3), (CGPoint{0, 0}));
    const auto v = tz::cgVector::fromPoint(CGPoint{3, 4});
    EXPECT_EQ(v * 2.0, (CGVector{6, 8}));
    EXPECT_EQ(v / 2.0, (CGVector{1.5, 2}));
    EXPECT_EQ(tz::point(v), (CGPoint{3, 4}));
    // Conversion cuts off the fraction towards zero; flooring would give -3.
    EXPECT_EQ(tz::intValue(-2.9), -2);
    EXPECT_EQ(tz::floatValue(0.1), 0.1f);
    // 2^63 is one more than the signed 64-bit maximum but exact as a double, so a detour through a
    // signed integer would show up as a wrong value.
    EXPECT_EQ(tz::cgFloat(std::uint64_t{1} << 63), 9223372036854775808.0);
    EXPECT_EQ(tz::cg(0.5f), 0.5);
}

} // namespace
