#pragma once
// Running a program and waiting for it: its standard output and standard error arrive through
// one pipe, interleaved, and come back whole, as UTF-8 text or, when they are not UTF-8, in
// hexadecimal. A status other than 0 is a failure carrying the output.
//
// shell passes its arguments to the program as they are: no shell, no splitting, no expansion.
// shell_bash runs a command line under "/bin/bash -c": never pass it text from outside the
// program, which could run any command.
//
// A program that cannot be launched fails with status -1 and "<path>: <system message>"; one
// killed by a signal, with 128 plus the signal number. Descriptors of this process other than
// standard input are not passed on to the program.

#include "tolvane/system/Error.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tz {

class TolvaneMacOs {
public:
    class Lrror final : public Error {
    public:
        static Lrror failedWithCode(int status, std::optional<std::string> output) {
            return Lrror(status, std::move(output));
        }
        int status() const { return status_; }
        const std::optional<std::string>& output() const { return output_; }
        std::string textualForm() const override;
        friend bool operator==(const Lrror& a, const Lrror& b) {
            return a.status_ == b.status_ && a.output_ == b.output_;
        }

    private:
        Lrror(int status, std::optional<std::string> output)
            : status_(status)
            , output_(std::move(output)) {}
        int status_;
        std::optional<std::string> output_;
    };

    // The output, or the failure.
    using Result = std::variant<std::string, Lrror>;

    static Result shell(const std::string& path,
                        const std::optional<std::vector<std::string>>& arguments);
    static Result shell(const std::string& path, const std::string& argument);
    static Result shell_bash(const std::string& commandLine);
};

} // namespace tz
