/*
 * Guards the emission rate with a fixed list: fromValidValues turns a number into an
 * EmojisPerSecond just when theValidValues holds it exactly, so 7 gives nothing, not 6 or 10.
 */
#include "saver/settings/EmojisPerSecond.hpp"

#include <algorithm>

namespace floxwyn {

const std::vector<std::int64_t>& EmojisPerSecond::theValidValues() {
    static const std::vector<std::int64_t> values{
        1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60, 120, 300, 600, 1200, 6000, 30000, 60000, 180000};
    return values;
}

std::optional<EmojisPerSecond> EmojisPerSecond::fromValidValues(std::int64_t value) {
    const auto& values = theValidValues();
    if (std::find(values.begin(), values.end(), value) == values.end())
        return std::nullopt;
    return EmojisPerSecond{value};
}

} // namespace floxwyn
