/*
 * Compares the console text of the report classes with literal lines, and checks the cast, rethrow
 * and bridging helpers for errors. Report output is gathered by printedLines, which captures
 * standard output around a block. Reports print their header while being constructed, so longer
 * cases build them in an optional inside one captured block and examine body and footer in later
 * ones. Helpers that end the process on failure are checked in death tests, the others by the
 * value or exception they hand back.
 */
#include "tolvane/system/ErrorBridging.hpp"
#include "tolvane/system/ErrorCounter.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/ErrorUtilities.hpp"
#include "tolvane/system/LibraryConstants.hpp"
#include "tolvane/system/NamedThingy.hpp"
#include "tolvane/system/PrintWrap.hpp"
#include "tolvane/system/Tu.hpp"

#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

using namespace tz;

// Runs the block and answers what it printed, line by line.
template <class F>
std::vector<std::string> printedLines(F&& block) {
    // The test framework allows one capture of standard output at a time, so a block must not call
    // printedLines or start a capture itself.
    testing::internal::CaptureStdout();
    block();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Reading by lines gives the same vector for "a" and "a\n", so the missing line feed has to be
    // looked for in the raw text.
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "the last line has no line feed";
    return lines;
}

const std::string frame = "🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸";
// Ends in a blank, so a title can be appended directly to form the closing line.
const std::string endPrefix =
    "🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸 END ⏹ ";
// Separates title and description; it appears when a description is passed, even one without
// content.
const std::string rule = "🔸 🔸 -----------------------------------------------";

TEST(PrintWrapReport, HeaderWithoutAndWithDescription) {
    EXPECT_EQ(printedLines([] { PrintWrap("Images", true); }),
              (std::vector<std::string>{"", frame, "🔸 🔸 Images", frame}));
    EXPECT_EQ(printedLines([] { PrintWrap("Images", false, std::string("every emoji")); }),
              (std::vector<std::string>{"", frame, "🔸 🔸 Images", rule, "🔸 🔸 every emoji", frame}));
    // The entries are joined by line feeds and the mark is put once in front, so "a" has it and
    // "b" stands bare.
    EXPECT_EQ(printedLines([] {
                  PrintWrap("Images", false, std::vector<std::string>{"a", "b"});
              }),
              (std::vector<std::string>{"", frame, "🔸 🔸 Images", rule, "🔸 🔸 a", "b", frame}));
    // An empty list is not the same as no description: the rule still appears, followed by the
    // mark with nothing behind it.
    EXPECT_EQ(printedLines([] { PrintWrap("Images", false, std::vector<std::string>{}); }),
              (std::vector<std::string>{"", frame, "🔸 🔸 Images", rule, "🔸 🔸 ", frame}));
}

TEST(PrintWrapReport, WholeReportWithErrorsVerbose) {
    std::optional<PrintWrap> report;
    // The four header lines are the empty one, the frame, the title and the frame again.
    const auto header = printedLines([&] { report.emplace("Check", true); });
    EXPECT_EQ(header.size(), 4u);
    const auto body = printedLines([&] {
        report->printSubHeader("flags");
        report->print("plain");
        // Plain text gets no mark, unlike the sub header before it.
        report->addAndPrintError("no image for 1F600");
        report->addError("second");
        // An error without text raises the count but leaves nothing to list. That is why the
        // footer says 4 errors and numbers three texts from 0 to 2, with "third" following
        // "second" directly.
        report->addError();
        report->addError("third");
        report->printFooter(true);
    });
    // The first error appears twice, once when it is added and printed and again in the footer's
    // list.
    EXPECT_EQ(body, (std::vector<std::string>{
                        "🔸 🔸 flags",
                        "plain",
                        "❌❌❌ Error: no image for 1F600",
                        "❌ ❌ ❌ ❌ Check ❌  4 errors",
                        "❌ 0  ❌: no image for 1F600",
                        "❌ 1  ❌: second",
                        "❌ 2  ❌: third",
                        endPrefix + "Check",
                    }));
    EXPECT_TRUE(report->hasErrors());
    EXPECT_EQ(report->errorCount(), 4);
    EXPECT_EQ(report->errorTexts().size(), 3u);
}

TEST(PrintWrapReport, FooterCases) {
    std::optional<PrintWrap> a, b;
    // The headers are captured only to keep them out of the test's own output.
    printedLines([&] {
        a.emplace("Quiet", false);
        b.emplace("Good", true);
    });
    // A report built with false keeps its footer to the closing line, even with an error recorded
    // and true passed to printFooter.
    a->addError("hidden");
    EXPECT_EQ(printedLines([&] { a->printFooter(true); }),
              std::vector<std::string>{endPrefix + "Quiet"});
    EXPECT_FALSE(b->hasErrors());
    EXPECT_EQ(printedLines([&] { b->printFooter(true); }),
              (std::vector<std::string>{"✅ ✅ ✅ ✅ Good ✅  ALL GOOD! ✅", endPrefix + "Good"}));
    // With false the footer still gives the count but leaves out the list of texts. The word
    // "errors" does not change for a count of one.
    b->addError("x");
    EXPECT_EQ(printedLines([&] { b->printFooter(false); }),
              (std::vector<std::string>{"❌ ❌ ❌ ❌ Good ❌  1 errors", endPrefix + "Good"}));
}

