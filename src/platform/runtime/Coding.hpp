#pragma once
// The coding model: a value writes itself into an Encoder and reads itself back from a Decoder
// through keyed, unkeyed and single-value containers. The encoder builds a tree of CodingValue
// nodes that a format (JSONEncoder, a property-list writer) turns into bytes; a decoder reads such
// a tree made by the format's parser.
//
// A type T is codable when it has the members
//     void encode(plat::Encoder&) const;      static T decode(plat::Decoder&);
// or when plat::Codable<T> is specialized with
//     static void encode(const T&, plat::Encoder&);      static T decode(plat::Decoder&);
// Built in: bool, every integer type, float, double, std::string, Date (seconds since
// 2001-01-01 unless the format says otherwise), Data (an array of byte numbers unless the format
// says otherwise), UUID (its upper-case text), std::optional (null when absent),
// std::vector, and std::map / std::unordered_map with text keys (an object whose member names
// are the keys as they are: key strategies leave dictionary keys alone).
//
// Rules:
// - Integers are exact over their whole width; a number that does not fit the requested type is
//   dataCorrupted ("Parsed JSON number <300> does not fit in Int8."), a whole-valued floating
//   number decodes as an integer, a fraction does not.
// - decode<T>(key) of a missing key is keyNotFound; of null is valueNotFound; of a value of
//   another kind is typeMismatch. decodeIfPresent gives nothing for a missing key and for null.
// - encodeIfPresent writes nothing for an absent value; encode of an absent optional writes null.
// - Encoding a key twice keeps the last value, in the place of the first.
// - keyNotFound carries the path of the container that lacks the key, as the other kinds carry
//   the path of the offending value.

#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/UUID.hpp"

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

// One step of a coding path: a member name, or a position in an array (text "Index 3").
struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    static CodingKey named(std::string_view name) { return {std::string(name), std::nullopt}; }
    static CodingKey index(int position) { return {"Index " + std::to_string(position), position}; }
    friend bool operator==(const CodingKey&, const CodingKey&) = default;
};

using CodingPath = std::vector<CodingKey>;

// "items[2].name"; the empty path is "" (the top level).
std::string describeCodingPath(const CodingPath& path);

// A node of an encoded tree. Float is kept apart from Double so that each is written with its
// own shortest digits; Date and Data nodes exist for formats that store them natively (JSON
// never makes them).
struct CodingValue {
    using Array = std::vector<std::shared_ptr<CodingValue>>;
    using Object = std::vector<std::pair<std::string, std::shared_ptr<CodingValue>>>;
    // monostate: a value that was asked for but never written (written out as an empty object).
    using Storage = std::variant<std::monostate, std::nullptr_t, bool, std::int64_t, std::uint64_t,
                                 float, double, std::string, Data, Date, Array, Object>;
    Storage storage;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(storage); }
    bool isObject() const { return std::holds_alternative<Object>(storage); }
    bool isArray() const { return std::holds_alternative<Array>(storage); }
    // Member lookup of an object node; nullptr when absent.
    const CodingValue* member(std::string_view name) const;
    // The kind as the platform's messages name it: "a string", "a number", "null", ...
    std::string kindDescription() const;
};

class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                  std::optional<CodingKey> key = std::nullopt);

    Kind kind() const { return kind_; }
    const CodingPath& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    // The missing key of a keyNotFound.
    const std::optional<CodingKey>& key() const { return key_; }
    // "keyNotFound at \"settings\": No value associated with key \"name\" (\"name\")."
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    CodingPath codingPath_;
    std::string debugDescription_;
    std::optional<CodingKey> key_;
    std::string message_;
};

std::string_view describe(DecodingError::Kind kind);

class EncodingError : public std::exception {
public:
    enum class Kind { invalidValue };

    EncodingError(CodingPath codingPath, std::string debugDescription);

    Kind kind() const { return Kind::invalidValue; }
    const CodingPath& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    CodingPath codingPath_;
    std::string debugDescription_;
    std::string message_;
};

class Encoder;
class Decoder;

// Specialize for types that cannot have members (see the header comment).
template <class T>
struct Codable {};

