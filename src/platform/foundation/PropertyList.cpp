/*
 * Reads property list values as plain C++ types, decides whether a real counts as single or double
 * precision, and routes whole documents to the XML or binary reader and writer. The value getters
 * look at the type held in storage_ and return nullopt when it doesn't fit. The numeric ones
 * convert between booleans, integers and reals, while booleanValue, integer, real and date accept
 * just their own type.
 */
#include "platform/foundation/PropertyList.hpp"

#include "platform/foundation/PropertyListBinary.hpp"
#include "platform/foundation/PropertyListXml.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace plat {

namespace {

// to_chars without a precision writes the shortest text that reads back as the same value of that
// type, so the float and double versions can differ in length for equal values.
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
    // The literal rounds to 2^63 as a double, one more than int64 can hold, so >= also catches
    // that value. Casting an out-of-range or NaN double to an integer is undefined, hence the
    // checks before the cast, which drops the fraction: -2.9 gives -2.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

// Picks single only if the value survives a trip through float and is shorter to write as one.
// 0.10000000149011612 is exactly the float 0.1, so it is single; the double 0.1 changes on the
// trip and stays double_. 0.5 survives but is equally short both ways, so it is double_ too.
PropertyListValue::RealKind realKindOfStoredValue(double value) {
    if (!std::isfinite(value))
        return PropertyListValue::RealKind::double_;
    // Must come before the cast below, whose result is undefined for a value beyond float's range.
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
    // An integer flagged isUnsigned is clamped to the int64 maximum without looking at its bits;
    // otherwise the bits are read as two's complement.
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
    // The flag decides how the same bits are read: all ones give about 1.8e19 when unsigned and -1
    // when signed.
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
    // NaN compares unequal to 0 and so counts as true, although int64Value() turns it into 0.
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
        // A single is narrowed first so that it prints as a float: 0.10000000149011612 comes out
        // as "0.1". The value is finite here, as NaN and the infinities have returned above.
        return r->kind == RealKind::single ? shortestText(static_cast<float>(r->value))
                                           : shortestText(r->value);
    }
    return std::nullopt;
}

// The first eight bytes decide: "bplist00" means binary, and anything else, including data too
// short to compare, goes to the XML reader. format may be null, and it is written after the reader
// has returned, so a reader that throws leaves it untouched.
PropertyListValue PropertyListSerialization::propertyList(const Data& data,
                                                          PropertyListFormat* format) {
    if (data.size() < 8 || std::memcmp(data.data(), "bplist00", 8) != 0) {
        PropertyListValue value = property_list::readXml(data.asStringView());
        if (format)
            *format = PropertyListFormat::xml;
        return value;
    }
    PropertyListValue value = property_list::readBinary(data.span());
    if (format)
        *format = PropertyListFormat::binary;
    return value;
}

Data PropertyListSerialization::data(const PropertyListValue& value, PropertyListFormat format) {
    if (format == PropertyListFormat::xml)
        return Data::fromString(property_list::writeXml(value));
    return property_list::writeBinary(value);
}

// Walks the tree with its own stack instead of recursion, so deep nesting doesn't use up the call
// stack. Strings and dictionary keys are checked, and the first one XML can't hold ends the walk;
// other scalar values pass unchecked. The pointers refer into value, which must not change
// meanwhile.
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
