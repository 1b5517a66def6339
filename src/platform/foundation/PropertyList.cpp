#include "platform/foundation/PropertyList.hpp"

#include "platform/foundation/PropertyListXml.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"

#include <plist/plist.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace plat {

namespace {

std::size_t shortestLength(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return static_cast<std::size_t>(result.ptr - buffer);
}

std::size_t shortestLength(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return static_cast<std::size_t>(result.ptr - buffer);
}

std::string shortestText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string shortestText(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::int64_t saturatingTruncate(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

PropertyListValue::RealKind realKindOfStoredValue(double value) {
    if (!std::isfinite(value))
        return PropertyListValue::RealKind::double_;
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return PropertyListValue::RealKind::double_;
    const float asFloat = static_cast<float>(value);
    if (static_cast<double>(asFloat) != value)
        return PropertyListValue::RealKind::double_;
    return shortestLength(asFloat) < shortestLength(value) ? PropertyListValue::RealKind::single
                                                           : PropertyListValue::RealKind::double_;
}

std::optional<bool> PropertyListValue::booleanValue() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b;
    return std::nullopt;
}

std::optional<PropertyListValue::Integer> PropertyListValue::integer() const {
    if (auto i = std::get_if<Integer>(&storage_))
        return *i;
    return std::nullopt;
}

std::optional<PropertyListValue::Real> PropertyListValue::real() const {
    if (auto r = std::get_if<Real>(&storage_))
        return *r;
    return std::nullopt;
}

std::optional<Date> PropertyListValue::date() const {
    if (auto d = std::get_if<Date>(&storage_))
        return *d;
    return std::nullopt;
}

std::optional<std::int64_t> PropertyListValue::int64Value() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b ? 1 : 0;
    if (auto i = std::get_if<Integer>(&storage_))
        return i->isUnsigned ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(i->bits);
    if (auto r = std::get_if<Real>(&storage_))
        return saturatingTruncate(r->value);
    return std::nullopt;
}

std::optional<double> PropertyListValue::doubleValue() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<Integer>(&storage_))
        return i->isUnsigned ? static_cast<double>(i->bits)
                             : static_cast<double>(static_cast<std::int64_t>(i->bits));
    if (auto r = std::get_if<Real>(&storage_))
        return r->value;
    return std::nullopt;
}

std::optional<float> PropertyListValue::floatValue() const {
    auto d = doubleValue();
    if (!d)
        return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<bool> PropertyListValue::boolValue() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b;
    if (auto i = std::get_if<Integer>(&storage_))
        return i->bits != 0;
    if (auto r = std::get_if<Real>(&storage_))
        return r->value != 0;
    return std::nullopt;
}

std::optional<std::string> PropertyListValue::numberText() const {
    if (auto b = std::get_if<bool>(&storage_))
        return std::string(*b ? "1" : "0");
    if (auto i = std::get_if<Integer>(&storage_))
        return i->isUnsigned ? std::to_string(i->bits)
                             : std::to_string(static_cast<std::int64_t>(i->bits));
    if (auto r = std::get_if<Real>(&storage_)) {
        if (std::isnan(r->value))
            return std::string("nan");
        if (std::isinf(r->value))
            return std::string(r->value < 0 ? "-inf" : "inf");
        return r->kind == RealKind::single ? shortestText(static_cast<float>(r->value))
                                           : shortestText(r->value);
    }
    return std::nullopt;
}

// MARK: - The binary form, through libplist

namespace {

using Error = PropertyListSerialization::Error;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Calls visit(key, value) for every entry of a dictionary node, in the node's order.
template <typename Visit>
void forEachEntry(plist_t node, Visit&& visit) {
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    std::unique_ptr<void, MallocDeleter> ownedIter(iter);
    while (true) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        std::unique_ptr<char, MallocDeleter> ownedKey(key);
        if (!value)
            break;
        visit(static_cast<const char*>(key), value);
    }
}

