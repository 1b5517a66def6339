/*
 * Checks rectangles, affine transforms and their texts. A rectangle may be built with a negative
 * size; its accessors, comparison and hash go by the standardized form. The null rectangle stands
 * for no rectangle at all and is the result when two do not meet or an inset is too large.
 * Transforms are checked by what they do to points, sizes and rectangles, and the brace texts must
 * read back as the same doubles.
 */
#include "platform/runtime/Geometry.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using plat::CGAffineTransform;
using plat::CGPoint;
using plat::CGRect;
using plat::CGSize;

// Reads the stored fields rather than accessors such as width(), so a result left with a negative
// size shows up. EXPECT_DOUBLE_EQ allows a difference of four units in the last place.
void expectRect(const CGRect& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

TEST(GeometryTest, NegativeSizesAreStandardized) {
    const CGRect r(10, 20, -4, -6);
    // A negative size makes the origin the far corner: x is 10 - 4 = 6 and y is 20 - 6 = 14.
    expectRect(r.standardized(), 6, 14, 4, 6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    EXPECT_EQ(r, CGRect(6, 14, 4, 6));
    // Equal rectangles must hash alike even when stored differently, or a hash table could hold
    // both.
    EXPECT_EQ(std::hash<CGRect>{}(r), std::hash<CGRect>{}(CGRect(6, 14, 4, 6)));
}

TEST(GeometryTest, NullRectangle) {
    EXPECT_TRUE(CGRect::null.isNull());
    EXPECT_TRUE(CGRect::null.isEmpty());
    EXPECT_FALSE(CGRect::zero.isNull());
    EXPECT_TRUE(CGRect::zero.isEmpty());
    EXPECT_TRUE(CGRect::infinite.isInfinite());
    EXPECT_FALSE(CGRect::null.contains(CGPoint{0, 0}));
    EXPECT_TRUE(CGRect::null.offsetBy(1, 1).isNull());
    // Null adds nothing to a union, so the other rectangle comes back, standardized: x 1 with
    // width -3 becomes x -2 with width 3.
    expectRect(CGRect::null.unionWith(CGRect(1, 2, -3, 4)), -2, 2, 3, 4);
}

TEST(GeometryTest, IntersectionAndUnion) {
    const CGRect a(0, 0, 10, 10);
    expectRect(a.intersection(CGRect(5, 5, 10, 10)), 5, 5, 5, 5);
    EXPECT_TRUE(a.intersection(CGRect(20, 0, 1, 1)).isNull());
    // Touching edges meet in a zero-width rectangle that does not count as intersecting.
    expectRect(a.intersection(CGRect(10, 0, 5, 5)), 10, 0, 0, 5);
    EXPECT_FALSE(a.intersects(CGRect(10, 0, 5, 5)));
    EXPECT_TRUE(a.intersects(CGRect(9, 9, 5, 5)));
    // x runs from 0 to 21 and y from -5 to 10, hence the size 21 by 15.
    expectRect(a.unionWith(CGRect(20, -5, 1, 1)), 0, -5, 21, 15);
}

TEST(GeometryTest, ContainsIsHalfOpen) {
    const CGRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.contains(CGPoint{0, 0}));
    EXPECT_TRUE(a.contains(CGPoint{9.999, 5}));
    EXPECT_FALSE(a.contains(CGPoint{10, 5}));
    EXPECT_FALSE(a.contains(CGPoint{5, 10}));
    // A rectangle contains itself, although its far corner (10, 10) does not count as a point
    // inside it.
    EXPECT_TRUE(a.contains(CGRect(0, 0, 10, 10)));
    EXPECT_TRUE(a.contains(CGRect(2, 2, 3, 3)));
    EXPECT_FALSE(a.contains(CGRect(8, 8, 3, 3)));
}

TEST(GeometryTest, InsetOffsetIntegral) {
    const CGRect a(0, 0, 10, 20);
    expectRect(a.insetBy(2, 3), 2, 3, 6, 14);
    expectRect(a.insetBy(-1, -1), -1, -1, 12, 22);
    // Taking 6 off both sides removes 12 from a width of 10. A width of -2 would standardize to a
    // valid rectangle, so the result is null instead.
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    expectRect(a.offsetBy(5, -5), 5, -5, 10, 20);
    // The edges move outward to whole numbers: x from 0.5..2.5 to 0..3 and y from 1.2..3.9 to
    // 1..4.
    expectRect(CGRect(0.5, 1.2, 2, 2.7).integral(), 0, 1, 3, 3);
}

TEST(GeometryTest, AffineTransforms) {
    const auto t = CGAffineTransform::translation(10, 20);
    const auto s = CGAffineTransform::scale(2, 3);
    EXPECT_TRUE(CGAffineTransform::identity.isIdentity());
    // Scale first, then translate.
    const CGPoint p = CGPoint{1, 1}.applying(s.concatenating(t));
    // This is (1 * 2 + 10, 1 * 3 + 20); translating first would give (22, 63).
    EXPECT_EQ(p, (CGPoint{12, 23}));
    // translatedBy applies the translation before the receiver.
    EXPECT_EQ((CGPoint{1, 1}.applying(s.translatedBy(1, 1))), (CGPoint{4, 6}));
    // A size has no position, so the translation leaves it alone and only the scale counts.
    EXPECT_EQ((CGSize{1, 1}.applying(s.concatenating(t))), (CGSize{2, 3}));

    const auto r = CGAffineTransform::rotation(std::numbers::pi / 2);
    const CGPoint q = CGPoint{1, 0}.applying(r);
    // pi / 2 is not exact in a double, so its cosine is about 6e-17 rather than 0.
    EXPECT_NEAR(q.x, 0, 1e-15);
    EXPECT_NEAR(q.y, 1, 1e-15);
    // Mirroring maps x from 0..2 to -2..0, and the result is given with a positive width.
    expectRect(CGRect(0, 0, 2, 1).applying(CGAffineTransform::scale(-1, 1)), -2, 0, 2, 1);

    const auto m = s.concatenating(t).rotated(0.3);
    const CGPoint back = CGPoint{3, -7}.applying(m).applying(m.inverted());
    EXPECT_NEAR(back.x, 3, 1e-12);
    EXPECT_NEAR(back.y, -7, 1e-12);
    const auto singular = CGAffineTransform::scale(0, 1);
    // With a scale of 0 the determinant is 0 and no inverse exists; the transform comes back
    // unchanged, so a caller gets no other sign of failure.
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(GeometryTest, Descriptions) {
    EXPECT_EQ(plat::describe(CGPoint{1, 2}), "(1.0, 2.0)");
    EXPECT_EQ(plat::describe(CGSize{3, 4.5}), "(3.0, 4.5)");
    EXPECT_EQ(plat::describe(CGRect(1, 2, 3, 4)), "(1.0, 2.0, 3.0, 4.0)");
}

TEST(GeometryTest, BraceForms) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers have no decimal part here, unlike in describe, which writes 3.0. The last case
    // needs sixteen digits to name its double.
    const Case cases[] = {{3, "3"},
                          {-4, "-4"},
                          {0.1, "0.1"},
                          {300, "300"},
                          {2.5e-5, "2.5e-05"},
                          {1e17, "1e+17"},
                          {123456789012, "123456789012"},
                          {1.0 / 3, "0.3333333333333333"}};
    for (const auto& c : cases)
        EXPECT_EQ(plat::NSStringFromPoint(CGPoint{c.value, 0}), std::string("{") + c.text + ", 0}")
            << c.value;
    EXPECT_EQ(plat::NSStringFromSize(CGSize{3, 4}), "{3, 4}");
    EXPECT_EQ(plat::NSStringFromRect(CGRect(1, 2, 3, 4.25)), "{{1, 2}, {3, 4.25}}");
}

TEST(GeometryTest, BraceParsersAreLenient) {
    EXPECT_EQ(plat::NSPointFromString("{1, 2}"), (CGPoint{1, 2}));
    EXPECT_EQ(plat::NSPointFromString("{-1.5,+2e1}"), (CGPoint{-1.5, 20}));
    // Numbers that are missing read as 0, here and in the garbage, empty and half-filled texts
    // below.
    EXPECT_EQ(plat::NSPointFromString("{7}"), (CGPoint{7, 0}));
    EXPECT_EQ(plat::NSSizeFromString("garbage"), (CGSize{0, 0}));
    EXPECT_EQ(plat::NSSizeFromString(""), (CGSize{0, 0}));
    const CGRect r = plat::NSRectFromString("{{1, 2}, {3, 4.25}}");
    expectRect(r, 1, 2, 3, 4.25);
    expectRect(plat::NSRectFromString("{{1, 2}}"), 1, 2, 0, 0);
    // None of these values is exact in binary, so equality after the round trip demands that the
    // text carry enough digits to identify each double.
    for (double v : {0.1, 1.0 / 3, 1e-300, 12345.678}) {
        const CGRect in(v, -v, v * 2, v / 7);
        const CGRect out = plat::NSRectFromString(plat::NSStringFromRect(in));
        EXPECT_EQ(out.origin, in.origin);
        EXPECT_EQ(out.size, in.size);
    }
}

} // namespace
