#pragma once
// Errors of the utility library and the one-line descriptions of any error.
//
// Errors are exceptions. tz::Error adds what log lines need: the error's textual form (an
// enumeration case as `name(values)`, texts among the values quoted) and, for a localized
// error, its errorDescription. Other exceptions are described by their dynamic type and, for
// the platform's file errors, their full printed form, else what().

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tz {

class Error : public std::exception {
public:
    // The dynamic type without namespaces and enclosing types ("Lrror" for tz::CsvLogger::Lrror).
    virtual std::string typeName() const;
    // What printing the error shows: "error(\"gone\")", "noData(404)", "eins".
    virtual std::string textualForm() const = 0;
    // Whether the error is a localized error (it may still have no errorDescription).
    virtual bool isLocalizedError() const { return false; }
    virtual std::optional<std::string> errorDescription() const { return std::nullopt; }
    // The number the platform reports for the error: the case's index for enumerations.
    virtual int errorCode() const { return 0; }

    // The properDescription, made on first call.
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

// The simple name of a type: no namespaces, no enclosing types.
std::string simpleTypeName(const std::type_info& type);
std::string simpleTypeName(const std::exception& error);

// What printing the error shows.
std::string textualForm(const std::exception& error);
// The platform's localized description: errorDescription of a localized error that has one,
// else "The operation couldn’t be completed. (<type> error <code>.)"; the localized
// description of a file error; what() of any other exception.
std::string localizedDescription(const std::exception& error);

// "<errorDescription> [[<type>.<textual form>]]" for a localized error with a description,
// else "<type>.<textual form>".
std::string properDescription(const std::exception& error);
// "[[<localized description> | <type>: <textual form>]]"
std::string goodDescription(const std::exception& error);
// "[<type>: <textual form>]"
std::string selfDescription(const std::exception& error);

// The same for a held exception; "<n/a>" for none.
std::string properDescription(const std::exception_ptr& error);
std::string goodDescription(const std::exception_ptr& error);
std::string textualForm(const std::exception_ptr& error);
std::string localizedDescription(const std::exception_ptr& error);
std::string simpleTypeName(const std::exception_ptr& error);

// Optional errors: "<n/a>" for none.
std::string properDescription(const std::exception* error);
std::string goodDescription(const std::exception* error);

// A text as it stands inside a textual form: in double quotes, escaped.
std::string quotedText(std::string_view text);

} // namespace tz
