/*
 * Runs the line reader, the line writer and the pipe reader against real files in a scratch folder
 * and real pipes. Reader tests write known bytes, open them with a delimiter, an encoding and a
 * chunk size, and compare the lines with a literal list; the chunk size must not show in the
 * result. Writer tests go the other way and compare the raw bytes of the finished file, so the
 * writer is closed or destroyed first. Where log entries are counted, the capture starts after the
 * setup, so that it holds just the entries of the calls under test.
 */
#include "tolvane/system/PipeReader.hpp"
#include "tolvane/system/StreamReader.hpp"
#include "tolvane/system/StreamWriter.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace tz;
using plat::testing::ScratchFolder;

// An empty line arrives as an optional that holds "", so it is kept; only an optional without a
// value ends the loop.
std::vector<std::string> allLines(StreamReader& reader) {
    std::vector<std::string> lines;
    while (auto line = reader.nextLine())
        lines.push_back(*line);
    return lines;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    // Inserting the buffer of an empty or unopened file sets failbit on s, but str() still gives
    // "". An expected "" therefore doesn't prove that the file exists.
    s << in.rdbuf();
    return s.str();
}

struct ReadCase {
    std::string bytes;
    std::string delimiter;
    std::vector<std::string> lines;
};

TEST(TzStreamReader, LinesOfEveryChunkSizeAreTheSame) {
    // A delimiter at the very end adds no extra line: "a\n\nb\n" gives the same three lines as
    // "a\n\nb", and "\n" gives one empty line while "" gives none. A lone "\r" stays text when the
    // delimiter is "\r\n". In "bXYXYZc" the first "XY" looks like the start of "XYZ" and must go
    // back into the line, which gives "bXY".
    const std::vector<ReadCase> cases = {
        {"a\n\nb", "\n", {"a", "", "b"}},
        {"a\n\nb\n", "\n", {"a", "", "b"}},
        {"", "\n", {}},
        {"\n", "\n", {""}},
        {"one\r\ntwo\r\nthree", "\r\n", {"one", "two", "three"}},
        {"x\ry\r\nz", "\r\n", {"x\ry", "z"}},
        {"aXYZbXYXYZc", "XYZ", {"a", "bXY", "c"}},
        {"grüße\nüber", "\n", {"grüße", "über"}},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        const auto file = scratch.write("in.txt", c.bytes);
        // Chunks of 1 split every longer delimiter and both bytes of "ü"; 4096 is larger than any
        // of the inputs.
        for (std::size_t chunk : {1u, 2u, 3u, 4u, 7u, 4096u}) {
            auto reader = StreamReader::open(file.string(), c.delimiter, TextEncoding::utf8, chunk);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(allLines(*reader), c.lines) << "bytes " << c.bytes << " chunk " << chunk;
            // Asking again after the end must report the end again, not repeat the last line.
            EXPECT_EQ(reader->nextLine(), std::nullopt);
            EXPECT_TRUE(reader->atEof());
        }
    }
}

TEST(TzStreamReader, DelimiterSplitAcrossTwoChunksIsFound) {
    ScratchFolder scratch;
    // With chunks of 3 the "\r\n" after "ab" lands as "\r" | "\n".
    const auto file = scratch.write("crlf.txt", "ab\r\ncd");
    auto reader = StreamReader::open(file.string(), "\r\n", TextEncoding::utf8, 3);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(allLines(*reader), (std::vector<std::string>{"ab", "cd"}));
}

TEST(TzStreamReader, RewindStartsAgainAtTheFirstLine) {
    ScratchFolder scratch;
    const auto file = scratch.write("r.txt", "first\nsecond\n");
    // Chunks of 4 arrive as "firs" and "t\nse", so "se" is already read when the first line is
    // returned. rewind() has to drop it along with the file position, or the next line would come
    // out as "sefirst".
    auto reader = StreamReader::open(file.string(), "\n", TextEncoding::utf8, 4);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->nextLine(), "first");
    reader->rewind();
    EXPECT_EQ(allLines(*reader), (std::vector<std::string>{"first", "second"}));
    reader->rewind();
    // Reading to the end and then rewinding must also take back the end state.
    EXPECT_FALSE(reader->atEof());
    EXPECT_EQ(reader->nextLine(), "first");
}

