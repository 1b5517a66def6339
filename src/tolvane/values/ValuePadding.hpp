#pragma once
// Padding of a value's text (its description), counted in user-perceived characters. The pad
// text is repeated, not cut: a two-character pad can overshoot the length.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/text/StringPadding.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tz {

namespace detail {
std::string repeated(std::string_view pad, std::int64_t times);
std::int64_t missingCharacters(std::string_view text, std::int64_t length);
} // namespace detail

// The value's text through paddedLeft(text, padding).
template <class T>
requires(!std::is_convertible_v<const T&, std::string_view>) std::string
    paddedLeft(const T& value, std::string_view padding) {
    return paddedLeft(std::string_view(plat::describe(value)), padding);
}

// pad repeated (length - text length) times, then the text.
template <class T>
std::string paddedLeft(const T& value, std::int64_t length, std::string_view pad) {
    const std::string text = plat::describe(value);
    const std::int64_t missing = detail::missingCharacters(text, length);
    return missing >= 1 ? detail::repeated(pad, missing) + text : text;
}

template <class T>
std::string paddedRight(const T& value, std::int64_t length, std::string_view pad) {
    const std::string text = plat::describe(value);
    const std::int64_t missing = detail::missingCharacters(text, length);
    return missing >= 1 ? text + detail::repeated(pad, missing) : text;
}

// An odd remainder goes to the right.
template <class T>
std::string paddedBoth(const T& value, std::int64_t length, std::string_view pad) {
    const std::string text = plat::describe(value);
    const std::int64_t missing = detail::missingCharacters(text, length);
    if (missing < 1)
        return text;
    const std::int64_t left = missing / 2;
    return detail::repeated(pad, left) + text + detail::repeated(pad, missing - left);
}

} // namespace tz
