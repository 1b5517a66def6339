#pragma once
// A codable value with the date of its last change. Stored form: an object with "wrappedValue"
// (the value's own form) then "modificationDate" (as the coder writes dates); both required.

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Date.hpp"

namespace tz {

template <plat::CodableValue T>
struct WithModificationDate {
    T wrappedValue;
    plat::Date modificationDate;

    WithModificationDate(T wrappedValue, plat::Date modificationDate)
        : wrappedValue(std::move(wrappedValue))
        , modificationDate(modificationDate) {}

    void encode(plat::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode(wrappedValue, "wrappedValue");
        container.encode(modificationDate, "modificationDate");
    }

    static WithModificationDate decode(plat::Decoder& decoder) {
        const auto container = decoder.container();
        T value = container.template decode<T>("wrappedValue");
        const auto date = container.template decode<plat::Date>("modificationDate");
        return WithModificationDate(std::move(value), date);
    }

    friend bool operator==(const WithModificationDate&, const WithModificationDate&) = default;
};

} // namespace tz
