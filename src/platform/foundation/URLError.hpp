#pragma once
// The errors of URL loading: codes of NSURLErrorDomain in the platform's numbering, and the error
// value that carries one. The codes named here are those the net layer reports; a code is a
// plain value and may hold any number.

#include "platform/foundation/NSError.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace plat {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr std::int64_t NSURLErrorUnknown = -1;
inline constexpr std::int64_t NSURLErrorTimedOut = -1001;
inline constexpr std::int64_t NSURLErrorUnsupportedURL = -1002;
inline constexpr std::int64_t NSURLErrorCannotFindHost = -1003;
inline constexpr std::int64_t NSURLErrorCannotConnectToHost = -1004;
inline constexpr std::int64_t NSURLErrorNetworkConnectionLost = -1005;
inline constexpr std::int64_t NSURLErrorHTTPTooManyRedirects = -1007;
inline constexpr std::int64_t NSURLErrorBadServerResponse = -1011;
inline constexpr std::int64_t NSURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr std::int64_t NSURLErrorSecureConnectionFailed = -1200;
inline constexpr std::int64_t NSURLErrorServerCertificateUntrusted = -1202;

class URLError final : public std::exception {
public:
    enum class Code : std::int64_t {
        unknown = NSURLErrorUnknown,
        timedOut = NSURLErrorTimedOut,
        unsupportedURL = NSURLErrorUnsupportedURL,
        cannotFindHost = NSURLErrorCannotFindHost,
        cannotConnectToHost = NSURLErrorCannotConnectToHost,
        networkConnectionLost = NSURLErrorNetworkConnectionLost,
        httpTooManyRedirects = NSURLErrorHTTPTooManyRedirects,
        badServerResponse = NSURLErrorBadServerResponse,
        dataLengthExceedsMaximum = NSURLErrorDataLengthExceedsMaximum,
        secureConnectionFailed = NSURLErrorSecureConnectionFailed,
        serverCertificateUntrusted = NSURLErrorServerCertificateUntrusted,
    };

    explicit URLError(Code code);
    // The error of NSURLErrorDomain an NSError stands for; nothing for another domain.
    static std::optional<URLError> fromNSError(const NSError& error);

    Code code() const { return code_; }
    std::int64_t errorCode() const { return static_cast<std::int64_t>(code_); }
    // "The operation couldn’t be completed. (NSURLErrorDomain error -1004.)"
    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const URLError& a, const URLError& b) { return a.code_ == b.code_; }

private:
    Code code_;
    std::string what_;
};

} // namespace plat
