#pragma once
// Json: a dynamically typed JSON value over the platform's object tree (plat::AnyObject), which
// knows the kind it holds and why it is a placeholder when a lookup failed.
//
// - A value is a C++ value: copies share their containers copy-on-write, so a lookup wraps a
//   child without copying its subtree, and a change through one copy is never seen through
//   another.
// - Kinds: number, string, bool (numbers made from a Boolean, as the reader makes true and
//   false, or any number of the 8-bit type code with the value 0 or 1), array, dictionary (text
//   keys, kept in their order), null, and unknown for an object of no JSON kind (a date, a URL,
//   a Json inside an object tree); an unknown value hands out a null object.
// - Lookups never fail: a failed step gives a null placeholder carrying invalidType,
//   indexOutOfBounds or notExist (exists() is false for it). The setters stop the program when
//   the target has the wrong kind or the index lies outside the array.
// - Walks of a whole value (comparison, merging, key paths, validity, text output, unwrapping)
//   go at most 512 containers deep: beyond that the compact text is absent, isValid() is
//   false, merge throws invalidType, the writers throw, collectKeyPaths() stops the program,
//   unwrapping leaves the deeper part as it is, and deep equality is false.
//
// Names the platform spells with C++ keywords carry a "_": JsonType::bool_, bool_(), double_(),
// float_(), int_(). The static constructor null() and the getter of the null object share a name
// on the platform; the getter is nullObject() here.

#include "tolvane/system/Error.hpp"

#include "platform/foundation/AnyObject.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/JSONSerialization.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tz {

enum class JsonType : int {
    number = 0,
    string = 1,
    bool_ = 2,
    array = 3,
    dictionary = 4,
    null = 5,
    unknown = 6,
};

// Nothing outside 0 to 6.
std::optional<JsonType> jsonTypeFromRawValue(int rawValue);
// "number", "string", "bool", "array", "dictionary", "null", "unknown".
std::string_view caseName(JsonType type);

// Why a value is a placeholder; thrown by merging and parsing. The code is the case's position.
class JsonError final : public Error {
public:
    enum class Case { unsupportedType, indexOutOfBounds, invalidType, notExist, notUtf8Encoded };

    JsonError(Case kind)
        : case_(kind) {}
    static JsonError unsupportedType() { return Case::unsupportedType; }
    static JsonError indexOutOfBounds() { return Case::indexOutOfBounds; }
    static JsonError invalidType() { return Case::invalidType; }
    static JsonError notExist() { return Case::notExist; }
    static JsonError notUtf8Encoded() { return Case::notUtf8Encoded; }

    Case kind() const { return case_; }
    std::string textualForm() const override;
    int errorCode() const override { return static_cast<int>(case_); }

    friend bool operator==(const JsonError& a, const JsonError& b) { return a.case_ == b.case_; }

private:
    Case case_;
};

// One step of a path: a position in an array or a key of a dictionary. Integers and texts
// convert to steps, so they mix in one path: {"items", 3, "name"}.
class JsonKey {
public:
    static JsonKey index(std::int64_t position) { return JsonKey(position); }
    static JsonKey key(std::string key) { return JsonKey(std::move(key)); }

    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) JsonKey(I position)
        : step_(static_cast<std::int64_t>(position)) {}
    JsonKey(std::string key)
        : step_(std::move(key)) {}
    JsonKey(std::string_view key)
        : step_(std::string(key)) {}
    JsonKey(const char* key)
        : step_(std::string(key)) {}

    bool isIndex() const { return std::holds_alternative<std::int64_t>(step_); }
    std::int64_t indexValue() const { return std::get<std::int64_t>(step_); }
    const std::string& keyValue() const { return std::get<std::string>(step_); }

    friend bool operator==(const JsonKey&, const JsonKey&) = default;

private:
    std::variant<std::int64_t, std::string> step_;
};

using JsonPath = std::vector<JsonKey>;

// The shared formatter of dates in Json texts: "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", en_US_POSIX, UTC.
const plat::DateFormatter& tolvanejsonadditions_ISODateFormatter();

// The Boolean test: the number compares equal to the Boolean true (false) and has its type code.
bool isBool(const plat::NSNumber& number);

class Json {
public:
    using Element = std::pair<std::string, Json>;

    // A position of the collection view: in an array, in a dictionary (its member order), or
    // the only position of any other value.
    class Index {
    public:
        enum class Case { array, dictionary, null };

        static Index array(std::int64_t position) { return Index(Case::array, position); }
        static Index dictionary(std::size_t position) {
            return Index(Case::dictionary, static_cast<std::int64_t>(position));
        }
        static Index null() { return Index(Case::null, 0); }

