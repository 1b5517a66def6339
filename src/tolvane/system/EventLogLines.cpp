#include "tolvane/system/EventLogLines.hpp"

#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Unicode.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tz::eventlog {

std::shared_ptr<plat::DateFormatter> makeLineDateFormatter() {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    formatter->setLocale(plat::Locale("en_US_POSIX"));
    formatter->setTimeZone(plat::TimeZone::gmt());
    return formatter;
}

bool isNewline(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

namespace {

// The byte length of the newline character at i, or 0.
std::size_t newlineAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
        return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9))
        return 3;
    return 0;
}

} // namespace

bool holdsNewline(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (newlineAt(text, i) > 0)
            return true;
    }
    return false;
}

std::string_view completeLines(std::string_view text) {
    const std::size_t last = text.rfind('\n');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::vector<std::string_view> splitAtNewlines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = newlineAt(text, i)) {
            pieces.push_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

Opened openForAppending(const std::string& path) {
    Opened opened;
    // O_EXCL tells a file we made from one another writer made at the same moment.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        opened.created = true;
        ::close(fd);
    } else if (errno != EEXIST) {
        opened.failedToCreate = true;
        return opened;
    }
    try {
        opened.handle = plat::FileHandle::forAppending(plat::URL::fileURLWithPath(path));
        opened.handle->seekToEnd();
    } catch (const std::exception&) {
        opened.handle.reset();
    }
    return opened;
}

} // namespace tz::eventlog
