#pragma once
// Property lists: Booleans, integers, reals, strings, data, dates, arrays and dictionaries, and
// their XML and binary file forms.
//
// - An integer holds a signed 64-bit value; values above the signed range are kept as unsigned
//   (isUnsigned), as the file formats allow.
// - A real remembers whether it was made from a float or a double. The files have one kind of
//   real, so the kind is carried by the value itself: a float is stored as its exact double
//   value (0.1f as 0.10000000149011612), and a real read from a file is a float when its value
//   is exactly a float's and its shortest float text is shorter than its shortest double text.
//   So 0.1f reads back as 0.1f and 0.1 as 0.1; a value both kinds write alike (0.5, 3.0) reads
//   back as a double of the same value.
// - A dictionary is ordered by key (byte order of the UTF-8 text).
// - An XML integer is decimal as written ("010" is 10), or hexadecimal after "0x"; one beyond
//   the range from INT64_MIN to UINT64_MAX, in XML or in a binary file's 16 bytes, is read as
//   the nearest end, its sign kept, with a log line. A binary file's UIDs (keyed archives' object
//   references) read as unsigned integers, up to 64 bits; its sets read as arrays.
// - Dates run from 0001-01-01T00:00:00Z to the end of 9999; one beyond (in XML a year before 1
//   or after 9999) is read or written as the nearest end, with a log line, and one that is no
//   number is refused. XML files keep whole seconds (the XML form has no fractions, and a
//   four-digit year); binary files keep the exact value.
// - A real keeps its sign in both forms, -0.0 included. Numbers are read and written alike
//   whatever the process's locale.
// - A value whose text is no value of its kind (an <integer> "abc", an empty <date>) makes the
//   whole file damaged, as do unknown elements and entities.
// - Strings and dictionary keys must be UTF-8, and keep every character, U+0000 included. The
//   XML form cannot hold the control characters other than tab, line feed and carriage return
//   (U+0000 among them), nor U+FFFE and U+FFFF: writing such a text as XML is an error (see
//   xmlCanHold), while the reader takes them but U+0000, raw or as references, as earlier
//   writers wrote them. A carriage return is written as "&#13;", since XML reads a raw one as a
//   line feed.
// - XML files are UTF-8, with or without a byte-order mark; one declared in another encoding
//   is read only when all of it is ASCII.
// - Both forms hold at most maximumDepth arrays and dictionaries nested in one another (the
//   outermost counts, and an empty one as any other); reading or writing more is refused as
//   damaged.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"

namespace plat {

class PropertyListValue {
public:
    using Array = std::vector<PropertyListValue>;
    using Dictionary = std::map<std::string, PropertyListValue, std::less<>>;

    enum class Kind { boolean, integer, real, string, data, date, array, dictionary };
    enum class RealKind { single, double_ };

    struct Integer {
        std::uint64_t bits = 0;  // the value's two's-complement bits
        bool isUnsigned = false; // true only for values above INT64_MAX
        friend bool operator==(const Integer&, const Integer&) = default;
    };
    struct Real {
        double value = 0;
        RealKind kind = RealKind::double_;
        friend bool operator==(const Real& a, const Real& b) {
            return a.kind == b.kind &&
                   (a.value == b.value || (a.value != a.value && b.value != b.value));
        }
    };

    PropertyListValue()
        : storage_(Dictionary{}) {}
    PropertyListValue(bool value)
        : storage_(value) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        PropertyListValue(T value) {
        if constexpr (std::is_signed_v<T>)
            storage_ = Integer{static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), false};
        else
            storage_ =
                Integer{static_cast<std::uint64_t>(value),
                        static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(INT64_MAX)};
    }
    PropertyListValue(double value)
        : storage_(Real{value, RealKind::double_}) {}
    PropertyListValue(float value)
        : storage_(Real{static_cast<double>(value), RealKind::single}) {}
    PropertyListValue(std::string value)
        : storage_(std::move(value)) {}
    PropertyListValue(std::string_view value)
        : storage_(std::string(value)) {}
    PropertyListValue(const char* value)
        : storage_(std::string(value)) {}
    PropertyListValue(Data value)
        : storage_(std::move(value)) {}
    PropertyListValue(Date value)
        : storage_(value) {}
    PropertyListValue(Array value)
        : storage_(std::move(value)) {}
    PropertyListValue(Dictionary value)
        : storage_(std::move(value)) {}
    PropertyListValue(Real value)
        : storage_(value) {}
    PropertyListValue(Integer value)
        : storage_(value) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isBoolean() const { return kind() == Kind::boolean; }
    bool isInteger() const { return kind() == Kind::integer; }
    bool isReal() const { return kind() == Kind::real; }
    // Booleans, integers and reals: the platform's number objects.
    bool isNumber() const { return isBoolean() || isInteger() || isReal(); }
    bool isString() const { return kind() == Kind::string; }
    bool isData() const { return kind() == Kind::data; }
    bool isDate() const { return kind() == Kind::date; }
    bool isArray() const { return kind() == Kind::array; }
    bool isDictionary() const { return kind() == Kind::dictionary; }

    // Each gives the value only when it is of that kind.
    std::optional<bool> booleanValue() const;
    std::optional<Integer> integer() const;
    std::optional<Real> real() const;
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const Data* data() const { return std::get_if<Data>(&storage_); }
    std::optional<Date> date() const;
    const Array* array() const { return std::get_if<Array>(&storage_); }
    Array* array() { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&storage_); }

    // A number's value in the wanted type, as the platform's number objects convert: Booleans
    // are 0 and 1, reals are truncated toward zero (saturating; NaN gives 0), an unsigned
    // integer above INT64_MAX gives INT64_MAX. Nothing for other kinds.
    std::optional<std::int64_t> int64Value() const;
    std::optional<double> doubleValue() const;
    std::optional<float> floatValue() const;
    std::optional<bool> boolValue() const; // a number other than zero is true

    // The number's text as the platform's number objects give it ("1" and "0" for Booleans,
    // "0.1" for 0.1f, "50" for 50.0); nothing for other kinds.
    std::optional<std::string> numberText() const;

    friend bool operator==(const PropertyListValue&, const PropertyListValue&) = default;

private:
    std::variant<bool, Integer, Real, std::string, Data, Date, Array, Dictionary> storage_;
};

// The kind a real read from a file gets (see the header comment).
PropertyListValue::RealKind realKindOfStoredValue(double value);

enum class PropertyListFormat { xml, binary };

class PropertyListSerialization {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Reads an XML or binary property list; throws Error for anything else or damaged input.
    static PropertyListValue propertyList(const Data& data, PropertyListFormat* format = nullptr);
    // Throws Error for a value the form cannot hold; what it writes reads back.
    static Data data(const PropertyListValue& value, PropertyListFormat format);
    // Whether every text of the value (strings and keys) can be written in the XML form.
    static bool xmlCanHold(const PropertyListValue& value);

    static constexpr int maximumDepth = 512;
};

} // namespace plat
