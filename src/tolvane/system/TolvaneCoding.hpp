#pragma once
// Developer diagnostics: the important-message print, stops for code that must not run,
// main-thread checks, the life-cycle trace, and optionals that log when empty.

#include "tolvane/system/TolvaneLog.hpp"
#include "tolvane/values/ObjectAssociation.hpp"

#include "platform/runtime/TextForms.hpp"

#include <atomic>
#include <concepts>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tz {

std::string simpleTypeName(const std::type_info& type);

namespace detail {
// What printing a value shows: its own description, plat::describe, or its type name.
template <class T>
std::string printedForm(const T& value) {
    if constexpr (requires {
                      { value.description() } -> std::convertible_to<std::string>;
                  })
        return value.description();
    else if constexpr (requires {
                           { plat::describe(value) } -> std::convertible_to<std::string>;
                       })
        return plat::describe(value);
    else
        return simpleTypeName(typeid(value));
}
void printLine(std::string_view line);
} // namespace detail

struct TolvaneCoding {
    static std::atomic<bool> lifeLoggingIsEnabled;

    // "📛 IMPORTANT!! 📛 = <message>" on standard output.
    static void importantLog(std::string_view message);
    [[noreturn]] static void
    unexpectedCodeReached(std::string_view message,
                          std::source_location where = std::source_location::current());
    static void notYetImplemented(const std::optional<std::string>& message);
    static void assertMainThread(std::source_location = std::source_location::current()) {}
    static void
    preconditionMainThread(std::source_location where = std::source_location::current());

    // The object form; function "deinit" marks the end of the object's life.
    template <class T>
    static void logLife(const std::shared_ptr<T>& object, std::string_view function,
                        unsigned line) {
        logLifeOfObject(object ? detail::printedForm(*object) : std::string("nil"), object.get(),
                        function, line);
    }
    template <class T>
    static void logLife(const T* object, std::string_view function, unsigned line) {
        logLifeOfObject(object ? detail::printedForm(*object) : std::string("nil"), object,
                        function, line);
    }
    // The value form.
    template <class T>
    static void logLife(const T& value) {
        logLifeOfValue(detail::printedForm(value));
    }

    static const plat::Logger& logger();

private:
    static void logLifeOfObject(const std::string& form, const void* address,
                                std::string_view function, unsigned line);
    static void logLifeOfValue(const std::string& form);
};

// Logs an empty optional on the coding logger and passes the optional on. message is a text
// or a callable giving one, called only when the optional is empty.
template <class T, class Message>
const std::optional<T>& tzwarn(const std::optional<T>& value, Message&& message,
                               std::source_location where = std::source_location::current()) {
    if (!value) {
        std::string text;
        if constexpr (std::invocable<Message>)
            text = std::string(message());
        else
            text = std::string(message);
        TolvaneCoding::logger().error("Optional.forced: %{public}s in %{public}s at %lu", text,
                                      where.file_name(), static_cast<unsigned long>(where.line()));
    }
    return value;
}

template <class T>
const std::optional<T>& tzwarn(const std::optional<T>& value,
                               std::source_location where = std::source_location::current()) {
    if (!value)
        TolvaneCoding::logger().error("Optional nil in %{public}s at %lu", where.file_name(),
                                      static_cast<unsigned long>(where.line()));
    return value;
}

} // namespace tz
