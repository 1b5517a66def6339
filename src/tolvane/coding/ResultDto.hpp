#pragma once
// The body of a REST answer: a result code (0 success, -1 a plain failure) and an optional
// message. Coded as {"rc": 0, "message": "..."}, the message left out when absent.

#include "platform/runtime/Coding.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tz {

struct ResultDto {
    std::int64_t rc = 0;
    std::optional<std::string> message;

    ResultDto(std::int64_t rc, std::optional<std::string> message)
        : rc(rc)
        , message(std::move(message)) {}

    // 0 for success, -1 for failure.
    static ResultDto fromRc2(bool rc2, std::optional<std::string> message) {
        return ResultDto(rc2 ? 0 : -1, std::move(message));
    }
    static ResultDto from(bool success, std::optional<std::string> message = std::nullopt) {
        return fromRc2(success, std::move(message));
    }
    static ResultDto success() { return ResultDto(0, std::nullopt); }
    static ResultDto success(std::string message) { return ResultDto(0, std::move(message)); }
    static ResultDto error(std::int64_t rc, std::optional<std::string> message) {
        return ResultDto(rc, std::move(message));
    }

    // "ResultDto(<rc>, <message or no message>)"
    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static ResultDto decode(plat::Decoder& decoder);

    friend bool operator==(const ResultDto&, const ResultDto&) = default;
};

} // namespace tz
