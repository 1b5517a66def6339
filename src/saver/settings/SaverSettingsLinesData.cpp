/*
 * Holds settings values in one map per kind and reads them back by key. The f-methods add the
 * optional prefix and replace a missing value with a logged neutral one, while the named readers
 * look up fixed full keys and return nothing or an empty list when the key is missing. setString
 * and setStringArray take full keys. SaverSettings::enrich fills the maps from the defaults and
 * persist writes them back.
 */
#include "saver/settings/SaverSettingsLinesData.hpp"

#include "saver/SaverIdentity.hpp"

#include "platform/log/Logger.hpp"

#include <utility>

namespace floxwyn {

namespace {

// Built on first use, which is the first missing value that forced reports.
const plat::Logger& logger() {
    static const plat::Logger instance(std::string(SaverBundleIdentifier),
                                       "SaverSettingsLinesData");
    return instance;
}

template <class Map>
std::optional<typename Map::mapped_type> lookUp(const Map& map, const std::string& key) {
    if (const auto found = map.find(key); found != map.end())
        return found->second;
    return std::nullopt;
}

// Gives a value in any case, so a caller can read without checking first. The format needs exactly
// one string placeholder, since the key is the one argument passed with it.
template <class Map>
typename Map::mapped_type forced(const Map& map, const std::string& fullKey,
                                 std::string_view format, typename Map::mapped_type neutral) {
    // value is a local copy made by lookUp, so moving out of it leaves the map untouched.
    if (auto value = lookUp(map, fullKey))
        return std::move(*value);
    logger().error(format, fullKey);
    return neutral;
}

// anyPart is shared by the calls of one description: the first map with entries sets it, and later
// ones then put a separator before themselves. Two string keys and one int key give "string:a,b,",
// a line break and "int:c".
template <class Map>
void appendKeys(std::string& out, bool& anyPart, std::string_view name, const Map& map) {
    if (map.empty())
        return;
    if (anyPart)
        out += ",\n";
    anyPart = true;
    out += name;
    out += ":";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first)
            out += ",";
        first = false;
        out += key;
    }
}

} // namespace

SaverSettingsLinesData::SaverSettingsLinesData(std::optional<std::string> prefix)
    : prefix_(std::move(prefix)) {}

// With the prefix "p_" the key "x" becomes "p_x"; without one it stays "x". The result must equal
// the line key that enrich filled, which does not carry "ssld_".
std::string SaverSettingsLinesData::fullKey(const std::string& key) const {
    return prefix_ ? *prefix_ + key : key;
}

// A missing value and a held 0 look alike to the caller; just the log tells them apart. The same
// goes for 0.0 and false in the next two.
std::int64_t SaverSettingsLinesData::fint(const std::string& key) const {
    return forced(int_values, fullKey(key), "No value for %{public}s in int_values", 0);
}

double SaverSettingsLinesData::fdouble(const std::string& key) const {
    return forced(double_values, fullKey(key), "No value for %{public}s in double_values", 0.0);
}

bool SaverSettingsLinesData::fbool(const std::string& key) const {
    return forced(bool_values, fullKey(key), "No value for %{public}s in bool_values", false);
}

// The neutral text names the full key, so a missing value can be recognized wherever the string is
// shown.
std::string SaverSettingsLinesData::fstring(const std::string& key) const {
    const auto full = fullKey(key);
    return forced(string_values, full, "No value for %{public}s in string_values",
                  "no value for " + full);
}

std::vector<std::string> SaverSettingsLinesData::fstringArray(const std::string& key) const {
    return forced(stringArray_values, fullKey(key), "No value for %{public}s in stringArray_values",
                  {});
}

// Empty when the key is missing, so check the size before indexing, even for a pair or a triple.
std::vector<std::int64_t> SaverSettingsLinesData::fintArray(const std::string& key) const {
    return forced(intArray_values, fullKey(key), "No value for %{public}s in intArray_values", {});
}

std::vector<bool> SaverSettingsLinesData::fboolArray(const std::string& key) const {
    return forced(boolArray_values, fullKey(key), "No value for %{public}s in boolArray_values",
                  {});
}

std::vector<float> SaverSettingsLinesData::ffloatArray(const std::string& key) const {
    // Held as doubles and narrowed one by one, so digits beyond float precision are lost: 16777217
    // comes back as 16777216.
    const auto doubles = forced(doubleArray_values, fullKey(key),
                                "No value for %{public}s in floatArray_values", {});
    std::vector<float> floats;
    floats.reserve(doubles.size());
    for (const double value : doubles)
        floats.push_back(static_cast<float>(value));
    return floats;
}

