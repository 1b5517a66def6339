/*
 * Defines four error classes: two that hold a single text, and two, EasyError and StatusCodeError,
 * that hold a case together with the data belonging to it. The constructors of those two are
 * private and their static factories pick the case, so case and data agree from the start. Their
 * errorCode is the position of the case in its enumeration. A class whose isLocalizedError is true
 * also overrides errorDescription, which may still give nothing for some cases.
 */
#pragma once
// The library's general-purpose errors.

#include "platform/runtime/Data.hpp"
#include "tolvane/coding/ResultDto.hpp"
#include "tolvane/system/Error.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace tz {

// A localized error carrying one text.
class StringError final : public Error {
public:
    // Parameter and member share a name: the outer string is the member, the one inside std::move
    // is the parameter.
    explicit StringError(std::string string)
        : string(std::move(string)) {}
    std::string string;

    std::string textualForm() const override;
    bool isLocalizedError() const override { return true; }
    std::optional<std::string> errorDescription() const override;
};

// A plain error with a message; it has no localized description.
class SimpleError final : public Error {
public:
    // The constructor is private, so a new message enters through this factory.
    static SimpleError error(std::string message) { return SimpleError(std::move(message)); }
    const std::string& message() const { return message_; }

    std::string textualForm() const override;

    friend bool operator==(const SimpleError& a, const SimpleError& b) {
        return a.message_ == b.message_;
    }

private:
    explicit SimpleError(std::string message)
        : message_(std::move(message)) {}
    std::string message_;
};

class EasyError final : public Error {
public:
    // errorCode returns the position, from message 0 to zwei 4, so inserting or reordering cases
    // changes the codes.
    enum class Case { message, error, wrapped, eins, zwei };

    // Has no cause, so underlying() is null.
    static EasyError message(std::string message) {
        return EasyError(Case::message, std::move(message), nullptr);
    }
    // An underlying error with a context text; error and wrapped behave alike.
    static EasyError error(std::exception_ptr error, std::string context) {
        return EasyError(Case::error, std::move(context), std::move(error));
    }
    static EasyError wrapped(std::exception_ptr error, std::string context) {
        return EasyError(Case::wrapped, std::move(context), std::move(error));
    }
    // The constraint leaves an exception_ptr argument to the overload above, because exception_ptr
    // does not derive from std::exception. The object is copied as its static type E, so the
    // stored error has type E even when the reference names an object of a derived class.
    template <class E>
    requires std::derived_from<E, std::exception>
    static EasyError error(const E& error, std::string context) {
        // The class name is required here, since the parameter called error hides the function.
        return EasyError::error(std::make_exception_ptr(error), std::move(context));
    }
    template <class E>
    requires std::derived_from<E, std::exception>
    static EasyError wrapped(const E& error, std::string context) {
        return EasyError::wrapped(std::make_exception_ptr(error), std::move(context));
    }
    static EasyError eins() { return EasyError(Case::eins, {}, nullptr); }
    static EasyError zwei() { return EasyError(Case::zwei, {}, nullptr); }

    Case kind() const { return case_; }
    // The message, or the context text of error and wrapped.
    const std::string& text() const { return text_; }
    // Null for message, eins and zwei; test it before rethrowing, because std::rethrow_exception
    // must not be given a null pointer.
    const std::exception_ptr& underlying() const { return underlying_; }

    std::string textualForm() const override;
    bool isLocalizedError() const override { return true; }
    std::optional<std::string> errorDescription() const override;
    int errorCode() const override { return static_cast<int>(case_); }

private:
    EasyError(Case kind, std::string text, std::exception_ptr underlying)
        : case_(kind)
        , text_(std::move(text))
        , underlying_(std::move(underlying)) {}
    Case case_;
    std::string text_;
    std::exception_ptr underlying_;
};

// The error of a request that came back with a status code.
class StatusCodeError final : public Error {
public:
    // errorCode gives wrappedError 0 through decodingError 5, so the order is part of what callers
    // see.
    enum class Case { wrappedError, noData, restResult, rawDataError, messageError, decodingError };

    static StatusCodeError wrappedError(std::int64_t code, std::exception_ptr error);
    static StatusCodeError noData(std::int64_t code);
    static StatusCodeError restResult(std::int64_t code, ResultDto result);
    static StatusCodeError rawDataError(std::int64_t code, plat::Data data);
    static StatusCodeError messageError(std::int64_t code, std::string message);
    static StatusCodeError decodingError(std::int64_t code, std::exception_ptr error,
                                         plat::Data data);

    Case kind() const { return case_; }
    std::int64_t statusCode() const { return code_; }
    // "StatusCode <code>" and a part by case.
    std::string fullDescription() const;
    // What the platform shows when it asks for a localized resource: the full description.
    std::string localizedStringResource() const { return fullDescription(); }

    std::string textualForm() const override;
    bool isLocalizedError() const override { return true; }
    std::optional<std::string> errorDescription() const override;
    int errorCode() const override { return static_cast<int>(case_); }

private:
    // Leaves the data members empty for the factories to fill. The code is stored as given,
    // without a range check.
    StatusCodeError(Case kind, std::int64_t code)
        : case_(kind)
        , code_(code) {}
    Case case_;
    std::int64_t code_;
    // Set by wrappedError and decodingError, null in the other cases.
    std::exception_ptr error_;
    // Holds a value only for restResult, where the text methods dereference it.
    std::optional<ResultDto> result_;
    // Filled by rawDataError and by decodingError, which keeps the bytes next to the error that
    // decoding them gave.
    plat::Data data_;
    std::string message_;
};

} // namespace tz
