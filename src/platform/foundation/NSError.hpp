#pragma once
// The platform's general error object: a domain, a code and a dictionary of user information.
// It is an exception, so it can be thrown and described like any other error.

#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace plat {

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

class NSError final : public std::exception {
public:
    using UserInfo = std::map<std::string, std::string>;

    NSError(std::string domain, std::int64_t code, UserInfo userInfo = {});

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }

    // The text under NSLocalizedDescriptionKey, else
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    // "Error Domain=<domain> Code=<code> \"<localized description>\""
    std::string description() const;

    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const NSError& a, const NSError& b) {
        return a.domain_ == b.domain_ && a.code_ == b.code_ && a.userInfo_ == b.userInfo_;
    }

private:
    std::string domain_;
    std::int64_t code_;
    UserInfo userInfo_;
    std::string what_;
};

} // namespace plat
