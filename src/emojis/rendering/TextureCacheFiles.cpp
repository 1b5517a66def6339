/*
 * Defines the file names of a texture cache and the text of its list file, without touching the
 * disk itself. Each name or text is built by one function and recognised by another, and the two
 * must stay in step: a changed format would leave files that are no longer known as the cache's
 * own. Recognition is strict and takes only the spelling that the writing side produces for
 * numbers. The parser reports the first problem it meets as a sentence for the log.
 */
#include "emojis/rendering/TextureCacheFiles.hpp"

#include <unordered_set>

namespace emojis {

namespace {

constexpr std::string_view temporaryMark = ".tmp-";

bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A decimal number as the cache writes it: no leading zeros.
bool isPlainDecimal(std::string_view text) {
    // A lone "0" passes and "01" does not, so each number has exactly one accepted spelling.
    return allDigits(text) && (text.size() == 1 || text.front() != '0');
}

bool isOwnFinalName(std::string_view name) {
    if (name == TextureCacheFiles::versionFileName)
        return true;
    if (!name.starts_with('s'))
        return false;
    name.remove_prefix(1);
    if (name.ends_with("_textures.txt"))
        return true;
    if (!name.ends_with(".bin"))
        return false;
    name.remove_suffix(4);
    // The last mark is taken because the key itself may contain the same text. For
    // sabc_texture12.bin the view is now abc_texture12, the mark is at 3, and the 8 characters of
    // the mark lead to 12.
    const auto mark = name.rfind("_texture");
    return mark != std::string_view::npos && isPlainDecimal(name.substr(mark + 8));
}

// There is at least one piece: empty text gives one empty piece, and a separator at the end gives
// an empty last one. The pieces are views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::string TextureCacheFiles::listFileName(std::string_view cacheKey) {
    return "s" + std::string(cacheKey) + "_textures.txt";
}

// The index must not be negative, since isOwnName() accepts nothing but digits after the mark.
std::string TextureCacheFiles::sliceFileName(std::string_view cacheKey, std::int64_t index) {
    return "s" + std::string(cacheKey) + "_texture" + std::to_string(index) + ".bin";
}

std::string TextureCacheFiles::temporaryName(std::string_view name, pid_t pid) {
    return std::string(name) + std::string(temporaryMark) + std::to_string(pid);
}

// Reverses temporaryName(): sabc_textures.txt.tmp-42 gives 42. What stands before the mark must
// itself be a final name, so foreign files with the same ending are not claimed.
std::optional<pid_t> TextureCacheFiles::temporaryOwner(std::string_view name) {
    const auto mark = name.rfind(temporaryMark);
    if (mark == std::string_view::npos || !isOwnFinalName(name.substr(0, mark)))
        return std::nullopt;
    const std::string_view digits = name.substr(mark + temporaryMark.size());
    // Nine digits reach at most 999,999,999, which fits a 32-bit process id, so neither the
    // conversion nor the cast can overflow.
    if (!isPlainDecimal(digits) || digits.size() > 9)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

bool TextureCacheFiles::isOwnName(std::string_view name) {
    return isOwnFinalName(name) || temporaryOwner(name).has_value();
}

// The key becomes part of a file name: a slash would lead into another folder, and a null
// character would cut the path short in system calls. An empty key passes.
bool TextureCacheFiles::isUsableCacheKey(std::string_view cacheKey) {
    return cacheKey.find('/') == std::string_view::npos &&
           cacheKey.find('\0') == std::string_view::npos;
}

namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";

// Digits are collected from the lowest up and written out in reverse. The loop runs at least once,
// so 0 gives "0". The buffer holds the 16 digits of a 64-bit value, and minimumDigits must not
// exceed that. With a minimum of 16, 255 becomes 00000000000000ff.
void appendHex(std::string& out, std::uint64_t value, int minimumDigits) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = hexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 || n < minimumDigits);
    while (n > 0)
        out += digits[--n];
}

