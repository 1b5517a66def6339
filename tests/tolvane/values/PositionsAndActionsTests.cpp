/*
 * Covers two progress counters and the named actions. The byte counter is plain arithmetic without
 * clamping, while the iteration counter holds a zero-based index, shows it counted from one, and
 * lines its text up with the total. Its coded form is the same text without padding, so encoding
 * and decoding must shift the index by one in opposite directions. The action tests show that
 * identity rests on the id and that copies share a closure until one is given a new one.
 */
#include "tolvane/values/BytePosition.hpp"
#include "tolvane/values/IterationPosition.hpp"
#include "tolvane/values/NamedAction.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using tz::IterationPosition;

namespace {

// The text is put between quotes without escaping, so it must not contain quotes or backslashes
// itself.
IterationPosition decoded(const std::string& text) {
    return plat::JSONDecoder().decode<IterationPosition>(
        plat::Data::fromString("\"" + text + "\""));
}

} // namespace

TEST(BytePosition, Progress) {
    tz::BytePosition position(100);
    position.progress(30);
    position.progress(30);
    EXPECT_EQ(position.current, 60);
    EXPECT_EQ(position.remaining(), 40);
    EXPECT_EQ(position.description(), "60/100");
    // The position may run below zero, 60 - 70 = -10, and remaining() may go negative when current
    // passes the total.
    position.progress(-70);
    EXPECT_EQ(position.current, -10);
    EXPECT_EQ(tz::BytePosition(120, 100).remaining(), -20);
    EXPECT_EQ(tz::BytePosition(1, 2), tz::BytePosition(1, 2));
    EXPECT_EQ((std::unordered_set<tz::BytePosition>{{1, 2}, {1, 2}, {2, 1}}).size(), 2u);
    tz::BytePosition full(std::numeric_limits<std::int64_t>::max(), 0);
    // Going past the largest 64-bit value stops the process instead of wrapping to a negative
    // position.
    EXPECT_DEATH(full.progress(1), "overflow");
}

TEST(IterationPosition, DescriptionsAlignToTheTotal) {
    // The text shows i + 1, padded with spaces to the digit count of the total: 4 of 120 gives "
    // 5/120". An index beyond the total is neither clamped nor cut, and a total of 0 still shows
    // "1/0".
    const std::tuple<std::int64_t, std::int64_t, const char*> cases[] = {
        {4, 120, "  5/120"},
        {0, 120, "  1/120"},
        {9, 10, "10/10"},
        {0, 0, "1/0"},
        {119, 120, "120/120"},
        {200, 120, "201/120"},
        {0, 9, "1/9"},
        {0, 1000, "   1/1000"},
        {0, 999999999999999999, "                 1/999999999999999999"},
    };
    for (const auto& [i, total, text] : cases)
        EXPECT_EQ(IterationPosition(i, total).description(), text) << i << "/" << total;
}

TEST(IterationPosition, TotalChangesTheWidth) {
    IterationPosition position(4, 9);
    EXPECT_EQ(position.description(), "5/9");
    // The width must follow the total: going from 9 to 10 adds a digit, so the 5 gains a space.
    position.setTotal(10);
    EXPECT_EQ(position.description(), " 5/10");
    position.setOffset(9);
    EXPECT_EQ(position.i, 9);
    EXPECT_EQ(position.description(), "10/10");
    EXPECT_DEATH(position.setTotal(-1), "total must not be negative");
    // With one argument the constructor takes the total and starts i at 0, so -5 is refused as a
    // total.
    EXPECT_DEATH(IterationPosition(-5), "total must not be negative");
}

TEST(IterationPosition, Percentage) {
    EXPECT_EQ(IterationPosition(120).percentage(), 0.0f);
    // The fraction uses i itself, not the displayed i + 1: 30 / 120 = 0.25. It runs on a scale of
    // 0 to 1, and a total of 0 divides zero by zero and gives NaN.
    EXPECT_EQ(IterationPosition(30, 120).percentage(), 0.25f);
    EXPECT_EQ(IterationPosition(1, 3).percentage(), 1.0f / 3.0f);
    EXPECT_TRUE(std::isnan(IterationPosition(0).percentage()));
}

