#pragma once
// A regular file's bytes mapped read-only into memory, without copying them: the pages are the
// system's file cache. Holders share one mapping, which ends with the last of them.
//
// The size is the file's when it was mapped. A file that another program shortens while it is
// mapped ends the process at a read past its new end (SIGBUS): map only files that are
// replaced by renaming, never rewritten in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/URL.hpp"

namespace plat {

class MappedFile final {
public:
    // Throws FileError: a missing or unreadable file, one that is no regular file (ENODEV; a
    // pipe or device is never waited for), or a mapping the system refuses.
    static std::shared_ptr<const MappedFile> map(const URL& url);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {address_, size_}; }
    std::size_t size() const { return size_; }

    // Gives back the resident pages that lie wholly in the byte range (a range reaching the end
    // of the file also its last page), so that bytes one is done with stop counting as this
    // process's memory. The mapping stays: a later read of them reads the file again, and then
    // shows whatever another program wrote in between, so release only bytes no one reads again.
    void release(std::size_t offset, std::size_t length) const;

private:
    MappedFile(const std::uint8_t* address, std::size_t size)
        : address_(address)
        , size_(size) {}
    const std::uint8_t* address_;
    std::size_t size_;
};

} // namespace plat