// Lower-case hexadecimal of at most maximumDigits digits, without leading zeros unless
// exactDigits asks for that many.
std::optional<std::uint64_t> readHex(std::string_view text, std::size_t maximumDigits,
                                     bool exactDigits) {
    if (text.empty() || text.size() > maximumDigits ||
        (exactDigits && text.size() != maximumDigits) ||
        (!exactDigits && text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = hexDigits.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        // For 1f the value goes from 1 to 1 * 16 + 15 = 31. The callers allow at most 16 digits,
        // so no bits are shifted out.
        value = value << 4 | digit;
    }
    return value;
}

// An identifier without scalars is written as a lone dash, because an empty piece could not be
// told from a doubled space. Two scalars look like 1f44d-1f3fd.
void appendIdentifier(std::string& out, const EmojiIdentifier& eid) {
    if (eid.uint32s().empty()) {
        out += '-';
        return;
    }
    for (std::size_t i = 0; i < eid.uint32s().size(); ++i) {
        if (i > 0)
            out += '-';
        appendHex(out, eid.uint32s()[i], 1);
    }
}

std::optional<EmojiIdentifier> readIdentifier(std::string_view piece) {
    // The lone dash has to be caught before the split, which would make two empty pieces of it and
    // refuse it.
    if (piece == "-")
        return EmojiIdentifier();
    std::vector<std::uint32_t> values;
    for (const auto value : split(piece, '-')) {
        const auto read = readHex(value, 8, false);
        if (!read)
            return std::nullopt;
        values.push_back(static_cast<std::uint32_t>(*read));
    }
    return EmojiIdentifier(std::move(values));
}

// A piece of a damaged line as a log shows it: short, and only printable ASCII.
std::string shown(std::string_view piece) {
    std::string text;
    // Bytes from 0x80 up fail this test whether char is signed or not, so each shows as a question
    // mark. A piece of 30 characters is cut to 24 and three dots.
    for (const char c : piece.substr(0, 24))
        text += c >= 0x20 && c < 0x7F ? c : '?';
    return "\"" + text + (piece.size() > 24 ? "...\"" : "\"");
}

} // namespace

std::string TextureCacheFiles::listLine(const std::vector<EmojiIdentifier>& eids) {
    std::string line;
    for (std::size_t i = 0; i < eids.size(); ++i) {
        if (i > 0)
            line += ' ';
        appendIdentifier(line, eids[i]);
    }
    return line;
}

// The third line has no newline after it, since the parser counts pieces between newlines and a
// fourth, empty one would be refused. Lists without entries still leave their empty line. Digests
// always take 16 digits.
std::string TextureCacheFiles::listFileText(const std::vector<EmojiIdentifier>& eids,
                                            const std::vector<EmojiIdentifier>& missing,
                                            const std::vector<std::uint64_t>& digests) {
    std::string text = listLine(eids) + "\n" + listLine(missing) + "\n";
    for (std::size_t i = 0; i < digests.size(); ++i) {
        if (i > 0)
            text += ' ';
        appendHex(text, digests[i], 16);
    }
    return text;
}

TextureCacheFiles::Parsed TextureCacheFiles::parseListFile(std::string_view text) {
    const auto lines = split(text, '\n');
    if (lines.size() != 3)
        return {std::nullopt,
                "the list file has " + std::to_string(lines.size()) + " lines, not three"};
    ListFile list;
    std::unordered_set<EmojiIdentifier> listed;
    std::unordered_set<EmojiIdentifier> missing;
    for (std::size_t l = 0; l < 2; ++l) {
        if (lines[l].empty())
            continue;
        for (const auto piece : split(lines[l], ' ')) {
            const std::string where = "line " + std::to_string(l + 1);
            if (piece.empty())
                return {std::nullopt, where + " has an empty entry"};
            auto eid = readIdentifier(piece);
            if (!eid)
                return {std::nullopt, where + " holds " + shown(piece) + ", no identifier"};
            auto& seen = l == 0 ? listed : missing;
            // The set gets a copy, as the identifier is still needed for the messages and is moved
            // into the list only at the end.
            if (!seen.insert(*eid).second)
                return {std::nullopt, where + " lists " + eid->description() + " twice"};
            if (l == 1 && !listed.contains(*eid))
                return {std::nullopt,
                        "the missing " + eid->description() + " is not among the identifiers"};
            (l == 0 ? list.eids : list.missing).push_back(std::move(*eid));
        }
    }
    if (!lines[2].empty())
        for (const auto piece : split(lines[2], ' ')) {
            const auto digest = readHex(piece, 16, true);
            if (!digest)
                return {std::nullopt, "line 3 holds " + shown(piece) + ", no digest"};
            list.digests.push_back(*digest);
        }
    return {std::move(list), {}};
}

} // namespace emojis
