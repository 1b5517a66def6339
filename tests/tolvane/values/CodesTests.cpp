/*
 * Tests three small value helpers: a string code that compares by text and is stored as bare JSON
 * text, a pair of constants with a sleep, and functions that read, build and transform a
 * plat::Result. The Result tests share a Problem error type and a helper that reads the message
 * out of an exception pointer, because the results of tryMap and tryMapError hold their error in
 * that form.
 */
#include "tolvane/values/FeskStringCode.hpp"
#include "tolvane/values/Q.hpp"
#include "tolvane/values/ResultHelpers.hpp"

#include "platform/runtime/JSONCoding.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

TEST(FeskStringCode, EqualityHashAndOrderByTheText) {
    const tz::FeskStringCode a = "a";
    const tz::FeskStringCode b("b");
    EXPECT_EQ(tz::FeskStringCode("a"), a);
    EXPECT_EQ(std::hash<tz::FeskStringCode>{}(tz::makeFeskStringCode("a")),
              std::hash<tz::FeskStringCode>{}(a));
    EXPECT_LT(a, b);
    // Order is case-sensitive: "B" is 0x42 and "a" is 0x61.
    EXPECT_LT(tz::FeskStringCode("B"), a);
    // Canonically equivalent spellings are one code.
    const tz::FeskStringCode composed("caf\xC3\xA9");
    // An e followed by the combining accent U+0301, against the single character U+00E9 above:
    // different bytes, same text.
    const tz::FeskStringCode decomposed("cafe\xCC\x81");
    EXPECT_EQ(composed, decomposed);
    // Equal codes must hash alike, or an unordered set could keep both spellings. The set below
    // therefore holds two codes, not three.
    EXPECT_EQ(std::hash<tz::FeskStringCode>{}(composed),
              std::hash<tz::FeskStringCode>{}(decomposed));
    std::unordered_set<tz::FeskStringCode> set{composed, decomposed, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(FeskStringCode, Texts) {
    EXPECT_EQ(tz::FeskStringCode("abc").description(), "abc");
    EXPECT_EQ(tz::FeskStringCode("abc").j(), "'abc'");
    EXPECT_EQ(tz::FeskStringCode("").j(), "''");
}

TEST(FeskStringCode, StoredAsAPlainJSONString) {
    const plat::JSONEncoder encoder;
    const plat::JSONDecoder decoder;
    EXPECT_EQ(encoder.encode(tz::FeskStringCode("abc")).asStringView(), "\"abc\"");
    // The second code is one character outside the 16-bit range; it must come out as its raw UTF-8
    // bytes and not as an escape.
    const std::vector<tz::FeskStringCode> codes{"x", "\xF0\x9F\x98\x80", ""};
    EXPECT_EQ(encoder.encode(codes).asStringView(), "[\"x\",\"\xF0\x9F\x98\x80\",\"\"]");
    EXPECT_EQ(decoder.decode<std::vector<tz::FeskStringCode>>(encoder.encode(codes)), codes);
    EXPECT_EQ(decoder.decode<tz::FeskStringCode>(plat::Data::fromString("\"abc\"")),
              tz::FeskStringCode("abc"));
}

TEST(FeskStringCode, AnythingButATextIsADecodingError) {
    const plat::JSONDecoder decoder;
    // One sample for each JSON kind other than a string. The object with a rawValue key shows that
    // a wrapped form is refused as well.
    for (const char* json : {"12", "{\"rawValue\":\"a\"}", "[\"a\"]", "null", "true"})
        EXPECT_THROW(decoder.decode<tz::FeskStringCode>(plat::Data::fromString(json)),
                     plat::DecodingError)
            << json;
}

TEST(Q, SwitchesAndSleep) {
    EXPECT_TRUE(tz::q::t);
    EXPECT_FALSE(tz::q::f);
    const auto start = std::chrono::steady_clock::now();
    tz::q::sleep(0.02);
    // A negative or NaN duration has to return instead of blocking or failing. The check below
    // sets only a lower bound, which the first sleep of 20 ms must meet.
    tz::q::sleep(-1);
    tz::q::sleep(std::nan(""));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

struct Problem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Rethrowing is the only way to look inside an exception pointer. The pointer must not be null,
// and an error not derived from std::exception would pass through to the caller.
std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(ResultHelpers, AccessorsAndMaker) {
    using R = plat::Result<int, Problem>;
    const R ok = R::success(5);
    const R bad = R::failure(Problem("bad"));
    EXPECT_EQ(tz::success(ok), 5);
    EXPECT_FALSE(tz::failure(ok).has_value());
    EXPECT_FALSE(tz::success(bad).has_value());
    EXPECT_STREQ(tz::failure(bad)->what(), "bad");
    // When a value and an error are both given, the error wins.
    EXPECT_TRUE((tz::makeResult<int, Problem>(1, Problem("both")).isFailure()));
    EXPECT_EQ(tz::success(tz::makeResult<int, Problem>(1, std::nullopt)), 1);
}

TEST(ResultHelpers, TryMapCatchesIntoTheFailure) {
    using R = plat::Result<int, Problem>;
    const auto doubled = tz::tryMap(R::success(5), [](int v) { return v * 2; });
    EXPECT_EQ(tz::success(doubled), 10);
    // The exception thrown by the transform must end up as the failure of the result and not leave
    // tryMap.
    const auto thrown = tz::tryMap(R::success(5), [](int) -> int { throw Problem("thrown"); });
    ASSERT_TRUE(thrown.isFailure());
    EXPECT_EQ(messageOf(thrown.error()), "thrown");
    bool called = false;
    // The flag proves that the transform is skipped for a failure, which a check of the message
    // alone would not show.
    const auto passed = tz::tryMap(R::failure(Problem("kept")), [&called](int v) {
        called = true;
        return v;
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(messageOf(passed.error()), "kept");
}

TEST(ResultHelpers, TryMapErrorCatchesIntoTheFailure) {
    using R = plat::Result<int, Problem>;
    bool called = false;
    const auto untouched = tz::tryMapError(R::success(3), [&called](const Problem& p) {
        called = true;
        return p;
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(tz::success(untouched), 3);
    const auto renamed =
        tz::tryMapError(R::failure(Problem("old")), [](const Problem&) { return Problem("new"); });
    EXPECT_EQ(messageOf(renamed.error()), "new");
    // A std::logic_error is not a Problem, so the result's failure has to be wide enough for any
    // exception. The new error replaces "old".
    const auto thrown = tz::tryMapError(R::failure(Problem("old")), [](const Problem&) -> Problem {
        throw std::logic_error("transform failed");
    });
    EXPECT_EQ(messageOf(thrown.error()), "transform failed");
}

} // namespace
