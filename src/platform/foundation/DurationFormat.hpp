#pragma once
// A length of time in hours, minutes and seconds with abbreviated unit words of a locale
// ("2 hr, 5 min, 3 sec" in English): whole seconds (rounded to the nearest), units of value
// zero left out, a zero length as "0 sec".

#include "platform/foundation/Locale.hpp"

#include <string>

namespace plat {

std::string formatAbbreviatedHoursMinutesSeconds(double seconds, const Locale& locale);

} // namespace plat
