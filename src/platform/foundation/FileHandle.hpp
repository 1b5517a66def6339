#pragma once
// An open file. Every failure throws plat::FileError; a closed handle refuses further use with
// EBADF. The descriptor is closed when the handle goes away.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

class FileHandle final {
public:
    static std::shared_ptr<FileHandle> forReadingFrom(const URL& url);
    // A file the program did not make for itself: the open never waits (a FIFO cannot hang
    // it), and anything but a regular file is refused with FileError.
    static std::shared_ptr<FileHandle> forReadingRegularFile(const URL& url);
    // An existing file, written from its start without being truncated.
    static std::shared_ptr<FileHandle> forWritingTo(const URL& url);
    static std::shared_ptr<FileHandle> forUpdating(const URL& url);
    // Every write goes to the end of the file, which is created when missing.
    static std::shared_ptr<FileHandle> forAppending(const URL& url);

    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Fewer bytes only at the end of the file; empty data at the end.
    Data read(std::size_t upToCount);
    Data readToEnd();
    void write(const Data& data);
    void write(std::string_view text);
    void seek(std::uint64_t toOffset);
    std::uint64_t seekToEnd();
    std::uint64_t offset() const;
    void truncate(std::uint64_t atOffset);
    void synchronize();
    void close();
    int fileDescriptor() const { return fd_; }

private:
    friend class Pipe;
    FileHandle(int fd, std::string path)
        : fd_(fd)
        , path_(std::move(path)) {}
    static std::shared_ptr<FileHandle> open(const URL& url, int flags, const char* operation);
    void checkOpen() const;
    int fd_;
    std::string path_;
};

// A one-way channel: what is written to its writing end is read from its reading end; a read
// gives empty data once every writing end is closed.
class Pipe final {
public:
    // Throws plat::FileError when the system has no descriptors left.
    Pipe();
    const std::shared_ptr<FileHandle>& fileHandleForReading() const { return reading_; }
    const std::shared_ptr<FileHandle>& fileHandleForWriting() const { return writing_; }

private:
    std::shared_ptr<FileHandle> reading_;
    std::shared_ptr<FileHandle> writing_;
};

// The whole of a regular file of at most `limit` bytes, opened as forReadingRegularFile()
// does: a FIFO, a device, a folder, a file beyond the limit (also one that grows past it while
// it is read) and a failed read each throw FileError naming the file and the reason, so no
// file left in the user's folders can hang the program or fill its memory.
Data readData(const URL& url, std::uint64_t limit);
// Throws FileError(EILSEQ) for text that is not UTF-8.
std::string readString(const URL& url, std::uint64_t limit);
// Atomically: into a temporary file in the same folder, flushed to disk, then renamed over
// the target, so a reader sees the old or the new content and never a part.
void writeData(const Data& data, const URL& url, bool atomically);
void writeString(std::string_view text, const URL& url, bool atomically);

} // namespace plat
