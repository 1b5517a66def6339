// The stored form of every settings line's value: SaverSettings::enrich and persist.

#include "saver/settings/SaverSettings.hpp"

#include "tolvane/system/UserDefaultsTolvane.hpp"

#include <cstddef>
#include <functional>
#include <utility>

namespace floxwyn {

namespace {

// Splits at every ";"; the empty string is the empty selection, not one empty code.
std::vector<std::string> splitCodes(const std::string& joined) {
    // "a;b" gives two codes, and "a;" gives "a" and an empty one, since the loop adds a code after
    // the last separator too.
    std::vector<std::string> codes;
    if (joined.empty())
        return codes;
    std::size_t start = 0;
    while (true) {
        const auto end = joined.find(';', start);
        // For the last code end is npos, so the length is huge and substr cuts it at the end of
        // the string: in "a;bc" start is 2 and "bc" comes out. A start equal to the size is
        // allowed and gives an empty code.
        codes.push_back(joined.substr(start, end - start));
        if (end == std::string::npos)
            return codes;
        start = end + 1;
    }
}

// The inverse of splitCodes as long as no code contains ";". An empty list and a list of one empty
// code both join to the empty string, which reads back as the empty list.
std::string joinCodes(const std::vector<std::string>& codes) {
    std::string joined;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i)
            joined += ";";
        joined += codes[i];
    }
    return joined;
}

// An index past the end gives nothing, which persist turns into the removal of that element's key.
template <class T>
std::optional<T> element(const std::vector<T>& values, std::size_t index) {
    if (index < values.size())
        return values[index];
    return std::nullopt;
}

// One element per stored key + "0", "1"...; an element that is not stored takes the fallback.
template <class T, class Read>
std::vector<T> readElements(const std::string& storedKey, std::size_t count, Read read,
                            const std::function<T(std::size_t)>& fallback) {
    // Elements fall back one by one: with just "0" stored, a pair gets its first value from the
    // defaults and its second from fallback(1). The result has exactly count elements, whatever is
    // stored.
    std::vector<T> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(read(storedKey + std::to_string(i)).value_or(fallback(i)));
    return values;
}

// Tests for the key, so a held false, 0 or empty list counts as held and keeps enrich from
// replacing it.
template <class Map>
bool holds(const Map& map, const std::string& key) {
    return map.find(key) != map.end();
}

// Returns a copy, and keeps a missing key apart from a held empty value; persist needs the
// difference to choose between removing and writing.
template <class Map>
std::optional<typename Map::mapped_type> valueIn(const Map& map, const std::string& key) {
    if (const auto found = map.find(key); found != map.end())
        return found->second;
    return std::nullopt;
}

// Stores an optional value in a dictionary; nothing leaves the dictionary as it is.
template <class Map, class T>
void put(Map& map, const std::string& key, const std::optional<T>& value) {
    if (value)
        map[key] = *value;
}

// Any type but the triple gives 2, scalar types too; enrich asks just for the integer pair and
// triple.
std::size_t elementCount(SettingsLineType type) {
    return type == SettingsLineType::slider_IntTriple ? 3 : 2;
}

} // namespace

