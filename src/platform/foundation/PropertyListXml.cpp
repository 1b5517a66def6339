/*
 * Reads and writes the XML form of property lists. Reader checks the encoding, skips the prologue
 * and then builds the value while one offset moves forward through the text, with open arrays and
 * dictionaries kept on an explicit stack. Writer walks a value recursively and appends to one
 * string. Both hold to the same nesting limit and the same range of dates. Damage ends in an
 * exception, while integers and dates out of range are logged and replaced by the nearest value
 * that fits.
 */
#include "platform/foundation/PropertyListXml.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace plat::property_list {

using Error = PropertyListSerialization::Error;
using Value = PropertyListValue;

const Logger& propertyListLog() {
    static const Logger logger("floxwyn.platform", "PropertyList");
    return logger;
}

namespace {

// The dates an XML file can write in its four-digit years: 0001-01-01T00:00:00Z up to the
// last second of 9999.
constexpr double earliestDate = -63113904000.0;
constexpr double latestDate = 252423993599.0;
constexpr auto referenceDateInUnixTime =
    static_cast<std::int64_t>(timeIntervalBetween1970AndReferenceDate);

// What a message quotes of a file's text.
constexpr std::size_t quotedLimit = 40;

// Expects a time already brought into range, so that the year fits its four digits. Rounding goes
// down, not toward zero: -0.5 becomes second -1 and is written as 2000-12-31T23:59:59Z, where a
// plain cast would give 2001-01-01T00:00:00Z.
std::string dateText(double time) {
    const auto seconds = static_cast<std::time_t>(std::floor(time)) + referenceDateInUnixTime;
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[80]; // room for any int the parts may hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

template <class Number>
std::string numberText(Number value) {
    char buffer[64];
    // to_chars ignores the locale and gives a double the shortest digits that read back as the
    // same value. It writes no terminator, hence the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || u >= 0x80;
}

// The first character the XML form cannot hold: XML 1.0 has no way to write the control
// characters other than tab, line feed and carriage return (U+0000 among them), nor U+FFFE and
// U+FFFF.
std::optional<char32_t> characterXmlCannotHold(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // 0xEF starts the sequences of U+F000 to U+FFFF, so it is the one high byte that needs a
        // closer look; everything else from 0x20 up passes at once.
        if (c >= 0x20 && c != 0xEF)
            continue;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return c;
        // The mask matches both BE and BF as last byte: for EF BF BF the result is 0xFFFE + (0xBF
        // - 0xBE) = U+FFFF. A sequence cut off by the end of the text is not reported here.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            // EF BF BE and EF BF BF are U+FFFE and U+FFFF.
            return static_cast<char32_t>(0xFFFE + (static_cast<unsigned char>(text[i + 2]) - 0xBE));
    }
    return std::nullopt;
}

// MARK: - Reading

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    // The encoding checks come before parsing, so the later steps can work byte by byte: in UTF-8
    // no byte of a multi-byte character equals an ASCII delimiter such as '<'. After them come the
    // prologue, one value with or without a plist element around it, and then nothing but space,
    // comments and processing instructions.
    Value read() {
        if (startsWith("\xEF\xBB\xBF"))
            at_ = 3;
        skipSpace();
        if (atEnd() || text_[at_] != '<')
            throw Error("The data is not a property list.");
        const std::size_t firstNonAscii = static_cast<std::size_t>(
            std::find_if(text_.begin(), text_.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
            text_.begin());
        if (!unicode::isValidUtf8(text_.substr(firstNonAscii)))
            throw Error("The XML property list is not UTF-8.");
        if (text_.find('\0') != std::string_view::npos)
            fail("a NUL character");
        // The character after these five is tested too, so that an instruction such as
        // xml-stylesheet is left to skipMisc().
        if (startsWith("<?xml") && at_ + 5 < text_.size() &&
            (isXmlSpace(text_[at_ + 5]) || text_[at_ + 5] == '?'))
            readDeclaration();
        while (true) {
            skipMisc();
            if (!startsWith("<!DOCTYPE"))
                break;
            skipDoctype();
        }
        expectStartTag("an end tag before the value");
        Value root;
        const Tag tag = readStartTag();
        if (tag.name == "plist") {
            if (tag.empty)
                fail("an empty <plist>");
            skipMisc();
            expectStartTag("an empty <plist>");
            root = readValue(readStartTag());
            skipMisc();
            if (!startsWith("</"))
                fail("more than one value in <plist>");
            readEndTag("plist");
        } else {
            root = readValue(tag);
        }
        skipMisc();
        if (!atEnd())
            fail("text after the end of the property list");
        return root;
    }

private:
    struct Tag {
        std::string_view name;
        bool empty = false; // <name/>
    };
    // An array or dictionary whose end tag has not come yet. Just one of items and entries is
    // filled, depending on isDictionary.
    struct Container {
        bool isDictionary = false;
        Value::Array items;
        Value::Dictionary entries;
        // Set from a key element until its value arrives; a dictionary may not end, nor take
        // another key, while it is set.
        std::optional<std::string> key;
    };

    [[noreturn]] void fail(const std::string& what) const {
        // Lines are counted when an error occurs, so normal reading keeps no count. The number
        // refers to wherever at_ stands at that moment.
        std::size_t line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i)
            line += text_[i] == '\n';
        throw Error("The XML property list is damaged at line " + std::to_string(line) + ": " +
                    what + ".");
    }

