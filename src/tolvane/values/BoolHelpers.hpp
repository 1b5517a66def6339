#pragma once
// Terse flag handling: one-shot and accumulating flags, the short texts of a flag and the
// assertions that stop the program with the caller's message.
//
// The helpers take `bool` exactly (a constrained template), so an integer argument never
// silently turns into a flag.

#include "tolvane/system/Fatal.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tz {

template <class B>
concept ExactlyBool = std::same_as<B, bool>;

// Flips the flag and returns the new value.
inline bool negate(bool& flag) {
    flag = !flag;
    return flag;
}
inline bool toggle2(bool& flag) {
    return negate(flag);
}
template <ExactlyBool B>
bool negated(B flag) {
    return !flag;
}
template <ExactlyBool B>
bool toggled(B flag) {
    return !flag;
}

// The one-shot trigger: the first reader sees true, later readers false.
inline bool returnValueAndAssignFalse(bool& flag) {
    const bool value = flag;
    flag = false;
    return value;
}
inline bool returnValueAndAssignTrue(bool& flag) {
    const bool value = flag;
    flag = true;
    return value;
}
// Once true, the flag stays true.
inline void mutatingOr(bool& flag, bool other) {
    if (other)
        flag = true;
}

template <ExactlyBool B>
std::int64_t tzIntValue(B flag) {
    return flag ? 1 : 0;
}

namespace detail {
template <class F, bool run>
auto runIf(bool flag, F&& block) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        if (flag == run)
            block();
    } else {
        return flag == run ? std::optional<R>(block()) : std::optional<R>();
    }
}
} // namespace detail

// Runs the block once when the flag is true and returns its result; else returns nothing.
template <class F>
auto ifTrue(bool flag, F&& onTrueBlock) {
    return detail::runIf<F, true>(flag, std::forward<F>(onTrueBlock));
}

// Runs the block once when the flag is false and returns its result; else returns nothing.
template <class F>
auto ifFalse(bool flag, F&& onFalseBlock) {
    return detail::runIf<F, false>(flag, std::forward<F>(onFalseBlock));
}

template <ExactlyBool B>
std::string makeString(B flag) {
    return flag ? "true" : "false";
}
// Both texts five characters long.
template <ExactlyBool B>
std::string makeString2(B flag) {
    return flag ? "truue" : "false";
}
template <ExactlyBool B>
std::string makeString3(B flag) {
    return flag ? "T" : "F";
}
template <ExactlyBool B>
std::string makeString4(B flag) {
    return flag ? "1" : "0";
}
template <ExactlyBool B>
std::string makeString5(B flag) {
    return flag ? "1" : "_";
}
// trueString, or falseString (the empty text when absent).
template <ExactlyBool B>
std::string makeString(B flag, std::string_view trueString,
                       std::optional<std::string_view> falseString = std::nullopt) {
    return std::string(flag ? trueString : falseString.value_or(""));
}
// then when the flag equals when, else elze (the empty text when absent).
template <ExactlyBool B>
std::string makeStringWhen(B flag, bool when, std::string_view then,
                           std::optional<std::string_view> elze = std::nullopt) {
    return std::string(flag == when ? then : elze.value_or(""));
}

namespace Bool {
// True exactly when the lower-cased text is "true".
bool from(std::string_view text);
} // namespace Bool

inline void fatalOnTrue(bool flag, std::string_view message) {
    if (flag)
        fatal(message);
}
inline void fatalOnFalse(bool flag, std::string_view message) {
    if (!flag)
        fatal(message);
}

} // namespace tz