// For each line the value comes from the data, then the defaults, then the line's own default. As
// a held value wins, a second call leaves edits made in the data in place.
void SaverSettings::enrich(SaverSettingsLinesData& data,
                           const std::vector<SettingsLine>& forLines) const {
    const auto& stored = *defaults_;
    const auto readInt = [&](const std::string& key) { return tz::tzIntForKey(stored, key); };
    const auto readDouble = [&](const std::string& key) { return tz::tzDoubleForKey(stored, key); };
    const auto readBool = [&](const std::string& key) { return tz::tzBoolForKey(stored, key); };

    for (const auto& line : forLines) {
        const auto lineKey = line.lineKey();
        // The data uses the bare line key and the defaults the prefixed one: a line "x" is stored
        // as "ssld_x", and the elements of a pair as "ssld_x0" and "ssld_x1".
        const auto storedKey = prefix_ + lineKey;
        // There is no default branch, so a new line type needs a case here and a matching one in
        // persist, or its value is neither filled nor stored.
        switch (line.type()) {
        case SettingsLineType::popUpButton_IntBacked:
            if (!holds(data.int_values, lineKey)) {
                // When neither the defaults nor the line has a value, put adds no entry, and the
                // key stays missing rather than 0.
                const auto value = readInt(storedKey);
                put(data.int_values, lineKey,
                    value ? value : line.popUpButton_IntBacked_defaultValue);
            }
            break;
        case SettingsLineType::slider_ArrayIntBacked:
            // Shares int_values with the pop-up; just the field that holds the default differs.
            if (!holds(data.int_values, lineKey)) {
                const auto value = readInt(storedKey);
                put(data.int_values, lineKey, value ? value : line.intArrayBacked_defaultValue);
            }
            break;
        case SettingsLineType::slider_Int:
            if (!holds(data.int_values, lineKey)) {
                const auto value = readInt(storedKey);
                put(data.int_values, lineKey, value ? value : line.slider_Int_defaultValue);
            }
            break;
        case SettingsLineType::popUpButton_StringBacked:
        case SettingsLineType::textView:
        case SettingsLineType::textField:
            if (!holds(data.string_values, lineKey)) {
                // The three text types share one map and one way of reading, so just the default
                // is picked by type.
                const auto fallback =
                    line.type() == SettingsLineType::popUpButton_StringBacked
                        ? line.popUpButton_StringBacked_defaultValue
                        : (line.type() == SettingsLineType::textView ? line.textView_DefaultValue
                                                                     : line.textField_DefaultValue);
                const auto value = tz::tzStringForKey(stored, storedKey);
                // Tests that a string exists, not that it has characters: a stored empty text is
                // kept and doesn't bring the default back.
                if (const auto chosen = value ? value : fallback)
                    data.setString(lineKey, chosen);
            }
            break;
        case SettingsLineType::multiSelect:
            if (!holds(data.stringArray_values, lineKey)) {
                // A stored empty string becomes an empty selection, so a user who deselected
                // everything does not get the default codes again.
                const auto value = tz::tzStringForKey(stored, storedKey);
                data.setStringArray(lineKey,
                                    value ? splitCodes(*value) : line.multiSelect_defaultValues);
            }
            break;
        case SettingsLineType::checkboxBool:
            if (!holds(data.bool_values, lineKey)) {
                // A lone checkbox takes the first of checkbox_defaultValues; if that list is empty
                // and nothing is stored, no entry is made.
                const auto value = readBool(storedKey);
                put(data.bool_values, lineKey,
                    value ? value : element(line.checkbox_defaultValues, 0));
            }
            break;
        case SettingsLineType::checkboxBoolPair:
            if (!holds(data.boolArray_values, lineKey))
                data.boolArray_values[lineKey] =
                    readElements<bool>(storedKey, 2, readBool, [&](std::size_t i) {
                        // Each box has its own default by position, and false where the list is
                        // too short, so the pair is complete.
                        return element(line.checkbox_defaultValues, i).value_or(false);
                    });
            break;
        case SettingsLineType::slider_ArrayIntBackedPair:
            if (!holds(data.intArray_values, lineKey))
                data.intArray_values[lineKey] =
                    readElements<std::int64_t>(storedKey, 2, readInt, [&](std::size_t) {
                        // Both halves start from the one default, or from 1 when the line has
                        // none.
                        return line.intArrayBacked_defaultValue.value_or(1);
                    });
            break;
        case SettingsLineType::slider_IntPair:
        case SettingsLineType::slider_IntTriple:
            // The pair and the triple differ just in the count, which elementCount takes from the
            // type; a missing default becomes 1 for each element.
            if (!holds(data.intArray_values, lineKey))
                data.intArray_values[lineKey] = readElements<std::int64_t>(
                    storedKey, elementCount(line.type()), readInt,
                    [&](std::size_t) { return line.slider_Int_defaultValue.value_or(1); });
            break;
        case SettingsLineType::slider_ArrayFloatBacked:
            if (!holds(data.double_values, lineKey)) {
                // Read as a float and widened for double_values: 0.1 is held as about
                // 0.10000000149. persist narrows it to the same float again, so no drift builds up
                // over repeated loads and saves.
                const auto value = tz::tzFloatForKey(stored, storedKey);
                const auto chosen = value ? value : line.floatArrayBacked_defaultValue;
                if (chosen)
                    data.double_values[lineKey] = static_cast<double>(*chosen);
            }
            break;
        case SettingsLineType::slider_Double:
            if (!holds(data.double_values, lineKey)) {
                const auto value = readDouble(storedKey);
                put(data.double_values, lineKey, value ? value : line.slider_Double_defaultValue);
            }
            break;
        case SettingsLineType::slider_DoublePair:
            if (!holds(data.doubleArray_values, lineKey))
                data.doubleArray_values[lineKey] =
                    readElements<double>(storedKey, 2, readDouble, [&](std::size_t) {
                        return line.slider_Double_defaultValue.value_or(1.0);
                    });
            break;
        case SettingsLineType::rangeSlider_Int:
            // A range is two scalars in int_values, not an array, with the suffixes "1" and "2"
            // where pairs use "0" and "1". Each end has its own default.
            for (const auto& [end, fallback] : {std::pair{"1", line.slider_Int_defaultValue},
                                                std::pair{"2", line.slider_Int_defaultValue2}}) {
                // Skips this end alone, so a range with one end held still gets the other filled.
                if (holds(data.int_values, lineKey + end))
                    continue;
                const auto value = readInt(storedKey + end);
                put(data.int_values, lineKey + end, value ? value : fallback);
            }
            break;
        case SettingsLineType::rangeSlider_Double:
            for (const auto& [end, fallback] : {std::pair{"1", line.slider_Double_defaultValue},
                                                std::pair{"2", line.slider_Double_defaultValue2}}) {
                if (holds(data.double_values, lineKey + end))
                    continue;
                const auto value = readDouble(storedKey + end);
                put(data.double_values, lineKey + end, value ? value : fallback);
            }
            break;
        }
    }
}

