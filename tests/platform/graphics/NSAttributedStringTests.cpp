/*
 * Checks how attributed text keeps its attributes in runs while it is appended to, edited and laid
 * out. Two units are in play: runs and layout offsets count UTF-8 bytes, while NSRange, length()
 * and attributesAt() count UTF-16 units. They agree for ASCII only, so the cases with accents and
 * emoji are the ones that tell them apart. The append tests compare whole run lists through
 * expectRuns(), and the later ones ask for the attributes and the range around an index.
 */
#include "platform/graphics/NSText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::NSAttributedString;
using plat::NSMutableAttributedString;

// Satisfied when append() compiles on a T that is not const. The two assertions below thus make
// the build itself fail if the immutable class gains a public append() or the mutable one loses
// it.
template <typename T>
concept Appendable = requires(T text, const NSAttributedString& other) {
    text.append(other);
};

static_assert(!Appendable<NSAttributedString>);
static_assert(Appendable<NSMutableAttributedString>);

plat::NSTextAttributes withFont(const plat::NSFontRef& font) {
    plat::NSTextAttributes attributes;
    attributes.font = font;
    return attributes;
}

struct RunShape {
    std::size_t start;
    std::size_t length;
    plat::NSFontRef font;
};

void expectRuns(const NSAttributedString& text, const std::vector<RunShape>& expected) {
    // Fatal, so that the loop never indexes past the runs. It leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(text.runs().size(), expected.size()) << text.string();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(text.runs()[i].start, expected[i].start) << i;
        EXPECT_EQ(text.runs()[i].length, expected[i].length) << i;
        EXPECT_EQ(text.runs()[i].attributes.font, expected[i].font) << i;
    }
}

TEST(NSMutableAttributedString, AppendingShiftsTheOtherRunsByBytes) {
    const auto small = plat::NSFont::systemFont(10);
    const auto big = plat::NSFont::systemFont(30);
    NSMutableAttributedString text("n\xC3\xA9", withFont(small)); // 3 bytes
    NSMutableAttributedString tail("ab", withFont(big));
    tail.append(NSAttributedString("c", withFont(small)));
    // The tail holds runs {0, 2} and {2, 1}. Both starts move by the 3 bytes already in the text,
    // giving 3 and 5; counting characters would move them by 2.
    text.append(tail);
    // The literal is split because a hex escape takes in every hex digit that follows, and a, b
    // and c are hex digits.
    EXPECT_EQ(text.string(), "n\xC3\xA9"
                             "abc");
    expectRuns(text, {{0, 3, small}, {3, 2, big}, {5, 1, small}});
}

TEST(NSMutableAttributedString, EmptyTextsLeaveNoRunBehind) {
    const auto small = plat::NSFont::systemFont(10);
    const auto big = plat::NSFont::systemFont(30);
    struct Case {
        std::string first;
        std::string second;
        std::vector<RunShape> runs;
    };
    const std::vector<Case> cases = {
        {"", "xy", {{0, 2, big}}},
        {"ab", "", {{0, 2, small}}},
        // Both empty: the other's attributes stay, so the text still measures with them.
        {"", "", {{0, 0, big}}},
    };
    for (const auto& c : cases) {
        NSMutableAttributedString text(c.first, withFont(small));
        text.append(NSAttributedString(c.second, withFont(big)));
        EXPECT_EQ(text.string(), c.first + c.second);
        expectRuns(text, c.runs);
    }
}

TEST(NSMutableAttributedString, AMutableCopyLeavesTheOriginalAlone) {
    const NSAttributedString original("ab");
    NSMutableAttributedString copy(original);
    copy.append(NSAttributedString("cd"));
    EXPECT_EQ(original.string(), "ab");
    // The appended text has the same default attributes, yet the copy ends with two runs: append()
    // does not join equal neighbours.
    EXPECT_EQ(original.runs().size(), 1u);
    EXPECT_EQ(copy.string(), "abcd");
    EXPECT_EQ(copy.runs().size(), 2u);
}

} // namespace

