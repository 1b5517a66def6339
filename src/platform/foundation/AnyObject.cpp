/*
 * Gives the object containers shared, copy-on-write storage, and compares and prints whole object
 * trees. Copies of an array or dictionary point at one storage; a change goes through
 * mutableElements() or mutableStorage(), which makes a private copy first when others share it. A
 * dictionary keeps its entries in a vector and may add a hash table of positions into that vector.
 * isEqual() and describeObject() walk the tree recursively through equalAt() and describeAt(),
 * passing down a depth that bounds the recursion.
 */
#include "platform/foundation/AnyObject.hpp"

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/TextForms.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace plat {

namespace {

// Caps the recursion, and with it the stack that deeply nested data can use. At the limit
// equalAt() calls containers unequal and describeAt() writes an ellipsis.
constexpr int maximumDepth = 512;
// Up to this many members a dictionary is searched from the front.
constexpr std::size_t linearSearchLimit = 8;

std::size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

} // namespace

// NSArray

NSArray::NSArray(std::initializer_list<Element> elements)
    : NSArray(std::vector<Element>(elements)) {}

NSArray::NSArray(std::vector<Element> elements) {
    // An empty array made here keeps no storage at all, so code that reads storage_ has to allow
    // for null.
    if (!elements.empty())
        storage_ = std::make_shared<Storage>(Storage{std::move(elements)});
}

std::vector<NSArray::Element>& NSArray::mutableElements() {
    // Only this array owns storage whose count is 1, so no other thread can be copying it.
    if (!storage_)
        storage_ = std::make_shared<Storage>();
    else if (storage_.use_count() > 1)
        storage_ = std::make_shared<Storage>(*storage_);
    return storage_->elements;
}

// NSDictionary

NSDictionary::NSDictionary(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& [key, value] : entries)
        set(key, value);
}

// The copy takes the slot table along as it is: slots hold positions, not pointers, so they fit
// the copied entries.
NSDictionary::Storage& NSDictionary::mutableStorage() {
    if (!storage_)
        storage_ = std::make_shared<Storage>();
    else if (storage_.use_count() > 1)
        storage_ = std::make_shared<Storage>(*storage_);
    return *storage_;
}

namespace {

// Open addressing with linear probing. The mask needs a power-of-two size, and the probe needs a
// free slot to end at. With 16 slots, a key that hashes to a taken 15 tries 0 next. The key must
// not be in the table yet, since nothing here looks for it.
void insertSlot(std::vector<std::uint32_t>& slots, const std::string& key, std::uint32_t position) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hashOf(key) & mask;
    while (slots[i] != 0)
        i = (i + 1) & mask;
    // Stored one higher than the position, because 0 marks a free slot: entry 0 is stored as 1.
    slots[i] = position + 1;
}

// A table for at least forCount members, at most half full.
void rebuildSlots(std::vector<std::uint32_t>& slots,
                  const std::vector<NSDictionary::Entry>& entries, std::size_t forCount) {
    // The size stays a power of two for the mask. A forCount of 9 needs 18 slots and gets 32; 18
    // needs 36 and gets 64.
    std::size_t size = 16;
    while (size < forCount * 2)
        size *= 2;
    slots.assign(size, 0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        insertSlot(slots, entries[i].first, static_cast<std::uint32_t>(i));
}

// Without a table the entries are compared from the front. With one, the probe follows the path
// insertSlot() takes and compares the whole key, as different keys can hash to the same slot; a
// free slot ends the search.
std::optional<std::size_t> positionOf(const std::vector<NSDictionary::Entry>& entries,
                                      const std::vector<std::uint32_t>& slots,
                                      std::string_view key) {
    if (slots.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key)
                return i;
        return std::nullopt;
    }
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hashOf(key) & mask; slots[i] != 0; i = (i + 1) & mask)
        if (entries[slots[i] - 1].first == key)
            return slots[i] - 1;
    return std::nullopt;
}

} // namespace

// The pointer leads into the entries vector, so a later set() that makes the vector grow can leave
// it dangling.
const NSDictionary::Value* NSDictionary::find(std::string_view key) const {
    if (!storage_)
        return nullptr;
    const auto position = positionOf(storage_->entries, storage_->slots, key);
    return position ? &storage_->entries[*position].second : nullptr;
}

std::optional<std::size_t> NSDictionary::position(std::string_view key) const {
    if (!storage_)
        return std::nullopt;
    return positionOf(storage_->entries, storage_->slots, key);
}

