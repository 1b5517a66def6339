#pragma once
// The platform's object tree, as JSONSerialization reads and writes it: numbers (NSNumber,
// Booleans included), texts, the null object, arrays, text-keyed dictionaries, dictionaries with
// keys of any kind, and foreign objects of any other type (a date, a URL, an application value)
// held in a std::any.
//
// - Arrays and dictionaries are shared copy-on-write: copying an object, or reading a child out
//   of a container, copies no subtree; the first change through a copy that shares its storage
//   copies one level.
// - Inside a container an element may be absent (an empty optional), as an array of optionals
//   can hold; readers never make one.
// - NSDictionary keeps its insertion order; setting a key that is already there replaces the
//   value in the key's place. Lookups by key are hashed once a dictionary holds more than a few
//   members.
// - NSAnyKeyDictionary stands for a platform dictionary whose keys are not all texts; JSON has
//   no such thing, so readers never make one and writers refuse it.
// - A container used by several threads must not change; distinct copies may.

#include "platform/foundation/NSNull.hpp"
#include "platform/foundation/NSNumber.hpp"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

class AnyObject;

class NSArray {
public:
    using Element = std::optional<AnyObject>;

    NSArray() = default;
    NSArray(std::initializer_list<Element> elements);
    explicit NSArray(std::vector<Element> elements);

    std::size_t count() const;
    bool isEmpty() const { return count() == 0; }
    const std::vector<Element>& elements() const;
    const Element& operator[](std::size_t position) const;
    std::vector<Element>::const_iterator begin() const;
    std::vector<Element>::const_iterator end() const;

    // The elements for changing; copies them first when another array shares them.
    std::vector<Element>& mutableElements();
    void append(Element element);

    // Whether both arrays use one storage (no copy was made between them).
    bool sharesStorageWith(const NSArray& other) const {
        return storage_ && storage_ == other.storage_;
    }

private:
    struct Storage;
    std::shared_ptr<Storage> storage_;
};

class NSDictionary {
public:
    using Value = std::optional<AnyObject>;
    using Entry = std::pair<std::string, Value>;

    NSDictionary() = default;
    // For a key given twice the later value wins, in the first one's place.
    NSDictionary(std::initializer_list<Entry> entries);

    std::size_t count() const;
    bool isEmpty() const { return count() == 0; }
    // The members in order.
    const std::vector<Entry>& entries() const;
    const Entry& entry(std::size_t position) const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // The value stored under the key, nullptr when the key is missing.
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The key's place in the member order.
    std::optional<std::size_t> position(std::string_view key) const;
    // Adds the key at the end, or replaces its value in place.
    void set(std::string_view key, Value value);
    void reserve(std::size_t count);

    bool sharesStorageWith(const NSDictionary& other) const {
        return storage_ && storage_ == other.storage_;
    }

private:
    struct Storage;
    Storage& mutableStorage();
    std::shared_ptr<Storage> storage_;
};

class NSAnyKeyDictionary {
public:
    using Entry = std::pair<AnyObject, std::optional<AnyObject>>;

    NSAnyKeyDictionary() = default;
    explicit NSAnyKeyDictionary(std::vector<Entry> entries);

    std::size_t count() const;
    const std::vector<Entry>& entries() const;
    // Whether every key is a text.
    bool hasOnlyTextKeys() const;
    // The same members as a text-keyed dictionary; only when every key is a text.
    std::optional<NSDictionary> textKeyed() const;

private:
    std::shared_ptr<const std::vector<Entry>> entries_;
};

// The types an AnyObject takes as what they are rather than as foreign objects.
template <class T>
struct IsObjectKind
    : std::bool_constant<std::is_arithmetic_v<T> || std::is_convertible_v<T, std::string_view> ||
                         std::same_as<T, std::string> || std::same_as<T, NSNull> ||
                         std::same_as<T, NSNumber> || std::same_as<T, NSArray> ||
                         std::same_as<T, NSDictionary> || std::same_as<T, NSAnyKeyDictionary> ||
                         std::same_as<T, std::any> || std::same_as<T, AnyObject>> {};
template <class T>
struct IsObjectKind<std::optional<T>> : std::true_type {};

class AnyObject {
public:
    using Storage = std::variant<NSNumber, std::string, NSNull, NSArray, NSDictionary,
                                 NSAnyKeyDictionary, std::any>;

