#pragma once
// What a duck saver's view factory hands to its canvas.

#include <optional>
#include <vector>

#include "emojis/catalogues/EmojiBag.hpp"
#include "emojis/database/Brand.hpp"
#include "saver/metal/TransmitterSettings.hpp"

namespace floxwyn {

struct DuckCanvasViewSettings {
    emojis::Brand brand;
    std::vector<emojis::EmojiBagCode> bagCodes;
    // Absent: the emoji never changes by itself.
    std::optional<TransmitterSettings> transmitterSettings;
};

} // namespace floxwyn
