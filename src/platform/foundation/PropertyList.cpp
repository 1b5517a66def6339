#include "platform/foundation/PropertyList.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/CLocale.hpp"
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

// MARK: - Reading and writing through libplist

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

// The parsers recurse once per nesting level; a deep or cyclic file would exhaust the stack,
// so the nesting is measured here first, without recursion.
void checkXmlDepth(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const bool closing = i + 1 < text.size() && text[i + 1] == '/';
        const std::size_t nameStart = i + (closing ? 2 : 1);
        std::size_t nameLength = 0;
        if (text.compare(nameStart, 5, "array") == 0)
            nameLength = 5;
        else if (text.compare(nameStart, 4, "dict") == 0)
            nameLength = 4;
        else
            continue;
        const std::size_t after = nameStart + nameLength;
        if (after >= text.size())
            continue;
        const char next = text[after];
        if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\n' &&
            next != '\r')
            continue;
        if (closing) {
            --depth;
            continue;
        }
        const std::size_t end = text.find('>', after);
        if (end != std::string_view::npos && text[end - 1] == '/')
            continue; // <array/>
        if (++depth > PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
    }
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
    // The references of a container object, or none for a scalar.
    const auto references = [&](std::uint64_t index, std::vector<std::uint64_t>& out) {
        out.clear();
        const Header header = headerOf(index);
        const int type = header.type;
        if (type != 0xA && type != 0xC && type != 0xD)
            return;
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
    };

    // Depth-first walk from the top object with an explicit stack; a container met again on
    // the current path is a cycle, one already finished is skipped.
    enum : std::uint8_t { unseen, onPath, done };
    std::vector<std::uint8_t> state(objectCount, unseen);
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}, 0});
    references(top, stack.back().children);
    state[top] = onPath;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            state[frame.object] = done;
            stack.pop_back();
            continue;
        }
        const std::uint64_t child = frame.children[frame.next++];
        if (state[child] == onPath)
            throw Error("The binary property list refers to itself.");
        if (state[child] == done)
            continue;
        if (static_cast<int>(stack.size()) >= PropertyListSerialization::maximumDepth)
            throw Error("The property list is nested too deeply.");
        Frame childFrame{child, {}, 0};
        references(child, childFrame.children);
        state[child] = onPath;
        stack.push_back(std::move(childFrame));
    }
}

const Logger& propertyListLog() {
    static const Logger logger("floxwyn.platform", "PropertyList");
    return logger;
}

// Dates are seconds since 2001-01-01T00:00:00Z in a float64, as in the binary form. libplist
// keeps that value in its date nodes but hands it out and takes it only as 32-bit seconds
// (1901 to 2038), so a date node's value goes through the binary form of that one node: the
// header, the date object (marker 0x33, a big-endian float64), a one-entry offset table and
// the trailer.
constexpr std::size_t dateObjectOffset = 8;
constexpr std::size_t oneDateListSize = 50;

double dateOfNode(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::unique_ptr<char, MallocDeleter> owned(bytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
    if (!data || length < dateObjectOffset + 9 || data[dateObjectOffset] != 0x33)
        throw Error("The property list has a damaged date.");
    return std::bit_cast<double>(readBigEndian(data + dateObjectOffset + 1, 8));
}

plist_t newDateNode(double time) {
    std::array<std::uint8_t, oneDateListSize> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    bytes[dateObjectOffset] = 0x33;
    const auto bits = std::bit_cast<std::uint64_t>(time);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[dateObjectOffset + 1 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    const std::size_t table = dateObjectOffset + 9;
    bytes[table] = static_cast<std::uint8_t>(dateObjectOffset);
    const std::size_t trailer = table + 1;
    bytes[trailer + 6] = 1;  // offset size
    bytes[trailer + 7] = 1;  // reference size
    bytes[trailer + 15] = 1; // one object; the top one is object 0
    bytes[trailer + 31] = static_cast<std::uint8_t>(table);
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), oneDateListSize, &node);
    if (!node)
        throw Error("The date could not be written.");
    return node;
}