template <class T>
concept HasCodableSpecialization = requires(const T& value, Encoder& encoder, Decoder& decoder) {
    {Codable<T>::encode(value, encoder)};
    { Codable<T>::decode(decoder) } -> std::convertible_to<T>;
};

template <class T>
concept HasCodingMembers = requires(const T& value, Encoder& encoder, Decoder& decoder) {
    {value.encode(encoder)};
    { T::decode(decoder) } -> std::convertible_to<T>;
};

template <class T>
concept CodingPrimitive =
    std::same_as<T, bool> ||
    (std::integral<T> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
     !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>) ||
    std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string>;

template <class T>
concept CodableValue = CodingPrimitive<T> || HasCodableSpecialization<T> || HasCodingMembers<T>;

// The name of a type in coding messages ("Int", "UInt8", "Double", "String").
template <class T>
std::string codingTypeName();

// Hooks a format installs to change how some values are written or read; an empty hook keeps
// the value's own coding.
struct EncodingOptions {
    std::function<void(const Date&, Encoder&)> encodeDate;
    std::function<void(const Data&, Encoder&)> encodeData;
    // Called with the whole path, the key last; returns the member name to write.
    std::function<std::string(const CodingPath&)> encodeKey;
    // Called for NaN and infinities; empty writes them into the tree unchanged.
    std::function<void(double, Encoder&)> encodeNonConformingFloat;
};

struct DecodingOptions {
    std::function<Date(Decoder&)> decodeDate;
    std::function<Data(Decoder&)> decodeData;
    // Called with the path and the stored member name last; returns the name the type asks for.
    std::function<std::string(const CodingPath&)> decodeKey;
    // Reads a text stored in place of a floating-point number; nothing if it is not one.
    std::function<std::optional<double>(std::string_view)> decodeNonConformingFloat;
};

class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;

class Encoder {
public:
    Encoder(std::shared_ptr<CodingValue> node, CodingPath codingPath,
            std::shared_ptr<const EncodingOptions> options);

    // Turns the value into an object (an earlier object keeps its members).
    KeyedEncodingContainer container();
    // As container(), but member names are written as given, without the key strategy.
    KeyedEncodingContainer dictionaryContainer();
    UnkeyedEncodingContainer unkeyedContainer();
    SingleValueEncodingContainer singleValueContainer();

    const CodingPath& codingPath() const { return codingPath_; }
    const EncodingOptions& options() const { return *options_; }
    const std::shared_ptr<const EncodingOptions>& sharedOptions() const { return options_; }
    const std::shared_ptr<CodingValue>& node() const { return node_; }

private:
    std::shared_ptr<CodingValue> node_;
    CodingPath codingPath_;
    std::shared_ptr<const EncodingOptions> options_;
};

// Writes any codable value through the encoder.
template <CodableValue T>
void encodeValue(const T& value, Encoder& encoder);

class SingleValueEncodingContainer {
public:
    explicit SingleValueEncodingContainer(Encoder encoder)
        : encoder_(std::move(encoder)) {}

    void encodeNil();
    void encode(bool value);
    void encode(std::int64_t value);
    void encode(std::uint64_t value);
    void encode(float value);
    void encode(double value);
    void encode(std::string_view value);
    void encode(const std::string& value) { encode(std::string_view(value)); }
    void encode(const char* value) { encode(std::string_view(value)); }
    template <CodableValue T>
    void encode(const T& value) {
        if constexpr (std::integral<T> && !std::same_as<T, bool>) {
            if constexpr (std::is_signed_v<T>)
                encode(static_cast<std::int64_t>(value));
            else
                encode(static_cast<std::uint64_t>(value));
        } else {
            encodeValue(value, encoder_);
        }
    }
    // Stores a ready-made node (for formats with their own value kinds).
    void encodeNode(CodingValue value);

    const CodingPath& codingPath() const { return encoder_.codingPath(); }

private:
    Encoder encoder_;
};

class KeyedEncodingContainer {
public:
    KeyedEncodingContainer(Encoder encoder, bool applyKeyStrategy);

