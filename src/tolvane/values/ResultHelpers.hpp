#pragma once
// Helpers on the platform's result type: optional accessors, a two-argument maker and mappings
// that catch a thrown error into the failure. The general error type is std::exception_ptr.

#include "platform/runtime/Result.hpp"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tz {

using AnyError = std::exception_ptr;

template <class T, class E>
std::optional<T> success(const plat::Result<T, E>& result) {
    return result.isSuccess() ? std::optional<T>(result.value()) : std::nullopt;
}

template <class T, class E>
std::optional<E> failure(const plat::Result<T, E>& result) {
    return result.isFailure() ? std::optional<E>(result.error()) : std::nullopt;
}

// A failure when error is present (the value is dropped), else a success.
template <class T, class E>
plat::Result<T, E> makeResult(T value, std::optional<E> error) {
    if (error)
        return plat::Result<T, E>::failure(std::move(*error));
    return plat::Result<T, E>::success(std::move(value));
}

namespace detail {
template <class E>
AnyError toAnyError(const E& error) {
    if constexpr (std::is_same_v<E, AnyError>)
        return error;
    else
        return std::make_exception_ptr(error);
}
} // namespace detail

// A success with the transformed value, or a failure with what the transform threw; a failure
// passes through without calling the transform.
template <class T, class E, class F>
auto tryMap(const plat::Result<T, E>& result, F&& transform)
    -> plat::Result<std::invoke_result_t<F, const T&>, AnyError> {
    using U = std::invoke_result_t<F, const T&>;
    if (result.isFailure())
        return plat::Result<U, AnyError>::failure(detail::toAnyError(result.error()));
    try {
        return plat::Result<U, AnyError>::success(std::forward<F>(transform)(result.value()));
    } catch (...) {
        return plat::Result<U, AnyError>::failure(std::current_exception());
    }
}

// A failure with the transformed error, or with what the transform threw; a success passes
// through without calling the transform.
template <class T, class E, class F>
auto tryMapError(const plat::Result<T, E>& result, F&& transform) -> plat::Result<T, AnyError> {
    if (result.isSuccess())
        return plat::Result<T, AnyError>::success(result.value());
    try {
        return plat::Result<T, AnyError>::failure(
            detail::toAnyError(std::forward<F>(transform)(result.error())));
    } catch (...) {
        return plat::Result<T, AnyError>::failure(std::current_exception());
    }
}

} // namespace tz
