#pragma once
// Bytes done out of a known total, for progress reports: "60/100".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tz {

struct BytePosition {
    std::int64_t current = 0;
    std::int64_t total = 0;

    explicit BytePosition(std::int64_t total)
        : total(total) {}
    BytePosition(std::int64_t current, std::int64_t total)
        : current(current)
        , total(total) {}

    // Negative when current is beyond total.
    std::int64_t remaining() const;
    // Adds count to current (a negative count goes back).
    void progress(std::int64_t count);
    std::string description() const;

    friend bool operator==(const BytePosition&, const BytePosition&) = default;
};

} // namespace tz

template <>
struct std::hash<tz::BytePosition> {
    std::size_t operator()(const tz::BytePosition& p) const noexcept {
        return std::hash<std::int64_t>{}(p.current) * 31u ^ std::hash<std::int64_t>{}(p.total);
    }
};
