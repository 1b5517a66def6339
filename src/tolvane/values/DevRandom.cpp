/*
 * The constructor opens the device and hands the descriptor to a shared owner, whose destructor
 * closes it; next() goes through randomizeValue to randomizeBuffer, the one place that reads.
 */
#include "tolvane/values/DevRandom.hpp"

#include "tolvane/system/Fatal.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tz {

DevRandom::FileDescriptor::~FileDescriptor() {
    ::close(value);
}

DevRandom::DevRandom() {
    const int descriptor = ::open("/dev/urandom", O_RDONLY);
    if (descriptor < 0)
        fatal(std::string("cannot open /dev/urandom: ") + std::strerror(errno));
    fd = std::make_shared<FileDescriptor>(descriptor);
}

void DevRandom::randomizeBuffer(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd->value, buffer.data() + filled, buffer.size() - filled);
        // Nothing was stored, so filled stands and the same request is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: it would leave filled unchanged and loop forever. It sets no
        // errno, hence the separate text.
        if (got <= 0)
            fatal(std::string("cannot read /dev/urandom: ") +
                  (got < 0 ? std::strerror(errno) : "end of file"));
        filled += static_cast<std::size_t>(got);
    }
}

std::uint64_t DevRandom::next() {
    std::uint64_t word = 0;
    randomizeValue(word);
    return word;
}

} // namespace tz
