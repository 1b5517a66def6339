#pragma once
// What the two event logs share: the line date, the newline characters of their readers, the
// tail a reader leaves alone, the one-write append and the check that keeps a line one line.
//
// A write a full disk cuts short leaves a piece of a line, perhaps ending inside a multi-byte
// character. Readers take the text up to its last line feed before decoding anything, and decode
// line by line, so such a piece costs only itself; the next append ends it first, so it does not
// swallow the line written after it.

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/FileHandle.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tz::eventlog {

// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", en_US_POSIX, GMT.
std::shared_ptr<plat::DateFormatter> makeLineDateFormatter();
// What that formatter prints, appended to out; the years 1970 to 9999 are written directly (the
// formatter's lock and ICU cost more than the write of the line), other dates by the formatter.
void appendLineDate(std::string& out, const plat::DateFormatter& formatter, plat::Date date);

// Line feed, carriage return, vertical tab, form feed, U+0085, U+2028, U+2029.
bool isNewline(char32_t scalar);
bool holdsNewline(std::string_view text);

// The text up to and with its last line feed: a piece no line feed ends is a write in progress.
std::string_view completeLines(std::string_view text);
// Split at every newline character; each one separates (CR LF leaves an empty piece).
std::vector<std::string_view> splitAtNewlines(std::string_view text);

// Opens an existing or new file for appending: every write lands at the end, so several writers
// on one file never overwrite each other's lines. Returns the handle or nothing.
struct Opened {
    std::shared_ptr<plat::FileHandle> handle;
    bool created = false;
    bool failedToCreate = false;
};
Opened openForAppending(const std::string& path);

// Writes the line (which ends in a line feed) in one write. While tailUnchecked is set (after
// opening, and after a write that failed and may have left part of a line), a file whose last
// byte is no line feed first gets one, in the same write; the flag is then cleared, and set again
// when the write throws. Throws what the write throws.
void appendLine(plat::FileHandle& handle, const std::string& path, std::string_view line,
                bool& tailUnchecked);

} // namespace tz::eventlog