std::uint64_t readBigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void checkBinaryStructure(const std::uint8_t* bytes, std::size_t size) {
    if (size < 8 + 32)
        throw Error("The binary property list is truncated.");
    const std::uint8_t* trailer = bytes + size - 32;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || objectCount == 0 ||
        top >= objectCount || tableOffset < 8 || tableOffset >= size - 32 ||
        objectCount > (size - 32 - tableOffset) / offsetSize)
        throw Error("The binary property list has a damaged trailer.");

    const auto offsetOf = [&](std::uint64_t index) {
        return readBigEndian(bytes + tableOffset + index * offsetSize, offsetSize);
    };
    // An object's type and element count, and where its contents start.
    struct Header {
        int type;
        std::uint64_t count;
        std::uint64_t position;
    };
    const auto headerOf = [&](std::uint64_t index) {
        const std::uint64_t offset = offsetOf(index);
        if (offset < 8 || offset >= tableOffset)
            throw Error("The binary property list has a damaged offset.");
        const std::uint8_t marker = bytes[offset];
        Header header{marker >> 4, std::uint64_t{marker} & 0x0F, offset + 1};
        if (header.count == 0x0F && header.type >= 0x4 && header.type != 0x8) {
            const std::uint64_t position = header.position;
            if (position >= tableOffset || (bytes[position] >> 4) != 0x1)
                throw Error("The binary property list has a damaged count.");
            const std::size_t countBytes = std::size_t{1} << (bytes[position] & 0x0F);
            if (countBytes > 8 || position + 1 + countBytes > tableOffset)
                throw Error("The binary property list has a damaged count.");
            header.count = readBigEndian(bytes + position + 1, countBytes);
            header.position = position + 1 + countBytes;
        }
        return header;
    };
    // libplist stops the process on a dictionary key holding a NUL character.
    const auto checkKey = [&](std::uint64_t index) {
        const Header key = headerOf(index);
        const std::uint64_t available = tableOffset - key.position;
        if (key.type == 0x5) {
            if (key.count > available ||
                std::memchr(bytes + key.position, 0, static_cast<std::size_t>(key.count)))
                throw Error("The binary property list has a damaged key.");
        } else if (key.type == 0x6) {
            if (key.count > available / 2)
                throw Error("The binary property list has a damaged key.");
            for (std::uint64_t i = 0; i < key.count; ++i)
                if (bytes[key.position + 2 * i] == 0 && bytes[key.position + 2 * i + 1] == 0)
                    throw Error("The binary property list has a damaged key.");
        } else {
            throw Error("The binary property list has a key that is not a string.");
        }
    };
    // The references of a container object, or none for a scalar; whether it is a container.
    const auto references = [&](std::uint64_t index, std::vector<std::uint64_t>& out) {
        out.clear();
        const Header header = headerOf(index);
        const int type = header.type;
        if (type != 0xA && type != 0xC && type != 0xD)
            return false;
        const std::uint64_t count = header.count;
        const std::uint64_t position = header.position;
        const std::uint64_t refCount = type == 0xD ? count * 2 : count;
        if (count > tableOffset || refCount > (tableOffset - position) / refSize)
            throw Error("The binary property list has a damaged container.");
        out.reserve(refCount);
        for (std::uint64_t r = 0; r < refCount; ++r) {
            const std::uint64_t ref = readBigEndian(bytes + position + r * refSize, refSize);
            if (ref >= objectCount)
                throw Error("The binary property list has a damaged reference.");
            if (type == 0xD && r < count)
                checkKey(ref);
            out.push_back(ref);
        }
        return true;
    };

    // Depth-first walk from the top object with an explicit stack; a container met again on
    // the current path is a cycle, one already finished is skipped. A container's height (the
    // containers nested in it, itself included) is known once it is finished, so an object
    // shared by several containers counts at its deepest place, as the tree read from it does.
    enum : std::uint8_t { unseen, onPath, done };
    std::vector<std::uint8_t> state(objectCount, unseen);
    std::vector<std::uint16_t> height(objectCount, 0);
    // The values of the tree read from each object: libplist copies a shared container at every
    // place it is referred to, so a few dozen containers each referring twice to the next would
    // read as billions of values. A tree no larger than the file's references, as when only
    // scalars are shared, is always read; sharing containers may add up to sharedValuesAllowed.
    constexpr std::uint64_t sharedValuesAllowed = std::uint64_t{1} << 20;
    std::vector<std::uint64_t> values(objectCount, 1);
    constexpr std::uint64_t countedValues = std::uint64_t{1} << 62; // counting saturates here
    std::uint64_t referenceCount = 0;
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}, 0});
    if (!references(top, stack.back().children))
        return;
    referenceCount += stack.back().children.size();
    state[top] = onPath;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            int nested = 0;
            std::uint64_t total = 1;
            for (const std::uint64_t child : frame.children) {
                nested = std::max(nested, int{height[child]});
                total = std::min(total + values[child], countedValues);
            }
            if (nested + 1 > PropertyListSerialization::maximumDepth)
                throw Error("The property list is nested too deeply.");
            height[frame.object] = static_cast<std::uint16_t>(nested + 1);
            values[frame.object] = total;
            state[frame.object] = done;
            stack.pop_back();
            continue;
        }
        const std::uint64_t child = frame.children[frame.next++];
        if (state[child] == onPath)
            throw Error("The binary property list refers to itself.");
        if (state[child] == done)
            continue;
        Frame childFrame{child, {}, 0};
        if (!references(child, childFrame.children)) {
            state[child] = done;
            continue;
        }
        if (static_cast<int>(stack.size()) >= PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        referenceCount += childFrame.children.size();
        state[child] = onPath;
        stack.push_back(std::move(childFrame));
    }
    if (values[top] > referenceCount + 1 + sharedValuesAllowed)
        throw Error("The binary property list shares its containers too often to be read.");
}

