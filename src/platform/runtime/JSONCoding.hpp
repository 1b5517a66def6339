#pragma once
// JSON encoding and decoding of codable values, written the way the platform writes JSON:
// - compact: {"a":1,"b":[true,null]}; pretty printed: two spaces per level, "key" : value, an
//   empty array or object stays "[]" / "{}";
// - sortedKeys orders members by the code points of their names; otherwise in encoding order;
// - "/" is written "\/" unless withoutEscapingSlashes; other text is escaped only where JSON
//   requires it (quote, backslash, control characters), non-ASCII stays UTF-8;
// - numbers: integers exactly, Double and Float with their shortest round-trip digits and no
//   ".0" for whole values (1.0 -> 1, 0.1 -> 0.1, 1e+16);
// - any value may be the top level, also a bare string or number.
// Defaults: dates as seconds since 2001-01-01 (deferredToDate), data as base64 text, keys as
// given, NaN and infinities refused.

#include "platform/runtime/Coding.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class JSONEncoder {
public:
    enum class OutputFormatting : unsigned {
        none = 0,
        prettyPrinted = 1,
        sortedKeys = 2,
        withoutEscapingSlashes = 4,
    };

    struct DateEncodingStrategy {
        enum class Kind {
            deferredToDate,
            secondsSince1970,
            millisecondsSince1970,
            iso8601,
            formatted,
            custom
        };
        Kind kind = Kind::deferredToDate;
        static DateEncodingStrategy make(Kind kind) {
            DateEncodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        std::function<std::string(Date)> formatter;
        std::function<void(const Date&, Encoder&)> encode;

        static DateEncodingStrategy deferredToDate() { return {}; }
        static DateEncodingStrategy secondsSince1970() { return make(Kind::secondsSince1970); }
        static DateEncodingStrategy millisecondsSince1970() {
            return make(Kind::millisecondsSince1970);
        }
        // "2001-01-01T00:00:00Z": UTC, whole seconds.
        static DateEncodingStrategy iso8601() { return make(Kind::iso8601); }
        static DateEncodingStrategy formatted(std::function<std::string(Date)> formatter) {
            return {Kind::formatted, std::move(formatter), {}};
        }
        static DateEncodingStrategy custom(std::function<void(const Date&, Encoder&)> encode) {
            return {Kind::custom, {}, std::move(encode)};
        }
    };

    struct DataEncodingStrategy {
        enum class Kind { deferredToData, base64, custom };
        Kind kind = Kind::base64;
        static DataEncodingStrategy make(Kind kind) {
            DataEncodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        std::function<void(const Data&, Encoder&)> encode;

        // As an array of byte numbers.
        static DataEncodingStrategy deferredToData() { return make(Kind::deferredToData); }
        static DataEncodingStrategy base64() { return make(Kind::base64); }
        static DataEncodingStrategy custom(std::function<void(const Data&, Encoder&)> encode) {
            return {Kind::custom, std::move(encode)};
        }
    };

    struct KeyEncodingStrategy {
        enum class Kind { useDefaultKeys, convertToSnakeCase, custom };
        Kind kind = Kind::useDefaultKeys;
        static KeyEncodingStrategy make(Kind kind) {
            KeyEncodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        // Gets the path with the key last; returns the member name.
        std::function<std::string(const CodingPath&)> convert;

        static KeyEncodingStrategy useDefaultKeys() { return {}; }
        // "myURLValue" -> "my_url_value"
        static KeyEncodingStrategy convertToSnakeCase() { return make(Kind::convertToSnakeCase); }
        static KeyEncodingStrategy custom(std::function<std::string(const CodingPath&)> convert) {
            return {Kind::custom, std::move(convert)};
        }
    };

    struct NonConformingFloatEncodingStrategy {
        enum class Kind { throwError, convertToString };
        Kind kind = Kind::throwError;
        std::string positiveInfinity;
        std::string negativeInfinity;
        std::string nan;

        static NonConformingFloatEncodingStrategy throwError() { return {}; }
        static NonConformingFloatEncodingStrategy convertToString(std::string positiveInfinity,
                                                                  std::string negativeInfinity,
                                                                  std::string nan) {
            return {Kind::convertToString, std::move(positiveInfinity), std::move(negativeInfinity),
                    std::move(nan)};
        }
    };

    OutputFormatting outputFormatting = OutputFormatting::none;
    DateEncodingStrategy dateEncodingStrategy;
    DataEncodingStrategy dataEncodingStrategy;
    KeyEncodingStrategy keyEncodingStrategy;
    NonConformingFloatEncodingStrategy nonConformingFloatEncodingStrategy;

    // Throws EncodingError.
    template <CodableValue T>
    Data encode(const T& value) const {
        auto root = std::make_shared<CodingValue>();
        Encoder encoder(root, {}, makeOptions());
        encodeValue(value, encoder);
        if (std::holds_alternative<std::monostate>(root->storage))
            throw EncodingError({},
                                "Top-level " + codingTypeName<T>() + " did not encode any values.");
        return write(*root);
    }

    // The text of an encoded tree with this encoder's output formatting.
    Data write(const CodingValue& root) const;
    std::shared_ptr<const EncodingOptions> makeOptions() const;
};

constexpr JSONEncoder::OutputFormatting operator|(JSONEncoder::OutputFormatting a,
                                                  JSONEncoder::OutputFormatting b) {
    return static_cast<JSONEncoder::OutputFormatting>(static_cast<unsigned>(a) |
                                                      static_cast<unsigned>(b));
}
constexpr bool contains(JSONEncoder::OutputFormatting set, JSONEncoder::OutputFormatting option) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

class JSONDecoder {
public:
    struct DateDecodingStrategy {
        enum class Kind {
            deferredToDate,
            secondsSince1970,
            millisecondsSince1970,
            iso8601,
            formatted,
            custom
        };
        Kind kind = Kind::deferredToDate;
        static DateDecodingStrategy make(Kind kind) {
            DateDecodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        std::function<std::optional<Date>(std::string_view)> parser;
        std::function<Date(Decoder&)> decode;

        static DateDecodingStrategy deferredToDate() { return {}; }
        static DateDecodingStrategy secondsSince1970() { return make(Kind::secondsSince1970); }
        static DateDecodingStrategy millisecondsSince1970() {
            return make(Kind::millisecondsSince1970);
        }
        // "2001-01-01T00:00:00Z" or with an offset "+01:00"; whole seconds.
        static DateDecodingStrategy iso8601() { return make(Kind::iso8601); }
        static DateDecodingStrategy
        formatted(std::function<std::optional<Date>(std::string_view)> parser) {
            return {Kind::formatted, std::move(parser), {}};
        }
        static DateDecodingStrategy custom(std::function<Date(Decoder&)> decode) {
            return {Kind::custom, {}, std::move(decode)};
        }
    };

    struct DataDecodingStrategy {
        enum class Kind { deferredToData, base64, custom };
        Kind kind = Kind::base64;
        static DataDecodingStrategy make(Kind kind) {
            DataDecodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        std::function<Data(Decoder&)> decode;

        static DataDecodingStrategy deferredToData() { return make(Kind::deferredToData); }
        static DataDecodingStrategy base64() { return make(Kind::base64); }
        static DataDecodingStrategy custom(std::function<Data(Decoder&)> decode) {
            return {Kind::custom, std::move(decode)};
        }
    };

    struct KeyDecodingStrategy {
        enum class Kind { useDefaultKeys, convertFromSnakeCase, custom };
        Kind kind = Kind::useDefaultKeys;
        static KeyDecodingStrategy make(Kind kind) {
            KeyDecodingStrategy strategy;
            strategy.kind = kind;
            return strategy;
        }
        // Gets the path with the stored member name last; returns the key the type asks for.
        std::function<std::string(const CodingPath&)> convert;

        static KeyDecodingStrategy useDefaultKeys() { return {}; }
        // "my_url_value" -> "myUrlValue"
        static KeyDecodingStrategy convertFromSnakeCase() {
            return make(Kind::convertFromSnakeCase);
        }
        static KeyDecodingStrategy custom(std::function<std::string(const CodingPath&)> convert) {
            return {Kind::custom, std::move(convert)};
        }
    };

    struct NonConformingFloatDecodingStrategy {
        enum class Kind { throwError, convertFromString };
        Kind kind = Kind::throwError;
        std::string positiveInfinity;
        std::string negativeInfinity;
        std::string nan;

        static NonConformingFloatDecodingStrategy throwError() { return {}; }
        static NonConformingFloatDecodingStrategy convertFromString(std::string positiveInfinity,
                                                                    std::string negativeInfinity,
                                                                    std::string nan) {
            return {Kind::convertFromString, std::move(positiveInfinity),
                    std::move(negativeInfinity), std::move(nan)};
        }
    };

    DateDecodingStrategy dateDecodingStrategy;
    DataDecodingStrategy dataDecodingStrategy;
    KeyDecodingStrategy keyDecodingStrategy;
    NonConformingFloatDecodingStrategy nonConformingFloatDecodingStrategy;

    // Throws DecodingError; text that is not JSON is dataCorrupted at the top level.
    template <CodableValue T>
    T decode(const Data& data) const {
        auto root = parse(data);
        Decoder decoder(root, nullptr, {}, makeOptions());
        return decodeValue<T>(decoder);
    }

    // The tree of a JSON text; throws DecodingError (dataCorrupted) when it is not JSON.
    static std::shared_ptr<const CodingValue> parse(const Data& data);
    std::shared_ptr<const DecodingOptions> makeOptions() const;
};

// The text as the inside of a JSON string: quotes, backslashes and every control character
// escaped, "/" as "\/" when asked.
std::string jsonEscaped(std::string_view text, bool escapeSlashes);

// The key conversions of the snake-case strategies.
std::string convertToSnakeCase(std::string_view key);
std::string convertFromSnakeCase(std::string_view key);

// "2001-01-01T00:00:00Z" forms of the ISO 8601 strategies.
std::string iso8601String(Date date);
std::optional<Date> dateFromISO8601String(std::string_view text);

} // namespace plat
