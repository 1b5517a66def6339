/*
 * Checks helpers that build attributed strings from plain text and optional attributes, in a fixed
 * and a mutable form, and one that appends an attributed string to plain text. The results are
 * judged by their runs, meaning the stretches of text that share attributes, with starts and
 * lengths counted in bytes of UTF-8. One test also measures the laid-out size, to show that the
 * attributes have an effect beyond being stored.
 */
#include "tolvane/text/AttributedStringHelpers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using plat::NSTextAttributes;

// The background colour is left unset, so comparisons against this sample also show that no
// background is invented.
NSTextAttributes sample() {
    NSTextAttributes attributes;
    attributes.font = plat::NSFont::systemFont(30);
    attributes.foregroundColor = plat::NSColor::colorWithRed(1, 0, 0);
    attributes.paragraphStyle = plat::NSParagraphStyle{plat::NSTextAlignment::center};
    return attributes;
}

// Absent attributes are expected to behave like default-constructed ones. Even an empty text must
// have one run, of length 0, so its attributes are not lost.
void expectWholeText(const plat::NSAttributedString& made, const std::string& text,
                     const std::optional<NSTextAttributes>& attributes) {
    EXPECT_EQ(made.string(), text);
    // A fatal check, because the next line indexes the first run. It leaves only this helper, and
    // the calling test goes on with its next case.
    ASSERT_EQ(made.runs().size(), 1u);
    const auto& run = made.runs()[0];
    EXPECT_EQ(run.start, 0u);
    EXPECT_EQ(run.length, text.size());
    const NSTextAttributes expected = attributes.value_or(NSTextAttributes{});
    EXPECT_EQ(run.attributes.font, expected.font);
    EXPECT_EQ(run.attributes.foregroundColor, expected.foregroundColor);
    EXPECT_EQ(run.attributes.backgroundColor, expected.backgroundColor);
    EXPECT_EQ(run.attributes.paragraphStyle, expected.paragraphStyle);
}

TEST(AttributedStringHelpers, AttributesCoverTheWholeText) {
    struct Case {
        std::string text;
        std::optional<NSTextAttributes> attributes;
    };
    // The second text has 4 characters but 12 bytes: 1 for n, 2 for the accented letter, 1 for the
    // space and 8 for the flag. Its run length must be 12.
    const std::vector<Case> cases = {
        {"Floxwyn", sample()},
        {"n\xC3\xA9 \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", sample()}, // lengths in bytes
        {"plain", std::nullopt},
        {"", sample()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectWholeText(tz::tzAttributedStringWithAttributes(c.text, c.attributes), c.text,
                        c.attributes);
        expectWholeText(tz::tzMutableAttributedStringWithAttributes(c.text, c.attributes), c.text,
                        c.attributes);
    }
}

TEST(AttributedStringHelpers, TheAttributesReachTheLayout) {
    NSTextAttributes small;
    small.font = plat::NSFont::systemFont(8);
    NSTextAttributes big;
    big.font = plat::NSFont::systemFont(40);
    const auto smallSize = tz::tzAttributedStringWithAttributes("Hag", small).size();
    const auto bigSize = tz::tzAttributedStringWithAttributes("Hag", big).size();
    // The font sizes differ by a factor of 5. Asking only for more than 3 leaves room for rounding
    // and for spacing that does not scale evenly.
    EXPECT_GT(bigSize.width, smallSize.width * 3);
    EXPECT_GT(bigSize.height, smallSize.height * 3);
}

TEST(AttributedStringHelpers, TheMutableFormGrows) {
    auto text = tz::tzMutableAttributedStringWithAttributes("ab", sample());
    text.append(tz::tzAttributedStringWithAttributes("cd", std::nullopt));
    EXPECT_EQ(text.string(), "abcd");
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].start, 2u);
    // Text appended without attributes stays plain; it does not take over the font of the text
    // before it.
    EXPECT_EQ(text.runs()[1].attributes.font, nullptr);
}

TEST(AttributedStringHelpers, AppendedByKeepsTheOtherRunsAfterAPlainReceiver) {
    const NSTextAttributes attributes = sample();
    auto other = tz::tzMutableAttributedStringWithAttributes("cd", attributes);
    other.append(tz::tzAttributedStringWithAttributes("e", std::nullopt));
    struct Case {
        std::string receiver;
        std::vector<std::size_t> starts; // of the runs after the receiver's own
    };
    // The first receiver takes 2 + 1 + 2 + 1 = 6 bytes, so "cd" starts at 6 and "e" at 6 + 2 = 8.
    // With an empty receiver the starts stay at 0 and 2.
    const std::vector<Case> cases = {
        {"\xC3\xA9t\xC3\xA9 ", {6, 8}},
        {"", {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receiver);
        const auto made = tz::tzAttributedStringAppendedBy(c.receiver, other);
        EXPECT_EQ(made.string(), c.receiver + "cde");
        // An empty receiver adds no run of its own, so the other string's runs begin at index 0
        // instead of 1. Here `own` serves both as the expected count and as the index offset.
        const std::size_t own = c.receiver.empty() ? 0 : 1;
        ASSERT_EQ(made.runs().size(), own + 2);
        if (own == 1) {
            EXPECT_EQ(made.runs()[0].start, 0u);
            EXPECT_EQ(made.runs()[0].length, c.receiver.size());
            EXPECT_EQ(made.runs()[0].attributes.font, nullptr); // no attributes of its own
            EXPECT_EQ(made.runs()[0].attributes.foregroundColor, nullptr);
        }
        EXPECT_EQ(made.runs()[own].start, c.starts[0]);
        EXPECT_EQ(made.runs()[own].length, 2u);
        EXPECT_EQ(made.runs()[own].attributes.font, attributes.font);
        EXPECT_EQ(made.runs()[own].attributes.foregroundColor, attributes.foregroundColor);
        EXPECT_EQ(made.runs()[own + 1].start, c.starts[1]);
        EXPECT_EQ(made.runs()[own + 1].attributes.font, nullptr);
    }
    EXPECT_EQ(other.string(), "cde"); // the other is copied, not changed
}

} // namespace
