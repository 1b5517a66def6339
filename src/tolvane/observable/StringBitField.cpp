/*
 * Pairs an ordered list of flag keys with a hash map of their values, and converts between that
 * pair and separator-joined text. Every map access composes its key first, because the map would
 * treat two equivalent spellings as different strings; the list keeps the spelling it was given.
 * Access by position goes from the list to a key and then to the map, so a change at one position
 * shows at each other listing of that key. Removal must keep both containers in step, since the
 * readers use `at`, which throws for a missing key.
 */
#include "tolvane/observable/StringBitField.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

#include <algorithm>

namespace tz {

namespace {

std::string composed(std::string_view key) {
    return plat::unicode::nfc(key);
}

bool sameKey(std::string_view a, std::string_view b) {
    return plat::unicode::canonicalEquals(a, b);
}

} // namespace

StringBitField::StringBitField(const std::vector<std::string>& trueKeys,
                               const std::vector<std::string>& falseKeys) {
    const auto add = [this](const std::string& key, bool value) {
        // `emplace` leaves an existing entry untouched and reports it, so a repeat is caught
        // before the list grows.
        if (!map_.emplace(composed(key), value).second)
            fatal("Duplicate values for key: '" + key + "'");
        keys_.push_back(key);
    };
    for (const auto& key : trueKeys)
        add(key, true);
    for (const auto& key : falseKeys)
        add(key, false);
}

StringBitField::StringBitField(std::string_view text, std::string_view separatedBy) {
    const auto add = [this](std::string_view part) {
        // Only the first "!" is a marker: "!!a" gives the key "!a" with false.
        const bool value = !part.starts_with('!');
        const std::string key(value ? part : part.substr(1));
        // Assignment replaces an earlier value: "a,!a" lists "a" twice, both now false, and is
        // written back as "!a,!a".
        map_[composed(key)] = value;
        keys_.push_back(key);
    };
    // An empty separator would be found at `start` every time without advancing it, so the loop
    // below would never end.
    if (separatedBy.empty()) {
        add(text);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separatedBy, start);
        // What follows the last separator is a part even when empty: "a," split at "," gives "a"
        // and "".
        if (found == std::string_view::npos) {
            add(text.substr(start));
            return;
        }
        add(text.substr(start, found - start));
        start = found + separatedBy.size();
    }
}

StringBitField::KeySet StringBitField::trueKeys() const {
    KeySet out;
    for (const auto& key : keys_) {
        if (map_.at(composed(key)))
            out.insert(key);
    }
    return out;
}

StringBitField::KeySet StringBitField::falseKeys() const {
    KeySet out;
    for (const auto& key : keys_) {
        if (!map_.at(composed(key)))
            out.insert(key);
    }
    return out;
}

bool StringBitField::hasKey(std::string_view key) const {
    return map_.contains(composed(key));
}

bool StringBitField::containsTrue(std::string_view key) const {
    return valueFor(key).value_or(false);
}

std::optional<bool> StringBitField::valueFor(std::string_view key) const {
    const auto found = map_.find(composed(key));
    if (found == map_.end())
        return std::nullopt;
    return found->second;
}

void StringBitField::setValueFor(std::string_view key, std::optional<bool> value) {
    if (!value) {
        removeKey(key);
        return;
    }
    // `second` is true only for a new key; an existing one keeps its position and first spelling.
    if (map_.insert_or_assign(composed(key), *value).second)
        keys_.emplace_back(key);
}

void StringBitField::checkIndex(std::int64_t index) const {
    // Must run before the callers cast to `size_t`, which would turn -1 into a huge position.
    if (index < 0 || index >= count())
        fatal("Index " + plat::describe(index) + " out of range for " + plat::describe(count()) +
              " keys");
}

bool StringBitField::valueAt(std::int64_t index) const {
    checkIndex(index);
    return map_.at(composed(keys_[static_cast<std::size_t>(index)]));
}

void StringBitField::setValueAt(std::int64_t index, bool value) {
    checkIndex(index);
    map_.at(composed(keys_[static_cast<std::size_t>(index)])) = value;
}

bool StringBitField::toggleIndex(std::int64_t index) {
    checkIndex(index);
    // A reference into the map, so the flip is stored without a second lookup.
    bool& value = map_.at(composed(keys_[static_cast<std::size_t>(index)]));
    value = !value;
    return value;
}

bool StringBitField::removeAtIndex(std::int64_t index) {
    checkIndex(index);
    // Copied because the erase below shifts or destroys the listed string, while the scan still
    // needs it.
    const std::string key = keys_[static_cast<std::size_t>(index)];
    const std::string mapKey = composed(key);
    const bool value = map_.at(mapKey);
    keys_.erase(keys_.begin() + index);
    // A key a parsed text named twice keeps its value while it is still listed.
    if (std::none_of(keys_.begin(), keys_.end(),
                     [&](const std::string& k) { return sameKey(k, key); }))
        map_.erase(mapKey);
    return value;
}

void StringBitField::toggleKey(std::string_view key) {
    const auto found = map_.find(composed(key));
    if (found == map_.end())
        fatal("No value for key: '" + std::string(key) + "'");
    found->second = !found->second;
}

std::optional<bool> StringBitField::removeKey(std::string_view key) {
    const auto found = map_.find(composed(key));
    if (found == map_.end())
        return std::nullopt;
    const bool value = found->second;
    map_.erase(found);
    // Compares by equivalence, as listings may be spelled differently from the argument.
    std::erase_if(keys_, [&](const std::string& k) { return sameKey(k, key); });
    return value;
}

std::string StringBitField::piece(const std::string& key, bool value) {
    return value ? key : "!" + key;
}

std::string StringBitField::joined(const std::vector<std::string>& keys,
                                   std::string_view separator) const {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += separator;
        // Needs each key to be in the map; both callers pass `keys_` or a sorted copy of it.
        out += piece(keys[i], map_.at(composed(keys[i])));
    }
    return out;
}

std::string StringBitField::makeString(std::string_view separator) const {
    return joined(keys_, separator);
}

std::string StringBitField::makeString_sorted(std::string_view separator) const {
    // Sorts by key alone, ignoring the "!": "b,!a" becomes "!a,b".
    return joined(stableSortedBy(keys_, AscendingOrder{}), separator);
}

} // namespace tz
