#include "tolvane/observable/NamedUserInfo.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>

namespace tz {

bool userInfoEquals(const NamedUserInfo& a, const NamedUserInfo& b) {
    if (a.size() != b.size())
        return false;
    // Keys that differ only in composition sort apart, so look each one up by equivalence.
    return std::all_of(a.begin(), a.end(), [&b](const auto& entry) {
        return std::any_of(b.begin(), b.end(), [&entry](const auto& other) {
            return plat::unicode::canonicalEquals(entry.first, other.first) &&
                   plat::unicode::canonicalEquals(entry.second, other.second);
        });
    });
}

bool namedEquals(std::string_view codeA, const NamedUserInfo& a, std::string_view codeB,
                 const NamedUserInfo& b) {
    return plat::unicode::canonicalEquals(codeA, codeB) && userInfoEquals(a, b);
}

} // namespace tz