        Case kind() const { return case_; }
        std::int64_t position() const { return position_; }

        friend bool operator==(const Index&, const Index&) = default;
        // Only positions of the same container case are ordered.
        friend bool operator<(const Index& a, const Index& b) {
            return a.case_ == b.case_ && a.case_ != Case::null && a.position_ < b.position_;
        }
        friend bool operator>(const Index& a, const Index& b) { return b < a; }
        friend bool operator<=(const Index& a, const Index& b) { return a < b || a == b; }
        friend bool operator>=(const Index& a, const Index& b) { return b < a || a == b; }

    private:
        Index(Case kind, std::int64_t position)
            : case_(kind)
            , position_(position) {}
        Case case_;
        std::int64_t position_;
    };

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;

        Iterator(const Json* json, Index index)
            : json_(json)
            , index_(index) {}
        Element operator*() const { return json_->element(index_); }
        Iterator& operator++() {
            index_ = json_->indexAfter(index_);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        const Json* json_;
        Index index_;
    };

    // Construction. Every form ends in setManagedJsonObject, as the literal forms of the
    // platform do.

    // null
    Json() = default;
    Json(std::nullptr_t)
        : Json() {}
    // Any object (init(jo:)): an object of no JSON kind gives unknown.
    explicit Json(const plat::AnyObject& jo);
    Json(std::string text);
    Json(std::string_view text)
        : Json(std::string(text)) {}
    Json(const char* text)
        : Json(std::string(text)) {}
    Json(bool value);
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>) Json(T value)
        : Json(plat::AnyObject(value)) {}

    // The objects as the array's elements, unconverted (a Json among them stays a foreign
    // object: read back, it is unknown).
    static Json arrayLiteral(std::initializer_list<plat::AnyObject> elements);
    // For a key given twice the later pair wins.
    static Json
    dictionaryLiteral(std::initializer_list<std::pair<std::string, plat::AnyObject>> pairs);
    static Json null() { return Json(); }
    static Json null(JsonError error);
    // Every Json inside the object replaced by its raw value, then as Json(jo).
    static Json fromUnwrap(const plat::AnyObject& object);
    // As fromUnwrap, and dates turned into ISO text with milliseconds in UTC, URLs into their
    // absolute text.
    static Json fromJoWithAdditions(const plat::AnyObject& object);
    // Parsed by the platform reader; throws its error.
    static Json fromData(const plat::Data& data, plat::JSONSerialization::ReadingOptions options =
                                                     plat::JSONSerialization::ReadingOptions::none);
    // Parsed with fragments allowed; throws notUtf8Encoded for text that is not UTF-8, else the
    // reader's error.
    static Json fromParseString(std::string_view text);

    // State.
    JsonType type() const { return type_; }
    std::optional<JsonError> error() const;
    // False for the placeholders of failed lookups.
    bool exists() const;
    // The raw value; a null object for null and unknown values.
    plat::AnyObject managedJsonObject() const;
    // The object setter; an absent object gives null.
    void setManagedJsonObject(const std::optional<plat::AnyObject>& object);

    // Lookup by one step or a path; the empty path gives the value itself.
    Json operator[](const JsonKey& step) const;
    Json operator[](const JsonPath& path) const;
    // The path setter: replaces an existing array element or sets a key of an existing
    // dictionary; creates no container on the way and stops the program where one is missing
    // or of the wrong kind. The empty path does nothing.
    void set(const JsonPath& path, const Json& value);
    // Read, change, write back through the path setter.
    template <class Change>
    void modify(const JsonPath& path, Change&& change) {
        Json value = (*this)[path];
        change(value);
        set(path, value);
    }

    // Typed getters.
    std::optional<std::vector<Json>> array() const;
    std::vector<Json> arrayValue() const;
    std::optional<plat::NSArray> arrayObject() const;
    std::optional<std::map<std::string, Json>> dictionary() const;
    std::map<std::string, Json> dictionaryValue() const;
    std::optional<plat::NSDictionary> dictionaryObject() const;
    std::optional<bool> bool_() const;
    // Numbers other than zero; the texts "true", "y" and "t" in any case.
    bool boolValue() const;
    std::optional<std::string> string() const;
    std::string stringValue() const;
    // Booleans as the numbers 1 and 0.
    std::optional<plat::NSNumber> number() const;
    // Texts read as decimal numbers (0 when they are none); 0.0 for containers and null.
    plat::NSNumber numberValue() const;
    std::optional<plat::NSNull> nullObject() const;
    // A text with a "%XX" escape is parsed as it is, any other text is percent-encoded for a
    // URL query first.
    std::optional<plat::URL> url() const;
    // A text of the form 2020-01-02T03:04:05.678Z, in UTC.
    std::optional<plat::Date> date() const;

    // The number getter's object converted (see NSNumber.hpp); absent when it is.
    std::optional<double> double_() const;
    std::optional<float> float_() const;
    std::optional<std::int64_t> int_() const;
    std::optional<std::uint64_t> uInt() const;
    std::optional<std::int8_t> int8() const;
    std::optional<std::uint8_t> uInt8() const;
    std::optional<std::int16_t> int16() const;
    std::optional<std::uint16_t> uInt16() const;
    std::optional<std::int32_t> int32() const;
    std::optional<std::uint32_t> uInt32() const;
    std::optional<std::int64_t> int64() const;
    std::optional<std::uint64_t> uInt64() const;

    // The collection of (text, Json) pairs: an array's elements under their positions in
    // decimal, a dictionary's members in order; nothing for other kinds.
    Index startIndex() const;
    Index endIndex() const;
    Index indexAfter(Index index) const;
    Element element(Index index) const;
    std::size_t count() const;
    bool isEmpty() const { return count() == 0; }
    Iterator begin() const { return Iterator(this, startIndex()); }
    Iterator end() const { return Iterator(this, endIndex()); }

    // Comparison: values of different kinds are never equal and never ordered; numbers by
    // value, texts canonically, arrays and dictionaries only for equality (deep); null equals
    // null, unknown equals nothing.
    friend bool operator==(const Json& a, const Json& b);
    friend bool operator<(const Json& a, const Json& b);
    friend bool operator>(const Json& a, const Json& b);
    friend bool operator<=(const Json& a, const Json& b);
    friend bool operator>=(const Json& a, const Json& b);

    // Merging: arrays concatenate, dictionaries merge key by key (recursively, a nested value of
    // another kind replaced), anything else is replaced by other. Values of different kinds at
    // the top throw invalidType and change nothing.
    void merge(const Json& other);
    Json merged(const Json& other) const;

    // The shape: ".number", ".string", ".bool", ".null", ".array#<count>", and ".<key><path>"
    // for each member of a dictionary. Stops the program with ".unknown" for a value that is
    // not valid.
    std::set<std::string> collectKeyPaths() const;
    // False when any part, at any depth, has no JSON kind.
    bool isValid() const;

    // Through the platform writer: pretty printed with sorted keys when no options are given.
    plat::Data makeDataSystem(
        std::optional<plat::JSONSerialization::WritingOptions> options = std::nullopt) const;
    std::string makeStringSystem(
        std::optional<plat::JSONSerialization::WritingOptions> options = std::nullopt) const;
    plat::Data makeDataSystemForced(
        std::optional<plat::JSONSerialization::WritingOptions> options = std::nullopt) const;
    std::string makeStringSystemForced(
        std::optional<plat::JSONSerialization::WritingOptions> options = std::nullopt) const;
    // The compact description form: keys and a top-level string unquoted and unescaped, nested
    // strings quoted with " and \ escaped, one space after each colon. Absent when any part
    // has no JSON kind.
    std::optional<std::string> makeStringCompact() const;
    // Through the library's writer (JsonWriter.hpp), with sorted keys.
    std::string makeStringJsonWriter(
        const std::optional<std::string>& indentString,
        const std::optional<std::vector<std::string>>& sortKeyOrder = std::nullopt) const;

    // "Json(type=<kind>, content=<compact text>)"; without a compact text the content reads
    // "<no JSON text>".
    std::string description() const;
    // "Json(type=<kind>)"
    std::string debugDescription() const;

private:
    static Json wrapping(const std::optional<plat::AnyObject>& object);
    Json lookup(const JsonKey& step) const;
    void setStep(const JsonKey& step, const Json& value);
    void setIndex(std::int64_t index, const Json& value);
    void setKey(const std::string& key, const Json& value);
    void mergeWith(const Json& other, bool typecheck, int depth);

    JsonType type_ = JsonType::null;
    plat::NSArray rawArray_;
    plat::NSDictionary rawDictionary_;
    std::string rawString_;
    plat::NSNumber rawNumber_;
    plat::NSNull rawNull_;
    bool rawBool_ = false;
    std::optional<JsonError::Case> error_;
};

// The union of the elements' key paths.
std::set<std::string> collectKeyPaths(const std::vector<Json>& values);

// Json of an array or a text-keyed dictionary of objects, as Json(jo).
Json makeJson(const std::vector<plat::AnyObject>& objects);
Json makeJson(const std::map<std::string, plat::AnyObject>& objects);

} // namespace tz
