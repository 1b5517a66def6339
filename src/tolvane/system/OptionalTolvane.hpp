#pragma once
// Optional values: taking a value that must be present, texts for log lines and small
// functional helpers.
//
// `Optional.q` is qOpt here: the name q belongs to the namespace tz::q of small static
// operations. A message or an error given to forced, forcedThrow and whenNilThrow is either the
// value itself or a callable giving it; a callable runs only when the optional is empty.

#include "tolvane/system/DynamicCast.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/values/TextForm.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tz {

namespace detail {

template <class M>
decltype(auto) evaluated(M&& message) {
    if constexpr (std::invocable<M>)
        return std::forward<M>(message)();
    else
        return std::forward<M>(message);
}

// Raises NSInvalidArgumentException with "<kind> in <file>, at line <line>: <stop text>" and,
// should that return, stops with the stop text at the caller's position.
[[noreturn]] void failForced(std::string_view kind, const std::string& stopText,
                             std::source_location where);

void printOptionalSupposed(std::string_view message);

} // namespace detail

// The value; an empty optional ends the process with "Optional.forced: " + message.
template <class T, class M = const char*>
const T& forced(const std::optional<T>& value, M&& message = "",
                std::source_location where = std::source_location::current()) {
    if (!value)
        detail::failForced("Nil", "Optional.forced: " + std::string(detail::evaluated(message)),
                           where);
    return *value;
}
template <class T, class M = const char*>
T& forced(std::optional<T>& value, M&& message = "",
          std::source_location where = std::source_location::current()) {
    if (!value)
        detail::failForced("Nil", "Optional.forced: " + std::string(detail::evaluated(message)),
                           where);
    return *value;
}
template <class T, class M = const char*>
T forced(std::optional<T>&& value, M&& message = "",
         std::source_location where = std::source_location::current()) {
    if (!value)
        detail::failForced("Nil", "Optional.forced: " + std::string(detail::evaluated(message)),
                           where);
    return std::move(*value);
}

// The value converted to Target (see DynamicCast.hpp); an empty optional or a value of another
// type ends the process with "Cannot cast <optional> to <Target>.".
template <class Target, class T>
Target forcedCast(const std::optional<T>& value,
                  std::source_location where = std::source_location::current()) {
    if (value)
        if (auto cast = detail::dynamicCast<Target>(*value))
            return std::move(*cast);
    detail::failForced("Optional.forcedCast",
                       "Cannot cast " + detail::optionalDescription(value) + " to " +
                           detail::castTargetName<Target>() + ".",
                       where);
}

// The value; an empty optional throws SimpleError "Optional.forced: " + message when given a
// text, else the given error.
template <class T, class M>
T forcedThrow(const std::optional<T>& value, M&& messageOrError) {
    if (value)
        return *value;
    auto&& given = detail::evaluated(std::forward<M>(messageOrError));
    using G = std::remove_cvref_t<decltype(given)>;
    if constexpr (std::is_convertible_v<const G&, std::string_view>)
        throw SimpleError::error("Optional.forced: " + std::string(std::string_view(given)));
    else if constexpr (std::is_same_v<G, std::exception_ptr>)
        std::rethrow_exception(given);
    else
        throw given;
}

template <class T, class F>
T whenNil(const std::optional<T>& value, F&& makeValue) {
    return value ? *value : T(std::forward<F>(makeValue)());
}

template <class T, class E>
T whenNilThrow(const std::optional<T>& value, E&& error) {
    if (value)
        return *value;
    auto&& given = detail::evaluated(std::forward<E>(error));
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(given)>, std::exception_ptr>)
        std::rethrow_exception(given);
    else
        throw given;
}

// Prints "❌❌❌ Optional.supposed: \"<message>\" ❌❌❌" and passes the optional on.
template <class T>
const std::optional<T>& nilPrint(const std::optional<T>& value, std::string_view message) {
    detail::printOptionalSupposed(message);
    return value;
}

