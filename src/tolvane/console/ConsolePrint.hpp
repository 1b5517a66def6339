#pragma once
// Standard-output printing for the console helpers: the platform's print writes its text and a
// terminator (a line feed unless told otherwise). Concurrent callers interleave only whole
// prints.

#include "tolvane/system/Error.hpp"

#include "platform/runtime/TextForms.hpp"

#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tz {

void printLine(std::string_view text, std::string_view terminator = "\n");
void flushStandardOutput();

// What printing a value shows: its description(), its platform text form, the textual form of
// an error, or else its type name.
template <class T>
std::string consoleDescription(const T& value) {
    if constexpr (requires {
                      { value.description() } -> std::convertible_to<std::string>;
                  })
        return value.description();
    else if constexpr (requires {
                           { plat::describe(value) } -> std::convertible_to<std::string>;
                       })
        return plat::describe(value);
    else if constexpr (std::derived_from<T, std::exception>)
        return textualForm(value);
    else
        return simpleTypeName(typeid(value));
}

} // namespace tz