// The dates an XML file can write in its four-digit years: 0001-01-01T00:00:00Z up to the
// last second of 9999.
constexpr double earliestDate = -63113904000.0;
constexpr double latestDate = 252423993599.0;
constexpr std::int64_t referenceDateInUnixTime = 978307200;

std::string xmlDateText(double time) {
    const auto seconds = static_cast<std::time_t>(std::floor(time)) + referenceDateInUnixTime;
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[80]; // room for any int the parts may hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// A date beyond the years 1 to 9999 becomes the nearest end of that range, with a line; one
// that is no number at all is no date.
double withinDateRange(double time, const char* action) {
    if (std::isnan(time))
        throw Error("The property list has a date that is not a number.");
    if (time >= earliestDate && time < latestDate + 1)
        return time;
    const double kept = time < earliestDate ? earliestDate : latestDate;
    propertyListLog().error("A date %{public}s s from 2001-01-01 lies outside the years 1 to "
                            "9999; it is %{public}s as %{public}s.",
                            shortestText(time), action, xmlDateText(kept));
    return kept;
}

// libplist's XML writer shows a date with whole seconds of a year of fewer than four digits
// when it is early, and writes -0.0 as 0.0. The text of each date and of each zero real is set
// here, in the order the writer went through the nodes. Text and keys are written escaped, so
// "<date>" and "<real>" are always the writer's own tags.
struct XmlFixes {
    std::vector<std::string> dates;
    std::vector<bool> negativeZeros;
};

void collectXmlFixes(plist_t node, XmlFixes& fixes) {
    switch (plist_get_node_type(node)) {
    case PLIST_DATE:
        fixes.dates.push_back(xmlDateText(dateOfNode(node)));
        break;
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        if (value == 0)
            fixes.negativeZeros.push_back(std::signbit(value));
        break;
    }
    case PLIST_ARRAY:
        for (std::uint32_t i = 0, count = plist_array_get_size(node); i < count; ++i)
            collectXmlFixes(plist_array_get_item(node, i), fixes);
        break;
    case PLIST_DICT: {
        forEachEntry(node, [&](const char*, plist_t value) { collectXmlFixes(value, fixes); });
        break;
    }
    default:
        break;
    }
}

std::string fixedXml(std::string_view xml, const XmlFixes& fixes) {
    constexpr std::string_view dateOpen = "<date>";
    constexpr std::string_view dateClose = "</date>";
    constexpr std::string_view zero = "<real>0.0</real>";
    std::string out;
    out.reserve(xml.size() + 4 * fixes.dates.size() + fixes.negativeZeros.size());
    std::size_t date = 0;
    std::size_t real = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t nextDate = xml.find(dateOpen, at);
        const std::size_t nextZero = xml.find(zero, at);
        const std::size_t next = std::min(nextDate, nextZero);
        if (next == std::string_view::npos)
            break;
        out.append(xml.substr(at, next - at));
        if (next == nextDate) {
            const std::size_t close = xml.find(dateClose, next);
            if (close == std::string_view::npos || date == fixes.dates.size())
                throw Error("The property list could not be written.");
            out.append(dateOpen).append(fixes.dates[date++]).append(dateClose);
            at = close + dateClose.size();
        } else {
            if (real == fixes.negativeZeros.size())
                throw Error("The property list could not be written.");
            out.append(fixes.negativeZeros[real++] ? "<real>-0.0</real>" : zero);
            at = next + zero.size();
        }
    }
    if (date != fixes.dates.size() || real != fixes.negativeZeros.size())
        throw Error("The property list could not be written.");
    out.append(xml.substr(at));
    return out;
}

