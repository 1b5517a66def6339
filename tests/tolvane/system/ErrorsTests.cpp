/*
 * Checks how errors of several kinds turn into readable text, and then the result types, the
 * helpers for comparison results and the coding of ResultDto. An error supplies a textual form and
 * may add a description of its own; the description functions combine these with the type name in
 * different layouts. The results in turn show their errors through those texts, so a change to one
 * error's form shows up in several tests.
 */
#include "tolvane/system/ComparisonResultTolvane.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/TzResult.hpp"

#include "platform/foundation/FileError.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tz;

namespace outer {
// Nested on purpose: the expected text is Lrror.cannotOpenHandle, so only the innermost type name
// may appear, without the enclosing scopes.
struct CsvLogger {
    // An error without a localized description, as another component would declare it.
    class Lrror final : public Error {
    public:
        std::string textualForm() const override { return "cannotOpenHandle"; }
    };
};
} // namespace outer

TEST(ProperDescription, OfEachKindOfError) {
    const auto gone = SimpleError::error("gone");
    struct Case {
        std::string actual;
        std::string expected;
    };
    // Two layouts occur. An error without its own description shows as type, dot and form; one
    // with a description shows that first and adds type and form in double square brackets.
    // Wrapped errors are expanded inside both parts. A standard exception uses its what text as
    // the form, and null pointers give a placeholder instead of a crash.
    const std::vector<Case> cases{
        {properDescription(gone), "SimpleError.error(\"gone\")"},
        {properDescription(outer::CsvLogger::Lrror()), "Lrror.cannotOpenHandle"},
        {properDescription(StatusCodeError::noData(404)),
         "No data. [[StatusCodeError.noData(404)]]"},
        {properDescription(EasyError::eins()), "EasyError.eins"},
        {properDescription(EasyError::zwei()), "EasyError.zwei"},
        {properDescription(EasyError::message("oops")),
         "Error 'oops'. [[EasyError.message(\"oops\")]]"},
        {properDescription(StringError("s")),
         "StringError('s') [[StringError.StringError(string: \"s\")]]"},
        {properDescription(EasyError::wrapped(gone, "loading")),
         "Error 'loading: SimpleError.error(\"gone\")' [[EasyError.wrapped(SimpleError.error("
         "\"gone\"), \"loading\")]]"},
        {properDescription(EasyError::error(gone, "ctx")),
         "Error 'ctx: SimpleError.error(\"gone\")' [[EasyError.error(SimpleError.error(\"gone\"), "
         "\"ctx\")]]"},
        {properDescription(std::runtime_error("plain")), "runtime_error.plain"},
        {properDescription(static_cast<const std::exception*>(nullptr)), "<n/a>"},
        {properDescription(std::exception_ptr()), "<n/a>"},
        {properDescription(std::make_exception_ptr(gone)), "SimpleError.error(\"gone\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ProperDescription, QuotesAndEscapesTextsInsideTheForm) {
    // Quotes inside a text get a backslash, so the end of the quoted argument stays recognisable.
    EXPECT_EQ(properDescription(SimpleError::error("say \"hi\"")),
              "SimpleError.error(\"say \\\"hi\\\"\")");
}

TEST(ProperDescription, FileErrorsShowTheirFullForm) {
    const plat::FileError error(2, "/nowhere/x", "open");
    // The expected values come from the error's own members, so the test fixes how they are
    // combined but not their wording.
    EXPECT_EQ(properDescription(error), "FileError." + error.description());
    EXPECT_EQ(localizedDescription(error), error.localizedDescription());
}

TEST(ProperDescription, WhatOfOurErrorsIsTheProperDescription) {
    // Caught through the standard base class, to show that plain exception handlers get the full
    // text from what as well.
    try {
        throw StatusCodeError::noData(404);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "No data. [[StatusCodeError.noData(404)]]");
    }
}

TEST(GoodAndSelfDescription, Texts) {
    // This layout puts the localized description and the textual form side by side, divided by a
    // bar. SimpleError has no description of its own, so a general sentence with its type name and
    // code 0 takes that place.
    EXPECT_EQ(goodDescription(StatusCodeError::noData(404)),
              "[[No data. | StatusCodeError: noData(404)]]");
    EXPECT_EQ(goodDescription(SimpleError::error("x")),
              "[[The operation couldn’t be completed. (SimpleError error 0.) | SimpleError: "
              "error(\"x\")]]");
    // The short layout drops the localized part and the outer pair of brackets.
    EXPECT_EQ(selfDescription(SimpleError::error("x")), "[SimpleError: error(\"x\")]");
    EXPECT_EQ(goodDescription(static_cast<const std::exception*>(nullptr)), "<n/a>");
}

TEST(StatusCodeError, DescriptionsOfEveryCase) {
    const plat::Data abc = plat::Data::fromString("abc");
    // The byte 0xFF never occurs in valid UTF-8, so this data cannot be read as text and shows as
    // nil in the descriptions.
    const plat::Data bad{0xFF};
    const auto inner = std::make_exception_ptr(StringError("inner"));
    struct Case {
        StatusCodeError error;
        std::string errorDescription;
        std::string fullDescription;
        std::int64_t code;
    };
    // The short description leaves out the status code and the full one starts with it. Data that
    // cannot be decoded must still yield a text: rawDataError puts quotes around the content or
    // the nil, while decodingError shows either without quotes.
    const std::vector<Case> cases{
        {StatusCodeError::wrappedError(502, inner), "Wrapped: StringError('inner')",
         "StatusCode 502, wrapped: StringError('inner')", 502},
        {StatusCodeError::noData(404), "No data.", "StatusCode 404, no data.", 404},
        {StatusCodeError::restResult(500, ResultDto(-1, "down")), "ResultDto(-1, down)",
         "StatusCode 500, ResultDto(-1, down)", 500},
        {StatusCodeError::restResult(500, ResultDto(3, std::nullopt)), "ResultDto(3, no message)",
         "StatusCode 500, ResultDto(3, no message)", 500},
        {StatusCodeError::rawDataError(500, abc), "RawData: \"abc\"",
         "StatusCode 500, rawData=\"abc\"", 500},
        {StatusCodeError::rawDataError(500, bad), "RawData: \"nil\"",
         "StatusCode 500, rawData=\"nil\"", 500},
        {StatusCodeError::messageError(400, "bad input"), "bad input", "StatusCode 400, bad input",
         400},
        {StatusCodeError::decodingError(422, inner, bad),
         "JsonDecodingError: StringError(string: \"inner\"), rawData=nil",
         "StatusCode 422, JsonDecodingError: StringError(string: \"inner\"), rawData=nil", 422},
        {StatusCodeError::decodingError(422, inner, abc),
         "JsonDecodingError: StringError(string: \"inner\"), rawData=abc",
         "StatusCode 422, JsonDecodingError: StringError(string: \"inner\"), rawData=abc", 422},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.errorDescription);
        EXPECT_EQ(c.error.fullDescription(), c.fullDescription);
        // The localized resource is the full text, not the short one.
        EXPECT_EQ(c.error.localizedStringResource(), c.fullDescription);
        EXPECT_EQ(c.error.statusCode(), c.code);
    }
    // The textual form gives the size of the data instead of its content, so abc becomes 3 bytes.
    EXPECT_EQ(StatusCodeError::rawDataError(500, abc).textualForm(), "rawDataError(500, 3 bytes)");
}

