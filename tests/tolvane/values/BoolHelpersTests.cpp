/*
 * Exercises small helpers for bool: reading a flag while setting it, inverting it, running a block
 * on a condition, turning it into text and back, and stopping the process on an unwanted value.
 * Some helpers change the flag passed to them and others just return a value, so the tests check
 * the flag as well as the result.
 */
#include "tolvane/values/BoolHelpers.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(BoolFlags, OneShotAndAccumulating) {
    bool trigger = true;
    // The old value is returned and the flag is cleared in the same call, so just the first of two
    // calls sees true.
    EXPECT_TRUE(tz::returnValueAndAssignFalse(trigger));
    EXPECT_FALSE(tz::returnValueAndAssignFalse(trigger));
    EXPECT_FALSE(tz::returnValueAndAssignTrue(trigger));
    EXPECT_TRUE(trigger);

    struct Case {
        bool start, other, result;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, true},
                          Case{true, false, true}, Case{true, true, true}}) {
        bool flag = c.start;
        tz::mutatingOr(flag, c.other);
        EXPECT_EQ(flag, c.result) << c.start << " | " << c.other;
    }
}

TEST(BoolFlags, NegationAndIntValue) {
    bool flag = false;
    EXPECT_TRUE(tz::negate(flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(tz::toggle2(flag));
    EXPECT_FALSE(flag);
    // negated() and toggled() return the opposite and leave the flag alone, unlike negate() and
    // toggle2(), which change it and return the new value.
    EXPECT_TRUE(tz::negated(flag));
    EXPECT_TRUE(tz::toggled(flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(tz::tzIntValue(true), 1);
    EXPECT_EQ(tz::tzIntValue(false), 0);
}

TEST(BoolFlags, ConditionalBlocks) {
    int calls = 0;
    auto block = [&calls] {
        ++calls;
        return std::string("ran");
    };
    EXPECT_EQ(tz::ifTrue(true, block), std::optional<std::string>("ran"));
    EXPECT_EQ(tz::ifTrue(false, block), std::nullopt);
    // The block ran once: a condition that fails gives nullopt without calling it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tz::ifFalse(false, block), std::optional<std::string>("ran"));
    EXPECT_EQ(tz::ifFalse(true, block), std::nullopt);
    EXPECT_EQ(calls, 2);
    tz::ifTrue(true, [&calls] { ++calls; });
    tz::ifFalse(true, [&calls] { ++calls; });
    EXPECT_EQ(calls, 3);
}

TEST(BoolTexts, Table) {
    struct Case {
        std::string actual, expected;
    };
    // makeStringWhen() gives its third argument when the first two are equal, otherwise the
    // fourth, or an empty text if there is none.
    const Case cases[] = {
        {tz::makeString(true), "true"},
        {tz::makeString(false), "false"},
        {tz::makeString2(true), "truue"},
        {tz::makeString2(false), "false"},
        {tz::makeString3(true), "T"},
        {tz::makeString3(false), "F"},
        {tz::makeString4(true), "1"},
        {tz::makeString4(false), "0"},
        {tz::makeString5(true), "1"},
        {tz::makeString5(false), "_"},
        {tz::makeString(true, "on", "off"), "on"},
        {tz::makeString(false, "on", "off"), "off"},
        {tz::makeString(false, "on"), ""},
        {tz::makeStringWhen(false, false, "off"), "off"},
        {tz::makeStringWhen(true, false, "off"), ""},
        {tz::makeStringWhen(true, false, "off", "on"), "on"},
        {tz::makeStringWhen(true, true, "yes", "no"), "yes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(BoolTexts, FromText) {
    for (const char* text : {"true", "True", "TRUE", "tRuE"})
        EXPECT_TRUE(tz::Bool::from(text)) << text;
    // Letter case is ignored but spaces are not trimmed, and truue from makeString2() is not read
    // back as true.
    for (const char* text : {"", " true", "true ", "yes", "1", "t", "truue", "false"})
        EXPECT_FALSE(tz::Bool::from(text)) << text;
}

TEST(BoolAssertions, StopWithTheCallersMessage) {
    tz::fatalOnTrue(false, "never");
    tz::fatalOnFalse(true, "never");
    EXPECT_DEATH(tz::fatalOnTrue(true, "flag was set"), "flag was set");
    EXPECT_DEATH(tz::fatalOnFalse(false, "flag was clear"), "flag was clear");
}

} // namespace