// libplist hands out and takes some values only in part, so such a node goes through the
// binary form of that one node: the header, the object, a one-entry offset table and the
// trailer.
constexpr std::size_t objectOffset = 8;

// The one object of the binary form of a scalar node: its marker, then its bytes.
std::vector<std::uint8_t> objectOfNode(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::unique_ptr<char, MallocDeleter> owned(bytes);
    if (!bytes || length < objectOffset + 1 + 32)
        throw Error("The property list has a damaged value.");
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(data + objectOffset, data + length - 32);
}

plist_t nodeOfObject(std::span<const std::uint8_t> object) {
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    bytes.insert(bytes.end(), object.begin(), object.end());
    const std::size_t table = bytes.size();
    bytes.push_back(static_cast<std::uint8_t>(objectOffset));
    bytes.resize(table + 1 + 32);
    const std::size_t trailer = table + 1;
    bytes[trailer + 6] = 1;  // offset size
    bytes[trailer + 7] = 1;  // reference size
    bytes[trailer + 15] = 1; // one object; the top one is object 0
    bytes[trailer + 31] = static_cast<std::uint8_t>(table);
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::uint32_t>(bytes.size()), &node);
    if (!node)
        throw Error("The property list could not be written.");
    return node;
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Dates are seconds since 2001-01-01T00:00:00Z in a float64 (marker 0x33), as in the binary
// form. libplist keeps that value in its date nodes but hands it out and takes it only as
// 32-bit seconds (1901 to 2038).
double dateOfNode(plist_t node) {
    const auto object = objectOfNode(node);
    if (object.size() < 9 || object[0] != 0x33)
        throw Error("The property list has a damaged date.");
    return std::bit_cast<double>(readBigEndian(object.data() + 1, 8));
}

plist_t newDateNode(double time) {
    std::vector<std::uint8_t> object{0x33};
    appendBigEndian(object, std::bit_cast<std::uint64_t>(time));
    return nodeOfObject(object);
}

// The parser keeps a value above INT64_MAX as unsigned only when the file wrote it in 16 bytes
// (marker 0x14); a negative number and such a value share their 64 bits. plist_new_uint always
// makes the signed form.
bool isUnsignedNode(plist_t node) {
    const auto object = objectOfNode(node);
    return !object.empty() && object[0] == 0x14;
}

plist_t newUnsignedNode(std::uint64_t value) {
    std::vector<std::uint8_t> object{0x14};
    appendBigEndian(object, 0);
    appendBigEndian(object, value);
    return nodeOfObject(object);
}

void checkText(const std::string& text) {
    if (!unicode::isValidUtf8(std::string_view(text.c_str())))
        throw Error("The property list has a text that is not UTF-8.");
}

