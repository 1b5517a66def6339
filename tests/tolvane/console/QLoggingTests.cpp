/*
 * Checks console loggers that print a line plain, with RGB colour codes or with ANSI codes, and
 * others that put the calling file, function and line in front of the message. The tests capture
 * standard output around one call and compare the text exactly, escape sequences included. Output
 * that marks the main thread is checked twice, once directly and once from a second thread. The
 * system log variant is read from standard error instead, and there only the stable parts are
 * compared.
 */
#include "tolvane/console/QLogging.hpp"
#include "tolvane/console/SourceLocationLoggers.hpp"

#include "tolvane/system/ErrorTypes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

template <class F>
std::string printed(F&& f) {
    CaptureStdout();
    f();
    return GetCapturedStdout();
}

template <class F>
std::string printedOffMain(F&& f) {
    CaptureStdout();
    // Joining before the capture is read guarantees that the thread has finished printing. The
    // work runs outside the main thread, so the "MT" mark must be absent.
    std::thread(std::forward<F>(f)).join();
    return GetCapturedStdout();
}

const std::string ESC = "\x1b";

} // namespace

TEST(QLoggingTest, ColourCodesOfEachNamespace) {
    // The pointer types select the overloads that take a string, as the colour functions accept
    // other types too.
    struct Case {
        void (*rgb)(const std::string&);
        void (*ansi)(const std::string&);
        const char* rgbCode;
        const char* ansiCode;
    };
    // The light variants of red, green, blue, purple and cyan share the RGB code of the base
    // colour and differ only in ANSI, as in "0;31m" for red and "1;31m" for lightRed.
    const std::vector<Case> cases = {
        {tz::qlog::red, tz::qansilog::red, "fg255,0,0;", "0;31m"},
        {tz::qlog::green, tz::qansilog::green, "fg0,255,0;", "0;32m"},
        {tz::qlog::blue, tz::qansilog::blue, "fg0,0,255;", "0;34m"},
        {tz::qlog::lightRed, tz::qansilog::lightRed, "fg255,0,0;", "1;31m"},
        {tz::qlog::lightGreen, tz::qansilog::lightGreen, "fg0,255,0;", "1;32m"},
        {tz::qlog::lightBlue, tz::qansilog::lightBlue, "fg0,0,255;", "1;34m"},
        {tz::qlog::yellow, tz::qansilog::yellow, "fg255,255,0;", "1;33m"},
        {tz::qlog::purple, tz::qansilog::purple, "fg255,0,255;", "0;35m"},
        {tz::qlog::lightPurple, tz::qansilog::lightPurple, "fg255,0,255;", "1;35m"},
        {tz::qlog::brown, tz::qansilog::brown, "fg139,69,19;", "0;33m"},
        {tz::qlog::cyan, tz::qansilog::cyan, "fg0,255,255;", "0;36m"},
        {tz::qlog::lightCyan, tz::qansilog::lightCyan, "fg0,255,255;", "1;36m"},
        {tz::qlog::darkGray, tz::qansilog::darkGray, "fg40,40,40;", "1;30m"},
        {tz::qlog::lightGray, tz::qansilog::lightGray, "fgb0,b0,b0;", "0;37m"},
    };
    for (const auto& c : cases) {
        // Both styles open with the escape character and "[", but close differently: "[;" after
        // RGB colours, "[0m" after ANSI ones.
        EXPECT_EQ(printed([&] { c.rgb("x"); }), ESC + "[" + c.rgbCode + "x" + ESC + "[;\n");
        EXPECT_EQ(printed([&] { c.ansi("x"); }), ESC + "[" + c.ansiCode + "x" + ESC + "[0m\n");
    }
    // The plain namespace adds no codes, and values other than strings are turned into text first:
    // 12 prints as "12", true as "true" and not as 1.
    EXPECT_EQ(printed([] { tz::QLogging::lightGray(12); }), "12\n");
    EXPECT_EQ(printed([] { tz::qlog::green(true); }), ESC + "[fg0,255,0;true" + ESC + "[;\n");
}

