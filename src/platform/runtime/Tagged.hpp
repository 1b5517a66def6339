#pragma once
// A raw value paired with a tag type, so that values of one meaning (bag codes, drama codes)
// are types of their own: two Tagged with different tags do not convert into each other, and
// neither is made from a raw value without an explicit call. Equality, hashing, order, text and
// coding are the raw value's.

#include "platform/runtime/Coding.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace plat {

template <class Tag, class RawValue = std::string>
struct Tagged {
    RawValue rawValue{};

    Tagged() = default;
    explicit Tagged(RawValue value)
        : rawValue(std::move(value)) {}

    const RawValue& description() const requires std::same_as<RawValue, std::string> {
        return rawValue;
    }

    void encode(Encoder& encoder) const { encoder.singleValueContainer().encode(rawValue); }
    static Tagged decode(Decoder& decoder) {
        return Tagged(decoder.singleValueContainer().template decode<RawValue>());
    }

    friend bool operator==(const Tagged&, const Tagged&) = default;
    friend auto operator<=>(const Tagged&, const Tagged&) = default;
};

} // namespace plat

template <class Tag, class RawValue>
struct std::hash<plat::Tagged<Tag, RawValue>> {
    std::size_t operator()(const plat::Tagged<Tag, RawValue>& value) const noexcept {
        return std::hash<RawValue>{}(value.rawValue);
    }
};
