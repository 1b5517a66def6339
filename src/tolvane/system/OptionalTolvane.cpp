/*
 * Holds the non-template parts behind the optional helpers: the failure path for forced values, a
 * console line, and text conversions that pass an empty optional through unchanged.
 */
#include "tolvane/system/OptionalTolvane.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include "platform/foundation/NSException.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

void detail::failForced(std::string_view kind, const std::string& stopText,
                        std::source_location where) {
    const std::string reason = std::string(kind) + " in " + where.file_name() + ", at line " +
                               std::to_string(where.line()) + ": " + stopText;
    plat::NSException(plat::NSInvalidArgumentException, reason).raise();
    // The function is declared noreturn, so control must not reach its end even if raise comes
    // back.
    fatal(stopText, where);
}

void detail::printOptionalSupposed(std::string_view message) {
    printLine("❌❌❌ Optional.supposed: \"" + std::string(message) + "\" ❌❌❌");
}

std::optional<std::string> detail::uppercasedText(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return plat::unicode::uppercased(*value);
}

std::optional<std::string> detail::lowercasedText(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return plat::unicode::lowercased(*value);
}

std::optional<std::vector<std::string>>
detail::componentsByC_trimmedText(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return tz::componentsByC_trimmed(std::string_view(*value));
}

} // namespace tz