    template <CodableValue T>
    void encode(const T& value, std::string_view key) {
        Encoder child = childEncoder(key);
        encodeValue(value, child);
    }
    void encode(const char* value, std::string_view key) { encode(std::string(value), key); }
    template <CodableValue T>
    void encodeIfPresent(const std::optional<T>& value, std::string_view key) {
        if (value)
            encode(*value, key);
    }
    void encodeNil(std::string_view key);
    KeyedEncodingContainer nestedContainer(std::string_view key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
    // An encoder for the member "super", or for the given key.
    Encoder superEncoder();
    Encoder superEncoder(std::string_view key);
    // The encoder of the member named key (made empty when new).
    Encoder childEncoder(std::string_view key);

    const CodingPath& codingPath() const { return encoder_.codingPath(); }

private:
    Encoder encoder_;
    bool applyKeyStrategy_;
};

class UnkeyedEncodingContainer {
public:
    explicit UnkeyedEncodingContainer(Encoder encoder)
        : encoder_(std::move(encoder)) {}

    template <CodableValue T>
    void encode(const T& value) {
        Encoder child = childEncoder();
        encodeValue(value, child);
    }
    void encode(const char* value) { encode(std::string(value)); }
    void encodeNil();
    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();
    Encoder superEncoder() { return childEncoder(); }
    // The encoder of a new element at the end.
    Encoder childEncoder();
    int count() const;

    const CodingPath& codingPath() const { return encoder_.codingPath(); }

private:
    Encoder encoder_;
};

class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;

class Decoder {
public:
    Decoder(std::shared_ptr<const CodingValue> root, const CodingValue* node, CodingPath codingPath,
            std::shared_ptr<const DecodingOptions> options);

    // typeMismatch unless the value is an object (valueNotFound when it is null).
    KeyedDecodingContainer container() const;
    // As container(), but member names are read as stored, without the key strategy.
    KeyedDecodingContainer dictionaryContainer() const;
    UnkeyedDecodingContainer unkeyedContainer() const;
    SingleValueDecodingContainer singleValueContainer() const;

    const CodingPath& codingPath() const { return codingPath_; }
    const DecodingOptions& options() const { return *options_; }
    const CodingValue& node() const { return *node_; }
    // A decoder of another node of the same tree, one step further down.
    Decoder child(const CodingValue* node, CodingKey key) const;

private:
    std::shared_ptr<const CodingValue> root_; // keeps the tree alive
    const CodingValue* node_;
    CodingPath codingPath_;
    std::shared_ptr<const DecodingOptions> options_;
};

// Reads any codable value through the decoder.
template <CodableValue T>
T decodeValue(Decoder& decoder);

class SingleValueDecodingContainer {
public:
    explicit SingleValueDecodingContainer(Decoder decoder)
        : decoder_(std::move(decoder)) {}

    bool decodeNil() const { return decoder_.node().isNull(); }
    template <CodableValue T>
    T decode() {
        return decodeValue<T>(decoder_);
    }

    const CodingPath& codingPath() const { return decoder_.codingPath(); }
    const CodingValue& node() const { return decoder_.node(); }

private:
    Decoder decoder_;
};

class KeyedDecodingContainer {
public:
    KeyedDecodingContainer(Decoder decoder, bool applyKeyStrategy);

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The member names in stored order, after the key strategy.
    std::vector<std::string> allKeys() const;

    template <CodableValue T>
    T decode(std::string_view key) const {
        Decoder child = childDecoder(key);
        if constexpr (!IsOptional<T>::value) {
            if (child.node().isNull())
                throwValueNotFound(child, codingTypeName<T>());
        }
        return decodeValue<T>(child);
    }
    template <CodableValue T>
    std::optional<T> decodeIfPresent(std::string_view key) const {
        const CodingValue* value = find(key);
        if (!value || value->isNull())
            return std::nullopt;
        Decoder child = decoder_.child(value, CodingKey::named(key));
        return decodeValue<T>(child);
    }
    // True when the member is null; keyNotFound when it is missing.
    bool decodeNil(std::string_view key) const;
    KeyedDecodingContainer nestedContainer(std::string_view key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;
    Decoder superDecoder() const;
    Decoder superDecoder(std::string_view key) const;
    // The decoder of the member named key; keyNotFound when it is missing.
    Decoder childDecoder(std::string_view key) const;

    const CodingPath& codingPath() const { return decoder_.codingPath(); }

private:
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    const CodingValue* find(std::string_view key) const;
    [[noreturn]] static void throwValueNotFound(const Decoder& child, const std::string& type);

    Decoder decoder_;
    std::vector<std::pair<std::string, const CodingValue*>> members_;
};

class UnkeyedDecodingContainer {
public:
    explicit UnkeyedDecodingContainer(Decoder decoder);

