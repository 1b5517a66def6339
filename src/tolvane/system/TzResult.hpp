/*
 * Holds a value or an error in a variant and tells the two apart by index, not by type. Callers
 * build a result through the static success and failure functions, as the constructors are
 * private; the other methods only read the state, and value() and error() hand out copies.
 */
#pragma once
// Results that carry success or failure: TzResult with any error, SimpleResult with a message.

#include "tolvane/system/Error.hpp"
#include "tolvane/system/ErrorTypes.hpp"

#include "platform/runtime/TextForms.hpp"

#include <concepts>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tz {

namespace detail {
// A description() counts when it can be called on a const object. For a successful TzResult held
// in another it is the short one, so the outer debugDescription gives "SUCCESS: SUCCESS" and not
// the inner value.
template <class T>
std::string valueTextualForm(const T& value) {
    if constexpr (requires {
                      { value.description() } -> std::convertible_to<std::string>;
                  })
        return value.description();
    else
        return plat::describe(value);
}
} // namespace detail

// E names the kind of error the caller expects; any error is held.
template <class Value, class E = std::exception>
class TzResult {
public:
    static TzResult success(Value value) { return TzResult(std::move(value)); }
    // A null pointer still makes a failure, whose error() is then null, so test isFailure() rather
    // than error().
    static TzResult failure(std::exception_ptr error) { return TzResult(std::move(error)); }
    template <class Thrown>
    requires std::derived_from<Thrown, std::exception>
    static TzResult failure(const Thrown& error) {
        // Copies the error as the static type Thrown. Passing a caught const std::exception& keeps
        // just that base part; the exception_ptr overload with std::current_exception() keeps the
        // whole error.
        return TzResult(std::make_exception_ptr(error));
    }

    bool isSuccess() const { return state_.index() == 0; }
    bool isFailure() const { return state_.index() == 1; }
    std::optional<Value> value() const {
        if (isSuccess())
            return std::get<0>(state_);
        return std::nullopt;
    }
    std::exception_ptr error() const { return isFailure() ? std::get<1>(state_) : nullptr; }

    std::string description() const { return isSuccess() ? "SUCCESS" : "FAILURE"; }
    std::string debugDescription() const {
        if (isSuccess())
            return "SUCCESS: " + detail::valueTextualForm(std::get<0>(state_));
        return "FAILURE: " + textualForm(std::get<1>(state_));
    }

private:
    // Value cannot be std::exception_ptr, as the two constructors would then have the same
    // signature.
    explicit TzResult(Value value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    explicit TzResult(std::exception_ptr error)
        : state_(std::in_place_index<1>, std::move(error)) {}
    std::variant<Value, std::exception_ptr> state_;
};

template <class Value>
class SimpleResult {
public:
    static SimpleResult success(Value value) { return SimpleResult(std::move(value)); }
    static SimpleResult failure(std::string message) {
        return SimpleResult(std::in_place_index<1>, std::move(message));
    }

    bool isSuccess() const { return state_.index() == 0; }
    bool isFailure() const { return state_.index() == 1; }
    std::optional<Value> value() const {
        if (isSuccess())
            return std::get<0>(state_);
        return std::nullopt;
    }
    // Builds a new error from the message on each call.
    std::optional<SimpleError> error() const {
        if (isFailure())
            return SimpleError::error(std::get<1>(state_));
        return std::nullopt;
    }
    std::optional<std::string> errorMessage() const {
        if (isFailure())
            return std::get<1>(state_);
        return std::nullopt;
    }

    std::string description() const { return isSuccess() ? "SUCCESS" : "FAILURE"; }
    std::string debugDescription() const {
        if (isSuccess())
            return "SUCCESS: " + detail::valueTextualForm(std::get<0>(state_));
        return "FAILURE: " + std::get<1>(state_);
    }

private:
    explicit SimpleResult(Value value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    // The tag sets this constructor apart from the one above, so SimpleResult<std::string> works.
    SimpleResult(std::in_place_index_t<1>, std::string message)
        : state_(std::in_place_index<1>, std::move(message)) {}
    std::variant<Value, std::string> state_;
};

} // namespace tz