    [[noreturn]] void malformed(std::string_view element, std::string_view text,
                                std::string_view wanted) const {
        fail("the <" + std::string(element) + "> \"" + loggableValue(trimmed(text), quotedLimit) +
             "\" is no " + std::string(wanted));
    }

    bool atEnd() const { return at_ >= text_.size(); }
    bool startsWith(std::string_view s) const {
        return at_ <= text_.size() && text_.substr(at_).starts_with(s);
    }

    void skipSpace() {
        while (!atEnd() && isXmlSpace(text_[at_]))
            ++at_;
    }

    void skipPast(std::string_view end, const char* what) {
        // On failure at_ is still where the search began, so the error names the line on which the
        // unclosed construct starts.
        const std::size_t found = text_.find(end, at_);
        if (found == std::string_view::npos)
            fail(std::string("the file ends inside ") + what);
        at_ = found + end.size();
    }

    // A comment or a processing instruction, when one starts here.
    bool skipMarkup() {
        if (startsWith("<!--")) {
            // Moving past the opening first keeps its dashes from counting as part of the end, so
            // a '>' directly after them does not close the comment.
            at_ += 4;
            skipPast("-->", "a comment");
            return true;
        }
        if (startsWith("<?")) {
            at_ += 2;
            skipPast("?>", "a processing instruction");
            return true;
        }
        return false;
    }

    void skipMisc() {
        // Space is skipped before each look for markup, so on return at_ is at the end or at a
        // character that starts neither.
        do
            skipSpace();
        while (skipMarkup());
    }

    // Leaves at_ on the '<' that readStartTag() relies on. Other markup, such as a CDATA section,
    // gets past these tests and fails there, having no name.
    void expectStartTag(const char* beforeAnEndTag) {
        if (atEnd())
            fail("the file ends before its value");
        if (text_[at_] != '<')
            fail("text outside the values");
        if (startsWith("</"))
            fail(beforeAnEndTag);
    }

    // Only UTF-8 is read; a file declared in another encoding is read when all of it is ASCII,
    // which reads alike in any of them.
    void readDeclaration() {
        const std::size_t start = at_;
        skipPast("?>", "the XML declaration");
        const std::string_view declaration = text_.substr(start, at_ - start);
        const std::size_t key = declaration.find("encoding");
        if (key == std::string_view::npos)
            return;
        std::size_t i = key + 8;
        while (i < declaration.size() && (isXmlSpace(declaration[i]) || declaration[i] == '='))
            ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            fail("a malformed XML declaration");
        const std::size_t close = declaration.find(declaration[i], i + 1);
        if (close == std::string_view::npos)
            fail("a malformed XML declaration");
        const std::string name = asciiLowercased(declaration.substr(i + 1, close - i - 1));
        if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii")
            return;
        // The bytes are valid UTF-8 by now, but another declared encoding would give them other
        // characters, so a single one from 0x80 up is refused. A file declared as ISO-8859-1 with
        // ASCII content passes.
        for (const char c : text_)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw Error("The XML property list is in the encoding \"" +
                            loggableValue(name, quotedLimit) + "\"; only UTF-8 is read.");
    }

