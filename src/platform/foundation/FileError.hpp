#pragma once
// The error of a failed file operation: the POSIX error number, the path it concerns and a
// readable message. Thrown by FileManager, FileHandle and the whole-file helpers.

#include <stdexcept>
#include <string>

namespace plat {

class FileError : public std::runtime_error {
public:
    FileError(int code, std::string path, const std::string& operation);
    // With a reason of its own in place of the error number's text.
    FileError(int code, std::string path, const std::string& operation, const std::string& reason);

    int code() const { return code_; }
    const std::string& path() const { return path_; }
    std::string domain() const { return "NSPOSIXErrorDomain"; }
    // "Couldn't <operation> “<path>”: <reason>."
    std::string localizedDescription() const { return what(); }
    // The full printed form, with domain, code and path.
    std::string description() const;

private:
    int code_;
    std::string path_;
};

// A FileError for the current errno.
[[noreturn]] void throwFileError(const std::string& path, const std::string& operation);

} // namespace plat
