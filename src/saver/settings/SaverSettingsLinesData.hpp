#pragma once
// The current values of a page of settings lines, one dictionary per kind of value, keyed by
// full line key (owner, "_", code; the ends of a range slider add "1" and "2").
//
// A saver reads its own values by bare code through the forced readers, which put the prefix in
// front; a missing value is logged and answered with a neutral value, never fatal, so a saver
// keeps running. The common values are read by full key and ignore the prefix.

#include "emojis/database/Brand.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace floxwyn {

class SaverSettingsLinesData {
public:
    explicit SaverSettingsLinesData(std::optional<std::string> prefix = std::nullopt);

    const std::optional<std::string>& prefix() const { return prefix_; }

    std::map<std::string, std::string> string_values;
    std::map<std::string, std::vector<std::string>> stringArray_values;
    std::map<std::string, std::vector<std::int64_t>> intArray_values;
    std::map<std::string, std::vector<bool>> boolArray_values;
    std::map<std::string, std::vector<double>> doubleArray_values;
    std::map<std::string, bool> bool_values;
    std::map<std::string, std::int64_t> int_values;
    std::map<std::string, double> double_values;

    // Forced readers: the prefix followed by the key.
    std::int64_t fint(const std::string& key) const;
    double fdouble(const std::string& key) const;
    bool fbool(const std::string& key) const;
    std::string fstring(const std::string& key) const;
    std::vector<std::string> fstringArray(const std::string& key) const;
    std::vector<std::int64_t> fintArray(const std::string& key) const;
    std::vector<bool> fboolArray(const std::string& key) const;
    // The doubles narrowed to the nearest float each.
    std::vector<float> ffloatArray(const std::string& key) const;

    // Writers by the key as given (no prefix); nothing removes the entry.
    void setString(const std::string& key, const std::optional<std::string>& value);
    void setStringArray(const std::string& key,
                        const std::optional<std::vector<std::string>>& value);

    // The values of the common lines.
    std::optional<std::string> brandName() const;
    std::optional<std::string> emojiHeidth() const;
    std::optional<std::string> fontCode() const;
    // Bag and drama codes are plain strings until their managers bring typed codes.
    std::vector<std::string> emojiBagCodes() const;
    std::vector<std::string> emojiDramaCodes() const;
    std::optional<std::int64_t> emojiBagsThickness() const;
    std::optional<std::int64_t> timerIntervalInTicks() const;
    std::optional<std::int64_t> setProgressInterval() const;
    std::optional<std::int64_t> presentationHaltTuration() const;
    std::optional<std::int64_t> movingSpeed() const;
    std::optional<std::int64_t> multipleDisplayMode() const;
    std::optional<std::int64_t> effectChangeInterval() const;
    std::optional<std::vector<std::string>> randomSaverCodes() const;
    std::vector<emojis::Brand> random_brands() const;

    // The keys of every non-empty dictionary, for logs.
    std::string description() const;

    friend bool operator==(const SaverSettingsLinesData&, const SaverSettingsLinesData&) = default;

private:
    std::string fullKey(const std::string& key) const;

    std::optional<std::string> prefix_;
};

} // namespace floxwyn