void NSDictionary::set(std::string_view key, Value value) {
    Storage& storage = mutableStorage();
    if (const auto position = positionOf(storage.entries, storage.slots, key)) {
        storage.entries[*position].second = std::move(value);
        return;
    }
    storage.entries.emplace_back(std::string(key), std::move(value));
    const std::size_t count = storage.entries.size();
    if (count <= linearSearchLimit)
        return;
    // Asking for twice the count leaves room to grow: a rebuild at 33 entries makes 256 slots,
    // enough until the 129th entry.
    if (storage.slots.size() < count * 2)
        rebuildSlots(storage.slots, storage.entries, count * 2);
    else
        insertSlot(storage.slots, storage.entries.back().first,
                   static_cast<std::uint32_t>(count - 1));
}

void NSDictionary::reserve(std::size_t count) {
    if (count == 0)
        return;
    Storage& storage = mutableStorage();
    storage.entries.reserve(count);
    if (count > linearSearchLimit && storage.slots.size() < count * 2)
        rebuildSlots(storage.slots, storage.entries, count);
}

// NSAnyKeyDictionary

NSAnyKeyDictionary::NSAnyKeyDictionary(std::vector<Entry> entries)
    : entries_(std::make_shared<const std::vector<Entry>>(std::move(entries))) {}

std::size_t NSAnyKeyDictionary::count() const {
    return entries_ ? entries_->size() : 0;
}

const std::vector<NSAnyKeyDictionary::Entry>& NSAnyKeyDictionary::entries() const {
    static const std::vector<Entry> none;
    return entries_ ? *entries_ : none;
}

bool NSAnyKeyDictionary::hasOnlyTextKeys() const {
    return std::all_of(entries().begin(), entries().end(),
                       [](const Entry& entry) { return entry.first.string() != nullptr; });
}

std::optional<NSDictionary> NSAnyKeyDictionary::textKeyed() const {
    // One key that is not a string rules out the whole conversion; an empty dictionary passes.
    if (!hasOnlyTextKeys())
        return std::nullopt;
    NSDictionary out;
    out.reserve(count());
    for (const auto& [key, value] : entries())
        out.set(*key.string(), value);
    return out;
}

// Equality

