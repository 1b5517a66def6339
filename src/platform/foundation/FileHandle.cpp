/*
 * Wraps POSIX descriptors in handles that own them, and reads and writes whole files on top of
 * that. The factories go through open(), which turns a failed call into a FileError; the
 * operations first pass checkOpen() and then work at the descriptor's own offset, which the kernel
 * keeps. Reads and writes repeat until the wanted count is done, since one system call may move
 * less or be interrupted. readData() bounds what it takes into memory, and writeData() either
 * overwrites in place or goes through a temporary file and a rename.
 */
#include "platform/foundation/FileHandle.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

std::string fsPath(const URL& url) {
    return url.path();
}

// write() may accept fewer bytes than asked, so the loop goes on from where it stopped; EINTR
// means a signal came before anything was written and the call is repeated. A count of zero makes
// no call.
void writeAll(int fd, const std::uint8_t* bytes, std::size_t count, const std::string& path) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(path, "write to the file");
        }
        done += static_cast<std::size_t>(n);
    }
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no file";
}

[[noreturn]] void throwTooLarge(const std::string& path, std::uint64_t limit,
                                const std::string& detail) {
    throw FileError(EFBIG, path, "read",
                    "it is larger than the " + std::to_string(limit) +
                        " bytes this kind of file may have (" + detail + ")");
}

} // namespace

// O_CLOEXEC keeps the descriptor out of programs started later. The mode 0666 matters only when
// the flags hold O_CREAT, and the umask then cuts it. The constructor is private, which rules out
// std::make_shared.
std::shared_ptr<FileHandle> FileHandle::open(const URL& url, int flags, const char* operation) {
    const std::string path = fsPath(url);
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        throwFileError(path, operation);
    return std::shared_ptr<FileHandle>(new FileHandle(fd, path));
}

std::shared_ptr<FileHandle> FileHandle::forReadingFrom(const URL& url) {
    return open(url, O_RDONLY, "open for reading");
}
std::shared_ptr<FileHandle> FileHandle::forReadingRegularFile(const URL& url) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once. The type is then checked
    // on the open descriptor, not on the path, so what was checked is what gets read. When a check
    // throws, the handle's destructor closes the descriptor.
    auto handle = open(url, O_RDONLY | O_NONBLOCK, "open for reading");
    struct stat status {};
    if (::fstat(handle->fd_, &status) != 0)
        throwFileError(handle->path_, "read");
    if (!S_ISREG(status.st_mode))
        throw FileError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, handle->path_, "read",
                        "it is " + std::string(kindOf(status.st_mode)) + ", not a regular file");
    return handle;
}

std::shared_ptr<FileHandle> FileHandle::forWritingTo(const URL& url) {
    return open(url, O_WRONLY, "open for writing");
}
std::shared_ptr<FileHandle> FileHandle::forUpdating(const URL& url) {
    return open(url, O_RDWR, "open for updating");
}
std::shared_ptr<FileHandle> FileHandle::forAppending(const URL& url) {
    return open(url, O_WRONLY | O_APPEND | O_CREAT, "open for appending");
}

Pipe::Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throwFileError("pipe", "make a pipe");
    reading_ = std::shared_ptr<FileHandle>(new FileHandle(fds[0], "pipe (reading end)"));
    writing_ = std::shared_ptr<FileHandle>(new FileHandle(fds[1], "pipe (writing end)"));
}

FileHandle::~FileHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

void FileHandle::checkOpen() const {
    if (fd_ < 0)
        throw FileError(EBADF, path_, "use the closed file");
}

// Collects until the count is reached or read() answers zero, so on a pipe it waits for the full
// count or for the writing ends to close. The buffer is made at full size up front, so a huge
// count costs that much memory even for a small file.
Data FileHandle::read(std::size_t upToCount) {
    checkOpen();
    std::vector<std::uint8_t> bytes(upToCount);
    std::size_t done = 0;
    while (done < upToCount) {
        const ssize_t n = ::read(fd_, bytes.data() + done, upToCount - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(path_, "read the file");
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return Data(std::move(bytes));
}

// An empty chunk marks the end: 150000 bytes come as 65536, 65536 and 18928, and a fourth read
// gives nothing.
Data FileHandle::readToEnd() {
    Data all;
    while (true) {
        Data chunk = read(65536);
        if (chunk.empty())
            return all;
        all.append(chunk);
    }
}

void FileHandle::write(const Data& data) {
    checkOpen();
    writeAll(fd_, data.data(), data.size(), path_);
}

void FileHandle::write(std::string_view text) {
    checkOpen();
    writeAll(fd_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), path_);
}

void FileHandle::seek(std::uint64_t toOffset) {
    checkOpen();
    if (::lseek(fd_, static_cast<off_t>(toOffset), SEEK_SET) < 0)
        throwFileError(path_, "seek in the file");
}

std::uint64_t FileHandle::seekToEnd() {
    checkOpen();
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        throwFileError(path_, "seek in the file");
    return static_cast<std::uint64_t>(end);
}

std::uint64_t FileHandle::offset() const {
    checkOpen();
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0)
        throwFileError(path_, "read the offset in the file");
    return static_cast<std::uint64_t>(at);
}