// The key is used as given, without the prefix that fstring adds. Passing nothing erases the
// entry; persist then removes the stored key, while enrich would fill the line anew.
void SaverSettingsLinesData::setString(const std::string& key,
                                       const std::optional<std::string>& value) {
    if (value)
        string_values[key] = *value;
    else
        string_values.erase(key);
}

void SaverSettingsLinesData::setStringArray(const std::string& key,
                                            const std::optional<std::vector<std::string>>& value) {
    // An empty list is kept as an entry and so stays distinct from an erased one.
    if (value)
        stringArray_values[key] = *value;
    else
        stringArray_values.erase(key);
}

// Reads by the full key, so prefix_ plays no part; the other Global_ readers below do the same.
std::optional<std::string> SaverSettingsLinesData::brandName() const {
    return lookUp(string_values, "Global_brandName");
}

std::optional<std::string> SaverSettingsLinesData::emojiHeidth() const {
    return lookUp(string_values, "Global_emojiHeidth");
}

std::optional<std::string> SaverSettingsLinesData::fontCode() const {
    return lookUp(string_values, "Global_font");
}

// Missing and empty look the same to the caller here, whereas randomSaverCodes keeps them apart.
std::vector<std::string> SaverSettingsLinesData::emojiBagCodes() const {
    return lookUp(stringArray_values, "Global_emojiBags").value_or(std::vector<std::string>{});
}

// The key says emojiActors, unlike the method's name; it must match the key of the line that fills
// it.
std::vector<std::string> SaverSettingsLinesData::emojiDramaCodes() const {
    return lookUp(stringArray_values, "Global_emojiActors").value_or(std::vector<std::string>{});
}

std::optional<std::int64_t> SaverSettingsLinesData::emojiBagsThickness() const {
    return lookUp(int_values, "Global_emojiBagsThickness");
}

std::optional<std::int64_t> SaverSettingsLinesData::timerIntervalInTicks() const {
    return lookUp(int_values, "Global_timerIntervalInTicks");
}

std::optional<std::int64_t> SaverSettingsLinesData::setProgressInterval() const {
    return lookUp(int_values, "Global_setProgressInterval");
}

std::optional<std::int64_t> SaverSettingsLinesData::presentationHaltTuration() const {
    return lookUp(int_values, "Global_presentationHaltTuration");
}

std::optional<std::int64_t> SaverSettingsLinesData::movingSpeed() const {
    return lookUp(int_values, "Global_movingSpeed");
}

std::optional<std::int64_t> SaverSettingsLinesData::multipleDisplayMode() const {
    return lookUp(int_values, "Global_multipleDisplayMode");
}

std::optional<std::int64_t> SaverSettingsLinesData::effectChangeInterval() const {
    return lookUp(int_values, "Global_effectChangeInterval");
}

// Nothing means that no choice is held, an empty list that the choice is empty.
std::optional<std::vector<std::string>> SaverSettingsLinesData::randomSaverCodes() const {
    return lookUp(stringArray_values, "Global_randomSaverCodes");
}

// Builds one brand per name in the held order and keeps duplicates; a missing key gives an empty
// list.
std::vector<emojis::Brand> SaverSettingsLinesData::random_brands() const {
    std::vector<emojis::Brand> brands;
    if (const auto names = lookUp(stringArray_values, "Random_brands"))
        for (const auto& name : *names)
            brands.emplace_back(name);
    return brands;
}

// Lists keys without their values, map by map in a fixed order. Empty maps are left out, so with
// nothing held the result is "SaverSettingsLinesData(keys:)".
std::string SaverSettingsLinesData::description() const {
    std::string out = "SaverSettingsLinesData(keys:";
    bool anyPart = false;
    appendKeys(out, anyPart, "string", string_values);
    appendKeys(out, anyPart, "stringArray", stringArray_values);
    appendKeys(out, anyPart, "bool", bool_values);
    appendKeys(out, anyPart, "int", int_values);
    appendKeys(out, anyPart, "intArray", intArray_values);
    appendKeys(out, anyPart, "boolArray", boolArray_values);
    appendKeys(out, anyPart, "doubleArray", doubleArray_values);
    appendKeys(out, anyPart, "double", double_values);
    return out + ")";
}

} // namespace floxwyn