namespace {

bool equalAt(const AnyObject& a, const AnyObject& b, int depth);

// Two absent elements are equal, and so are an absent one and a null object; an absent one and a
// number are not.
bool equalElements(const std::optional<AnyObject>& a, const std::optional<AnyObject>& b,
                   int depth) {
    // An absent element is bridged to the null object.
    if (!a || !b)
        return (!a || a->isNull()) && (!b || b->isNull());
    return equalAt(*a, *b, depth);
}

// Order plays no part, as the keys of a are looked up in b. A key not found in b makes the result
// false even if a holds a null under it.
bool equalTextKeyed(const NSDictionary& a, const NSDictionary& b, int depth) {
    if (a.count() != b.count())
        return false;
    for (const auto& [key, value] : a) {
        const auto* other = b.find(key);
        if (!other || !equalElements(value, *other, depth + 1))
            return false;
    }
    return true;
}

// Keys can be arbitrary objects and are not hashed here, so an entry of a is compared with the
// entries of b in turn; the time can grow with the product of the two counts.
bool equalAnyKeyed(const NSAnyKeyDictionary& a, const NSAnyKeyDictionary& b, int depth) {
    if (a.count() != b.count())
        return false;
    for (const auto& [key, value] : a.entries()) {
        const bool found =
            std::any_of(b.entries().begin(), b.entries().end(), [&](const auto& entry) {
                return equalAt(key, entry.first, depth + 1) &&
                       equalElements(value, entry.second, depth + 1);
            });
        if (!found)
            return false;
    }
    return true;
}

// depth: the number of containers around a and b.
bool equalAt(const AnyObject& a, const AnyObject& b, int depth) {
    // Numbers, strings and nulls are still compared at the limit. Of two separately built arrays
    // nested 513 deep, the innermost pair is at depth 512 and makes the whole comparison false.
    if (depth >= maximumDepth && (a.array() || a.dictionary() || a.anyKeyDictionary()))
        return false;
    if (const auto* x = a.number())
        return b.number() && x->isEqualToNumber(*b.number());
    if (const auto* x = a.string())
        return b.string() && *x == *b.string();
    if (a.isNull())
        return b.isNull();
    if (const auto* x = a.array()) {
        const auto* y = b.array();
        if (!y || x->count() != y->count())
            return false;
        if (x->sharesStorageWith(*y))
            return true;
        for (std::size_t i = 0; i < x->count(); ++i)
            if (!equalElements((*x)[i], (*y)[i], depth + 1))
                return false;
        return true;
    }
    if (const auto* x = a.dictionary()) {
        if (const auto* y = b.dictionary())
            return x->sharesStorageWith(*y) || equalTextKeyed(*x, *y, depth);
        if (const auto* y = b.anyKeyDictionary()) {
            const auto keyed = y->textKeyed();
            // keyed is empty when some key is not a string, and then the two are unequal.
            return keyed && equalTextKeyed(*x, *keyed, depth);
        }
        return false;
    }
    if (const auto* x = a.anyKeyDictionary()) {
        if (const auto* y = b.anyKeyDictionary())
            return equalAnyKeyed(*x, *y, depth);
        // Swapped once so that the text-keyed side comes first; the branch above then decides, and
        // no second swap can follow.
        if (b.dictionary())
            return equalAt(b, a, depth);
        return false;
    }
    if (const auto* x = a.foreignAs<Date>())
        return b.foreignAs<Date>() && *x == *b.foreignAs<Date>();
    if (const auto* x = a.foreignAs<URL>())
        return b.foreignAs<URL>() && *x == *b.foreignAs<URL>();
    // Other foreign types have no comparison, so such an object is unequal even to itself. An
    // array holding one equals its copy only through the shared-storage shortcut.
    return false;
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void describeAt(std::string& out, const std::optional<AnyObject>& object, int depth) {
    // Absent and null objects are equal to isEqual() but print differently: an array of one of
    // each gives [nil, <null>].
    if (!object) {
        out += "nil";
        return;
    }
    if (depth >= maximumDepth) {
        out += "…";
        return;
    }
    if (const auto* number = object->number()) {
        number->appendStringValue(out);
    } else if (const auto* text = object->string()) {
        out += debugDescribe(*text);
    } else if (object->isNull()) {
        out += "<null>";
    } else if (const auto* array = object->array()) {
        out += '[';
        for (std::size_t i = 0; i < array->count(); ++i) {
            if (i > 0)
                out += ", ";
            describeAt(out, (*array)[i], depth + 1);
        }
        out += ']';
    } else if (const auto* dictionary = object->dictionary()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : *dictionary) {
            if (!first)
                out += ", ";
            first = false;
            out += debugDescribe(key);
            out += ": ";
            describeAt(out, value, depth + 1);
        }
        out += '}';
    } else if (const auto* keyed = object->anyKeyDictionary()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : keyed->entries()) {
            if (!first)
                out += ", ";
            first = false;
            describeAt(out, key, depth + 1);
            out += ": ";
            describeAt(out, value, depth + 1);
        }
        out += '}';
    } else if (const auto* date = object->foreignAs<Date>()) {
        out += "<Date " + describe(date->timeIntervalSinceReferenceDate) + ">";
    } else if (const auto* url = object->foreignAs<URL>()) {
        out += "<URL " + url->absoluteString() + ">";
    } else {
        out += "<" + objectTypeName(*object) + ">";
    }
}

} // namespace

bool isEqual(const AnyObject& a, const AnyObject& b) {
    return equalAt(a, b, 0);
}

bool isEqual(const std::optional<AnyObject>& a, const std::optional<AnyObject>& b) {
    return equalElements(a, b, 0);
}

std::string describeObject(const AnyObject& object) {
    return describeObject(std::optional<AnyObject>(object));
}

std::string describeObject(const std::optional<AnyObject>& object) {
    std::string out;
    describeAt(out, object, 0);
    return out;
}

// std::visit picks the branch by the held alternative. The tests from Date on look at the run-time
// type of a foreign object; if constexpr keeps them from being compiled for alternatives without
// type(), such as std::string. Both dictionary kinds give the same name.
std::string objectTypeName(const AnyObject& object) {
    return std::visit(
        [](const auto& value) -> std::string {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::same_as<V, NSNumber>)
                return "NSNumber";
            else if constexpr (std::same_as<V, std::string>)
                return "NSString";
            else if constexpr (std::same_as<V, NSNull>)
                return "NSNull";
            else if constexpr (std::same_as<V, NSArray>)
                return "NSArray";
            else if constexpr (std::same_as<V, NSDictionary> || std::same_as<V, NSAnyKeyDictionary>)
                return "NSDictionary";
            else if (value.type() == typeid(Date))
                return "Date";
            else if (value.type() == typeid(URL))
                return "URL";
            else
                return demangled(value.type());
        },
        object.storage());
}

} // namespace plat
