/*
 * Converts the three-valued flag to and from its raw integer and its short texts; decoding goes
 * through tristateFromRawValue, so the range is checked in one place.
 */
#include "tolvane/system/Tristate.hpp"

namespace tz {

std::optional<Tristate> tristateFromRawValue(std::int64_t rawValue) {
    // The cast alone would accept any integer, so 3 must be turned away here.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<Tristate>(rawValue);
}

std::string code(Tristate t) {
    switch (t) {
    case Tristate::yes:
        return "yes";
    case Tristate::no:
        return "no";
    case Tristate::unknown:
        break;
    }
    return "unknown";
}

// These digits are not the raw values: yes is "1" here but 0 when encoded, and no is "0" here but
// 1 when encoded.
std::string makeString(Tristate t) {
    switch (t) {
    case Tristate::yes:
        return "1";
    case Tristate::no:
        return "0";
    case Tristate::unknown:
        break;
    }
    return "?";
}

std::string makeString2(Tristate t) {
    return t == Tristate::no ? "_" : makeString(t);
}

} // namespace tz

void plat::Codable<tz::Tristate>::encode(const tz::Tristate& value, plat::Encoder& encoder) {
    encoder.singleValueContainer().encode(tz::rawValue(value));
}

tz::Tristate plat::Codable<tz::Tristate>::decode(plat::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto raw = container.decode<std::int64_t>();
    if (auto t = tz::tristateFromRawValue(raw))
        return *t;
    // The coding path tells where in the data the bad number was.
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, container.codingPath(),
                              "Cannot initialize Tristate from invalid Int value " +
                                  std::to_string(raw));
}
