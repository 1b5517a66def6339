#pragma once
// Named flags in the order they were added, each true or false, and their one-line text form:
// the keys joined by a separator, a false key written with a leading "!" ("x,!y,z").
//
// Keys are texts compared by canonical equivalence: "é" composed and decomposed name one flag.
// `keys` keeps each key as it was first given; `map` holds each value under the key's composed
// form. Parsing lists a key as often as the text names it (the last value wins); every other
// operation lists a key once, and no listing is ever left without a value.

#include "tolvane/values/StableSort.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tz {

class StringBitField {
public:
    using KeySet = std::set<std::string, AscendingOrder>;

    StringBitField() = default;
    // A key given twice, in one list or across both, stops the program.
    StringBitField(const std::vector<std::string>& trueKeys,
                   const std::vector<std::string>& falseKeys);
    // Never fails: the empty text is one empty true key, "!" alone one empty false key.
    StringBitField(std::string_view text, std::string_view separatedBy);

    const std::vector<std::string>& keys() const { return keys_; }
    const std::unordered_map<std::string, bool>& map() const { return map_; }

    std::int64_t count() const { return static_cast<std::int64_t>(keys_.size()); }
    KeySet trueKeys() const;
    KeySet falseKeys() const;

    bool hasKey(std::string_view key) const;
    // False for a false key and for a key the field does not hold.
    bool containsTrue(std::string_view key) const;
    bool keyForced(std::string_view key) const { return containsTrue(key); }

    // The key's value; nothing for a key the field does not hold.
    std::optional<bool> valueFor(std::string_view key) const;
    // A new key is appended; nothing removes the key.
    void setValueFor(std::string_view key, std::optional<bool> value);

    // By position in keys; a position outside them stops the program.
    bool valueAt(std::int64_t index) const;
    void setValueAt(std::int64_t index, bool value);
    bool toggleIndex(std::int64_t index);
    // Removes that listing; the key's value goes with its last listing.
    bool removeAtIndex(std::int64_t index);

    // A key without a value stops the program.
    void toggleKey(std::string_view key);
    // Removes every listing of the key; returns its former value.
    std::optional<bool> removeKey(std::string_view key);

    std::string makeString(std::string_view separator) const;
    // In ascending order of the keys' composed scalars, whatever the locale.
    std::string makeString_sorted(std::string_view separator) const;

private:
    void checkIndex(std::int64_t index) const;
    static std::string piece(const std::string& key, bool value);
    std::string joined(const std::vector<std::string>& keys, std::string_view separator) const;

    std::vector<std::string> keys_;
    std::unordered_map<std::string, bool> map_;
};

} // namespace tz
