#pragma once
// Values that can stand in a JSON document built in memory, and the conversion of lists and
// text-keyed dictionaries of them (absent entries allowed) into an object tree or a Json.
//
// TolvaneJsonValue holds one of the conforming types: a text, a signed or an unsigned integer, a
// double, a Boolean, a date (written as 2024-03-05T14:07:09.250Z, milliseconds in UTC), a URL
// (its absolute text), the null object, or a list or text-keyed dictionary of such values with
// absent entries. A list or a dictionary of anything else does not compile, so the platform's
// "Bad Array!!! type" and "Bad Dictionary!!! type" stops cannot happen here.
//
// With discardNilValues an absent entry is left out (no element, no member) at every level;
// otherwise it becomes a null object.

#include "tolvane/coding/TolvaneJson.hpp"

#include "platform/foundation/AnyObject.hpp"
#include "platform/foundation/NSNull.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tz {

class TolvaneJsonValue {
public:
    using List = std::vector<std::optional<TolvaneJsonValue>>;
    using Map = std::map<std::string, std::optional<TolvaneJsonValue>>;

    TolvaneJsonValue(std::string text)
        : value_(std::move(text)) {}
    TolvaneJsonValue(std::string_view text)
        : value_(std::string(text)) {}
    TolvaneJsonValue(const char* text)
        : value_(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TolvaneJsonValue(T value) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<std::int64_t>(value);
        else
            value_ = static_cast<std::uint64_t>(value);
    }
    TolvaneJsonValue(double value)
        : value_(value) {}
    TolvaneJsonValue(bool value)
        : value_(value) {}
    TolvaneJsonValue(plat::Date date)
        : value_(date) {}
    TolvaneJsonValue(plat::URL url)
        : value_(std::move(url)) {}
    TolvaneJsonValue(plat::NSNull)
        : value_(plat::NSNull{}) {}
    TolvaneJsonValue(List list)
        : value_(std::move(list)) {}
    TolvaneJsonValue(Map map)
        : value_(std::move(map)) {}

    // The object the platform's JSON serialisation takes for the value (absent entries of a
    // list or dictionary become null objects).
    plat::AnyObject jsonObjectValue() const;

    using Storage = std::variant<std::string, std::int64_t, std::uint64_t, double, bool, plat::Date,
                                 plat::URL, plat::NSNull, List, Map>;
    const Storage& storage() const { return value_; }

private:
    Storage value_;
};

plat::NSArray makeJsonNsArray(const TolvaneJsonValue::List& values, bool discardNilValues);
Json makeJson(const TolvaneJsonValue::List& values, bool discardNilValues);

plat::NSDictionary makeJsonNsDictionary(const TolvaneJsonValue::Map& values, bool discardNilValues);
Json makeJson(const TolvaneJsonValue::Map& values, bool discardNilValues);

// Dictionaries without absent values.
plat::NSDictionary makeJsonNsDictionary(const std::map<std::string, TolvaneJsonValue>& values);
Json makeJson(const std::map<std::string, TolvaneJsonValue>& values);

} // namespace tz