    // The null object.
    AnyObject()
        : storage_(std::in_place_type<NSNull>) {}
    AnyObject(NSNull)
        : storage_(std::in_place_type<NSNull>) {}
    AnyObject(NSNumber number)
        : storage_(std::in_place_type<NSNumber>, number) {}
    AnyObject(bool value)
        : storage_(std::in_place_type<NSNumber>, NSNumber::numberWithBool(value)) {}
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>) AnyObject(T value)
        : storage_(std::in_place_type<NSNumber>, value) {}
    AnyObject(std::string text)
        : storage_(std::in_place_type<std::string>, std::move(text)) {}
    AnyObject(std::string_view text)
        : storage_(std::in_place_type<std::string>, text) {}
    AnyObject(const char* text)
        : storage_(std::in_place_type<std::string>, text) {}
    AnyObject(NSArray array)
        : storage_(std::in_place_type<NSArray>, std::move(array)) {}
    AnyObject(NSDictionary dictionary)
        : storage_(std::in_place_type<NSDictionary>, std::move(dictionary)) {}
    AnyObject(NSAnyKeyDictionary dictionary)
        : storage_(std::in_place_type<NSAnyKeyDictionary>, std::move(dictionary)) {}
    // Any other value is kept as a foreign object.
    static AnyObject foreign(std::any value) { return AnyObject(ForeignTag{}, std::move(value)); }
    template <class T>
    requires(!IsObjectKind<std::decay_t<T>>::value) explicit AnyObject(T value)
        : AnyObject(ForeignTag{}, std::any(std::move(value))) {}

    const Storage& storage() const { return storage_; }

    const NSNumber* number() const { return std::get_if<NSNumber>(&storage_); }
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    bool isNull() const { return std::holds_alternative<NSNull>(storage_); }
    const NSArray* array() const { return std::get_if<NSArray>(&storage_); }
    const NSDictionary* dictionary() const { return std::get_if<NSDictionary>(&storage_); }
    const NSAnyKeyDictionary* anyKeyDictionary() const {
        return std::get_if<NSAnyKeyDictionary>(&storage_);
    }
    const std::any* foreignObject() const { return std::get_if<std::any>(&storage_); }
    // The foreign object when it is a T.
    template <class T>
    const T* foreignAs() const {
        const std::any* any = foreignObject();
        return any ? std::any_cast<T>(any) : nullptr;
    }

private:
    struct ForeignTag {};
    AnyObject(ForeignTag, std::any value)
        : storage_(std::in_place_type<std::any>, std::move(value)) {}
    Storage storage_;
};

// The platform's equality of objects (isEqual:), at any depth down to 512 levels: numbers by
// numeric value (a Boolean true equals the number 1), texts by their exact bytes, null objects
// equal each other and an absent element, arrays and dictionaries element by element (member
// by member, in any order). Foreign dates and URLs compare by value; other foreign objects
// equal nothing. Trees deeper than 512 levels are not equal.
bool isEqual(const AnyObject& a, const AnyObject& b);
bool isEqual(const std::optional<AnyObject>& a, const std::optional<AnyObject>& b);

// A short printed form for messages: 1, "a", <null>, [1, "a"], {"k": 2}, <Date ...>, <URL ...>,
// <foreign object>; nil for an absent element. Deep trees are cut with "…".
std::string describeObject(const AnyObject& object);
std::string describeObject(const std::optional<AnyObject>& object);

// The name of the kind for messages: "NSNumber", "NSString", "NSNull", "NSArray",
// "NSDictionary", or the foreign type's name ("Date", "URL", or its C++ name).
std::string objectTypeName(const AnyObject& object);

// Inline members that need AnyObject complete.

struct NSArray::Storage {
    std::vector<Element> elements;
};

inline std::size_t NSArray::count() const {
    return storage_ ? storage_->elements.size() : 0;
}

inline const std::vector<NSArray::Element>& NSArray::elements() const {
    static const std::vector<Element> none;
    return storage_ ? storage_->elements : none;
}

inline const NSArray::Element& NSArray::operator[](std::size_t position) const {
    return elements()[position];
}

inline std::vector<NSArray::Element>::const_iterator NSArray::begin() const {
    return elements().begin();
}

inline std::vector<NSArray::Element>::const_iterator NSArray::end() const {
    return elements().end();
}

inline void NSArray::append(Element element) {
    mutableElements().push_back(std::move(element));
}

struct NSDictionary::Storage {
    std::vector<Entry> entries;
    // Open addressing over positions + 1 (0 is a free slot), built once the dictionary grows
    // beyond a linear scan's reach.
    std::vector<std::uint32_t> slots;
};

inline std::size_t NSDictionary::count() const {
    return storage_ ? storage_->entries.size() : 0;
}

inline const std::vector<NSDictionary::Entry>& NSDictionary::entries() const {
    static const std::vector<Entry> none;
    return storage_ ? storage_->entries : none;
}

inline const NSDictionary::Entry& NSDictionary::entry(std::size_t position) const {
    return entries()[position];
}

inline std::vector<NSDictionary::Entry>::const_iterator NSDictionary::begin() const {
    return entries().begin();
}

inline std::vector<NSDictionary::Entry>::const_iterator NSDictionary::end() const {
    return entries().end();
}

} // namespace plat
