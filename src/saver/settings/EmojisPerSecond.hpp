#pragma once
// An emission rate that savers offer in a pop-up; stored rates are checked against the list.

#include <cstdint>
#include <optional>
#include <vector>

namespace floxwyn {

struct EmojisPerSecond {
    std::int64_t value = 0;

    // 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60, 120, 300, 600, 1200, 6000, 30000, 60000, 180000.
    static const std::vector<std::int64_t>& theValidValues();
    // The rate when the value is one of theValidValues.
    static std::optional<EmojisPerSecond> fromValidValues(std::int64_t value);

    friend bool operator==(const EmojisPerSecond&, const EmojisPerSecond&) = default;
    friend auto operator<=>(const EmojisPerSecond&, const EmojisPerSecond&) = default;
};

} // namespace floxwyn
