#pragma once
// Texts of Booleans and of optional Booleans, and their way into a Tristate.
//
// `Bool.q(_:_:)` is qBool here (tz::q is the namespace of small static operations). The
// helpers take `bool` exactly, so an integer never silently turns into a flag.

#include "tolvane/system/Tristate.hpp"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

template <std::same_as<bool> B>
std::string qBool(B flag, std::string_view whenTrue, std::string_view whenFalse) {
    return std::string(flag ? whenTrue : whenFalse);
}
template <std::same_as<bool> B>
std::string qTrueFalseString(B flag) {
    return flag ? "true" : "false";
}
template <std::same_as<bool> B>
std::string description_tf(B flag) {
    return flag ? "t" : "f";
}
template <std::same_as<bool> B>
std::string description_01(B flag) {
    return flag ? "1" : "0";
}
template <std::same_as<bool> B>
std::string description_emoji(B flag) {
    return flag ? "🟢" : "🔴";
}
template <std::same_as<bool> B, class T>
std::optional<T> onTrue(B flag, T value) {
    return flag ? std::optional<T>(std::move(value)) : std::nullopt;
}

template <std::same_as<bool> B, class T>
std::optional<T> onTrue(const std::optional<B>& flag, T value) {
    return flag && *flag ? std::optional<T>(std::move(value)) : std::nullopt;
}
template <std::same_as<bool> B>
std::string toString(const std::optional<B>& flag, std::string_view whenTrue,
                     std::string_view whenFalse, std::string_view whenNil) {
    return std::string(!flag ? whenNil : *flag ? whenTrue : whenFalse);
}
template <std::same_as<bool> B>
Tristate makeTristate(const std::optional<B>& flag) {
    return !flag ? Tristate::unknown : *flag ? Tristate::yes : Tristate::no;
}

} // namespace tz
