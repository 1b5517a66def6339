/*
 * Builds and combines sets of Unicode scalars. Additions gather ranges in a copy of ranges_ and
 * pass them through normalized(), which restores the sorted, merged form that contains(),
 * inverted() and comparison rely on. Intersection and subtraction have no loops of their own; they
 * come from union and inversion. The named sets are read from ICU patterns or put together by
 * urlSet() on first use and then kept.
 */
#include "platform/foundation/CharacterSet.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include <unicode/uset.h>
#include <unicode/utf8.h>

namespace plat {
namespace {

// An ICU failure gives an empty set. ICU hands out inclusive ranges, as Range expects, so no ends
// need shifting. Each insertRange() sorts again, a cost paid once per named set.
CharacterSet fromIcuPattern(std::string_view pattern) {
    std::u16string pattern16(pattern.begin(), pattern.end()); // patterns are ASCII
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> set(
        uset_openPattern(pattern16.data(), static_cast<int32_t>(pattern16.size()), &status),
        &uset_close);
    CharacterSet result;
    if (U_FAILURE(status) || !set)
        return result;
    const int32_t count = uset_getItemCount(set.get());
    for (int32_t i = 0; i < count; ++i) {
        UChar32 start = 0, end = 0;
        status = U_ZERO_ERROR;
        // Items with string content (length > 0) are not scalars; patterns here have none.
        if (uset_getItem(set.get(), i, &start, &end, nullptr, 0, &status) == 0 && U_SUCCESS(status))
            result.insertRange(static_cast<char32_t>(start), static_cast<char32_t>(end));
    }
    return result;
}

CharacterSet urlSet(std::string_view extra) {
    CharacterSet set = CharacterSet::fromRange(U'a', U'z');
    set.insertRange(U'A', U'Z');
    set.insertRange(U'0', U'9');
    set.insertCharactersIn("-._~"); // unreserved
    set.insertCharactersIn(extra);
    return set;
}

} // namespace

CharacterSet::CharacterSet(std::vector<Range> ranges)
    : ranges_(std::move(ranges)) {}

CharacterSet CharacterSet::normalized(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> merged;
    for (const auto& r : ranges) {
        // Adding 1 also joins neighbours: a-c and d-f become a-f. It cannot overflow, as no range
        // ends above maxScalar. The max keeps the longer end when one range lies inside another,
        // as 2-3 does in 1-10.
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return CharacterSet(std::move(merged));
}

CharacterSet CharacterSet::fromRange(char32_t first, char32_t last) {
    CharacterSet set;
    set.insertRange(first, last);
    return set;
}

CharacterSet CharacterSet::fromCharactersIn(std::string_view utf8) {
    CharacterSet set;
    set.insertCharactersIn(utf8);
    return set;
}

void CharacterSet::insertRange(char32_t first, char32_t last) {
    // The clamp comes first, so a range that starts above maxScalar ends up reversed and is
    // dropped by the check below.
    last = std::min(last, maxScalar);
    if (first > last)
        return;
    auto ranges = ranges_;
    ranges.push_back({first, last});
    *this = normalized(std::move(ranges));
}

void CharacterSet::insertCharactersIn(std::string_view utf8) {
    auto ranges = ranges_;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past the character itself and gives a negative value for ill-formed
        // bytes, which are skipped. Normalizing waits until after the loop, so the whole text
        // costs one sort.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0)
            ranges.push_back({static_cast<char32_t>(c), static_cast<char32_t>(c)});
    }
    *this = normalized(std::move(ranges));
}

bool CharacterSet::contains(char32_t scalar) const {
    // Only the last range that starts at or below the scalar can hold it. For '_' (0x5F) in A-Z
    // and a-z that is A-Z, which ends at 0x5A, so the answer is no.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), scalar,
                               [](char32_t c, const Range& r) { return c < r.first; });
    return it != ranges_.begin() && std::prev(it)->last >= scalar;
}

CharacterSet CharacterSet::unioned(const CharacterSet& other) const {
    auto ranges = ranges_;
    ranges.insert(ranges.end(), other.ranges_.begin(), other.ranges_.end());
    return normalized(std::move(ranges));
}

// Collects the gaps, with next as the first scalar not yet passed: a-z gives 0-0x60 and
// 0x7B-0x10FFFF, and an empty set gives one range of everything. The gaps come out sorted and
// apart, so normalized() is not needed.
CharacterSet CharacterSet::inverted() const {
    std::vector<Range> result;
    char32_t next = 0;
    for (const auto& r : ranges_) {
        if (r.first > next)
            result.push_back({next, r.first - 1});
        next = r.last + 1;
    }
    if (next <= maxScalar)
        result.push_back({next, maxScalar});
    return CharacterSet(std::move(result));
}

// A scalar is in both sets when it is missing from neither, hence the inverse of the united
// inverses.
CharacterSet CharacterSet::intersected(const CharacterSet& other) const {
    return inverted().unioned(other.inverted()).inverted();
}

CharacterSet CharacterSet::subtracting(const CharacterSet& other) const {
    return intersected(other.inverted());
}

// A static inside the function is built at the first call, once even with several threads, and the
// returned reference stays good until the program's statics are destroyed.
#define PLAT_STATIC_SET(name, expr)                                                                \
    const CharacterSet& CharacterSet::name() {                                                     \
        static const CharacterSet set = (expr);                                                    \
        return set;                                                                                \
    }

PLAT_STATIC_SET(alphanumerics, fromIcuPattern("[[:L:][:M:][:N:]]"))
PLAT_STATIC_SET(letters, fromIcuPattern("[[:L:][:M:]]"))
PLAT_STATIC_SET(decimalDigits, fromIcuPattern("[:Nd:]"))
PLAT_STATIC_SET(whitespaces, fromIcuPattern("[[:Zs:]\\u0009]"))
PLAT_STATIC_SET(whitespacesAndNewlines, fromIcuPattern("[[:Z:]\\u0009-\\u000D\\u0085]"))
PLAT_STATIC_SET(newlines, fromIcuPattern("[\\u000A-\\u000D\\u0085\\u2028\\u2029]"))
PLAT_STATIC_SET(punctuationCharacters, fromIcuPattern("[:P:]"))
PLAT_STATIC_SET(symbols, fromIcuPattern("[:S:]"))
PLAT_STATIC_SET(uppercaseLetters, fromIcuPattern("[[:Lu:][:Lt:]]"))
PLAT_STATIC_SET(lowercaseLetters, fromIcuPattern("[:Ll:]"))
PLAT_STATIC_SET(controlCharacters, fromIcuPattern("[[:Cc:][:Cf:]]"))
PLAT_STATIC_SET(illegalCharacters, fromIcuPattern("[[:Cn:]]"))

PLAT_STATIC_SET(urlQueryAllowed, urlSet("!$&'()*+,;=:@/?"))
PLAT_STATIC_SET(urlFragmentAllowed, urlSet("!$&'()*+,;=:@/?"))
PLAT_STATIC_SET(urlPathAllowed, urlSet("!$&'()*+,=:@/"))
PLAT_STATIC_SET(urlHostAllowed, urlSet("!$&'()*+,;=:[]"))
PLAT_STATIC_SET(urlUserAllowed, urlSet("!$&'()*+,;="))
PLAT_STATIC_SET(urlPasswordAllowed, urlSet("!$&'()*+,;="))

#undef PLAT_STATIC_SET

} // namespace plat
