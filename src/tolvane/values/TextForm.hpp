#pragma once
// The text form of a value, as messages and console listings insert it: a text unchanged (no
// quotes), a value's own description() when it has one, else the platform's describe(), a pair
// as "(a, b)"; any other value renders as its type name in angle brackets.

#include "platform/runtime/TextForms.hpp"

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tz {

namespace detail {
// The demangled name of a type ("tz::MatrixSize").
std::string typeNameOf(const std::type_info& type);

template <class T>
concept HasDescription = requires(const T& v) {
    { v.description() } -> std::convertible_to<std::string>;
};
template <class T>
concept PlatformDescribable = requires(const T& v) {
    { plat::describe(v) } -> std::convertible_to<std::string>;
};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
} // namespace detail

template <class T>
std::string textForm(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_convertible_v<const U&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (detail::HasDescription<U>)
        return std::string(value.description());
    else if constexpr (detail::PlatformDescribable<U>)
        return plat::describe(value);
    else if constexpr (detail::IsPair<U>::value)
        return "(" + textForm(value.first) + ", " + textForm(value.second) + ")";
    else
        return "<" + detail::typeNameOf(typeid(U)) + ">";
}

// Types that adopt DescDescribing get desc(): their text form.
template <class Derived>
struct DescDescribing {
    std::string desc() const { return textForm(static_cast<const Derived&>(*this)); }
};

// Writes the text and one line feed to standard output.
void printLine(std::string_view text);

} // namespace tz
