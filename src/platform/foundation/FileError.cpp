/*
 * Composes the message of a failed file operation once, in the constructor, and adds domain, code
 * and path to it for the printed form.
 */
#include "platform/foundation/FileError.hpp"

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

std::string message(const std::string& path, const std::string& operation,
                    const std::string& reason) {
    return "Couldn't " + operation + " \u201C" + path + "\u201D: " + reason + ".";
}

} // namespace

FileError::FileError(int code, std::string path, const std::string& operation)
    : FileError(code, std::move(path), operation, std::strerror(code)) {}

// The base class is initialised before the members, so the message reads the path before it is
// moved into path_.
FileError::FileError(int code, std::string path, const std::string& operation,
                     const std::string& reason)
    : std::runtime_error(message(path, operation, reason))
    , code_(code)
    , path_(std::move(path)) {}

std::string FileError::description() const {
    return "Error Domain=" + domain() + " Code=" + std::to_string(code_) + " \"" + what() +
           "\" UserInfo={NSFilePath=" + path_ + "}";
}

// errno must still be that of the failed call; a caller that cleans up first has to save it.
void throwFileError(const std::string& path, const std::string& operation) {
    throw FileError(errno, path, operation);
}

} // namespace plat