TEST(ErrorCounterReport, RenderedLines) {
    ErrorCounter counter("Fonts");
    EXPECT_FALSE(counter.hasErrors());
    std::string line;
    for (int i = 0; i < 24; ++i)
        line += "🔵";
    EXPECT_EQ(counter.renderHeader(), (std::vector<std::string>{"", line, "🔵🔵🔵Fonts", line}));
    EXPECT_EQ(counter.renderResult(true), std::vector<std::string>{"✅ ✅ ✅ ✅ Fonts ✅  ALL GOOD! ✅"});
    // With nothing recorded, printErrors still prints one empty line.
    EXPECT_EQ(printedLines([&] { counter.printErrors(); }), std::vector<std::string>{""});

    EXPECT_EQ(printedLines([&] { counter.addAndPrintWarning("old font"); }),
              std::vector<std::string>{"🌝🌝🌝 Warning: old font"});
    // A warning counts like an error: it makes hasErrors true, takes number 0 in the list and is
    // part of the total.
    EXPECT_TRUE(counter.hasErrors());
    EXPECT_EQ(printedLines([&] { counter.addAndPrintError("no sbix"); }),
              std::vector<std::string>{"❌❌❌ Error: no sbix"});
    counter.addError();
    // One warning, one error and one error without text make 3, while the lists below hold two
    // lines.
    EXPECT_EQ(counter.count(), 3);
    EXPECT_EQ(counter.renderErrors(),
              (std::vector<std::string>{"❌ 0  ❌: old font", "❌ 1  ❌: no sbix"}));
    EXPECT_EQ(counter.renderResult(false), std::vector<std::string>{"❌ ❌ ❌ ❌ Fonts ❌  3 errors"});
    // The list inside a result has two blanks before the colon, and the one from renderErrors has
    // none.
    EXPECT_EQ(counter.renderResult(true),
              (std::vector<std::string>{"❌ ❌ ❌ ❌ Fonts ❌  3 errors", "❌ 0  ❌  : old font",
                                        "❌ 1  ❌  : no sbix"}));
    // The printing methods must give the same lines as the rendering ones, so a change to one side
    // shows up here.
    EXPECT_EQ(printedLines([&] { counter.printResult(true); }), counter.renderResult(true));
    EXPECT_EQ(printedLines([&] { counter.printHeader(); }), counter.renderHeader());
}

TEST(LibraryValues, SwitchThingyAndConstants) {
    // Checked while compiling, so tu has to stay usable in constant expressions.
    static_assert(tu("list all emoji groups").always);
    static_assert(tu("animation variant").true_);
    static_assert(!tu("dump").false_);
    const NamedThingy<int> thingy(3, "three");
    EXPECT_EQ(thingy.name(), "three");
    EXPECT_EQ(thingy.thingy(), 3);
    EXPECT_EQ(TZ_DEFAULT_JPEG_COMPRESSION, 0.85);
    // The sizes are pinned, so any edit to the texts or the name list has to be matched here.
    EXPECT_EQ(LoremIpsum.size(), 1368u);
    EXPECT_TRUE(
        LoremIpsum.starts_with("Lorem ipsum dolor sit amet, consectetuer adipiscing elit."));
    EXPECT_EQ(LoremIpsum_short.size(), 54u);
    EXPECT_EQ(TzNames.size(), 14u);
    for (auto name : TzNames)
        EXPECT_FALSE(name.empty());
}

// The virtual destructor makes the type polymorphic, which dynamic casts and typeid need to find
// the Circle or Square behind a Shape pointer.
struct Shape {
    virtual ~Shape() = default;
};
struct Circle final : Shape {};
struct Square final : Shape {};

TEST(ErrorUtilities, OptionalCastPassesEmptyAndMatchingValues) {
    // An empty optional passes through as empty and does not count as a failed cast.
    EXPECT_EQ(optionalCast<int>(std::optional<std::any>()), std::nullopt);
    EXPECT_EQ(optionalCast<int>(std::optional<std::any>(std::any(5))), 5);
    const std::optional<std::shared_ptr<Shape>> circle = std::make_shared<Circle>();
    EXPECT_NE(*optionalCast<std::shared_ptr<Circle>>(circle), nullptr);
}

TEST(ErrorUtilitiesDeathTest, OptionalCastOfAnotherTypeStops) {
    const std::optional<std::shared_ptr<Shape>> square = std::make_shared<Square>();
    // The pattern is matched against standard error, so dots and parentheses are escaped. The
    // message names the wanted type and the real one, Square, not the declared Shape.
    EXPECT_DEATH((void)optionalCast<std::shared_ptr<Circle>>(square),
                 "optionalCast<Circle\\.Type>\\(instanceSome\\) failed\\. Is of type: Square");
    // The pattern stops before the actual type, because the name of std::string differs between
    // standard libraries.
    EXPECT_DEATH((void)optionalCast<int>(std::optional<std::any>(std::any(std::string("x")))),
                 "optionalCast<int\\.Type>\\(instanceSome\\) failed\\. Is of type: ");
}