    // The document type and its internal subset are skipped; an entity declared there is not
    // read, so a reference to it is refused.
    void skipDoctype() {
        at_ += 9;
        // Depth of square brackets. An entity declared in the subset ends with a '>' at depth 1,
        // which is passed over; the '>' after the closing bracket is met at depth 0 and ends the
        // type. Quoted strings are jumped over whole, so brackets inside them do not count.
        int subset = 0;
        while (!atEnd()) {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                const std::size_t close = text_.find(c, at_ + 1);
                if (close == std::string_view::npos)
                    break;
                at_ = close + 1;
            } else if (subset > 0 && startsWith("<!--")) {
                // A comment may hold a lone apostrophe, which would otherwise be taken for an
                // opening quote.
                skipMarkup();
            } else {
                ++at_;
                if (c == '[')
                    ++subset;
                else if (c == ']')
                    --subset;
                else if (c == '>' && subset <= 0)
                    return;
            }
        }
        fail("the file ends inside the document type");
    }

    Tag readStartTag() {
        ++at_; // '<'
        const std::size_t start = at_;
        while (!atEnd() && isNameCharacter(text_[at_]))
            ++at_;
        if (at_ == start)
            fail("a malformed tag");
        Tag tag{text_.substr(start, at_ - start)};
        const auto element = [&tag] { return "<" + loggableValue(tag.name, quotedLimit) + ">"; };
        while (true) {
            // Compared with the start of the attribute's name below: equal positions mean no space
            // in between, so a="1"b="2" is refused.
            const std::size_t before = at_;
            skipSpace();
            if (atEnd())
                fail("the file ends inside the tag " + element());
            if (text_[at_] == '>') {
                ++at_;
                return tag;
            }
            if (startsWith("/>")) {
                at_ += 2;
                tag.empty = true;
                return tag;
            }
            // An attribute, ignored: name="value" or name='value'.
            const std::size_t name = at_;
            while (!atEnd() && isNameCharacter(text_[at_]))
                ++at_;
            if (at_ == name || before == name)
                fail("a malformed tag " + element());
            skipSpace();
            if (atEnd() || text_[at_] != '=')
                fail("a malformed attribute in " + element());
            ++at_;
            skipSpace();
            if (atEnd() || (text_[at_] != '"' && text_[at_] != '\''))
                fail("a malformed attribute in " + element());
            const std::size_t close = text_.find(text_[at_], at_ + 1);
            if (close == std::string_view::npos)
                fail("the file ends inside the tag " + element());
            at_ = close + 1;
        }
    }

    // Expects at_ on the '<' of an end tag. The name is read as far as name characters go before
    // it is compared, so dictionary does not pass for dict.
    void readEndTag(std::string_view name) {
        at_ += 2; // "</"
        const std::size_t start = at_;
        while (!atEnd() && isNameCharacter(text_[at_]))
            ++at_;
        const std::string_view found = text_.substr(start, at_ - start);
        if (found != name)
            fail("<" + std::string(name) + "> closed by </" + loggableValue(found, quotedLimit) +
                 ">");
        skipSpace();
        if (atEnd() || text_[at_] != '>')
            fail("a malformed tag </" + std::string(name) + ">");
        ++at_;
    }

    // Expects at_ on the ampersand and leaves it after the semicolon. The replacement goes
    // straight to out and is not read again: &amp;lt; gives the four characters &lt; and no '<'.
    void appendReference(std::string& out) {
        const std::size_t end = text_.find(';', at_);
        // The limit keeps a stray ampersand from pairing up with a semicolon far on in the text.
        if (end == std::string_view::npos || end - at_ > 32)
            fail("a lone \"&\" (write it as &amp;)");
        const std::string_view name = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.starts_with('#')) {
            // For &#x41; the name is #x41, the digits are 41 and base 16 gives 65, the letter A.
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t scalar = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                scalar, hex ? 16 : 10);
            // The pointer check refuses trailing junk such as 12z. Surrogates and numbers above
            // 0x10FFFF have no UTF-8 form, and zero is refused just as read() refuses a raw NUL.
            if (digits.empty() || result.ec != std::errc() ||
                result.ptr != digits.data() + digits.size() || scalar == 0 || scalar > 0x10FFFF ||
                (scalar >= 0xD800 && scalar <= 0xDFFF))
                fail("the reference &" + std::string(name) + "; to no character");
            // Control characters other writers let through are read as they are.
            out += unicode::fromScalar(static_cast<char32_t>(scalar));
        } else {
            fail("the unknown entity &" + loggableValue(name, quotedLimit) + ";");
        }
    }

    // An element's text up to its end tag: references replaced, CDATA sections taken as they
    // stand, comments left out, and line ends as XML reads them (a raw CR or CR LF is a LF; a
    // CR is kept when written as &#13;).
    std::string readText(std::string_view element) {
        std::string out;
        // A CR takes a directly following LF with it, so a CR LF b CR c becomes a LF b LF c.
        // References do not pass through here, which is how a CR written as one survives.
        const auto appendLines = [&out](std::string_view run) {
            for (std::size_t cr; (cr = run.find('\r')) != std::string_view::npos;) {
                out.append(run.substr(0, cr)).push_back('\n');
                run.remove_prefix(cr + (cr + 1 < run.size() && run[cr + 1] == '\n' ? 2 : 1));
            }
            out.append(run);
        };
        while (true) {
            if (atEnd())
                fail("the file ends inside <" + std::string(element) + ">");
            const char c = text_[at_];
            if (c == '&') {
                appendReference(out);
            } else if (c != '<') {
                std::size_t end = at_;
                while (end < text_.size() && text_[end] != '<' && text_[end] != '&')
                    ++end;
                appendLines(text_.substr(at_, end - at_));
                at_ = end;
            } else if (startsWith("</")) {
                readEndTag(element);
                return out;
            } else if (startsWith("<![CDATA[")) {
                at_ += 9;
                const std::size_t start = at_;
                skipPast("]]>", "a CDATA section");
                appendLines(text_.substr(start, at_ - 3 - start));
            } else if (!skipMarkup()) {
                fail("an element inside <" + std::string(element) + ">");
            }
        }
    }

    // Takes decimal digits with an optional sign, or hexadecimal digits after 0x without one:
    // -0x10 loses its sign, stays decimal and is refused at the x. Numbers beyond 64 bits are
    // clamped and logged; other text is refused.
    Value integerOf(std::string_view raw) const {
        const std::string_view text = trimmed(raw);
        std::string_view digits = text;
        bool negative = false;
        int base = 10;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        } else if (digits.size() > 2 && digits[0] == '0' &&
                   (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        if (digits.empty())
            malformed("integer", raw, "whole number");
        std::uint64_t magnitude = 0;
        bool beyond = false;
        // Overflow does not end the loop, so a wrong character after it is still refused.
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                malformed("integer", raw, "whole number");
            const auto d = static_cast<std::uint64_t>(digit);
            // Tests magnitude * base + d without computing it. With magnitude 1844674407370955161,
            // a next digit 5 makes the right side the same number, so the largest value still
            // fits; a 6 makes it one less and sets beyond.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / base)
                beyond = true;
            else
                magnitude = magnitude * static_cast<std::uint64_t>(base) + d;
        }
        constexpr std::uint64_t int64Limit = std::uint64_t{1} << 63;
        if (negative && (beyond || magnitude > int64Limit)) {
            propertyListLog().error(
                "The integer %{public}s lies beyond the 64-bit range; it is read as "
                "%{public}s.",
                loggableValue(text), numberText(std::numeric_limits<std::int64_t>::min()));
            return Value(std::numeric_limits<std::int64_t>::min());
        }
        if (beyond) {
            propertyListLog().error(
                "The integer %{public}s lies beyond the 64-bit range; it is read as "
                "%{public}s.",
                loggableValue(text), numberText(std::numeric_limits<std::uint64_t>::max()));
            return Value(std::numeric_limits<std::uint64_t>::max());
        }
        // Subtracting from zero wraps around to the two's complement bits: 5 becomes
        // 0xFFFFFFFFFFFFFFFB, which is -5 as a signed number, and 2^63 stays itself, the least
        // signed value.
        if (negative)
            return Value(Value::Integer{0 - magnitude, false});
        // Marked unsigned just from 2^63 up: 9223372036854775807 still counts as signed, the next
        // number does not.
        return Value(Value::Integer{magnitude, magnitude >= int64Limit});
    }

    Value realOf(std::string_view raw) const {
        std::string_view text = trimmed(raw);
        // from_chars refuses a leading plus, so one is taken off here. It stays when another sign
        // follows, so that +-1 is not read as -1.
        if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
            text.remove_prefix(1);
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || result.ptr != text.data() + text.size() ||
            (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
            malformed("real", raw, "number");
        if (result.ec == std::errc::result_out_of_range) {
            // Too large or too small for a double: infinity or zero, as other readers give.
            const std::size_t exponent = text.find_first_of("eE");
            const std::string_view mantissa = text.substr(0, exponent);
            const bool tooLarge =
                exponent != std::string_view::npos
                    ? text.substr(exponent + 1).find('-') == std::string_view::npos
                    : mantissa.substr(0, mantissa.find('.')).find_first_of("123456789") !=
                          std::string_view::npos;
            value = std::copysign(tooLarge ? INFINITY : 0.0, text[0] == '-' ? -1.0 : 1.0);
        }
        // The XML form does not record whether a real was single or double, so its kind is worked
        // out from the value.
        return Value(Value::Real{value, realKindOfStoredValue(value)});
    }

    // 2001-01-01T00:00:00Z; a year before 1 or after 9999 (a sign or more digits) is read as the
    // nearest end of that range.
    Value dateOf(std::string_view raw) const {
        const std::string_view text = trimmed(raw);
        std::size_t i = 0;
        const auto number = [&](std::size_t digits) {
            int value = 0;
            for (std::size_t k = 0; k < digits; ++k, ++i) {
                if (i >= text.size() || text[i] < '0' || text[i] > '9')
                    malformed("date", raw, "date of the form 2001-01-01T00:00:00Z");
                value = value * 10 + (text[i] - '0');
            }
            return value;
        };
        const auto expect = [&](char c) {
            if (i >= text.size() || text[i] != c)
                malformed("date", raw, "date of the form 2001-01-01T00:00:00Z");
            ++i;
        };
        bool negative = false;
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
            negative = text[0] == '-';
            ++i;
        }
        const std::size_t yearStart = i;
        std::int64_t year = 0; // enough to tell the years 1 to 9999 from the others
        int yearModulo400 = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // No more digits are added from 1,000,000 on, so a year of any length cannot overflow;
            // it stays far out of range.
            if (year < 1'000'000)
                year = year * 10 + (text[i] - '0');
            // Leap years repeat every 400 years, so this remainder is enough to check the day even
            // where year is cut short: 12000-02-29 has remainder 0, a leap year, and passes before
            // the range is applied.
            yearModulo400 = (yearModulo400 * 10 + (text[i] - '0')) % 400;
            ++i;
        }
        if (i - yearStart < 4)
            malformed("date", raw, "date of the form 2001-01-01T00:00:00Z");
        if (negative)
            year = -year;
        expect('-');
        const int month = number(2);
        expect('-');
        const int day = number(2);
        expect('T');
        const int hour = number(2);
        expect(':');
        const int minute = number(2);
        expect(':');
        const int second = number(2);
        expect('Z');
        // Checked before the range, so a malformed date is refused even when its year would be
        // replaced. A leap second written as 60 is refused as well.
        if (i != text.size() || month < 1 || month > 12 || day < 1 ||
            day > static_cast<int>(daysInMonth(yearModulo400, static_cast<unsigned>(month))) ||
            hour > 23 || minute > 59 || second > 59)
            malformed("date", raw, "date of the form 2001-01-01T00:00:00Z");
        if (year < 1 || year > 9999) {
            const double kept = year < 1 ? earliestDate : latestDate;
            propertyListLog().error(
                "The date %{public}s lies outside the years 1 to 9999; it is read as "
                "%{public}s.",
                loggableValue(text), dateText(kept));
            return Value(Date{kept});
        }
        // For 2001-01-02T01:00:00Z the days since 1970 are 11324, and the sum less 978307200 is
        // 86400 + 3600 = 90000.
        const std::int64_t seconds =
            daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
            hour * 3600 + minute * 60 + second - referenceDateInUnixTime;
        return Value(Date{static_cast<double>(seconds)});
    }

    Value dataOf(std::string_view raw) const {
        std::string base64;
        base64.reserve(raw.size());
        for (const char c : raw)
            if (!isXmlSpace(c))
                base64 += c;
        auto data = Data::fromBase64(base64);
        if (!data)
            malformed("data", raw, "Base64 text");
        return Value(std::move(*data));
    }

    Value scalar(const Tag& tag) {
        const std::string_view name = tag.name;
        // The name is checked before the content is read, so an unknown element is reported by
        // name and not for what it contains.
        const bool known = name == "string" || name == "integer" || name == "real" ||
                           name == "date" || name == "data" || name == "true" || name == "false";
        if (!known)
            fail("the unknown element <" + loggableValue(name, quotedLimit) + ">");
        // An empty element counts as empty text: a string becomes empty, while an integer, real or
        // date is refused by its own reader.
        std::string text = tag.empty ? std::string() : readText(name);
        if (name == "string")
            return Value(std::move(text));
        if (name == "integer")
            return integerOf(text);
        if (name == "real")
            return realOf(text);
        if (name == "date")
            return dateOf(text);
        if (name == "data")
            return dataOf(text);
        // Just true and false are left here; one written with a separate end tag is accepted with
        // nothing but space or comments in between.
        if (!trimmed(text).empty())
            fail("text inside <" + std::string(name) + "/>");
        return Value(name == "true");
    }

    void add(Container& container, Value value) const {
        if (!container.isDictionary) {
            container.items.push_back(std::move(value));
            return;
        }
        if (!container.key)
            fail("a value without a <key>");
        // As other readers do, a key given twice keeps its last value.
        container.entries.insert_or_assign(std::move(*container.key), std::move(value));
        // A moved-from optional still counts as set; without the reset the next key element would
        // be refused.
        container.key.reset();
    }

    // The value whose start tag was just read; containers are kept on a stack of our own, so a
    // deep file costs no native stack.
    Value readValue(Tag tag) {
        // The innermost open container is last. For a dict whose key a holds an array of one true:
        // the dict is pushed and its key set, the array is pushed, true is added to it, the
        // array's end tag pops it and adds it to the dict under a, and the dict's end tag pops
        // that and returns it.
        std::vector<Container> open;
        while (true) {
            std::optional<Value> value;
            if (tag.name == "array" || tag.name == "dict") {
                const bool isDictionary = tag.name == "dict";
                // <array/> counts as <array></array> does.
                if (open.size() >= PropertyListSerialization::maximumDepth)
                    throw Error("The property list is nested too deeply.");
                if (tag.empty)
                    value = isDictionary ? Value(Value::Dictionary{}) : Value(Value::Array{});
                else
                    open.push_back(Container{isDictionary, {}, {}, std::nullopt});
            } else if (tag.name == "key") {
                if (open.empty() || !open.back().isDictionary)
                    fail("a <key> outside a <dict>");
                if (open.back().key)
                    fail("a <key> without a value");
                // A key element without text sets an empty key, which differs from having none.
                open.back().key = tag.empty ? std::string() : readText("key");
            } else {
                value = scalar(tag);
            }
            if (value) {
                if (open.empty())
                    return std::move(*value);
                add(open.back(), std::move(*value));
            }
            // Close what ends here, up to the next start tag.
            while (true) {
                // open is not empty here: a finished value with nothing open has been returned
                // above, and a key needs an open dictionary.
                skipMisc();
                if (atEnd())
                    fail("the file ends inside <" +
                         std::string(open.back().isDictionary ? "dict" : "array") + ">");
                if (text_[at_] != '<')
                    fail("text between values");
                if (!startsWith("</"))
                    break;
                // Taken off the stack before it is added, so that open.back() below is the parent.
                Container done = std::move(open.back());
                open.pop_back();
                readEndTag(done.isDictionary ? "dict" : "array");
                if (done.key)
                    fail("a <key> without a value");
                Value finished = done.isDictionary ? Value(std::move(done.entries))
                                                   : Value(std::move(done.items));
                if (open.empty())
                    return finished;
                add(open.back(), std::move(finished));
            }
            tag = readStartTag();
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// MARK: - Writing

class Writer {
public:
    std::string write(const Value& value) {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n";
        writeValue(value, 0);
        out_ += "\n</plist>\n";
        return std::move(out_);
    }

private:
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

    // One pass over the text, which may be long: escaping, the characters XML cannot hold,
    // and whether anything but ASCII needs a look as UTF-8.
    void writeText(std::string_view text) {
        bool ascii = true;
        // Start of the run not yet copied. For a<b the run a is copied at the '<', its escape
        // follows, and the rest from index 2 is appended after the loop.
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c > '>') {
                ascii = ascii && c < 0x80;
                if (c == 0xEF)
                    refuseWhatXmlCannotHold(text.substr(i, 3));
                continue;
            }
            // A raw CR would be read as a line feed.
            const char* escaped = c == '&'    ? "&amp;"
                                  : c == '<'  ? "&lt;"
                                  : c == '>'  ? "&gt;"
                                  : c == '\r' ? "&#13;"
                                              : nullptr;
            if (!escaped) {
                if (c < 0x20)
                    refuseWhatXmlCannotHold(text.substr(i, 1));
                continue;
            }
            out_.append(text, start, i - start);
            out_ += escaped;
            start = i + 1;
        }
        // Checked once for the whole text, and just when a byte from 0x80 up was met. Earlier runs
        // may already be in out_ by then, but the exception discards them with the writer.
        if (!ascii && !unicode::isValidUtf8(text))
            throw Error("The property list has a text that is not UTF-8.");
        out_.append(text, start);
    }

    static void refuseWhatXmlCannotHold(std::string_view character) {
        const auto c = characterXmlCannotHold(character);
        if (!c)
            return;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
        throw Error(std::string("The XML form cannot hold a text with the character ") + code +
                    "; the binary form can.");
    }

    static std::string realText(double value) {
        // Zero is handled apart because to_chars would give 0 or -0 without a point; signbit() is
        // needed since -0.0 compares equal to 0.
        if (value == 0)
            return std::signbit(value) ? "-0.0" : "0.0";
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value < 0 ? "-infinity" : "+infinity";
        return numberText(value);
    }

    // `containers` counts the arrays and dictionaries the value lies in.
    void writeValue(const Value& value, int containers) {
        // The value gets its own indentation but no line end, which is left to the caller.
        // Recursion goes one level per container, so the limit checked below also bounds the
        // native stack.
        const int depth = containers;
        indent(depth);
        switch (value.kind()) {
        case Value::Kind::boolean:
            out_ += *value.booleanValue() ? "<true/>" : "<false/>";
            return;
        case Value::Kind::integer: {
            const auto integer = *value.integer();
            out_ += "<integer>";
            // bits holds a signed number in two's complement, so it is cast back before printing;
            // otherwise -1 would come out as 18446744073709551615.
            out_ += integer.isUnsigned ? numberText(integer.bits)
                                       : numberText(static_cast<std::int64_t>(integer.bits));
            out_ += "</integer>";
            return;
        }
        case Value::Kind::real:
            out_ += "<real>" + realText(value.real()->value) + "</real>";
            return;
        case Value::Kind::string:
            out_ += "<string>";
            writeText(*value.string());
            out_ += "</string>";
            return;
        case Value::Kind::data: {
            // Lines as wide as they have room for beside their tabs.
            const std::string base64 = value.data()->base64EncodedString();
            // A tab counts as 8 columns: depth 0 gives 76, depth 1 gives 68, depth 5 gives 36, and
            // from depth 6 on the width stays 32. These are multiples of 4, so a full line holds
            // whole Base64 groups.
            const std::size_t width = static_cast<std::size_t>(std::max(76 - 8 * depth, 32));
            out_ += "<data>\n";
            for (std::size_t at = 0; at < base64.size(); at += width) {
                indent(depth);
                out_.append(base64, at, width);
                out_ += '\n';
            }
            indent(depth);
            out_ += "</data>";
            return;
        }
        case Value::Kind::date:
            // Out-of-range times are replaced first, so dateText() gets a year of four digits; the
            // fraction of a second is lost.
            out_ +=
                "<date>" +
                dateText(withinDateRange(value.date()->timeIntervalSinceReferenceDate, "written")) +
                "</date>";
            return;
        case Value::Kind::array:
        case Value::Kind::dictionary:
            break;
        }
        // The container itself counts, even when empty, just as in readValue(), so a list written
        // here is not refused for its depth when read.
        if (containers + 1 > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        if (const auto* array = value.array()) {
            if (array->empty()) {
                out_ += "<array/>";
                return;
            }
            out_ += "<array>\n";
            for (const auto& item : *array) {
                writeValue(item, containers + 1);
                out_ += '\n';
            }
            indent(depth);
            out_ += "</array>";
            return;
        }
        const auto& dictionary = *value.dictionary();
        if (dictionary.empty()) {
            out_ += "<dict/>";
            return;
        }
        out_ += "<dict>\n";
        for (const auto& [key, item] : dictionary) {
            indent(depth + 1);
            out_ += "<key>";
            writeText(key);
            out_ += "</key>\n";
            writeValue(item, containers + 1);
            out_ += '\n';
        }
        indent(depth);
        out_ += "</dict>";
    }

    std::string out_;
};

} // namespace

PropertyListValue readXml(std::string_view text) {
    return Reader(text).read();
}

std::string writeXml(const PropertyListValue& value) {
    return Writer().write(value);
}

// Looks at characters alone; whether the text is valid UTF-8 is not tested here, though writeXml()
// requires it.
bool xmlCanHoldText(std::string_view text) {
    return !characterXmlCannotHold(text);
}

double withinDateRange(double time, const char* action) {
    // NaN fails both comparisons below and would otherwise be replaced by latestDate.
    if (std::isnan(time))
        throw Error("The property list has a date that is not a number.");
    // The upper bound is exclusive and one second later, so 252423993599.5 is kept and dateText()
    // writes it as 9999-12-31T23:59:59Z.
    if (time >= earliestDate && time < latestDate + 1)
        return time;
    // Infinities end up here too: minus infinity gives the earliest date, plus infinity the
    // latest.
    const double kept = time < earliestDate ? earliestDate : latestDate;
    propertyListLog().error("A date %{public}s s from 2001-01-01 lies outside the years 1 to "
                            "9999; it is %{public}s as %{public}s.",
                            numberText(time), action, dateText(kept));
    return kept;
}

} // namespace plat::property_list