TEST(EasyError, EinsAndZweiHaveNoDescription) {
    // An absent description is what makes properDescription print the bare EasyError.eins, without
    // the part in square brackets.
    EXPECT_EQ(EasyError::eins().errorDescription(), std::nullopt);
    EXPECT_EQ(EasyError::zwei().errorDescription(), std::nullopt);
    EXPECT_EQ(EasyError::message("m").errorDescription(), "Error 'm'.");
}

TEST(Results, MembersOfSuccessAndFailure) {
    const auto ok = TzResult<int>::success(5);
    const auto failed = TzResult<int>::failure(SimpleError::error("bad"));
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_FALSE(ok.isFailure());
    EXPECT_EQ(ok.value(), 5);
    // Reading the wrong side of a result is allowed: a success has a null error and a failure has
    // no value, and neither throws.
    EXPECT_EQ(ok.error(), nullptr);
    EXPECT_EQ(ok.description(), "SUCCESS");
    EXPECT_EQ(ok.debugDescription(), "SUCCESS: 5");
    EXPECT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.value(), std::nullopt);
    EXPECT_EQ(failed.description(), "FAILURE");
    // The debug text uses the textual form alone; the type name is added only by
    // properDescription, as the next check shows.
    EXPECT_EQ(failed.debugDescription(), "FAILURE: error(\"bad\")");
    EXPECT_EQ(properDescription(failed.error()), "SimpleError.error(\"bad\")");

    // A failure made from a plain text wraps it in a SimpleError, and errorMessage hands the same
    // text back. The debug output shows only that text, without the error(...) form seen above.
    const auto simple = SimpleResult<std::string>::failure("bad");
    EXPECT_EQ(simple.error(), SimpleError::error("bad"));
    EXPECT_EQ(simple.value(), std::nullopt);
    EXPECT_EQ(simple.errorMessage(), "bad");
    EXPECT_EQ(simple.debugDescription(), "FAILURE: bad");
    const auto simpleOk = SimpleResult<std::string>::success("v");
    EXPECT_EQ(simpleOk.debugDescription(), "SUCCESS: v");
    EXPECT_EQ(simpleOk.error(), std::nullopt);
    EXPECT_EQ(simpleOk.errorMessage(), std::nullopt);
}

