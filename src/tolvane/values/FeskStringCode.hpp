#pragma once
// A code (a saver or brand code) that is a text underneath but a type of its own, so codes do
// not mix with other texts. Equal, hashed and ordered by the text: canonically equivalent
// texts are equal, order is by the scalars of the composed form. Stored as a plain text.

#include "platform/runtime/Coding.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tz {

struct FeskStringCode {
    std::string rawValue;

    FeskStringCode(std::string text)
        : rawValue(std::move(text)) {}
    FeskStringCode(const char* text)
        : rawValue(text) {}

    // The raw text itself.
    const std::string& description() const { return rawValue; }
    // The raw text between single quotes.
    std::string j() const { return "'" + rawValue + "'"; }

    void encode(plat::Encoder& encoder) const;
    static FeskStringCode decode(plat::Decoder& decoder);

    friend bool operator==(const FeskStringCode& a, const FeskStringCode& b);
    friend std::strong_ordering operator<=>(const FeskStringCode& a, const FeskStringCode& b);
};

FeskStringCode makeFeskStringCode(std::string_view text);

} // namespace tz

template <>
struct std::hash<tz::FeskStringCode> {
    std::size_t operator()(const tz::FeskStringCode& code) const noexcept;
};
