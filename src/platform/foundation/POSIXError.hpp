#pragma once
// POSIX error codes in the platform's own numbering (1 EPERM, 2 ENOENT, 11 EDEADLK, 35 EAGAIN,
// 61 ECONNREFUSED ...), which is not Linux's above 34. A code is a plain value and may hold any
// number. Linux errno values never stand for these codes: posixErrorCode(fromErrno:) converts
// one by its name.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace plat {

inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";

enum class POSIXErrorCode : std::int32_t {};

constexpr std::int32_t rawValue(POSIXErrorCode code) {
    return static_cast<std::int32_t>(code);
}

// The platform code of the same name as a Linux errno; nothing for a name the platform lacks.
// Linux's aliases fold into one name: EWOULDBLOCK is EAGAIN, EDEADLOCK EDEADLK and EOPNOTSUPP
// ENOTSUP.
std::optional<POSIXErrorCode> posixErrorCodeFromErrno(int linuxErrno);

class POSIXError final : public std::exception {
public:
    explicit POSIXError(POSIXErrorCode code);
    // Nothing when the errno has no platform name.
    static std::optional<POSIXError> fromErrno(int linuxErrno);

    POSIXErrorCode code() const { return code_; }
    // "The operation couldn’t be completed. (NSPOSIXErrorDomain error 2.)"
    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const POSIXError& a, const POSIXError& b) { return a.code_ == b.code_; }

private:
    POSIXErrorCode code_;
    std::string what_;
};

} // namespace plat
