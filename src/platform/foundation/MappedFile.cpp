/*
 * Maps a regular file read-only and hands it out as a shared object whose destructor unmaps it.
 * The descriptor is closed as soon as map returns or throws.
 */
#include "platform/foundation/MappedFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Closes the descriptor on every way out; the mapping does not need it.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::shared_ptr<const MappedFile> MappedFile::map(const URL& url) {
    const std::string path = url.path();
    // O_NONBLOCK lets the open of a pipe without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type check below then rejects both.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        throwFileError(path, "open");
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        throwFileError(path, "read");
    if (!S_ISREG(status.st_mode))
        throw FileError(ENODEV, path, "map");
    const auto size = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file gets a null address, which release and the
    // destructor skip.
    if (size == 0)
        return std::shared_ptr<const MappedFile>(new MappedFile(nullptr, 0));
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (address == MAP_FAILED)
        throwFileError(path, "map");
    return std::shared_ptr<const MappedFile>(
        new MappedFile(static_cast<const std::uint8_t*>(address), size));
}

void MappedFile::release(std::size_t offset, std::size_t length) const {
    if (address_ == nullptr || offset >= size_)
        return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Comparing with size_ - offset avoids overflow in offset + length. With 4096-byte pages and
    // 10000 bytes, release(1000, 8000) frees 4096 to 8192, while release(5000, 5000) frees 8192 to
    // 12288, the partly filled last page.
    const std::size_t end = length >= size_ - offset ? size_ + page - 1 : offset + length;
    const std::size_t first = (offset + page - 1) / page * page;
    const std::size_t last = end / page * page;
    if (first < last)
        // Advice only: a range inside the mapping cannot fail, and nothing depends on it.
        (void)::madvise(const_cast<std::uint8_t*>(address_) + first, last - first, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    if (address_ != nullptr)
        ::munmap(const_cast<std::uint8_t*>(address_), size_);
}

} // namespace plat
