#pragma once
// Fixed-pattern stamps of dates. Each q getter and each now-stamp makes a new formatter with
// only its pattern set, so the current time zone applies; fixed patterns print ASCII digits
// on the Gregorian calendar whatever the user's language (see plat::DateFormatter).
//   qEasy, qFormat_yyyy__MM__dd_HHmm                   "yyyy-MM-dd_HHmm"
//   qEasy2, qFormat_yyyy__MM__dd_HHmmss                "yyyy-MM-dd_HHmmss"
//   qEasy3, qFormat_yyyy__MM__dd_HHmmss__SSS           "yyyy-MM-dd_HHmmss.SSS"
//   qEasyTime, qFormat_HH__mm__ss1                     "HH-mm-ss"
//   qEasyTime2, qFormat_HH__mm__ss2                    "HH:mm:ss"
//   qYyyyMmDdHhMmSs, qFormat_yyyy_MM_dd_HH_mm_ss       "yyyy-MM-dd_HH-mm-ss"

#include "platform/foundation/DateFormatter.hpp"
#include "platform/runtime/Date.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tz {

std::string qEasy(plat::Date date);
std::string qFormat_yyyy__MM__dd_HHmm(plat::Date date);
std::string qEasy2(plat::Date date);
std::string qFormat_yyyy__MM__dd_HHmmss(plat::Date date);
std::string qEasy3(plat::Date date);
std::string qFormat_yyyy__MM__dd_HHmmss__SSS(plat::Date date);
std::string qEasyTime(plat::Date date);
std::string qFormat_HH__mm__ss1(plat::Date date);
std::string qEasyTime2(plat::Date date);
std::string qFormat_HH__mm__ss2(plat::Date date);
std::string qYyyyMmDdHhMmSs(plat::Date date);
std::string qFormat_yyyy_MM_dd_HH_mm_ss(plat::Date date);

// The current moment as "yyyy-MM-dd_HH-mm-ss" and the time of day as "HH-mm-ss".
std::string tzNowStringWithSeconds();
std::string tzNowStringTime();

// The process-wide formatter of a pattern, made on first request and kept; "yyyy-MM-dd_HHmm"
// is there from the start. Safe from any thread.
std::shared_ptr<plat::DateFormatter> dateFormatterFrom(std::string_view format);

// The date through the cached formatter of the pattern, or through the given formatter.
std::string qFormat(plat::Date date, std::string_view format);
std::string qFormat(plat::Date date, const plat::DateFormatter& formatter);
std::string formatWith(plat::Date date, const plat::DateFormatter& formatter);

// Two shared formatters with the platform defaults, for systems whose format styles cannot
// print; "yyMMdd_HHmmss" and "yyMMdd_HHmmss.SSS".
struct HelperStorage {
    static const plat::DateFormatter& df_feskFilename();
    static const plat::DateFormatter& df_feskFilenameWith();
};

} // namespace tz
