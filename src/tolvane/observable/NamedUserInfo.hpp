#pragma once
// The free extras of named filters and orderings, and how two of them compare: the same keys
// with the same values, texts by canonical equivalence.

#include <map>
#include <string>
#include <string_view>

namespace tz {

using NamedUserInfo = std::map<std::string, std::string>;

bool userInfoEquals(const NamedUserInfo& a, const NamedUserInfo& b);
// Code and extras decide whether two named filters or orderings are equal.
bool namedEquals(std::string_view codeA, const NamedUserInfo& a, std::string_view codeB,
                 const NamedUserInfo& b);

} // namespace tz