void FileHandle::truncate(std::uint64_t atOffset) {
    checkOpen();
    if (::ftruncate(fd_, static_cast<off_t>(atOffset)) != 0)
        throwFileError(path_, "truncate the file");
    // ftruncate() leaves the offset where it was; without this seek a later write could start
    // beyond the new end and leave a gap of zeros.
    seek(atOffset);
}

void FileHandle::synchronize() {
    checkOpen();
    if (::fsync(fd_) != 0)
        throwFileError(path_, "synchronize the file");
}

void FileHandle::close() {
    checkOpen();
    const int fd = fd_;
    // Forgotten before the call, so that the destructor does not close the same number again when
    // close() fails. A second close() on this handle ends in checkOpen() with EBADF.
    fd_ = -1;
    if (::close(fd) != 0)
        throwFileError(path_, "close the file");
}

Data readData(const URL& url, std::uint64_t limit) {
    const auto handle = FileHandle::forReadingRegularFile(url);
    struct stat status {};
    if (::fstat(handle->fileDescriptor(), &status) != 0)
        throwFileError(url.path(), "read");
    // Refuses an oversized file before any of it is read; the loop below catches growth after this
    // point.
    if (static_cast<std::uint64_t>(status.st_size) > limit)
        throwTooLarge(url.path(), limit, std::to_string(status.st_size) + " bytes");
    // One byte past the limit tells a file that grew while it was read.
    constexpr std::uint64_t chunk = 65536;
    Data all;
    while (true) {
        // With a limit of 100 and a file of 100 bytes, the first round asks for 101 and gets 100,
        // the second asks for 1 and gets none, which ends the read. Had the file grown, that one
        // byte would make 101 and throw.
        const std::uint64_t room = limit + 1 - all.size();
        Data part = handle->read(static_cast<std::size_t>(std::min(chunk, room)));
        if (part.empty())
            return all;
        all.append(part);
        if (all.size() > limit)
            throwTooLarge(url.path(), limit, "it grew while it was read");
    }
}

std::string readString(const URL& url, std::uint64_t limit) {
    Data data = readData(url, limit);
    std::string text(data.asStringView());
    if (!plat::unicode::isValidUtf8(text))
        throw FileError(EILSEQ, url.path(), "read the text of");
    return text;
}

void writeData(const Data& data, const URL& url, bool atomically) {
    const std::string path = fsPath(url);
    if (!atomically) {
        // The old content is gone as soon as the file is open, so a failure later on leaves a part
        // of the new one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            throwFileError(path, "write");
        try {
            writeAll(fd, data.data(), data.size(), path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            throwFileError(path, "write");
        return;
    }
    const auto slash = path.rfind('/');
    // The folder keeps its slash: "/a/b.txt" gives "/a/" and the temporary name
    // "/a/.b.txt.XXXXXX", whose last six letters mkstemp() replaces in place. It must lie in the
    // same folder because rename() does not cross file systems.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temporary =
        folder + "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throwFileError(path, "write");
    try {
        // Keep the permissions of the file being replaced, else the usual ones.
        struct stat existing {};
        // The umask can be read only by setting it, hence the pair of calls. mkstemp() makes the
        // file with 0600, so the mode has to be set: a new file under umask 022 gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd,
                 ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask);
        writeAll(fd, data.data(), data.size(), temporary);
        // Flushed before the rename, else a crash could leave the target's name on content that
        // never reached the disk.
        if (::fsync(fd) != 0)
            throwFileError(temporary, "write");
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    // Closed once, whatever close answers: a second close could hit another thread's new file.
    if (::close(fd) != 0) {
        // Saved first, because unlink() may change errno.
        const int saved = errno;
        ::unlink(temporary.c_str());
        throw FileError(saved, temporary, "write");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        throw FileError(saved, path, "write");
    }
    // The rename itself is durable once the folder is flushed.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place here, so a folder that cannot be opened or flushed is
    // not reported as a failed write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void writeString(std::string_view text, const URL& url, bool atomically) {
    writeData(Data::fromString(text), url, atomically);
}

} // namespace plat
