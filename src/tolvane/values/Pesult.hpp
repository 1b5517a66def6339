#pragma once
// A two-case result, success with a value or failure with an error, and the accessors that turn
// it into optionals, a pair or callbacks. valueValue on a failure and errorValue on a success
// stop the program with the result's own text ("failure(<error>)"). The error comes back out as
// a general error value, a std::exception_ptr.

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tz {

namespace detail {

// The default text form of any value: its description, describe() of the platform, what() of
// an exception, or "<value>" for a type with none of them.
template <class T>
std::string defaultText(const T& value) {
    if constexpr (requires { value.description(); })
        return std::string(value.description());
    else if constexpr (requires { plat::describe(value); })
        return plat::describe(value);
    else if constexpr (std::is_base_of_v<std::exception, T>)
        return value.what();
    else
        return "<value>";
}

} // namespace detail

template <class Value, class Error>
class Pesult {
public:
    static Pesult success(Value value) { return Pesult(std::in_place_index<0>, std::move(value)); }
    static Pesult failure(Error error) { return Pesult(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return !isSuccess(); }

    std::optional<Value> value() const {
        if (isSuccess())
            return std::get<0>(storage_);
        return std::nullopt;
    }
    std::optional<std::exception_ptr> error() const {
        if (isFailure())
            return std::make_exception_ptr(std::get<1>(storage_));
        return std::nullopt;
    }

    // Exactly one of the two is called, once.
    void onSuccess(const std::function<void(const Value&)>& onSuccess,
                   const std::function<void(std::exception_ptr)>& onError) const {
        if (isSuccess())
            onSuccess(std::get<0>(storage_));
        else
            onError(std::make_exception_ptr(std::get<1>(storage_)));
    }

    std::pair<std::optional<Value>, std::optional<std::exception_ptr>> tuple() const {
        return {value(), error()};
    }

    const Value& valueValue() const {
        if (isFailure())
            plat::fatalError(textualForm());
        return std::get<0>(storage_);
    }
    const Error& errorValue() const {
        if (isSuccess())
            plat::fatalError(textualForm());
        return std::get<1>(storage_);
    }

    std::string description() const { return isSuccess() ? "SUCCESS" : "FAILURE"; }
    std::string debugDescription() const {
        return isSuccess() ? "SUCCESS: " + detail::defaultText(std::get<0>(storage_))
                           : "FAILURE: " + detail::defaultText(std::get<1>(storage_));
    }
    // "success(5)", "failure(<error>)".
    std::string textualForm() const {
        return isSuccess() ? "success(" + detail::defaultText(std::get<0>(storage_)) + ")"
                           : "failure(" + detail::defaultText(std::get<1>(storage_)) + ")";
    }

private:
    template <std::size_t I, class T>
    Pesult(std::in_place_index_t<I> index, T&& payload)
        : storage_(index, std::forward<T>(payload)) {}

    std::variant<Value, Error> storage_;
};

// An error that carries nothing.
struct AnyTzError final : std::exception {
    const char* what() const noexcept override { return "AnyTzError()"; }
    std::string description() const { return "AnyTzError()"; }
};

} // namespace tz
