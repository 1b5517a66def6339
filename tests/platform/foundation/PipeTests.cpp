/*
 * Checks that a pipe carries bytes in order from its writing handle to its reading one and ends
 * when the writer closes.
 */
#include "platform/foundation/FileHandle.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(PipeTest, BytesWrittenAreReadAndClosingTheWriterEndsTheData) {
    plat::Pipe pipe;
    std::thread writer([w = pipe.fileHandleForWriting()] {
        w->write(std::string_view("hello "));
        w->write(std::string_view("pipe"));
        w->close();
    });
    // Reads until the end of the data, which comes only with the writer's close().
    const plat::Data all = pipe.fileHandleForReading()->readToEnd();
    writer.join();
    EXPECT_EQ(all.asStringView(), "hello pipe");
    EXPECT_TRUE(pipe.fileHandleForReading()->read(10).empty());
}

TEST(PipeTest, EachPipeHasItsOwnDescriptors) {
    plat::Pipe a, b;
    EXPECT_NE(a.fileHandleForReading()->fileDescriptor(),
              a.fileHandleForWriting()->fileDescriptor());
    EXPECT_NE(a.fileHandleForReading()->fileDescriptor(),
              b.fileHandleForReading()->fileDescriptor());
}

} // namespace
