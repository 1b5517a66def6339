/*
 * Turns the bytes of a strings file into a map of keys to values. The bytes are first brought to
 * UTF-8, with a leading byte-order mark choosing the decoding, and a recursive-free, single-pass
 * parser then walks that text with one cursor, pos_. Problems in either stage are thrown as
 * Damaged, which StringsTable::parse catches and turns into an empty optional plus a reason. No
 * partial table is returned: entries read before the damage are dropped.
 */
#include "platform/foundation/StringsTable.hpp"

#include "platform/runtime/Unicode.hpp"

#include <string_view>

namespace plat {

namespace {

// Internal exception carrying the reason; StringsTable::parse catches it, so callers see an empty
// optional instead.
struct Damaged {
    std::string reason;
};

std::string utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian) {
    // unitAt reads two bytes at a time, so an even length is what keeps its i + 1 access in range.
    if (bytes.size() % 2 != 0)
        throw Damaged{"odd number of bytes in a UTF-16 file"};
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) -> char16_t {
        return bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                         : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00) {
            // The low half occupies bytes i + 2 and i + 3, so both must exist before unitAt(i + 2)
            // is called.
            if (i + 3 >= bytes.size())
                throw Damaged{"unpaired surrogate in a UTF-16 file"};
            const char16_t low = unitAt(i + 2);
            if (low < 0xDC00 || low >= 0xE000)
                throw Damaged{"unpaired surrogate in a UTF-16 file"};
            // Each half supplies ten bits above 0x10000. For D83D DE00: 0x3D << 10 is 0xF400, plus
            // 0x10000 is 0x1F400, plus 0x200 gives U+1F600.
            out += plat::unicode::fromScalar(0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                             (low - 0xDC00));
            // Skips the low half; the loop's own step covers the high one.
            i += 2;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            throw Damaged{"unpaired surrogate in a UTF-16 file"};
        } else {
            out += plat::unicode::fromScalar(unit);
        }
    }
    return out;
}

bool isUnquotedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

class Parser {
public:
    // Keeps a view, not a copy, so the text must outlive the parser.
    explicit Parser(std::string_view text)
        : text_(text) {}

    StringsTable::Entries parse() {
        StringsTable::Entries entries;
        while (true) {
            // Blanks are skipped before the end test so that trailing spaces or comments do not
            // count as the start of another key.
            skipBlanks();
            if (atEnd())
                break;
            std::string key = token("a key");
            skipBlanks();
            // This short form has to be tested before '=' is demanded; "OK"; stores "OK" under
            // "OK".
            if (peek() == ';') {
                ++pos_;
                entries.insert_or_assign(key, key);
                continue;
            }
            expect('=');
            skipBlanks();
            std::string value = token("a value");
            skipBlanks();
            expect(';');
            entries.insert_or_assign(std::move(key), std::move(value));
        }
        return entries;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' at the end of the text, which matches none of the characters the callers look
    // for, so a truncated entry ends in fail rather than in a read past the end.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    [[noreturn]] void fail(const std::string& what) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i)
            line += text_[i] == '\n';
        throw Damaged{what + " at line " + std::to_string(line)};
    }

    void expect(char c) {
        if (peek() != c)
            fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    void skipBlanks() {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const auto end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos)
                    fail("unterminated comment");
                pos_ = end + 2;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                const auto end = text_.find('\n', pos_);
                // A line comment may be the last thing in the text without a line break after it.
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                break;
            }
        }
    }

    // Reads one key or value at the cursor. The argument is only used to word the error, and a
    // quoted text may be empty while an unquoted one may not.
    std::string token(const char* what) {
        if (peek() == '"')
            return quoted();
        const std::size_t start = pos_;
        while (!atEnd() && isUnquotedCharacter(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            fail(std::string("expected ") + what);
        return std::string(text_.substr(start, pos_ - start));
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four digits and moves past them only once all are valid, so an error is
    // reported at the line of the escape. "00e9" gives 0xE9.
    char16_t fourHexDigits() {
        if (pos_ + 4 > text_.size())
            fail("incomplete \\U escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(text_[pos_ + i]);
            if (digit < 0)
                fail("bad \\U escape");
            value = value * 16 + static_cast<unsigned>(digit);
        }
        pos_ += 4;
        return static_cast<char16_t>(value);
    }

    // Called with the cursor on the opening quote; returns with it just past the closing one. Line
    // breaks inside the quotes are kept as part of the text.
    std::string quoted() {
        ++pos_; // opening quote
        std::string out;
        while (true) {
            if (atEnd())
                fail("unterminated text");
            const char c = text_[pos_++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash may be the last character, so the end is tested again before the escaped
            // character is read.
            if (atEnd())
                fail("unterminated text");
            const char e = text_[pos_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                const char16_t unit = fourHexDigits();
                if (unit >= 0xD800 && unit < 0xDC00) {
                    if (text_.compare(pos_, 2, "\\U") != 0 && text_.compare(pos_, 2, "\\u") != 0)
                        fail("unpaired surrogate escape");
                    pos_ += 2;
                    const char16_t low = fourHexDigits();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("unpaired surrogate escape");
                    out += plat::unicode::fromScalar(0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                                     (low - 0xDC00));
                } else if (unit >= 0xDC00 && unit < 0xE000) {
                    fail("unpaired surrogate escape");
                } else {
                    out += plat::unicode::fromScalar(unit);
                }
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned value = static_cast<unsigned>(e - '0');
                    // The first digit is already consumed, so at most two more are taken: \101 is
                    // 1*64 + 0*8 + 1 = 65, "A", and in \1019 the 9 stays ordinary text.
                    for (int i = 0; i < 2 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7';
                         ++i)
                        value = value * 8 + static_cast<unsigned>(text_[pos_++] - '0');
                    // The octal number is a code point, not a raw byte: \351 is U+00E9 and takes
                    // two bytes in UTF-8.
                    out += plat::unicode::fromScalar(value);
                } else {
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<StringsTable::Entries> StringsTable::parse(std::span<const std::uint8_t> bytes,
                                                         std::string* error) {
    try {
        std::string text;
        // The byte-order mark is cut off before decoding, as the parser would otherwise meet it as
        // an unexpected character in front of the first key.
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            text = utf16ToUtf8(bytes.subspan(2), false);
        } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            text = utf16ToUtf8(bytes.subspan(2), true);
        } else {
            std::size_t skip = 0;
            if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
                skip = 3;
            text.assign(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
            // Only this branch needs the check, because the UTF-16 branches build their text from
            // decoded characters.
            if (!plat::unicode::isValidUtf8(text))
                throw Damaged{"the file is neither UTF-8 nor UTF-16 with a byte-order mark"};
        }
        return Parser(text).parse();
    } catch (const Damaged& damaged) {
        // The reason is optional for the caller, and the string is left untouched on success.
        if (error)
            *error = damaged.reason;
        return std::nullopt;
    }
}

} // namespace plat