TEST(QLoggingTest, MessagesAndErrors) {
    const auto error = tz::SimpleError::error("disk");
    // The expected text is computed from the error, so the test does not depend on how an error is
    // worded.
    const std::string form = tz::textualForm(error);
    EXPECT_EQ(printed([] { tz::QLogging::error("e"); }), "Error:e\n");
    EXPECT_EQ(printed([] { tz::QLogging::severe("s"); }), "Severe:s\n");
    EXPECT_EQ(printed([] { tz::QLogging::warning("w"); }), "Warning:w\n");
    // In the plain namespace a given text replaces the error's own form, which is printed only
    // when the text is missing.
    EXPECT_EQ(printed([&] { tz::QLogging::error(std::string("text"), error); }), "Error:text\n");
    EXPECT_EQ(printed([&] { tz::QLogging::error(std::nullopt, error); }), "Error:" + form + "\n");

    EXPECT_EQ(printed([] { tz::qlog::severe("s"); }), ESC + "[fg255,0,255;s" + ESC + "[;\n");
    EXPECT_EQ(printed([] { tz::qlog::warning("w"); }), ESC + "[fg255,255,0;w" + ESC + "[;\n");
    // The coloured versions print both, joined by a colon, and use "Error" in place of a missing
    // text. Their severe and warning lines carry no label: the colour alone, purple or yellow,
    // sets them apart.
    EXPECT_EQ(printed([&] { tz::qlog::error(std::string("text"), error); }),
              ESC + "[fg255,0,0;text:" + form + ESC + "[;\n");
    EXPECT_EQ(printed([&] { tz::qansilog::error(std::nullopt, error); }),
              ESC + "[0;31mError:" + form + ESC + "[0m\n");
    EXPECT_EQ(printed([] { tz::qansilog::severe("s"); }), ESC + "[0;35ms" + ESC + "[0m\n");
    EXPECT_EQ(printed([] { tz::qansilog::warning("w"); }), ESC + "[1;33mw" + ESC + "[0m\n");
}

TEST(QLoggingTest, IferrorOnlyWithAnError) {
    const auto error = tz::SimpleError::error("x");
    CaptureStdout();
    // The return value tells whether there was an error, and a null pointer must also leave the
    // output empty.
    EXPECT_FALSE(tz::QLogging::iferror(std::string("t"), nullptr));
    EXPECT_FALSE(tz::qlog::iferror(std::string("t"), nullptr));
    EXPECT_FALSE(tz::qansilog::iferror(std::nullopt, nullptr));
    EXPECT_EQ(GetCapturedStdout(), "");
    // A new capture can start only because the previous one was ended by reading it.
    CaptureStdout();
    EXPECT_TRUE(tz::QLogging::iferror(std::string("t"), &error));
    EXPECT_TRUE(tz::qansilog::iferror(std::string("t"), &error));
    EXPECT_EQ(GetCapturedStdout(),
              "Error:t\n" + ESC + "[0;31mt:" + tz::textualForm(error) + ESC + "[0m\n");
}

TEST(QLoggingTest, TestOutputShowsEveryStyleOnce) {
    const std::string out = printed([] { tz::QLogging::testOutput(); });
    // The full order is fixed here: fourteen colour names, then the three labelled messages. For
    // the ANSI version only the first and last line are compared.
    EXPECT_EQ(out, "red\ngreen\nblue\nlightRed\nlightGreen\nlightBlue\nyellow\npurple\n"
                   "lightPurple\nbrown\ncyan\nlightCyan\ndarkGray\nlightGray\n"
                   "Error:error\nSevere:severe\nWarning:warning\n");
    const std::string ansi = printed([] { tz::qansilog::testOutput(); });
    EXPECT_THAT(ansi, testing::StartsWith(ESC + "[0;31mred" + ESC + "[0m\n"));
    EXPECT_THAT(ansi, testing::EndsWith(ESC + "[1;33mwarning" + ESC + "[0m\n"));
}