// Texts of an optional.
template <class T>
std::string qOpt(const std::optional<T>& value) {
    return value ? textForm(*value) : std::string("nil");
}
template <class T>
std::string qq(const std::optional<T>& value) {
    return value ? "\"" + textForm(*value) + "\"" : std::string("nil");
}
template <class T>
std::string q2(const std::optional<T>& value) {
    return value ? textForm(*value) : std::string();
}
template <class T>
std::string q3(const std::optional<T>& value) {
    return value ? textForm(*value) : std::string("-");
}

// Functional helpers.
template <class T>
const std::optional<T>& value(const std::optional<T>& value) {
    return value;
}
template <class T>
bool isSome(const std::optional<T>& value) {
    return value.has_value();
}
template <class T>
bool isNone(const std::optional<T>& value) {
    return !value.has_value();
}
template <class T>
std::vector<T> makeArray(const std::optional<T>& value) {
    return value ? std::vector<T>{*value} : std::vector<T>{};
}
template <class T, class P>
std::optional<T> filter(const std::optional<T>& value, P&& predicate) {
    return value && std::forward<P>(predicate)(*value) ? value : std::nullopt;
}
template <class T, class F>
T mapNil(const std::optional<T>& value, F&& makeValue) {
    return value ? *value : T(std::forward<F>(makeValue)());
}
template <class T, class F>
std::optional<T> flatMapNil(const std::optional<T>& value, F&& makeOptional) {
    return value ? value : std::optional<T>(std::forward<F>(makeOptional)());
}
template <class T, class F>
void then(const std::optional<T>& value, F&& action) {
    if (value)
        std::forward<F>(action)(*value);
}
template <class T, class F>
const std::optional<T>& onSome(const std::optional<T>& value, F&& action) {
    if (value)
        std::forward<F>(action)(*value);
    return value;
}
template <class T, class F>
const std::optional<T>& onNone(const std::optional<T>& value, F&& action) {
    if (!value)
        std::forward<F>(action)();
    return value;
}
template <class T, class R, class F>
R maybe(const std::optional<T>& value, R fallback, F&& f) {
    return value ? R(std::forward<F>(f)(*value)) : fallback;
}

// Optional texts.
template <std::same_as<std::string> S>
std::string append(const std::optional<S>& value, std::string_view text) {
    return value ? *value + std::string(text) : std::string(text);
}
template <std::same_as<std::string> S>
std::optional<std::string> uppercased(const std::optional<S>& value);
template <std::same_as<std::string> S>
std::optional<std::string> lowercased(const std::optional<S>& value);

namespace detail {
std::optional<std::string> uppercasedText(const std::optional<std::string>& value);
std::optional<std::string> lowercasedText(const std::optional<std::string>& value);
std::optional<std::vector<std::string>>
componentsByC_trimmedText(const std::optional<std::string>& value);
} // namespace detail

template <std::same_as<std::string> S>
std::optional<std::string> uppercased(const std::optional<S>& value) {
    return detail::uppercasedText(value);
}
template <std::same_as<std::string> S>
std::optional<std::string> lowercased(const std::optional<S>& value) {
    return detail::lowercasedText(value);
}
// The pieces between commas, trimmed, empty pieces dropped; empty stays empty.
template <std::same_as<std::string> S>
std::optional<std::vector<std::string>> componentsByC_trimmed(const std::optional<S>& value) {
    return detail::componentsByC_trimmedText(value);
}
template <std::same_as<std::string> S>
std::vector<std::string> componentsByC_trimmed_array(const std::optional<S>& value) {
    return detail::componentsByC_trimmedText(value).value_or(std::vector<std::string>{});
}
template <std::same_as<std::string> S>
std::set<std::string> componentsByC_trimmed_set(const std::optional<S>& value) {
    const auto pieces = componentsByC_trimmed_array(value);
    return std::set<std::string>(pieces.begin(), pieces.end());
}

} // namespace tz
