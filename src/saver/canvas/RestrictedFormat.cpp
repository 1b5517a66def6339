/*
 * Copies the format in one pass from left to right and appends argument text straight to the
 * result, so inserted text is never read again.
 */
#include "saver/canvas/RestrictedFormat.hpp"

#include <cstddef>

namespace floxwyn {

namespace {

std::string asText(const RestrictedFormatArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument))
        return *text;
    return std::to_string(std::get<std::int64_t>(argument));
}

} // namespace

std::string restrictedFormat(std::string_view format,
                             const std::vector<RestrictedFormatArgument>& arguments) {
    std::string result;
    result.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // The end test also guards the read of the next character below.
        if (c != '%' || i + 1 == format.size()) {
            result += c;
            continue;
        }
        const char directive = format[i + 1];
        if (directive == '%') {
            result += '%';
            ++i;
            continue;
        }
        const bool known = directive == '@' || directive == 's' || directive == 'd';
        // With the single argument 3, "%d of %d" gives "3 of %d": the second directive finds none
        // left and is copied.
        if (!known || next == arguments.size()) {
            // Left as it stands; the next character is copied on the next turn.
            result += c;
            continue;
        }
        result += asText(arguments[next++]);
        // Skips the directive's letter; the loop steps past the percent sign.
        ++i;
    }
    return result;
}

} // namespace floxwyn