namespace plat {
namespace {

TEST(NSMutableAttributedString, AttributesLiveOnRangesThatSplitAndJoin) {
    NSMutableAttributedString text("one two three");
    NSTextAttributes link;
    link.link = URL::fromString("https://example.org/");
    // Covers "two" and splits the 13 units into {0, 4}, {4, 3} and {7, 6}.
    ASSERT_TRUE(text.addAttributes(link, NSRange{4, 3}));
    NSParagraphStyle style;
    style.lineBreakMode = NSLineBreakMode::byCharWrapping;
    NSTextAttributes paragraph;
    paragraph.paragraphStyle = style;
    // Adding over the whole text merges into each run and must not replace the link, so the split
    // stays.
    ASSERT_TRUE(text.addAttributes(paragraph, NSRange{0, text.length()}));
    NSRange range;
    EXPECT_FALSE(text.attributesAt(0, &range).link);
    EXPECT_EQ(range, (NSRange{0, 4}));
    const auto middle = text.attributesAt(5, &range);
    EXPECT_EQ(range, (NSRange{4, 3}));
    ASSERT_TRUE(middle.link);
    EXPECT_EQ(middle.link->absoluteString(), "https://example.org/");
    EXPECT_EQ(middle.paragraphStyle, style) << "both attributes over the middle";
    EXPECT_EQ(text.attributesAt(9).paragraphStyle, style);
    // Removing the link joins the runs again.
    text.removeAttribute(NSAttributedStringKey::link, NSRange{0, text.length()});
    // Called only for the range. All the pieces now carry just the paragraph style, so they count
    // as one.
    text.attributesAt(0, &range);
    EXPECT_EQ(range, (NSRange{0, text.length()}));
    // A range outside the text changes nothing.
    EXPECT_FALSE(text.addAttributes(link, NSRange{10, 10}));
}

TEST(NSMutableAttributedString, ReplacedTextTakesTheAttributesBeforeIt) {
    NSMutableAttributedString text("ab");
    NSTextAttributes red;
    red.foregroundColor = NSColor::red();
    text.addAttributes(red, NSRange{0, 1});
    // An empty range inserts. The emoji takes 4 bytes but 2 UTF-16 units, so the length becomes 1
    // + 2 + 1 = 4 and "b" moves to index 3, still without the red.
    ASSERT_TRUE(text.replaceCharacters(NSRange{1, 0}, "\xF0\x9F\x98\x80")); // after the "a"
    EXPECT_EQ(text.string(), "a\xF0\x9F\x98\x80"
                             "b");
    EXPECT_EQ(text.length(), 4u);
    EXPECT_TRUE(text.attributesAt(1).foregroundColor);
    EXPECT_FALSE(text.attributesAt(3).foregroundColor);
    // A range ending inside the surrogate pair is refused.
    EXPECT_FALSE(text.replaceCharacters(NSRange{1, 1}, "x"));
    // Takes out both halves of the pair, which is why this range is accepted.
    ASSERT_TRUE(text.deleteCharacters(NSRange{1, 2}));
    EXPECT_EQ(text.string(), "ab");
    EXPECT_TRUE(text.attributesAt(0).foregroundColor);
}

TEST(NSTextLayout, CaretsAndPointsMeetAtCharacterBoundaries) {
    NSTextAttributes a;
    a.font = NSFont::systemFont(13);
    // A thumb and a skin tone modifier, two code points of 4 bytes each that show as one
    // character. No caret may fall between them, so the offsets around it are 1 and 9.
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    NSTextLayout layout(NSAttributedString("a" + thumb + "b", a), -1);
    const CGFloat afterA = layout.caretRect(1).origin.x;
    const CGFloat afterThumb = layout.caretRect(1 + thumb.size()).origin.x;
    EXPECT_GT(afterThumb, afterA);
    // The left part of the emoji gives the offset before it, the right part the one after.
    const CGFloat y = layout.caretRect(0).size.height / 2;
    EXPECT_EQ(layout.offsetAtPoint({afterA + 1, y}), 1u);
    EXPECT_EQ(layout.offsetAtPoint({afterThumb - 1, y}), 1 + thumb.size());
    // Points beyond either end give the nearest end: 0 on the left, and 10 on the right, the full
    // byte length.
    EXPECT_EQ(layout.offsetAtPoint({-10, y}), 0u);
    EXPECT_EQ(layout.offsetAtPoint({1000, y}), 2 + thumb.size());
    // Wrapping makes lines.
    NSTextLayout wrapped(NSAttributedString("one two three four five six", a), 40);
    EXPECT_GT(wrapped.lineCount(), 2u);
    // "one" fits on a single line, so its selection needs one rectangle.
    EXPECT_EQ(wrapped.selectionRects(0, 3).size(), 1u);
}

} // namespace
} // namespace plat
