#pragma once
// Casts and error plumbing for states a correct program never reaches, and the platform error
// that names the code position it was made at.

#include "tolvane/system/DynamicCast.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/Fatal.hpp"

#include "platform/foundation/NSError.hpp"
#include "platform/runtime/Result.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace tz {

// Empty stays empty; a value of type T (see DynamicCast.hpp) is that value; any other value
// stops the program with "optionalCast<T.Type>(instanceSome) failed. Is of type: <type>".
template <class T, class U>
std::optional<T> optionalCast(const std::optional<U>& instance,
                              std::source_location where = std::source_location::current()) {
    if (!instance)
        return std::nullopt;
    if (auto cast = detail::dynamicCast<T>(*instance))
        return cast;
    fatal("optionalCast<" + detail::castTargetName<T>() +
              ".Type>(instanceSome) failed. Is of type: " + detail::dynamicTypeName(*instance),
          where);
}

namespace detail {
[[noreturn]] void stopOnThrown(std::string_view fatalErrorMessage, std::exception_ptr error,
                               std::source_location where);
} // namespace detail

// Runs the block; a failure stops the program with "<message>: <localized description>".
template <class F>
auto whenThrowing(std::string_view fatalErrorMessage, F&& block,
                  std::source_location where = std::source_location::current()) {
    try {
        return std::forward<F>(block)();
    } catch (...) {
        detail::stopOnThrown(fatalErrorMessage, std::current_exception(), where);
    }
}

// The block's value; a failure e is thrown again as transform(e). The transform takes an
// exception_ptr and gives an exception_ptr or an exception object.
template <class T, class F>
auto doCatchRethrow(T&& transform, F&& block) {
    try {
        return std::forward<F>(block)();
    } catch (...) {
        auto transformed = transform(std::current_exception());
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(transformed)>,
                                     std::exception_ptr>)
            std::rethrow_exception(transformed);
        else
            throw transformed;
    }
}

// The success value, or nothing after handing the error to the handler.
template <class T, class E, class H>
std::optional<T> splitResult(const plat::Result<T, E>& result, H&& handler) {
    if (result.isSuccess())
        return result.value();
    std::forward<H>(handler)(result.error());
    return std::nullopt;
}

// An error with the code, the message as its localized description, and the domain
// "<last path component of file>-><function>@<line>,<column>".
plat::NSError qNSErrorInDomainCurrentClass(std::int64_t code, std::string_view message,
                                           std::string_view file, std::string_view function,
                                           unsigned line, unsigned column);
plat::NSError
qNSErrorInDomainCurrentClass(std::int64_t code, std::string_view message,
                             std::source_location where = std::source_location::current());

} // namespace tz