TEST(IterationPosition, CodedForm) {
    plat::JSONEncoder encoder;
    // Leaves the slash plain so that the coded text can be compared literally.
    encoder.outputFormatting = plat::JSONEncoder::OutputFormatting::withoutEscapingSlashes;
    EXPECT_EQ(encoder.encode(IterationPosition(4, 120)).asStringView(), "\"5/120\"");
    EXPECT_EQ(encoder.encode(IterationPosition(120)).asStringView(), "\"1/120\"");
    const IterationPosition read = decoded("5/120");
    EXPECT_EQ(read, IterationPosition(4, 120));
    EXPECT_EQ(read.description(), "  5/120");
    EXPECT_EQ(decoded("+5/+120"), IterationPosition(4, 120));
    EXPECT_EQ(decoded("1/0"), IterationPosition(0, 0));
}

TEST(IterationPosition, BadCodedTextsFailWithTheWholeText) {
    // A leading space is refused, so a padded description cannot be read back as a coded text.
    // "0/10" would mean index -1, and the smallest 64-bit number would overflow when one is
    // subtracted. The error carries the whole text, not just the bad half.
    for (const char* text : {"5", "5/6/7", "/5", "5/", "a/5", " 5/6", "5/6 ", "0/10", "-3/10",
                             "5/-1", "-9223372036854775808/1", "5/99999999999999999999", ""}) {
        try {
            decoded(text);
            ADD_FAILURE() << text;
        } catch (const IterationPosition::Lrror& error) {
            EXPECT_EQ(error.kind(),
                      IterationPosition::Lrror::Case::invalidSingleValueContainerValue);
            EXPECT_EQ(error.text(), text);
        }
    }
    // A JSON number fails before any text is parsed, hence the different error type.
    EXPECT_THROW(plat::JSONDecoder().decode<IterationPosition>(plat::Data::fromString("5")),
                 plat::DecodingError);
}

TEST(IterationPosition, EqualityAndHashUseIAndTotal) {
    EXPECT_EQ(IterationPosition(3, 7), IterationPosition(3, 7));
    EXPECT_NE(IterationPosition(3, 7), IterationPosition(3, 8));
    EXPECT_EQ(std::hash<IterationPosition>{}(IterationPosition(3, 7)),
              std::hash<IterationPosition>{}(IterationPosition(3, 7)));
}

TEST(NamedActions, IdsEqualityAndSharedClosures) {
    const tz::TitledAction a("a", "A", [] {});
    const tz::TitledAction b("a", "B", [] {});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, tz::TitledAction("b", "A", [] {}));
    // With a single text, that text serves as code, title and id.
    const tz::TitledAction x("x", [] {});
    EXPECT_EQ(x.code(), "x");
    EXPECT_EQ(x.title(), "x");
    EXPECT_EQ(x.id(), "x");

    int calls = 0;
    int state = 0;
    // The closure keeps its own counter, so the value written to calls shows whether two objects
    // run one closure or separate copies. Separate copies would both write 1.
    tz::NamedAction named("n", [&calls, state]() mutable { calls = ++state; });
    tz::NamedAction copy = named;
    named.action()();
    copy.action()();
    EXPECT_EQ(calls, 2); // the copy ran the same closure, with its captured state
    // Replacing the action affects only the copy; the original goes on with the old closure and
    // its counter at 3.
    copy.setAction([&calls] { calls = 100; });
    named.action()();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(copy.id(), "n");

    auto section = tz::NamedSection::make("s", "Header", std::nullopt, {named, copy});
    EXPECT_EQ(section->id(), "s");
    EXPECT_EQ(section->headerText, "Header");
    EXPECT_FALSE(section->footerText);
    ASSERT_EQ(section->namedActions.size(), 2u);
    section->namedActions = {tz::NamedAction("only", [] {})};
    EXPECT_EQ(section->namedActions.front().name(), "only");
}
