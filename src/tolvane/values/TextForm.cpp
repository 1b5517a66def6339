/*
 * Turns a runtime type into a readable name for textForm's angle-bracket fallback and writes whole
 * lines to standard output.
 */
#include "tolvane/values/TextForm.hpp"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tz {

namespace detail {
std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so free must release the name.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
} // namespace detail

void printLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace tz