PropertyListValue fromNode(plist_t node, int depth) {
    if (depth > PropertyListSerialization::maximumDepth)
        throw Error("The property list is nested too deeply.");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyListValue(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The parsers keep values above INT64_MAX only when the file wrote them unsigned; a
        // negative number in the file and such a value share their bits. A 16-byte node is
        // the unsigned one; its text form shows it.
        char* xml = nullptr;
        std::uint32_t length = 0;
        bool isUnsigned = false;
        if (value > static_cast<std::uint64_t>(INT64_MAX)) {
            PlistPtr copy(plist_copy(node));
            plist_t array = plist_new_array();
            PlistPtr holder(array);
            plist_array_append_item(array, copy.release());
            plist_to_xml(array, &xml, &length);
            if (xml) {
                std::unique_ptr<char, MallocDeleter> owned(xml);
                isUnsigned =
                    std::string_view(xml, length).find("<integer>-") == std::string_view::npos;
            }
        }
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
        return PropertyListValue(Date{withinDateRange(dateOfNode(node), "read")});
    case PLIST_ARRAY: {
        PropertyListValue::Array items;
        const std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item)
                throw Error("The property list has a damaged array.");
            items.push_back(fromNode(item, depth + 1));
        }
        return PropertyListValue(std::move(items));
    }
    case PLIST_DICT: {
        PropertyListValue::Dictionary entries;
        forEachEntry(node, [&](const char* key, plist_t value) {
            std::string name = key ? key : "";
            if (!unicode::isValidUtf8(name))
                throw Error("The property list has a key that is not UTF-8.");
            entries.insert_or_assign(std::move(name), fromNode(value, depth + 1));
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

plist_t newUnsignedNode(std::uint64_t value) {
    // plist_new_uint always makes a node that the writers show as signed; the XML reader
    // makes the unsigned form from unsigned text.
    const std::string xml = "<plist><integer>" + std::to_string(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
    return node ? node : plist_new_uint(value);
}

plist_t toNode(const PropertyListValue& value, int depth) {
    if (depth > PropertyListSerialization::maximumDepth)
        throw Error("The property list is nested too deeply.");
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
        return plist_new_string(value.string()->c_str());
    case PropertyListValue::Kind::data: {
        const Data& data = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case PropertyListValue::Kind::date:
        return newDateNode(
            withinDateRange(value.date()->timeIntervalSinceReferenceDate, "written"));
    case PropertyListValue::Kind::array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : *value.array())
            plist_array_append_item(array.get(), toNode(item, depth + 1));
        return array.release();
    }
    case PropertyListValue::Kind::dictionary: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary())
            plist_dict_set_item(dict.get(), key.c_str(), toNode(item, depth + 1));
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
    const auto length = static_cast<std::uint32_t>(data.size());
    const char* bytes = reinterpret_cast<const char*>(data.data());
    // libplist reads and writes numbers through the C library.
    const ScopedCLocale inC;
    plist_t root = nullptr;
    PropertyListFormat found;
    if (data.size() >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
        checkBinaryStructure(data.data(), data.size());
        plist_from_bin(bytes, length, &root);
        found = PropertyListFormat::binary;
    } else {
        const std::string_view text(bytes, data.size());
        const auto start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        if (start == std::string_view::npos || text[start] != '<')
            throw Error("The data is not a property list.");
        checkXmlDepth(text);
        plist_from_xml(bytes, length, &root);
        found = PropertyListFormat::xml;
    }
    if (!root)
        throw Error(found == PropertyListFormat::binary ? "The binary property list is damaged."
                                                        : "The XML property list is damaged.");
    PlistPtr owned(root);
    PropertyListValue value = fromNode(root, 0);
    if (format)
        *format = found;
    return value;
}

Data PropertyListSerialization::data(const PropertyListValue& value, PropertyListFormat format) {
    const ScopedCLocale inC;
    PlistPtr root(toNode(value, 0));
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == PropertyListFormat::xml)
        plist_to_xml(root.get(), &bytes, &length);
    else
        plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        throw Error("The property list could not be written.");
    std::unique_ptr<char, MallocDeleter> owned(bytes);
    if (format == PropertyListFormat::binary)
        return Data(bytes, length);
    XmlFixes fixes;
    collectXmlFixes(root.get(), fixes);
    if (fixes.dates.empty() && fixes.negativeZeros.empty())
        return Data(bytes, length);
    return Data::fromString(fixedXml(std::string_view(bytes, length), fixes));
}

} // namespace plat