    int count() const { return static_cast<int>(elements_->size()); }
    bool isAtEnd() const { return currentIndex_ >= count(); }
    int currentIndex() const { return currentIndex_; }

    // Each read takes the next element; reading past the end is valueNotFound.
    template <CodableValue T>
    T decode() {
        Decoder child = nextDecoder(codingTypeName<T>());
        if constexpr (!IsOptional<T>::value) {
            if (child.node().isNull())
                throwValueNotFound(child, codingTypeName<T>());
        }
        T value = decodeValue<T>(child);
        ++currentIndex_;
        return value;
    }
    template <CodableValue T>
    std::optional<T> decodeIfPresent() {
        if (isAtEnd() || (*elements_)[static_cast<std::size_t>(currentIndex_)]->isNull()) {
            if (!isAtEnd())
                ++currentIndex_;
            return std::nullopt;
        }
        return decode<T>();
    }
    // Takes the next element when it is null.
    bool decodeNil();
    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();
    Decoder superDecoder();

    const CodingPath& codingPath() const { return decoder_.codingPath(); }

private:
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    Decoder nextDecoder(const std::string& typeName) const;
    [[noreturn]] static void throwValueNotFound(const Decoder& child, const std::string& type);

    Decoder decoder_;
    const CodingValue::Array* elements_;
    int currentIndex_ = 0;
};

// Primitive reads, with the checks and messages described above.
bool decodeBool(const Decoder& decoder);
std::int64_t decodeSigned(const Decoder& decoder, std::int64_t min, std::int64_t max,
                          const std::string& typeName);
std::uint64_t decodeUnsigned(const Decoder& decoder, std::uint64_t max,
                             const std::string& typeName);
double decodeDouble(const Decoder& decoder);
float decodeFloat(const Decoder& decoder);
std::string decodeString(const Decoder& decoder);

template <class T>
std::string codingTypeName() {
    if constexpr (std::same_as<T, bool>)
        return "Bool";
    else if constexpr (std::same_as<T, float>)
        return "Float";
    else if constexpr (std::same_as<T, double>)
        return "Double";
    else if constexpr (std::same_as<T, std::string>)
        return "String";
    else if constexpr (std::same_as<T, Date>)
        return "Date";
    else if constexpr (std::same_as<T, Data>)
        return "Data";
    else if constexpr (std::same_as<T, UUID>)
        return "UUID";
    else if constexpr (std::integral<T>) {
        std::string name = std::is_signed_v<T> ? "Int" : "UInt";
        if constexpr (sizeof(T) != 8)
            name += std::to_string(sizeof(T) * 8);
        return name;
    } else if constexpr (
        requires { typename T::value_type; } && !requires { typename T::mapped_type; }) {
        if constexpr (std::same_as<T, std::optional<typename T::value_type>>)
            return "Optional<" + codingTypeName<typename T::value_type>() + ">";
        else
            return "Array<" + codingTypeName<typename T::value_type>() + ">";
    } else if constexpr (requires { typename T::mapped_type; }) {
        return "Dictionary<String, " + codingTypeName<typename T::mapped_type>() + ">";
    } else {
        // A type that codes itself is, as far as messages go, a keyed container.
        return "Dictionary<String, Any>";
    }
}

template <CodableValue T>
void encodeValue(const T& value, Encoder& encoder) {
    if constexpr (CodingPrimitive<T>) {
        encoder.singleValueContainer().encode(value);
    } else if constexpr (HasCodableSpecialization<T>) {
        Codable<T>::encode(value, encoder);
    } else {
        value.encode(encoder);
    }
}

template <CodableValue T>
T decodeValue(Decoder& decoder) {
    if constexpr (std::same_as<T, bool>) {
        return decodeBool(decoder);
    } else if constexpr (std::integral<T>) {
        const std::string name = codingTypeName<T>();
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(decodeSigned(decoder, std::numeric_limits<T>::min(),
                                               std::numeric_limits<T>::max(), name));
        else
            return static_cast<T>(decodeUnsigned(decoder, std::numeric_limits<T>::max(), name));
    } else if constexpr (std::same_as<T, float>) {
        return decodeFloat(decoder);
    } else if constexpr (std::same_as<T, double>) {
        return decodeDouble(decoder);
    } else if constexpr (std::same_as<T, std::string>) {
        return decodeString(decoder);
    } else if constexpr (HasCodableSpecialization<T>) {
        return Codable<T>::decode(decoder);
    } else {
        return T::decode(decoder);
    }
}

// Built-in codable types.

template <>
struct Codable<Date> {
    static void encode(const Date& date, Encoder& encoder);
    static Date decode(Decoder& decoder);
};

template <>
struct Codable<Data> {
    static void encode(const Data& data, Encoder& encoder);
    static Data decode(Decoder& decoder);
};

template <>
struct Codable<UUID> {
    static void encode(const UUID& uuid, Encoder& encoder);
    static UUID decode(Decoder& decoder);
};

template <CodableValue T>
struct Codable<std::optional<T>> {
    static void encode(const std::optional<T>& value, Encoder& encoder) {
        if (value)
            encodeValue(*value, encoder);
        else
            encoder.singleValueContainer().encodeNil();
    }
    static std::optional<T> decode(Decoder& decoder) {
        if (decoder.node().isNull())
            return std::nullopt;
        return decodeValue<T>(decoder);
    }
};

template <CodableValue T>
struct Codable<std::vector<T>> {
    static void encode(const std::vector<T>& values, Encoder& encoder);
    static std::vector<T> decode(Decoder& decoder);
};

template <CodableValue T>
struct Codable<std::map<std::string, T>> {
    static void encode(const std::map<std::string, T>& values, Encoder& encoder) {
        auto container = encoder.dictionaryContainer();
        for (const auto& [key, value] : values)
            container.encode(value, key);
    }
    static std::map<std::string, T> decode(Decoder& decoder);
};

template <CodableValue T>
struct Codable<std::unordered_map<std::string, T>> {
    static void encode(const std::unordered_map<std::string, T>& values, Encoder& encoder) {
        auto container = encoder.dictionaryContainer();
        for (const auto& [key, value] : values)
            container.encode(value, key);
    }
    static std::unordered_map<std::string, T> decode(Decoder& decoder);
};

template <CodableValue T>
void Codable<std::vector<T>>::encode(const std::vector<T>& values, Encoder& encoder) {
    auto container = encoder.unkeyedContainer();
    for (const auto& value : values)
        container.encode(value);
}

template <CodableValue T>
std::vector<T> Codable<std::vector<T>>::decode(Decoder& decoder) {
    auto container = decoder.unkeyedContainer();
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(container.count()));
    while (!container.isAtEnd())
        values.push_back(container.template decode<T>());
    return values;
}

template <CodableValue T>
std::map<std::string, T> Codable<std::map<std::string, T>>::decode(Decoder& decoder) {
    auto container = decoder.dictionaryContainer();
    std::map<std::string, T> values;
    for (const auto& key : container.allKeys())
        values.insert_or_assign(key, container.template decode<T>(key));
    return values;
}

template <CodableValue T>
std::unordered_map<std::string, T>
Codable<std::unordered_map<std::string, T>>::decode(Decoder& decoder) {
    auto container = decoder.dictionaryContainer();
    std::unordered_map<std::string, T> values;
    for (const auto& key : container.allKeys())
        values.insert_or_assign(key, container.template decode<T>(key));
    return values;
}

} // namespace plat