// `containers` counts the arrays and dictionaries the node lies in; the same limit as the
// XML form's.
PropertyListValue fromNode(plist_t node, int containers) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyListValue(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        const bool isUnsigned =
            value > static_cast<std::uint64_t>(INT64_MAX) && isUnsignedNode(node);
        return PropertyListValue(PropertyListValue::Integer{value, isUnsigned});
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyListValue(PropertyListValue::Real{value, realKindOfStoredValue(value)});
    }
    case PLIST_STRING: {
        // The pointer form, because the copying getter asserts on an embedded NUL.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string string = text ? std::string(text, static_cast<std::size_t>(length)) : "";
        // The writer cannot encode other text, so a list holding it would not read back.
        if (!unicode::isValidUtf8(string))
            throw Error("The property list has a text that is not UTF-8.");
        return PropertyListValue(std::move(string));
    }
    case PLIST_KEY:
        throw Error("The property list has a key outside a dictionary.");
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        std::unique_ptr<char, MallocDeleter> owned(bytes);
        return PropertyListValue(bytes ? Data(bytes, static_cast<std::size_t>(length)) : Data());
    }
    case PLIST_DATE:
        return PropertyListValue(Date{property_list::withinDateRange(dateOfNode(node), "read")});
    case PLIST_ARRAY: {
        if (containers + 1 > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        PropertyListValue::Array items;
        const std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item)
                throw Error("The property list has a damaged array.");
            items.push_back(fromNode(item, containers + 1));
        }
        return PropertyListValue(std::move(items));
    }
    case PLIST_DICT: {
        if (containers + 1 > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        PropertyListValue::Dictionary entries;
        forEachEntry(node, [&](const char* key, plist_t value) {
            std::string name = key ? key : "";
            if (!unicode::isValidUtf8(name))
                throw Error("The property list has a key that is not UTF-8.");
            entries.insert_or_assign(std::move(name), fromNode(value, containers + 1));
        });
        return PropertyListValue(std::move(entries));
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PropertyListValue(value);
    }
    case PLIST_NONE:
        break;
    }
    throw Error("The property list holds a value of an unknown kind.");
}

plist_t toNode(const PropertyListValue& value, int containers) {
    switch (value.kind()) {
    case PropertyListValue::Kind::boolean:
        return plist_new_bool(*value.booleanValue() ? 1 : 0);
    case PropertyListValue::Kind::integer: {
        const auto integer = *value.integer();
        return integer.isUnsigned ? newUnsignedNode(integer.bits) : plist_new_uint(integer.bits);
    }
    case PropertyListValue::Kind::real:
        return plist_new_real(value.real()->value);
    case PropertyListValue::Kind::string:
        checkText(*value.string());
        return plist_new_string(value.string()->c_str());
    case PropertyListValue::Kind::data: {
        const Data& data = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case PropertyListValue::Kind::date:
        return newDateNode(property_list::withinDateRange(
            value.date()->timeIntervalSinceReferenceDate, "written"));
    case PropertyListValue::Kind::array: {
        if (containers + 1 > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        PlistPtr array(plist_new_array());
        for (const auto& item : *value.array())
            plist_array_append_item(array.get(), toNode(item, containers + 1));
        return array.release();
    }
    case PropertyListValue::Kind::dictionary: {
        if (containers + 1 > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary()) {
            checkText(key);
            plist_dict_set_item(dict.get(), key.c_str(), toNode(item, containers + 1));
        }
        return dict.release();
    }
    }
    throw Error("The value cannot be written as a property list.");
}

} // namespace

PropertyListValue PropertyListSerialization::propertyList(const Data& data,
                                                          PropertyListFormat* format) {
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("The property list is too large.");
    const char* bytes = reinterpret_cast<const char*>(data.data());
    if (data.size() < 8 || std::memcmp(bytes, "bplist00", 8) != 0) {
        PropertyListValue value = property_list::readXml(data.asStringView());
        if (format)
            *format = PropertyListFormat::xml;
        return value;
    }
    checkBinaryStructure(data.data(), data.size());
    plist_t root = nullptr;
    plist_from_bin(bytes, static_cast<std::uint32_t>(data.size()), &root);
    if (!root)
        throw Error("The binary property list is damaged.");
    PlistPtr owned(root);
    PropertyListValue value = fromNode(root, 0);
    if (format)
        *format = PropertyListFormat::binary;
    return value;
}

Data PropertyListSerialization::data(const PropertyListValue& value, PropertyListFormat format) {
    if (format == PropertyListFormat::xml)
        return Data::fromString(property_list::writeXml(value));
    PlistPtr root(toNode(value, 0));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        throw Error("The property list could not be written.");
    std::unique_ptr<char, MallocDeleter> owned(bytes);
    return Data(bytes, length);
}

bool PropertyListSerialization::xmlCanHold(const PropertyListValue& value) {
    std::vector<const PropertyListValue*> pending{&value};
    while (!pending.empty()) {
        const PropertyListValue* next = pending.back();
        pending.pop_back();
        if (const auto* text = next->string()) {
            if (!property_list::xmlCanHoldText(*text))
                return false;
        } else if (const auto* array = next->array()) {
            for (const auto& item : *array)
                pending.push_back(&item);
        } else if (const auto* dictionary = next->dictionary()) {
            for (const auto& [key, item] : *dictionary) {
                if (!property_list::xmlCanHoldText(key))
                    return false;
                pending.push_back(&item);
            }
        }
    }
    return true;
}

} // namespace plat
