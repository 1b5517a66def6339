/*
 * Turns a caught exception into a fatal stop with a readable message, and builds a platform error
 * whose domain names a code position. The overload taking a source_location only unpacks it and
 * calls the other, so both give the same domain format.
 */
#include "tolvane/system/ErrorUtilities.hpp"

namespace tz {

void detail::stopOnThrown(std::string_view fatalErrorMessage, std::exception_ptr error,
                          std::source_location where) {
    // Stays in place when the thrown object is not a std::exception.
    std::string description = "unknown error";
    try {
        // Rethrowing lets the catch clauses pick the object behind the pointer by its type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        description = localizedDescription(e);
    } catch (...) {
    }
    fatal(std::string(fatalErrorMessage) + ": " + description, where);
}

plat::NSError qNSErrorInDomainCurrentClass(std::int64_t code, std::string_view message,
                                           std::string_view file, std::string_view function,
                                           unsigned line, unsigned column) {
    const auto slash = file.rfind('/');
    const std::string_view lastComponent =
        slash == std::string_view::npos ? file : file.substr(slash + 1);
    std::string domain = std::string(lastComponent) + "->" + std::string(function) + "@" +
                         std::to_string(line) + "," + std::to_string(column);
    return plat::NSError(std::move(domain), code,
                         {{plat::NSLocalizedDescriptionKey, std::string(message)}});
}

plat::NSError qNSErrorInDomainCurrentClass(std::int64_t code, std::string_view message,
                                           std::source_location where) {
    return qNSErrorInDomainCurrentClass(code, message, where.file_name(), where.function_name(),
                                        where.line(), where.column());
}

} // namespace tz
