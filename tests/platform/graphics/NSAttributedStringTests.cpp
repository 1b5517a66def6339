#include "platform/graphics/NSText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::NSAttributedString;
using plat::NSMutableAttributedString;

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
    text.append(tail);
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
    EXPECT_EQ(original.runs().size(), 1u);
    EXPECT_EQ(copy.string(), "abcd");
    EXPECT_EQ(copy.runs().size(), 2u);
}

} // namespace
