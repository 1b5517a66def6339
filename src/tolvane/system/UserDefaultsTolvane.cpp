/*
 * Reads and writes optional values in user defaults, where an empty optional stands for a key that
 * is not there. The functions that take a UserDefaults do the work; the overloads without one pass
 * the standard defaults. TolvaneUserDefaults forwards to the same functions, but its reads give
 * nothing while the ignore-state setting is on, and its writes go through either way. On top of
 * these stand the once-only flags, kept under prefixed keys, and two system settings read as
 * strings.
 */
#include "tolvane/system/UserDefaultsTolvane.hpp"

#include "tolvane/system/TolvaneLog.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

using plat::PropertyListValue;
using plat::UserDefaults;

const plat::Logger& logger() {
    static const plat::Logger logger = tolvaneLogger("UserDefaults");
    return logger;
}

// An empty optional removes the key instead of storing a placeholder. The PropertyListValue
// constructor is picked by T, so T must be a type it takes.
template <class T>
void setOrRemove(UserDefaults& defaults, const std::optional<T>& value, std::string_view key) {
    if (value) {
        const PropertyListValue stored(*value);
        defaults.set(stored, key);
    } else {
        defaults.removeObject(key);
    }
}

// Reads a platform number object (integers, reals and Booleans alike) in the wanted type.
template <class F>
auto numberValue(const UserDefaults& defaults, std::string_view key, F&& convert)
    -> decltype(convert(std::declval<const PropertyListValue&>())) {
    // convert must return an optional: its return type is this function's too, and nullopt is
    // returned in that type. A missing key and an object that is not a number both give it.
    const auto object = defaults.object(key);
    if (!object.has_value() || !object->isNumber())
        return std::nullopt;
    return convert(*object);
}

// Part of the stored keys: with another prefix, flags already set would read as not done. The name
// "intro" is kept under "wasDoneOnce_intro".
constexpr std::string_view doneOncePrefix = "wasDoneOnce_";

std::string doneOnceKey(std::string_view name) {
    return std::string(doneOncePrefix) + std::string(name);
}

// The reference does not own the defaults, so it relies on the platform keeping the standard
// instance alive.
UserDefaults& standard() {
    return *UserDefaults::standard();
}

} // namespace

void detail::logUndecodablePreference(std::string_view key, const std::exception& error) {
    logger().error("Stored value of %{public}s does not decode: %{public}s", key,
                   plat::loggableValue(error.what(), 300));
}

std::optional<std::int64_t> tzIntForKey(const UserDefaults& defaults, std::string_view key) {
    return numberValue(defaults, key, [](const PropertyListValue& v) { return v.int64Value(); });
}

void tzSetInt(UserDefaults& defaults, std::optional<std::int64_t> value, std::string_view forKey) {
    // Built from its bits: the integral constructor trips a false uninitialized warning here.
    std::optional<PropertyListValue::Integer> stored;
    // The cast to unsigned keeps the bit pattern: -1 is passed as 18446744073709551615.
    if (value)
        stored = PropertyListValue::Integer{static_cast<std::uint64_t>(*value), false};
    setOrRemove(defaults, stored, forKey);
}

std::optional<double> tzDoubleForKey(const UserDefaults& defaults, std::string_view key) {
    return numberValue(defaults, key, [](const PropertyListValue& v) { return v.doubleValue(); });
}