TEST(ErrorUtilitiesDeathTest, WhenThrowingStopsWithTheLocalizedDescription) {
    EXPECT_EQ(whenThrowing("unused", [] { return 4; }), 4);
    // The lambda states its return type because a body that only throws would be deduced as void.
    // The message is the given text, a colon and the error's localized description.
    EXPECT_DEATH(whenThrowing("Cannot load atlas",
                              []() -> int {
                                  throw plat::NSError(
                                      "Atlas", 4,
                                      {{plat::NSLocalizedDescriptionKey, "the file is gone"}});
                              }),
                 "Cannot load atlas: the file is gone");
}

TEST(ErrorUtilities, DoCatchRethrowTransformsTheError) {
    // Receives the caught exception as a pointer and returns the error to be thrown in its place.
    const auto wrap = [](std::exception_ptr e) { return EasyError::error(e, "loading"); };
    EXPECT_EQ(doCatchRethrow(wrap, [] { return 2; }), 2);
    try {
        doCatchRethrow(wrap, []() -> int { throw SimpleError::error("inner"); });
        FAIL() << "no error";
    } catch (const EasyError& e) {
        EXPECT_EQ(e.text(), "loading");
        // Throwing the stored pointer again shows that the inner error kept its own type inside
        // the wrapper.
        EXPECT_THROW(std::rethrow_exception(e.underlying()), SimpleError);
    }
}

TEST(ErrorUtilities, SplitResultHandsTheErrorOver) {
    using R = plat::Result<int, std::string>;
    std::vector<std::string> errors;
    const auto handler = [&](const std::string& e) { errors.push_back(e); };
    // A success leaves the handler uncalled; a failure passes its error to the handler and yields
    // an empty optional.
    EXPECT_EQ(splitResult(R::success(3), handler), 3);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(splitResult(R::failure("bad"), handler), std::nullopt);
    EXPECT_EQ(errors, std::vector<std::string>{"bad"});
}

TEST(ErrorUtilities, NSErrorNamesTheCodePosition) {
    const auto error =
        qNSErrorInDomainCurrentClass(7, "went wrong", "/a/b/File.ext", "run()", 12, 5);
    // Only the last part of the path goes into the domain, followed by function, line and column.
    EXPECT_EQ(error.domain(), "File.ext->run()@12,5");
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.localizedDescription(), "went wrong");
    EXPECT_EQ(error.userInfo().at(plat::NSLocalizedDescriptionKey), "went wrong");
    EXPECT_EQ(localizedDescription(error), "went wrong");

    // Without a position the call site is used. Only the beginning is compared, since function and
    // line vary, and it contains this file's name, so renaming the file breaks the check.
    const auto here = qNSErrorInDomainCurrentClass(1, "m");
    EXPECT_TRUE(here.domain().starts_with("ConsoleReportTests.cpp->")) << here.domain();
    EXPECT_EQ(plat::NSError("Dom", 3).localizedDescription(),
              "The operation couldn’t be completed. (Dom error 3.)");
}

TEST(ErrorBridging, ErrorsAsNSError) {
    const plat::NSError original("Dom", 9, {{"k", "v"}});
    // An NSError comes back equal, also when it arrives as an exception pointer, so nothing is
    // wrapped twice.
    EXPECT_EQ(ns(original), original);
    EXPECT_EQ(ns(std::make_exception_ptr(original)), original);

    const auto message = ns(EasyError::message("oops"));
    EXPECT_EQ(message.domain(), "tz::EasyError");
    EXPECT_EQ(message.code(), 0);
    EXPECT_EQ(message.localizedDescription(), *EasyError::message("oops").errorDescription());
    EXPECT_EQ(ns(EasyError::zwei()).code(), 4);

    const auto simple = ns(SimpleError::error("plain"));
    EXPECT_EQ(simple.domain(), "tz::SimpleError");
    EXPECT_TRUE(simple.userInfo().empty());
    // With no description of its own, the error falls back to the general sentence built from
    // domain and code.
    EXPECT_EQ(simple.localizedDescription(),
              "The operation couldn’t be completed. (tz::SimpleError error 0.)");

    const plat::FileError file(2, "/tmp/none", "open");
    const auto bridgedFile = ns(file);
    // A file error keeps its errno value as the code, here 2, under the POSIX domain.
    EXPECT_EQ(bridgedFile.domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(bridgedFile.code(), 2);
    EXPECT_EQ(bridgedFile.localizedDescription(), file.localizedDescription());

    EXPECT_EQ(ns(std::runtime_error("raw")).localizedDescription(), "raw");
    // A null pointer has no exception to rethrow, so it must be turned into an error of a general
    // domain.
    EXPECT_EQ(ns(std::exception_ptr()).domain(), "tz::Error");
}

} // namespace
