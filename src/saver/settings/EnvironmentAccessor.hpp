#pragma once
// Reads a switch from the process environment first, then from the saver's screen-saver
// defaults.

#include <optional>
#include <string_view>

namespace floxwyn {

class EnvironmentAccessor final {
public:
    EnvironmentAccessor() = delete;

    // The environment variable named like the key in any letter case, when its value is one of
    // the Boolean words; otherwise the stored number's Boolean meaning; nothing when neither
    // answers. An unparsable environment value is passed over, not taken as false.
    static std::optional<bool> boolForKey(std::string_view key);
};

} // namespace floxwyn