// Mirrors enrich: each case must use the same map, suffixes and stored kind, or a value would be
// written where the next load does not look. A value missing from the data is passed on as
// nothing, so that an old stored entry goes away and the line's default applies again.
void SaverSettings::persist(const SaverSettingsLinesData& data,
                            const std::vector<SettingsLine>& ofLines) const {
    auto& stored = *defaults_;
    for (const auto& line : ofLines) {
        const auto lineKey = line.lineKey();
        const auto storedKey = prefix_ + lineKey;
        switch (line.type()) {
        case SettingsLineType::popUpButton_IntBacked:
        case SettingsLineType::slider_ArrayIntBacked:
        case SettingsLineType::slider_Int:
            tz::tzSetInt(stored, valueIn(data.int_values, lineKey), storedKey);
            break;
        case SettingsLineType::popUpButton_StringBacked:
        case SettingsLineType::textView:
        case SettingsLineType::textField:
            tz::tzSetString(stored, valueIn(data.string_values, lineKey), storedKey);
            break;
        case SettingsLineType::multiSelect: {
            // An empty selection is written as an empty string, while a missing one removes the
            // key; treating them alike would bring the default codes back after the user
            // deselected all.
            const auto codes = valueIn(data.stringArray_values, lineKey);
            tz::tzSetString(stored, codes ? std::optional(joinCodes(*codes)) : std::nullopt,
                            storedKey);
            break;
        }
        case SettingsLineType::checkboxBool:
            tz::tzSetBool(stored, valueIn(data.bool_values, lineKey), storedKey);
            break;
        case SettingsLineType::checkboxBoolPair: {
            // A missing array becomes an empty one, so element gives nothing for both indexes and
            // both keys are removed. An array of one value writes "0" and removes "1".
            const auto values =
                valueIn(data.boolArray_values, lineKey).value_or(std::vector<bool>{});
            for (std::size_t i = 0; i < 2; ++i)
                tz::tzSetBool(stored, element(values, i), storedKey + std::to_string(i));
            break;
        }
        case SettingsLineType::slider_ArrayIntBackedPair:
        case SettingsLineType::slider_IntPair:
        case SettingsLineType::slider_IntTriple: {
            const auto values =
                valueIn(data.intArray_values, lineKey).value_or(std::vector<std::int64_t>{});
            // Must agree with elementCount, which enrich uses: with 2 for the triple, the third
            // value would not be saved.
            const auto count = line.type() == SettingsLineType::slider_IntTriple ? 3 : 2;
            // Goes by count, not by the array's length: surplus elements aren't written, and the
            // keys of lacking ones are removed.
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
                tz::tzSetInt(stored, element(values, i), storedKey + std::to_string(i));
            break;
        }
        case SettingsLineType::slider_ArrayFloatBacked: {
            const auto value = valueIn(data.double_values, lineKey);
            // Narrowed back to a float because enrich reads this type with tzFloatForKey.
            tz::tzSetFloat(stored, value ? std::optional(static_cast<float>(*value)) : std::nullopt,
                           storedKey);
            break;
        }
        case SettingsLineType::slider_Double:
            tz::tzSetDouble(stored, valueIn(data.double_values, lineKey), storedKey);
            break;
        case SettingsLineType::slider_DoublePair: {
            const auto values =
                valueIn(data.doubleArray_values, lineKey).value_or(std::vector<double>{});
            for (std::size_t i = 0; i < 2; ++i)
                tz::tzSetDouble(stored, element(values, i), storedKey + std::to_string(i));
            break;
        }
        case SettingsLineType::rangeSlider_Int:
            // The ends are independent: if just one is held, it is written and the other's key is
            // removed.
            for (const char* end : {"1", "2"})
                tz::tzSetInt(stored, valueIn(data.int_values, lineKey + end), storedKey + end);
            break;
        case SettingsLineType::rangeSlider_Double:
            for (const char* end : {"1", "2"})
                tz::tzSetDouble(stored, valueIn(data.double_values, lineKey + end),
                                storedKey + end);
            break;
        }
    }
    stored.synchronize();
}

} // namespace floxwyn
