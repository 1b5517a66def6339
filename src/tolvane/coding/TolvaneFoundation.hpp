#pragma once
// Per-call coding: each operation builds its own coder, uses it and drops it (the shared presets
// are in FeskCodable.hpp). Also the wrappers that give one value a JSON object around it, and the
// bridge between codable values and property-list dictionaries.
//
// The ...Forced twins stop the program with the error instead of throwing it.

#include "tolvane/coding/FeskCodable.hpp"

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/PropertyListCoding.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

namespace tz {

namespace detail {
plat::JSONEncoder perCallEncoder(bool nice);
} // namespace detail

// JSON bytes from a new encoder: pretty printed with sorted keys when nice, else compact.
template <plat::CodableValue T>
plat::Data tzEncoded(const T& value, bool nice) {
    return detail::perCallEncoder(nice).encode(value);
}

template <plat::CodableValue T>
std::string tzEncodedString(const T& value, bool nice) {
    return std::string(tzEncoded(value, nice).asStringView());
}

// Writes tzEncoded(value, nice) to the file, replacing it atomically.
template <plat::CodableValue T>
void tzEncode(const T& value, bool nice, const plat::URL& to) {
    detail::writeWholeFile(tzEncoded(value, nice), to);
}

template <plat::CodableValue T>
plat::Data tzEncodedForced(const T& value, bool nice,
                           std::source_location where = std::source_location::current()) {
    try {
        return tzEncoded(value, nice);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

template <plat::CodableValue T>
std::string tzEncodedStringForced(const T& value, bool nice,
                                  std::source_location where = std::source_location::current()) {
    try {
        return tzEncodedString(value, nice);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

// Decoded by a new default decoder.
template <plat::CodableValue T>
T tzDecoded(const plat::Data& data) {
    return plat::JSONDecoder().template decode<T>(data);
}

// The whole file read, then decoded by a new default decoder; throws the read error too.
template <plat::CodableValue T>
T tzDecoded(const plat::URL& url) {
    return tzDecoded<T>(detail::readWholeFile(url));
}

// A value under the member "wrapped".
template <class T>
struct FeskWrappedDto {
    T wrapped;

    explicit FeskWrappedDto(T value)
        : wrapped(std::move(value)) {}

    void encode(plat::Encoder& encoder) const requires plat::CodableValue<T> {
        encoder.container().encode(wrapped, "wrapped");
    }
    static FeskWrappedDto decode(plat::Decoder& decoder) requires plat::CodableValue<T> {
        return FeskWrappedDto(decoder.container().template decode<T>("wrapped"));
    }

    friend bool operator==(const FeskWrappedDto& a,
                           const FeskWrappedDto& b) requires std::equality_comparable<T> {
        return a.wrapped == b.wrapped;
    }
};

// A value under one member whose name is chosen at run time.
template <class T>
struct FeskWrappedDto2 {
    struct GenericCodingKey {
        std::string stringValue;
        std::optional<std::int64_t> intValue;

        static GenericCodingKey fromStringValue(std::string text) {
            return {std::move(text), std::nullopt};
        }
        static GenericCodingKey fromIntValue(std::int64_t value) {
            return {std::to_string(value), value};
        }

        // GenericCodingKey(stringValue: "count", intValue: nil)
        std::string description() const {
            return "GenericCodingKey(stringValue: " + quotedText(stringValue) +
                   ", intValue: " + (intValue ? std::to_string(*intValue) : "nil") + ")";
        }
        std::string debugDescription() const { return description(); }

        friend bool operator==(const GenericCodingKey&, const GenericCodingKey&) = default;
    };

    class Lrror final : public Error {
    public:
        enum class Case { keyCountNotOne };

        static Lrror keyCountNotOne() { return Lrror(); }
        Case kind() const { return Case::keyCountNotOne; }
        std::string textualForm() const override { return "keyCountNotOne"; }
        int errorCode() const override { return 0; }
        friend bool operator==(const Lrror&, const Lrror&) { return true; }
    };

    T value;
    GenericCodingKey key;

    // The key is the text form of the name.
    FeskWrappedDto2(std::string name, T value)
        : value(std::move(value))
        , key(GenericCodingKey::fromStringValue(std::move(name))) {}

    void encode(plat::Encoder& encoder) const requires plat::CodableValue<T> {
        encoder.container().encode(value, key.stringValue);
    }
    // Exactly one member, whatever its name; any other count is keyCountNotOne.
    static FeskWrappedDto2 decode(plat::Decoder& decoder) requires plat::CodableValue<T> {
        const auto container = decoder.container();
        const auto keys = container.allKeys();
        if (keys.size() != 1)
            throw Lrror::keyCountNotOne();
        return FeskWrappedDto2(keys.front(), container.template decode<T>(keys.front()));
    }

    friend bool operator==(const FeskWrappedDto2& a,
                           const FeskWrappedDto2& b) requires std::equality_comparable<T> {
        return a.value == b.value && a.key == b.key;
    }
};

// The value encoded by a new property-list encoder and read back as a dictionary; throws when
// the value does not encode as a keyed container.
template <plat::CodableValue T>
plat::PropertyListValue::Dictionary plistDict(const T& value) {
    const plat::Data bytes = plat::PropertyListEncoder().encode(value);
    plat::PropertyListValue list = plat::PropertyListSerialization::propertyList(bytes);
    if (auto* dictionary = list.dictionary())
        return std::move(*dictionary);
    throw plat::EncodingError({}, "Top-level " + plat::codingTypeName<T>() +
                                      " did not encode as a dictionary.");
}

// The dictionary written as a binary property list and decoded by a new property-list decoder.
template <plat::CodableValue T>
T decodeToPlistDict(const plat::PropertyListValue::Dictionary& dictionary) {
    const plat::Data bytes = plat::PropertyListSerialization::data(
        plat::PropertyListValue(dictionary), plat::PropertyListFormat::binary);
    return plat::PropertyListDecoder().template decode<T>(bytes);
}

} // namespace tz
