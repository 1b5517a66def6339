/*
 * Builds a fresh JSON encoder for each call; without nice it keeps the encoder's own default
 * formatting.
 */
#include "tolvane/coding/TolvaneFoundation.hpp"

namespace tz::detail {

plat::JSONEncoder perCallEncoder(bool nice) {
    plat::JSONEncoder encoder;
    if (nice)
        encoder.outputFormatting = plat::JSONEncoder::OutputFormatting::prettyPrinted |
                                   plat::JSONEncoder::OutputFormatting::sortedKeys;
    return encoder;
}

} // namespace tz::detail