TEST(TzStreamReader, InvalidLineIsReportedAndNotTakenForTheEnd) {
    ScratchFolder scratch;
    const auto file = scratch.write("bad.txt", "ok\nbad\xff\xfe\nafter\n");
    auto reader = StreamReader::open(file.string(), "\n", TextEncoding::utf8, 5);
    ASSERT_NE(reader, nullptr);
    plat::LogCapture capture;
    std::vector<std::string> lines;
    for (const auto& line : *reader)
        lines.push_back(line);
    // Each undecodable byte turns into one U+FFFD, and reading goes on with "after". The log below
    // has one entry for the line, not one for each byte.
    EXPECT_EQ(lines, (std::vector<std::string>{"ok", "bad\uFFFD\uFFFD", "after"}));
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, plat::LogLevel::error);
    EXPECT_EQ(entries[0].category, "StreamReader");
    EXPECT_NE(entries[0].message.find("Cannot decode a line"), std::string::npos);
}

TEST(TzStreamReader, AsciiReaderRejectsBytesAboveSevenBits) {
    ScratchFolder scratch;
    // These are the two UTF-8 bytes of "é". An ASCII reader sees two bad bytes, not one letter,
    // hence two replacement characters.
    const auto file = scratch.write("a.txt", "a\xc3\xa9\nb");
    auto reader = StreamReader::open(file.string(), "\n", TextEncoding::ascii, 16);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(allLines(*reader), (std::vector<std::string>{"a\uFFFD\uFFFD", "b"}));
}

TEST(TzStreamReader, OpenRefusesWhatCannotBeRead) {
    ScratchFolder scratch;
    const auto file = scratch.write("f.txt", "x");
    EXPECT_EQ(StreamReader::open((scratch.path() / "missing").string()), nullptr);
    // An empty delimiter, a delimiter the encoding can't express and a chunk size of 0 are refused
    // at opening with a null reader, before any line is asked for.
    EXPECT_EQ(StreamReader::open(file.string(), ""), nullptr);
    EXPECT_EQ(StreamReader::open(file.string(), "é", TextEncoding::ascii), nullptr);
    EXPECT_EQ(StreamReader::open(file.string(), "\n", TextEncoding::utf8, 0), nullptr);
    EXPECT_NE(StreamReader::open(plat::URL::fileURLWithPath(file.string())), nullptr);
}

TEST(TzStreamReaderDeathTest, ReadingAfterCloseStops) {
    ScratchFolder scratch;
    const auto file = scratch.write("c.txt", "x\n");
    auto reader = StreamReader::open(file.string());
    ASSERT_NE(reader, nullptr);
    reader->close();
    reader->close();
    // The statement runs in a child process, so the reader here survives for the second check. The
    // pattern is a regular expression, which is why the parentheses are escaped.
    EXPECT_DEATH(reader->nextLine(), "nextLine\\(\\) after close\\(\\)");
    EXPECT_DEATH(reader->rewind(), "rewind\\(\\) after close\\(\\)");
}

TEST(TzStreamWriter, WriteLineAddsTheDelimiterAndWriteDoesNot) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "w.txt";
    {
        // The inner scope destroys the writer before the file is read back; there is no close()
        // call here.
        auto writer = StreamWriter::open(file.string(), "\n", TextEncoding::utf8, false);
        ASSERT_NE(writer, nullptr);
        writer->writeLine("x");
        writer->write("x");
        writer->writeLine("");
    }
    EXPECT_EQ(contents(file), "x\nx\n");
}

TEST(TzStreamWriter, WithoutAppendAnExistingFileStartsEmpty) {
    ScratchFolder scratch;
    // The old text is longer than the new one on purpose: writing over it without emptying the
    // file would leave "content that is long" behind "new\n".
    const auto file = scratch.write("t.txt", "old content that is long");
    auto writer = StreamWriter::open(file.string(), "\n", TextEncoding::utf8, false);
    ASSERT_NE(writer, nullptr);
    writer->writeLine("new");
    writer->close();
    EXPECT_EQ(contents(file), "new\n");
}

TEST(TzStreamWriter, AppendAddsAfterTheOldContent) {
    ScratchFolder scratch;
    const auto file = scratch.write("a.txt", "old\n");
    auto writer = StreamWriter::open(file.string(), "\n", TextEncoding::utf8, true);
    ASSERT_NE(writer, nullptr);
    writer->writeLine("new");
    writer.reset();
    EXPECT_EQ(contents(file), "old\nnew\n");
}