TEST(SourceLocationLoggersTest, LinesNameTheirPlace) {
    // The file is shown without folder and extension. An empty message drops the colon, and the
    // final argument, 3, leaves no trace in the line.
    EXPECT_EQ(printed([] { tz::qflow("", "/src/a/View.cpp", "draw()", 12, 3); }),
              "🍇🍇🍇View.draw() Line:12 [MT]\n");
    EXPECT_EQ(printedOffMain([] { tz::qflow("hi", "/src/a/View.cpp", "draw()", 12); }),
              "🍇🍇🍇View.draw() Line:12 : hi\n");
    // With a leading false nothing is printed; with true the line is the same as without the flag.
    EXPECT_EQ(printed([] { tz::qflow(false, "hi", "View.cpp", "f", 1); }), "");
    EXPECT_EQ(printed([] { tz::qflow(true, "hi", "View.cpp", "f", 1); }),
              "🍇🍇🍇View.f Line:1 [MT]: hi\n");
    EXPECT_EQ(printed([] { tz::qlinelog("odd", "/x/Resize.cpp", "resize()", 40); }),
              "🔀MT \"Resize.cpp\"@40: resize(): odd\n");
    EXPECT_EQ(printedOffMain([] { tz::qlinelog("odd", "Resize.cpp", "resize()", 40); }),
              "🔀 \"Resize.cpp\"@40: resize(): odd\n");
    // Only the last extension is removed, so "Sync.tar.gz" becomes "Sync.tar". The qlinelog lines
    // above keep the full file name, in quotes.
    EXPECT_EQ(printed([] { tz::qfilelog("m", "/x/Sync.tar.gz", 7); }), "🔀MT Sync.tar@7: m\n");
    EXPECT_EQ(printed([] { tz::qdebuglog(false, "m", "/x/Sync.cpp", 7); }), "");
    EXPECT_EQ(printed([] { tz::qdebuglog(true, "m", "/x/Sync.cpp", 7); }), "🔀MT Sync@7: m\n");
    EXPECT_EQ(printed([] { tz::dmprint(false, "m"); }), "");
    EXPECT_EQ(printedOffMain([] { tz::dmprint(true, "m"); }), "🔀 m\n");
    // Given a path, this returns it unchanged, folders and extension included.
    EXPECT_EQ(tz::qCurrentFilename("/a/b.cpp"), "/a/b.cpp");
}

TEST(SourceLocationLoggersTest, DefaultsTakeTheCallersPlace) {
    // The number is that of the next line, so the call must stay directly below, with nothing in
    // between. The expected text also contains this file's name, so renaming the file breaks the
    // test.
    const unsigned line = __LINE__ + 1;
    const std::string out = printed([] { tz::qfilelog("here"); });
    EXPECT_EQ(out, "🔀MT QLoggingTests@" + std::to_string(line) + ": here\n");
    EXPECT_THAT(printed([] { tz::qflow("x"); }), testing::StartsWith("🍇🍇🍇QLoggingTests."));
}

TEST(SourceLocationLoggersTest, SystemLogLineKeepsPercentSigns) {
    testing::internal::CaptureStderr();
    // The message contains format directives that must come out literally; used as a format, it
    // would make the call look for arguments that were not passed.
    tz::qnsflow("100% %s %n", "/a/F.cpp", "f()", 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::EndsWith("] 🍇🍇🍇F.f() Line:3 [MT]: 100% %s %n\n"));
    // Date, time and the bracketed numbers change from run to run, so only their shape is matched.
    EXPECT_THAT(
        err, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+ .*\\[[0-9]+:[0-9]+\\] .*"));
}
