#pragma once
// Ready-made date formatters and date parsing:
// - fixed-pattern formatters in the POSIX locale and GMT, a new one per call:
//   naiveISODateFormatter_withFractionalSeconds  "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"
//   naiveISODateFormatter_withoutFractionalSeconds "yyyy-MM-dd'T'HH:mm:ss'Z'"
//   sqliteDateFormatter                           "yyyy-MM-dd' 'HH:mm:ss.SSS"
//   utcDateFormatter                              "yyyy-MM-dd HH:mm:ss 'UTC'"
//   (the Z is quoted text: these print UTC because their zone is GMT);
// - the shared internet date-time formatter with fractional seconds (options 3955), read and
//   replaced under a lock;
// - duration formatters, date components builders, and RFC 822 dates as mail and feeds write
//   them ("Tue, 4 Jun 2024 12:30:45 GMT"), read in any letter case through one shared formatter
//   whose pattern changes per attempt under a lock.

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

std::shared_ptr<plat::DateFormatter> naiveISODateFormatter_withFractionalSeconds();
std::shared_ptr<plat::DateFormatter> naiveISODateFormatter_withoutFractionalSeconds();
std::shared_ptr<plat::DateFormatter> sqliteDateFormatter();
std::shared_ptr<plat::DateFormatter> utcDateFormatter();

// The internet date-time set plus fractional seconds: year, month, day, time, time zone, the
// dash, colon and zone-colon separators.
inline constexpr std::uint32_t internetDateTimeWithFractionalSeconds = 3955;
static_assert(internetDateTimeWithFractionalSeconds ==
              (plat::ISO8601DateFormatter::withInternetDateTime |
               plat::ISO8601DateFormatter::withFractionalSeconds));
std::shared_ptr<plat::ISO8601DateFormatter> internetDateFormatter();
void setInternetDateFormatter(std::shared_ptr<plat::ISO8601DateFormatter> formatter);

// Minutes and seconds, abbreviated, at most two units; a new formatter on every call.
std::shared_ptr<plat::DateComponentsFormatter> qMinutesSecondsFormatter();
// Days to seconds, full unit words, at most two units; one formatter for the process.
std::shared_ptr<const plat::DateComponentsFormatter> dayHourMinuteSecond();

// A new formatter with the pattern (the formatter's defaults otherwise).
std::shared_ptr<plat::DateFormatter> dateFormatterWithFormatString(std::string_view format);
// Sets the pattern and hands the same formatter back, for chained set-up.
std::shared_ptr<plat::DateFormatter>
tzSetFormatString(std::shared_ptr<plat::DateFormatter> formatter, std::string_view format);
// Time style, date style and the relative flag set in that order; the zone only when given.
std::shared_ptr<plat::DateFormatter> dateFormatter(plat::DateFormatter::Style dateStyle,
                                                   plat::DateFormatter::Style timeStyle,
                                                   bool doesRelativeDateFormatting,
                                                   std::optional<plat::TimeZone> timeZone);
std::shared_ptr<plat::ISO8601DateFormatter> iso8601DateFormatter(std::uint32_t formatOptions);

std::string qIso_with(plat::Date date);
std::string qIso_without(plat::Date date);

// The span as the formatter prints it, always asked from the earlier date; "-" before it when
// `from` lies after `to`; "cannot say" when the formatter has no text.
std::string string_orderSafe(const plat::DateComponentsFormatter& formatter, plat::Date from,
                             plat::Date to);

// Components with only the given units set (no calendar, no zone); with lists, each position
// both lists have, a unit named twice keeping its last value.
plat::DateComponents dateComponents(int value, plat::Calendar::Component forUnit);
plat::DateComponents dateComponents(const std::vector<int>& values,
                                    const std::vector<plat::Calendar::Component>& forUnits);

// The first of four patterns (with or without a weekday and comma, with or without seconds and
// zone) that reads the whole upper-cased text; only the patterns of the text's kind (with or
// without a comma) are tried.
std::optional<plat::Date> dateFromRFC822String(std::string_view RFC822String);

} // namespace tz
