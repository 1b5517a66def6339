/*
 * Checks how backtrace lines become records and how the current thread gets its readable name.
 * Literal lines go through parseBacktraceSymbol, which gives a record or prints a failure, and
 * callStackSymbolsParsed is checked on the live stack. The naming test runs currentGoodThreadName
 * on several kinds of thread and reads each result only after a join or a semaphore wait.
 */
#include "tolvane/system/ThreadTolvane.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <thread>

namespace {

using namespace tz;

TEST(TzBacktrace, LinesOfTheUsualLayoutParse) {
    struct Case {
        std::string line;
        TzBacktraceSymbol expected;
    };
    // Columns may be padded by one blank or many, and the hexadecimal address becomes a number:
    // 0x1000 gives 4096. The last case holds the largest 64-bit address and a symbol with one
    // blank inside, which must stay whole.
    const std::vector<Case> cases = {
        {"3   TolvaneAll                          0x1000 foo + 12",
         {3, "TolvaneAll", 4096, "foo", 12}},
        {"0   libc.so.6    0x00007f00deadbeef __libc_start_main + 243",
         {0, "libc.so.6", 0x7f00deadbeefULL, "__libc_start_main", 243}},
        {"12 App 0xFFFFFFFFFFFFFFFF -[Thing doIt:] + 0",
         {12, "App", 0xFFFFFFFFFFFFFFFFULL, "-[Thing doIt:]", 0}},
    };
    for (const auto& c : cases) {
        auto parsed = parseBacktraceSymbol(c.line);
        // Has to be an ASSERT, because the next check dereferences the optional.
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(*parsed, c.expected) << c.line;
    }
}

TEST(TzBacktrace, OtherLinesPrintTheirFailure) {
    for (const std::string line : {
             "3   App   0x1000 a b c + 12",         // two blanks in the symbol
             "3   App   0x1000 foo + ",             // missing offset
             "3   App   1000 foo + 12",             // no 0x
             "3   App   0x foo + 12",               // no digits
             "3   App   0x10000000000000000 f + 1", // more than 64 bits
             "x   App   0x1000 foo + 12",           // frame not a number
             "3   App   0x1000 foo - 12",           // no plus
             "nothing",
         }) {
        // Capturing anew for each line proves that one failure prints exactly one message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(parseBacktraceSymbol(line), std::nullopt) << line;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Thread.parseBacktraceSymbol: Cannot parse \"" + line + "\"\n");
    }
}

TEST(TzBacktrace, CurrentStackParsesIntoRecords) {
    testing::internal::CaptureStdout();
    const auto records = callStackSymbolsParsed();
    testing::internal::GetCapturedStdout();
    ASSERT_GT(records.size(), 2u);
    // The innermost record is this test's frame, numbered after the two dropped ones.
    EXPECT_EQ(records.front().position(), 2);
    for (const auto& r : records) {
        // Records at position -1 are exempt from the address check.
        if (r.position() != -1) {
            EXPECT_NE(r.address(), 0u);
        }
    }
    EXPECT_EQ(records.front().module(), "tolvane_tests");
}

TEST(TzThreadNames, MainThreadQueuesNamedAndNamelessThreads) {
    EXPECT_EQ(currentGoodThreadName(), "MT");
    std::string named, nameless;
    std::thread([&] {
        ::pthread_setname_np(::pthread_self(), "worker-7");
        named = currentGoodThreadName();
    }).join();
    std::thread([&] { nameless = currentGoodThreadName(); }).join();
    EXPECT_EQ(named, "worker-7");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(nameless.rfind("0x", 0), 0u) << nameless;

    auto queue = plat::DispatchQueue::make("tz.tests.names");
    // Starts at 0, so the wait blocks until the queued block has written onQueue and signalled.
    plat::DispatchSemaphore done(0);
    std::string onQueue;
    queue->async([&] {
        onQueue = currentGoodThreadName();
        done.signal();
    });
    ASSERT_TRUE(done.wait(10.0));
    EXPECT_EQ(onQueue, "Q:tz.tests.names");
}

} // namespace
