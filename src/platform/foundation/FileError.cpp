#include "platform/foundation/FileError.hpp"

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

std::string message(int code, const std::string& path, const std::string& operation) {
    return "Couldn't " + operation + " \u201C" + path + "\u201D: " + std::strerror(code) + ".";
}

} // namespace

FileError::FileError(int code, std::string path, const std::string& operation)
    : std::runtime_error(message(code, path, operation))
    , code_(code)
    , path_(std::move(path)) {}

std::string FileError::description() const {
    return "Error Domain=" + domain() + " Code=" + std::to_string(code_) + " \"" + what() +
           "\" UserInfo={NSFilePath=" + path_ + "}";
}

void throwFileError(const std::string& path, const std::string& operation) {
    throw FileError(errno, path, operation);
}

} // namespace plat
