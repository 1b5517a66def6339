#include "platform/foundation/DataDetector.hpp"

#include "platform/runtime/Fatal.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <climits>

namespace plat {

namespace {

bool isAsciiAlpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char32_t c) {
    return isAsciiAlpha(c) || isAsciiDigit(c);
}
bool isHexDigit(char c) {
    return isAsciiDigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
}
bool isOneOf(char32_t c, std::string_view set) {
    // The bound is tested before the cast to char: without it U+012E would be cut to 0x2E and pass
    // for ".".
    return c < 0x80 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Letters, marks and digits of any script, and "_": a link may not start or end next to one.
bool isWordCharacter(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c) || c == '_';
    // ICU gives the general category as a single bit, so one AND covers the letter, mark and
    // number categories together.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) !=
           0;
}
bool isLinkCharacter(char32_t c) {
    if (c < 0x80)
        return isAsciiAlnum(c) || isOneOf(c, "-._~:/?#@!$&'()*+,;=%");
    return isWordCharacter(c);
}
bool isHostCharacter(char c) {
    return isAsciiAlnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}
bool isUserCharacter(char c) {
    return isAsciiAlnum(static_cast<unsigned char>(c)) ||
           isOneOf(static_cast<unsigned char>(c), "-._~!$&'()*+,;=:%");
}
bool isLocalPartCharacter(char c) {
    return isAsciiAlnum(static_cast<unsigned char>(c)) ||
           isOneOf(static_cast<unsigned char>(c), "._%+-");
}

// What a URL may hold as it is; everything else is percent-encoded, and so is every "#" after
// the first and every "%" that does not begin an escape.
std::string urlText(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    bool inFragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        bool keep = false;
        if (c == '%') {
            // An escape needs two more bytes in the text: "%41" is kept, while the "%" of "100%"
            // or "%4" becomes "%25".
            keep = i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        } else if (c == '#') {
            keep = !inFragment;
            inFragment = true;
        } else {
            keep = isAsciiAlnum(c) || isOneOf(c, "-._~!$&'()*+,;=:@/?");
        }
        if (keep) {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte, high half first, so a character outside ASCII gives one escape
            // for each UTF-8 byte: "é" (C3 A9) becomes "%C3%A9".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// What a matcher hands back: the offset just past the link, and the URL before percent-encoding.
// The URL may hold a scheme that the text does not, so its length need not equal that of the
// range.
struct Found {
    std::size_t end;
    std::string url;
};

class LinkScanner {
public:
    explicit LinkScanner(std::string_view text)
        : text_(text)
        , bytes_(reinterpret_cast<const std::uint8_t*>(text.data()))
        , size_(text.size()) {
        // The ICU macros below index with int32_t, so every offset into the text has to fit one.
        precondition(text.size() <= static_cast<std::size_t>(INT32_MAX), "text too long");
    }

    std::vector<DataDetectorResult> results() const {
        std::vector<DataDetectorResult> out;
        std::size_t i = 0;
        while (i < size_) {
            auto found = webAddress(i);
            if (!found)
                found = emailAddress(i);
            if (!found)
                found = wwwAddress(i);
            if (!found) {
                // Stepping by a code point keeps i off the middle of a character. U8_NEXT moves at
                // least one byte even on malformed input, so the loop ends.
                std::size_t next = i;
                codePointAt(i, next);
                i = next;
                continue;
            }
            DataDetectorResult result;
            result.resultType = NSDataDetector::link;
            result.range = nsRange(StringRange{i, found->end}, text_);
            result.url = URL::fromString(urlText(found->url));
            out.push_back(std::move(result));
            i = found->end;
        }
        return out;
    }

private:
    // Byte offsets of a parsed "user@host:port". The host is [hostStart, hostEnd), without user or
    // port; end equals hostEnd when there is no port.
    struct Authority {
        std::size_t hostStart;
        std::size_t hostEnd;
        std::size_t labels;
        std::size_t end; // after the port
    };

    char32_t codePointAt(std::size_t i, std::size_t& next) const {
        auto j = static_cast<std::int32_t>(i);
        UChar32 c = 0;
        U8_NEXT(bytes_, j, static_cast<std::int32_t>(size_), c);
        next = static_cast<std::size_t>(j);
        // ICU reports malformed bytes as a negative value. U+FFFD is a symbol, not a letter, mark
        // or digit, so broken bytes end a link like any other symbol.
        return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
    }
    char32_t codePointAt(std::size_t i) const {
        std::size_t next = 0;
        return codePointAt(i, next);
    }
    // 0 at the start of the text.
    char32_t codePointBefore(std::size_t i) const {
        if (i == 0)
            return 0;
        auto j = static_cast<std::int32_t>(i);
        UChar32 c = 0;
        U8_PREV(bytes_, 0, j, c);
        return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
    }
    // Reading past the end gives '\0', which equals none of the characters the callers look for,
    // so they can peek ahead without a bounds check of their own.
    char at(std::size_t i) const { return i < size_ ? text_[i] : '\0'; }

    bool startsWithNoCase(std::size_t i, std::string_view lowerPrefix) const {
        // The subtraction is unsigned, so i must not exceed size_.
        if (size_ - i < lowerPrefix.size())
            return false;
        for (std::size_t k = 0; k < lowerPrefix.size(); ++k) {
            char c = text_[i + k];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != lowerPrefix[k])
                return false;
        }
        return true;
    }

    // Labels of a host [start, end): the number of them, or 0 when one is empty.
    std::size_t labelCount(std::size_t start, std::size_t end) const {
        if (start == end)
            return 0;
        // Each dot closes one label and opens the next: "a.b" gives 2. In "a..b" the second dot
        // sits at labelStart, and in "a." labelStart reaches end; both give 0.
        std::size_t labels = 1;
        std::size_t labelStart = start;
        for (std::size_t k = start; k < end; ++k) {
            if (text_[k] != '.')
                continue;
            if (k == labelStart)
                return 0;
            ++labels;
            labelStart = k + 1;
        }
        return labelStart == end ? 0 : labels;
    }

    std::optional<Authority> authority(std::size_t start, bool allowUser) const {
        std::size_t hostStart = start;
        if (allowUser) {
            // The user run also accepts host characters and ":", so it often swallows the host
            // itself. It counts as a user part only when it stops at "@"; otherwise the host is
            // read again from start.
            std::size_t j = start;
            while (j < size_ && isUserCharacter(text_[j]))
                ++j;
            if (j > start && at(j) == '@')
                hostStart = j + 1;
        }
        std::size_t hostEnd = hostStart;
        while (hostEnd < size_ && isHostCharacter(text_[hostEnd]))
            ++hostEnd;
        std::size_t end = hostEnd;
        if (at(end) == ':' && isAsciiDigit(static_cast<unsigned char>(at(end + 1)))) {
            ++end;
            while (isAsciiDigit(static_cast<unsigned char>(at(end))))
                ++end;
        }
        // A host that runs into another letter is not a host we can give.
        if (end < size_ && isWordCharacter(codePointAt(end)))
            return std::nullopt;
        // With neither port nor path behind the host, dots at its end close the sentence:
        // "example.com." gives "example.com". When something does follow, they stay and labelCount
        // refuses the empty last label.
        if (end == hostEnd && !continuesAfterHost(end)) {
            while (hostEnd > hostStart && text_[hostEnd - 1] == '.')
                --hostEnd;
            end = hostEnd;
        }
        const std::size_t labels = labelCount(hostStart, hostEnd);
        if (labels == 0)
            return std::nullopt;
        return Authority{hostStart, hostEnd, labels, end};
    }

    bool continuesAfterHost(std::size_t i) const {
        const char c = at(i);
        return c == '/' || c == '?' || c == '#';
    }

    // The end of the path, query and fragment after the authority, without the punctuation
    // that closes the sentence around the link.
    std::size_t linkEnd(std::size_t start, std::size_t authorityEnd) const {
        if (!continuesAfterHost(authorityEnd))
            return authorityEnd;
        std::size_t end = authorityEnd;
        while (end < size_) {
            std::size_t next = end;
            if (!isLinkCharacter(codePointAt(end, next)))
                break;
            end = next;
        }
        while (end > authorityEnd) {
            const char c = text_[end - 1];
            if (isOneOf(static_cast<unsigned char>(c), ".,!?;:'")) {
                --end;
            } else if (c == ')' && !closesOnlyWhatItOpened(start, end)) {
                --end;
            } else {
                break;
            }
        }
        return end;
    }

    // True when [start, end), which ends in ")", holds as many "(" as ")" or more.
    bool closesOnlyWhatItOpened(std::size_t start, std::size_t end) const {
        std::ptrdiff_t balance = 0;
        for (std::size_t k = start; k < end; ++k)
            balance += text_[k] == '(' ? 1 : text_[k] == ')' ? -1 : 0;
        return balance >= 0;
    }

    std::optional<Found> webAddress(std::size_t i) const {
        std::size_t schemeLength = 0;
        if (startsWithNoCase(i, "https://"))
            schemeLength = 8;
        else if (startsWithNoCase(i, "http://"))
            schemeLength = 7;
        else
            return std::nullopt;
        if (isWordCharacter(codePointBefore(i)))
            return std::nullopt;
        const auto host = authority(i + schemeLength, true);
        if (!host)
            return std::nullopt;
        const std::size_t end = linkEnd(i, host->end);
        return Found{end, std::string(text_.substr(i, end - i))};
    }

    std::optional<Found> wwwAddress(std::size_t i) const {
        if (!startsWithNoCase(i, "www."))
            return std::nullopt;
        const char32_t before = codePointBefore(i);
        if (isWordCharacter(before) || isOneOf(before, ".-@/"))
            return std::nullopt;
        const auto host = authority(i, false);
        if (!host || host->labels < 3)
            return std::nullopt;
        const std::size_t end = linkEnd(i, host->end);
        return Found{end, "http://" + std::string(text_.substr(i, end - i))};
    }

    std::optional<Found> emailAddress(std::size_t i) const {
        const char32_t before = codePointBefore(i);
        if (isWordCharacter(before) || isOneOf(before, "._%+-"))
            return std::nullopt;
        std::size_t local = i;
        // The prefix is skipped here but stays in the range, which starts at i. The URL gets a
        // fresh lower-case "mailto:", so the prefix is not doubled.
        if (startsWithNoCase(i, "mailto:"))
            local += 7;
        std::size_t sign = local;
        while (sign < size_ && isLocalPartCharacter(text_[sign]))
            ++sign;
        if (sign == local || at(sign) != '@' || text_[local] == '.' || text_[sign - 1] == '.')
            return std::nullopt;
        const std::size_t domainStart = sign + 1;
        std::size_t domainEnd = domainStart;
        while (domainEnd < size_ && isHostCharacter(text_[domainEnd]))
            ++domainEnd;
        if (domainEnd < size_ && isWordCharacter(codePointAt(domainEnd)))
            return std::nullopt;
        while (domainEnd > domainStart && text_[domainEnd - 1] == '.')
            --domainEnd;
        if (labelCount(domainStart, domainEnd) < 2)
            return std::nullopt;
        // The top-level domain: two letters or more.
        std::size_t topStart = domainEnd;
        // At least two labels means there is a dot in the domain, so this walk stops before it
        // reaches domainStart.
        while (text_[topStart - 1] != '.')
            --topStart;
        if (domainEnd - topStart < 2)
            return std::nullopt;
        for (std::size_t k = topStart; k < domainEnd; ++k)
            if (!isAsciiAlpha(static_cast<unsigned char>(text_[k])))
                return std::nullopt;
        return Found{domainEnd, "mailto:" + std::string(text_.substr(local, domainEnd - local))};
    }

    // Both members point into the caller's text, which must outlive the scanner; bytes_ is the
    // same memory as unsigned bytes, the form the ICU macros read.
    std::string_view text_;
    const std::uint8_t* bytes_;
    std::size_t size_;
};

} // namespace

// Refuses 0 and any bit other than link, so the scanner needs no check of the type.
std::shared_ptr<const NSDataDetector> NSDataDetector::make(std::uint64_t checkingTypes) {
    if (checkingTypes == 0 || (checkingTypes & ~static_cast<std::uint64_t>(link)) != 0)
        throw DataDetectorError("unsupported checking types");
    return std::shared_ptr<const NSDataDetector>(new NSDataDetector(checkingTypes));
}

std::vector<DataDetectorResult> NSDataDetector::matches(std::string_view text) const {
    // A new scanner for each call leaves no scan state in the detector.
    return LinkScanner(text).results();
}

} // namespace plat
