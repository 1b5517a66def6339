#pragma once
// Unicode emoji versions as records store them: the version times ten (13.1 is 131), written
// "E" and the version with at least one fractional digit ("E13.1", "E15.0", "E0.6").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emojis {

struct UnicodeVersionHelper {
    // int(from:): a leading "E" (else a leading "P") is dropped, the rest read as a decimal
    // number, times ten, truncated toward zero. Nothing when the rest is no decimal number or
    // the result is not finite or does not fit 64 bits.
    static std::optional<std::int64_t> intFrom(std::string_view text);
    // string(from:): "E" and the value / 10 in its shortest form, ".0" added to whole values.
    static std::string stringFrom(std::int64_t version);
};

} // namespace emojis