TEST(TzStreamWriter, AppendToAMissingFileLogsOnceAndMakesIt) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "missing.txt";
    plat::LogCapture capture;
    auto writer = StreamWriter::open(file.string(), "\n", TextEncoding::utf8, true);
    ASSERT_NE(writer, nullptr);
    writer->writeLine("first");
    writer->close();
    EXPECT_EQ(contents(file), "first\n");
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].category, "StreamWriter");
    // rfind() with position 0 giving 0 means "starts with". What follows the file name in the
    // message is not compared.
    EXPECT_EQ(entries[0].message.rfind("Can't open file \"" + file.string() + "\"", 0), 0u);
}

TEST(TzStreamWriter, FolderIsRefusedAndLeftInPlace) {
    ScratchFolder scratch;
    // The file inside shows that a refused open neither removed nor emptied the folder, with and
    // without append.
    scratch.write("dir/keep.txt", "keep");
    const auto dir = scratch.path() / "dir";
    for (bool append : {false, true}) {
        plat::LogCapture capture;
        EXPECT_EQ(StreamWriter::open(dir.string(), "\n", TextEncoding::utf8, append), nullptr);
        EXPECT_FALSE(capture.entries().empty());
        EXPECT_EQ(contents(dir / "keep.txt"), "keep");
    }
}

TEST(TzStreamWriter, WriteAfterCloseLogsAndWritesNothing) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "c.txt";
    auto writer = StreamWriter::open(file.string());
    ASSERT_NE(writer, nullptr);
    writer->close();
    writer->close();
    // Capturing starts after the second close(), so the two messages belong to writeLine() and
    // write(), one each.
    plat::LogCapture capture;
    writer->writeLine("lost");
    writer->write("lost");
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"fileHandle already closed!",
                                                            "fileHandle already closed!"}));
    EXPECT_EQ(contents(file), "");
}

TEST(TzStreamWriter, TextOutsideTheEncodingIsNotWritten) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "l.txt";
    auto writer = StreamWriter::open(file.string(), "\n", TextEncoding::latin1, false);
    ASSERT_NE(writer, nullptr);
    plat::LogCapture capture;
    writer->writeLine("é");
    // Latin-1 has one byte for "é", 0xe9, but none for the emoji. The whole second line is
    // dropped, its delimiter included, and logged once.
    writer->writeLine("😀");
    writer->close();
    EXPECT_EQ(contents(file), "\xe9\n");
    EXPECT_EQ(capture.entries().size(), 1u);
}

TEST(TzPipeReader, LinesFromAWriterOnAnotherThread) {
    for (std::size_t chunk : {0u, 1u, 3u, 4096u}) {
        plat::Pipe pipe;
        auto reader = PipeReader::make(pipe, "\r\n", TextEncoding::utf8, chunk);
        // The thread holds the writing handle and must close it: the reading loop ends when the
        // pipe reports its end. The pieces cut both a "\r\n" and the word "second" in two.
        std::thread writer([writing = pipe.fileHandleForWriting()] {
            for (const char* piece : {"first\r", "\nsec", "ond\r\n\r\n", "last"})
                writing->write(std::string_view(piece));
            writing->close();
        });
        std::vector<std::string> lines;
        for (const auto& line : *reader)
            lines.push_back(line);
        writer.join();
        EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"})) << chunk;
        EXPECT_TRUE(reader->atEof());
        // Bytes taken from a pipe are gone, so rewinding brings no line back.
        reader->rewind();
        EXPECT_EQ(reader->nextLine(), std::nullopt);
    }
}

TEST(TzPipeReader, CloseEndsTheLines) {
    plat::Pipe pipe;
    // Four bytes fit into the pipe's buffer, so this write doesn't block although nobody reads
    // yet. The writing end stays open, so the missing line at the end comes from close() and not
    // from the end of the pipe.
    pipe.fileHandleForWriting()->write(std::string_view("a\nb\n"));
    auto reader = PipeReader::make(pipe, "\n", TextEncoding::utf8, 2);
    EXPECT_EQ(reader->nextLine(), "a");
    reader->close();
    reader->close();
    EXPECT_EQ(reader->nextLine(), std::nullopt);
}

} // namespace
