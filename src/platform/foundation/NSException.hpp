#pragma once
// The platform's exception object. Nothing in the system catches one: raising it ends the
// process the way an uncaught exception does, with its name and reason on standard error.

#include <map>
#include <optional>
#include <string>

namespace plat {

inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";

class NSException final {
public:
    NSException(std::string name, std::string reason,
                std::optional<std::map<std::string, std::string>> userInfo = std::nullopt)
        : name_(std::move(name))
        , reason_(std::move(reason))
        , userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const std::optional<std::map<std::string, std::string>>& userInfo() const { return userInfo_; }

    // Writes "*** Terminating app due to uncaught exception '<name>', reason: '<reason>'" to
    // standard error and aborts.
    [[noreturn]] void raise() const;

private:
    std::string name_;
    std::string reason_;
    std::optional<std::map<std::string, std::string>> userInfo_;
};

} // namespace plat
