/*
 * Formats the date of a log line, recognises line breaks, and opens and appends to the log file.
 * The byte-level test newlineAt serves both holdsNewline and splitAtNewlines, so what the writer
 * refuses is what the reader would split at. appendLine works on the handle from openForAppending
 * and, through a flag the caller keeps, repairs a file that ends inside a line. That flag has no
 * lock, so calls sharing it must not overlap.
 */
#include "tolvane/system/EventLogLines.hpp"

#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Unicode.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz::eventlog {

std::shared_ptr<plat::DateFormatter> makeLineDateFormatter() {
    auto formatter = plat::DateFormatter::make();
    // T and Z are quoted literals, so the Z is true only because the zone is set to GMT below. The
    // fixed locale keeps the user's regional settings out of the text.
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    formatter->setLocale(plat::Locale("en_US_POSIX"));
    formatter->setTimeZone(plat::TimeZone::gmt());
    return formatter;
}

void appendLineDate(std::string& out, const plat::DateFormatter& formatter, plat::Date date) {
    // As the formatter: to the nearest microsecond, then milliseconds cut toward the past.
    const double milliseconds = std::floor(std::round(date.timeIntervalSince1970() * 1e6) / 1e3);
    constexpr double year10000 = 253402300800000.0;
    // Written as a negation so that NaN also goes to the formatter. Within the range the year has
    // four digits and the divisions below meet no negative number.
    if (!(milliseconds >= 0 && milliseconds < year10000)) {
        out += formatter.string(date);
        return;
    }
    const auto ms = static_cast<std::int64_t>(milliseconds);
    const std::int64_t days = ms / 86400000;
    const std::int64_t ofDay = ms % 86400000;
    // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    // An era is 400 Gregorian years, 146097 days, with years counted from March so that the leap
    // day comes last. Day 0 gives z 719468, era 4 and doe 135080.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing: (135080 - 92 + 3 - 0) / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0. In the example doy is 306, which gives mp 10 and day 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // mp 10 becomes month 1. January and February belong to the next civil year, hence 369 + 1600
    // + 1 = 1970.
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // "0000-00-00T00:00:00.000Z" without its terminator.
    char text[24] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', 'T', '0',
                     '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0', 'Z'};
    // Fills from the right with leading zeros: put(5, 3, 2) writes "03" at offsets 5 and 6.
    auto put = [&](std::size_t at, std::int64_t value, int digits) {
        for (int k = digits - 1; k >= 0; --k, value /= 10)
            text[at + static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, ofDay / 3600000, 2);
    put(14, ofDay / 60000 % 60, 2);
    put(17, ofDay / 1000 % 60, 2);
    put(20, ofDay % 1000, 3);
    // The length is passed because text has no terminator.
    out.append(text, sizeof text);
}

// Covers the same seven characters that newlineAt finds as UTF-8 bytes; a change to one needs the
// same change in the other.
bool isNewline(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

namespace {

// The byte length of the newline character at i, or 0.
std::size_t newlineAt(std::string_view text, std::size_t i) {
    // char may be signed, and 0xC2 would then compare as a negative number.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
        return 1;
    // The length checks come first, so a sequence cut off by the end of the text is no newline and
    // nothing past the end is read.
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
        // Every newline character begins with a byte of 0x0A to 0x0D, 0xC2 or 0xE2.
        const auto c = static_cast<unsigned char>(text[i]);
        // A cheap filter for ordinary bytes; newlineAt makes the decision.
        if ((c < 0x0E || c == 0xC2 || c == 0xE2) && newlineAt(text, i) > 0)
            return true;
    }
    return false;
}

std::string_view completeLines(std::string_view text) {
    // Only a line feed counts here, since that is what ends a written line. "a\nb" gives "a\n",
    // and a text without a line feed gives nothing.
    const std::size_t last = text.rfind('\n');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::vector<std::string_view> splitAtNewlines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = newlineAt(text, i)) {
            // "\r\n" counts as two breaks, so "a\r\nb" gives "a", "" and "b".
            pieces.push_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    // Added even when empty, so an empty text gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

Opened openForAppending(const std::string& path) {
    Opened opened;
    // O_EXCL tells a file we made from one another writer made at the same moment.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // This descriptor only created the file; new and existing files both get their handle
        // below.
        opened.created = true;
        ::close(fd);
    } else if (errno != EEXIST) {
        // EEXIST is the normal case of a file already there; any other error ends the attempt.
        opened.failedToCreate = true;
        return opened;
    }
    try {
        opened.handle = plat::FileHandle::forAppending(plat::URL::fileURLWithPath(path));
        opened.handle->seekToEnd();
    } catch (const std::exception&) {
        // A null handle with failedToCreate unset tells the caller that opening failed, not
        // creation.
        opened.handle.reset();
    }
    return opened;
}

namespace {

// Whether the file's last byte is something other than a line feed; false for an empty file or
// one that cannot be read.
bool endsInsideLine(const std::string& path) {
    // A descriptor of its own, because the append handle need not be readable.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool inside = false;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        char last = '\n';
        // Reads one byte at size - 1, which is why the size must be above zero. A failed read
        // counts as a complete line.
        inside = ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
    }
    ::close(fd);
    return inside;
}

} // namespace

void appendLine(plat::FileHandle& handle, const std::string& path, std::string_view line,
                bool& tailUnchecked) {
    std::string ended;
    if (tailUnchecked) {
        // If the file ends in "2024-0", the line "x\n" goes out as "\nx\n", so the fragment stays
        // a line of its own.
        if (endsInsideLine(path)) {
            ended.reserve(line.size() + 1);
            ended += '\n';
            ended += line;
            // The view now points into ended, which is declared outside this block so that it
            // lives until the write.
            line = ended;
        }
        tailUnchecked = false;
    }
    try {
        handle.write(line);
    } catch (...) {
        // Part of the line may have reached the file, so the next call must look at the tail
        // again.
        tailUnchecked = true;
        throw;
    }
}

} // namespace tz::eventlog