TEST(ComparisonResultReadOuts, Table) {
    using R = plat::ComparisonResult;
    struct Case {
        R r;
        std::string code;
        bool ascending, same, notSame, descending;
        std::optional<R> nilWhenSame;
        R flipped;
    };
    // The equal case is neither ascending nor descending. It also has no value under nilWhenSame,
    // so a caller can tell a tie from a decision and go on to another criterion. Flipping swaps
    // the two directions and leaves equality alone, so flipping twice gives back the original.
    const std::vector<Case> cases{
        {R::orderedAscending, ".orderedAscending", true, false, true, false, R::orderedAscending,
         R::orderedDescending},
        {R::orderedSame, ".orderedSame", false, true, false, false, std::nullopt, R::orderedSame},
        {R::orderedDescending, ".orderedDescending", false, false, true, true, R::orderedDescending,
         R::orderedAscending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tzCode(c.r), c.code);
        EXPECT_EQ(isAscending(c.r), c.ascending);
        EXPECT_EQ(isSame(c.r), c.same);
        EXPECT_EQ(isNotSame(c.r), c.notSame);
        EXPECT_EQ(isDescending(c.r), c.descending);
        EXPECT_EQ(nilWhenSame(c.r), c.nilWhenSame);
        EXPECT_EQ(flip(c.r), c.flipped);
    }
}

TEST(ResultDto, DescriptionAndCoding) {
    // A plain false becomes code -1 without a message, while success always carries code 0.
    EXPECT_EQ(ResultDto::from(false).description(), "ResultDto(-1, no message)");
    EXPECT_EQ(ResultDto::success("fine").description(), "ResultDto(0, fine)");
    const plat::JSONEncoder encoder;
    // An absent message is left out of the JSON altogether rather than written as null.
    EXPECT_EQ(encoder.encode(ResultDto::success()).asStringView(), "{\"rc\":0}");
    const plat::JSONDecoder decoder;
    // The message may be missing when decoding, but the code may not: the input below has only a
    // message and must throw.
    EXPECT_EQ(decoder.decode<ResultDto>(plat::Data::fromString("{\"rc\":7}")),
              ResultDto(7, std::nullopt));
    EXPECT_THROW(decoder.decode<ResultDto>(plat::Data::fromString("{\"message\":\"m\"}")),
                 plat::DecodingError);
}

} // namespace