void tzSetDouble(UserDefaults& defaults, std::optional<double> value, std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

std::optional<float> tzFloatForKey(const UserDefaults& defaults, std::string_view key) {
    return numberValue(defaults, key, [](const PropertyListValue& v) { return v.floatValue(); });
}

void tzSetFloat(UserDefaults& defaults, std::optional<float> value, std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

std::optional<bool> tzBoolForKey(const UserDefaults& defaults, std::string_view key) {
    return numberValue(defaults, key, [](const PropertyListValue& v) { return v.boolValue(); });
}

void tzSetBool(UserDefaults& defaults, std::optional<bool> value, std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

std::optional<plat::Date> tzDateForKey(const UserDefaults& defaults, std::string_view key) {
    if (auto object = defaults.object(key))
        return object->date();
    return std::nullopt;
}

void tzSetDate(UserDefaults& defaults, std::optional<plat::Date> value, std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

std::optional<plat::Data> tzDataForKey(const UserDefaults& defaults, std::string_view key) {
    if (auto object = defaults.object(key); object && object->data())
        return *object->data();
    return std::nullopt;
}

void tzSetData(UserDefaults& defaults, const std::optional<plat::Data>& value,
               std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

// A number is not turned into text here: an object that holds no string gives nothing.
std::optional<std::string> tzStringForKey(const UserDefaults& defaults, std::string_view key) {
    if (auto object = defaults.object(key); object && object->string())
        return *object->string();
    return std::nullopt;
}

void tzSetString(UserDefaults& defaults, const std::optional<std::string>& value,
                 std::string_view forKey) {
    setOrRemove(defaults, value, forKey);
}

// One element that is not a string makes the whole result empty, so a shortened list is not
// returned. A stored empty array gives an empty vector, not nothing.
std::optional<std::vector<std::string>> tzStringArrayForKey(const UserDefaults& defaults,
                                                            std::string_view key) {
    const auto array = defaults.arrayForKey(key);
    if (!array)
        return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (const auto& element : *array) {
        if (!element.string())
            return std::nullopt;
        strings.push_back(*element.string());
    }
    return strings;
}

// An empty vector is stored as an empty array; only an empty optional removes the key.
void tzSetStringArray(UserDefaults& defaults, const std::optional<std::vector<std::string>>& value,
                      std::string_view forKey) {
    if (value)
        defaults.set(*value, forKey);
    else
        defaults.removeObject(forKey);
}

// Missing, empty and mixed dictionaries all come back as an empty map, so the caller cannot tell
// them apart. With "a" holding "x" and "b" holding 1, the result is empty and does not keep "a".
StringDictionary tzStringDictionaryForKey(const UserDefaults& defaults, std::string_view key) {
    const auto dictionary = defaults.dictionaryForKey(key);
    if (!dictionary)
        return {};
    StringDictionary strings;
    for (const auto& [name, element] : *dictionary) {
        if (!element.string())
            return {};
        strings.emplace(name, *element.string());
    }
    return strings;
}

void tzSetStringDictionary(UserDefaults& defaults, const std::optional<StringDictionary>& value,
                           std::string_view forKey) {
    if (!value) {
        defaults.removeObject(forKey);
        return;
    }
    UserDefaults::Dictionary dictionary;
    for (const auto& [name, text] : *value)
        dictionary.emplace(name, PropertyListValue(text));
    defaults.set(dictionary, forKey);
}

// Text that is no UUID is left to fromString, whose result is returned unchanged.
std::optional<plat::UUID> tzUuidForKey(const UserDefaults& defaults, std::string_view key) {
    if (auto text = defaults.stringForKey(key))
        return plat::UUID::fromString(*text);
    return std::nullopt;
}

// Stored as text because property lists have no UUID type; tzUuidForKey parses it back.
void tzSetUuid(UserDefaults& defaults, const std::optional<plat::UUID>& value,
               std::string_view forKey) {
    if (value)
        defaults.set(value->uuidString(), forKey);
    else
        defaults.removeObject(forKey);
}

// This and the overloads down to tzSetUuid repeat those above on the standard defaults. The
// argument count picks the overload, so a change of behaviour belongs in the version that takes
// the defaults.
std::optional<std::int64_t> tzIntForKey(std::string_view key) {
    return tzIntForKey(standard(), key);
}
void tzSetInt(std::optional<std::int64_t> value, std::string_view forKey) {
    tzSetInt(standard(), value, forKey);
}
std::optional<double> tzDoubleForKey(std::string_view key) {
    return tzDoubleForKey(standard(), key);
}
void tzSetDouble(std::optional<double> value, std::string_view forKey) {
    tzSetDouble(standard(), value, forKey);
}
std::optional<float> tzFloatForKey(std::string_view key) {
    return tzFloatForKey(standard(), key);
}
void tzSetFloat(std::optional<float> value, std::string_view forKey) {
    tzSetFloat(standard(), value, forKey);
}
std::optional<bool> tzBoolForKey(std::string_view key) {
    return tzBoolForKey(standard(), key);
}
void tzSetBool(std::optional<bool> value, std::string_view forKey) {
    tzSetBool(standard(), value, forKey);
}
std::optional<plat::Date> tzDateForKey(std::string_view key) {
    return tzDateForKey(standard(), key);
}
void tzSetDate(std::optional<plat::Date> value, std::string_view forKey) {
    tzSetDate(standard(), value, forKey);
}
std::optional<plat::Data> tzDataForKey(std::string_view key) {
    return tzDataForKey(standard(), key);
}
void tzSetData(const std::optional<plat::Data>& value, std::string_view forKey) {
    tzSetData(standard(), value, forKey);
}
std::optional<std::string> tzStringForKey(std::string_view key) {
    return tzStringForKey(standard(), key);
}
void tzSetString(const std::optional<std::string>& value, std::string_view forKey) {
    tzSetString(standard(), value, forKey);
}
std::optional<plat::UUID> tzUuidForKey(std::string_view key) {
    return tzUuidForKey(standard(), key);
}
void tzSetUuid(const std::optional<plat::UUID>& value, std::string_view forKey) {
    tzSetUuid(standard(), value, forKey);
}

// A key that was never set reads as false, which means not done.
bool tzWasDoneOnce(const UserDefaults& defaults, std::string_view name) {
    return defaults.boolForKey(doneOnceKey(name));
}

void setTzWasDoneOnce(UserDefaults& defaults, std::string_view name) {
    defaults.set(true, doneOnceKey(name));
    // Asks for the write now, so that the flag is less likely to be lost if the process ends soon
    // after.
    defaults.synchronize();
}

void tzDoOnce(UserDefaults& defaults, std::string_view name,
              const std::function<void()>& doOnceClosure,
              const std::function<void()>& doOnceElseClosure) {
    if (!tzWasDoneOnce(defaults, name)) {
        // The flag is set after the call, so a closure that throws leaves it unset and runs again
        // next time.
        doOnceClosure();
        setTzWasDoneOnce(defaults, name);
    } else if (doOnceElseClosure) {
        doOnceElseClosure();
    }
}

// The match is exact and case-sensitive: "yes" or "1" gives false.
bool develop_ignoreState(const UserDefaults& defaults) {
    const auto object = defaults.object("ApplePersistenceIgnoreState");
    return object && object->string() && *object->string() == "YES";
}

bool isDarkMode() {
    const auto domain = standard().persistentDomain(plat::NSGlobalDomain);
    if (!domain)
        return false;
    // macOS leaves this key out in light mode, so a missing key means false.
    const auto found = domain->find("AppleInterfaceStyle");
    if (found == domain->end() || !found->second.string())
        return false;
    return plat::unicode::lowercased(*found->second.string()) == "dark";
}

const std::shared_ptr<UserDefaults>& TolvaneUserDefaults::g::ud() {
    static const std::shared_ptr<UserDefaults> defaults = UserDefaults::standard();
    return defaults;
}

// Read once, at the first call, and kept for the life of the process: a later change of the
// setting has no effect until the next launch.
bool TolvaneUserDefaults::g::ignoreStateFromTolvaneUserDefaults() {
    static const bool ignore = develop_ignoreState(*ud());
    return ignore;
}

// Makes a getter and setter pair for types passed by const reference. The getter obeys the ignore
// flag and the setter does not, as in the pairs written out below, whose setters take their value
// by copy. A change to that rule has to be made in both places.
#define TZ_FACADE(Name, SetName, Type, Getter, Setter)                                             \
    std::optional<Type> TolvaneUserDefaults::Name(std::string_view key) {                          \
        if (g::ignoreStateFromTolvaneUserDefaults())                                               \
            return std::nullopt;                                                                   \
        return Getter(*g::ud(), key);                                                              \
    }                                                                                              \
    void TolvaneUserDefaults::SetName(const std::optional<Type>& value, std::string_view forKey) { \
        Setter(*g::ud(), value, forKey);                                                           \
    }

// With the flag set, a stored 5 reads as nothing although it stays in the defaults.
std::optional<std::int64_t> TolvaneUserDefaults::intForKey(std::string_view key) {
    if (g::ignoreStateFromTolvaneUserDefaults())
        return std::nullopt;
    return tzIntForKey(*g::ud(), key);
}
// Stores whatever the flag says, so a value set now can be read in a later launch without the
// flag.
void TolvaneUserDefaults::setInt(std::optional<std::int64_t> value, std::string_view forKey) {
    tzSetInt(*g::ud(), value, forKey);
}
std::optional<double> TolvaneUserDefaults::doubleForKey(std::string_view key) {
    if (g::ignoreStateFromTolvaneUserDefaults())
        return std::nullopt;
    return tzDoubleForKey(*g::ud(), key);
}
void TolvaneUserDefaults::setDouble(std::optional<double> value, std::string_view forKey) {
    tzSetDouble(*g::ud(), value, forKey);
}
std::optional<float> TolvaneUserDefaults::floatForKey(std::string_view key) {
    if (g::ignoreStateFromTolvaneUserDefaults())
        return std::nullopt;
    return tzFloatForKey(*g::ud(), key);
}
void TolvaneUserDefaults::setFloat(std::optional<float> value, std::string_view forKey) {
    tzSetFloat(*g::ud(), value, forKey);
}
std::optional<bool> TolvaneUserDefaults::boolForKey(std::string_view key) {
    if (g::ignoreStateFromTolvaneUserDefaults())
        return std::nullopt;
    return tzBoolForKey(*g::ud(), key);
}
void TolvaneUserDefaults::setBool(std::optional<bool> value, std::string_view forKey) {
    tzSetBool(*g::ud(), value, forKey);
}
std::optional<plat::Date> TolvaneUserDefaults::dateForKey(std::string_view key) {
    if (g::ignoreStateFromTolvaneUserDefaults())
        return std::nullopt;
    return tzDateForKey(*g::ud(), key);
}
void TolvaneUserDefaults::setDate(std::optional<plat::Date> value, std::string_view forKey) {
    tzSetDate(*g::ud(), value, forKey);
}
// A type with a bare comma, such as a map, would need an alias here: the preprocessor would split
// it into two arguments.
TZ_FACADE(dataForKey, setData, plat::Data, tzDataForKey, tzSetData)
TZ_FACADE(stringForKey, setString, std::string, tzStringForKey, tzSetString)
TZ_FACADE(uuidForKey, setUuid, plat::UUID, tzUuidForKey, tzSetUuid)

#undef TZ_FACADE

bool TolvaneUserDefaults::synchronize() {
    return g::ud()->synchronize();
}

} // namespace tz
