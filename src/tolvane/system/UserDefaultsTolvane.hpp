#pragma once
// Typed preference accessors. A getter answers nothing for a missing key and for a stored value
// of another type, never a default such as 0 or false; a setter stores a value and removes the
// key for nothing. The forms without a defaults object work on the standard defaults.
//
// Codable values are stored as the pretty-printed JSON (sorted keys, ISO 8601 dates) of the
// value. Stored data that does not decode reads as nothing and is logged; a value that cannot
// be encoded throws plat::EncodingError from the setter.

#include "tolvane/coding/FeskCodable.hpp"

#include "platform/foundation/UserDefaults.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/UUID.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

using StringDictionary = std::map<std::string, std::string>;

namespace detail {
void logUndecodablePreference(std::string_view key, const std::exception& error);
} // namespace detail

std::optional<std::int64_t> tzIntForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetInt(plat::UserDefaults& defaults, std::optional<std::int64_t> value,
              std::string_view forKey);
std::optional<double> tzDoubleForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetDouble(plat::UserDefaults& defaults, std::optional<double> value,
                 std::string_view forKey);
std::optional<float> tzFloatForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetFloat(plat::UserDefaults& defaults, std::optional<float> value, std::string_view forKey);
std::optional<bool> tzBoolForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetBool(plat::UserDefaults& defaults, std::optional<bool> value, std::string_view forKey);
std::optional<plat::Date> tzDateForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetDate(plat::UserDefaults& defaults, std::optional<plat::Date> value,
               std::string_view forKey);
std::optional<plat::Data> tzDataForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetData(plat::UserDefaults& defaults, const std::optional<plat::Data>& value,
               std::string_view forKey);
std::optional<std::string> tzStringForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetString(plat::UserDefaults& defaults, const std::optional<std::string>& value,
                 std::string_view forKey);
std::optional<std::vector<std::string>> tzStringArrayForKey(const plat::UserDefaults& defaults,
                                                            std::string_view key);
void tzSetStringArray(plat::UserDefaults& defaults,
                      const std::optional<std::vector<std::string>>& value,
                      std::string_view forKey);
// The empty dictionary when missing, not a dictionary, or holding any value that is no text.
StringDictionary tzStringDictionaryForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetStringDictionary(plat::UserDefaults& defaults,
                           const std::optional<StringDictionary>& value, std::string_view forKey);
std::optional<plat::UUID> tzUuidForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetUuid(plat::UserDefaults& defaults, const std::optional<plat::UUID>& value,
               std::string_view forKey);

template <plat::CodableValue T>
std::optional<T> tzCodableForKey(const plat::UserDefaults& defaults, std::string_view key) {
    const auto object = defaults.object(key);
    if (!object || !object->isData())
        return std::nullopt;
    try {
        return TheJsonDecoder().decode<T>(*object->data());
    } catch (const plat::DecodingError& error) {
        detail::logUndecodablePreference(key, error);
        return std::nullopt;
    }
}

template <plat::CodableValue T>
void tzSetCodable(plat::UserDefaults& defaults, const std::optional<T>& value,
                  std::string_view forKey) {
    if (!value) {
        defaults.removeObject(forKey);
        return;
    }
    defaults.set(TheJsonEncoder().encode(*value), forKey);
}

// The same on the standard defaults.
std::optional<std::int64_t> tzIntForKey(std::string_view key);
void tzSetInt(std::optional<std::int64_t> value, std::string_view forKey);
std::optional<double> tzDoubleForKey(std::string_view key);
void tzSetDouble(std::optional<double> value, std::string_view forKey);
std::optional<float> tzFloatForKey(std::string_view key);
void tzSetFloat(std::optional<float> value, std::string_view forKey);
std::optional<bool> tzBoolForKey(std::string_view key);
void tzSetBool(std::optional<bool> value, std::string_view forKey);
std::optional<plat::Date> tzDateForKey(std::string_view key);
void tzSetDate(std::optional<plat::Date> value, std::string_view forKey);
std::optional<plat::Data> tzDataForKey(std::string_view key);
void tzSetData(const std::optional<plat::Data>& value, std::string_view forKey);
std::optional<std::string> tzStringForKey(std::string_view key);
void tzSetString(const std::optional<std::string>& value, std::string_view forKey);
std::optional<plat::UUID> tzUuidForKey(std::string_view key);
void tzSetUuid(const std::optional<plat::UUID>& value, std::string_view forKey);

template <plat::CodableValue T>
std::optional<T> tzCodableForKey(std::string_view key) {
    return tzCodableForKey<T>(*plat::UserDefaults::standard(), key);
}
template <plat::CodableValue T>
void tzSetCodable(const std::optional<T>& value, std::string_view forKey) {
    tzSetCodable(*plat::UserDefaults::standard(), value, forKey);
}

// Do-once flags, stored as true under "wasDoneOnce_" + name.
bool tzWasDoneOnce(const plat::UserDefaults& defaults, std::string_view name);
void setTzWasDoneOnce(plat::UserDefaults& defaults, std::string_view name);
// Runs doOnceClosure the first time (then sets the flag), doOnceElseClosure on later calls.
void tzDoOnce(plat::UserDefaults& defaults, std::string_view name,
              const std::function<void()>& doOnceClosure,
              const std::function<void()>& doOnceElseClosure = {});

// True when "ApplePersistenceIgnoreState" holds exactly the text "YES".
bool develop_ignoreState(const plat::UserDefaults& defaults);

// Whether the global domain's "AppleInterfaceStyle" is "dark" in any case.
bool isDarkMode();

// A facade over the standard defaults whose getters answer nothing while the ignore-state
// switch, read once at first use, is on. Setters always write.
class TolvaneUserDefaults final {
public:
    TolvaneUserDefaults() = delete;

    struct g {
        // Made once per process on first use.
        static const std::shared_ptr<plat::UserDefaults>& ud();
        static bool ignoreStateFromTolvaneUserDefaults();
    };

    static std::optional<std::int64_t> intForKey(std::string_view key);
    static void setInt(std::optional<std::int64_t> value, std::string_view forKey);
    static std::optional<double> doubleForKey(std::string_view key);
    static void setDouble(std::optional<double> value, std::string_view forKey);
    static std::optional<float> floatForKey(std::string_view key);
    static void setFloat(std::optional<float> value, std::string_view forKey);
    static std::optional<bool> boolForKey(std::string_view key);
    static void setBool(std::optional<bool> value, std::string_view forKey);
    static std::optional<plat::Date> dateForKey(std::string_view key);
    static void setDate(std::optional<plat::Date> value, std::string_view forKey);
    static std::optional<plat::Data> dataForKey(std::string_view key);
    static void setData(const std::optional<plat::Data>& value, std::string_view forKey);
    static std::optional<std::string> stringForKey(std::string_view key);
    static void setString(const std::optional<std::string>& value, std::string_view forKey);
    static std::optional<plat::UUID> uuidForKey(std::string_view key);
    static void setUuid(const std::optional<plat::UUID>& value, std::string_view forKey);
    template <plat::CodableValue T>
    static std::optional<T> codableForKey(std::string_view key) {
        if (g::ignoreStateFromTolvaneUserDefaults())
            return std::nullopt;
        return tzCodableForKey<T>(*g::ud(), key);
    }
    template <plat::CodableValue T>
    static void setCodable(const std::optional<T>& value, std::string_view forKey) {
        tzSetCodable(*g::ud(), value, forKey);
    }
    static bool synchronize();
};

} // namespace tz
