#pragma once
// A length of time in hours, minutes and seconds with abbreviated unit words of a locale
// ("2 hr, 5 min, 3 sec" in English): whole seconds (rounded to the nearest), units of value
// zero left out, a zero length as "0 sec".

#include "platform/foundation/Locale.hpp"

#include <string>

namespace plat {

std::string formatAbbreviatedHoursMinutesSeconds(double seconds, const Locale& locale);

// The default form of a duration: hours, minutes and seconds as "h:mm:ss" ("0:00:05",
// "27:46:40"), the seconds rounded half to even, a negative length with "-" in front; a length
// that is not finite as "0:00:00".
std::string formatDurationHourMinuteSecond(double seconds);

} // namespace plat
