/*
 * Turns dates into text stamps through platform date formatters. The fixed-pattern getters and
 * now-stamps build a formatter for a single call, set its pattern and drop it, so they share no
 * state. A pattern chosen at run time goes through one mutex-guarded map that keeps the formatters
 * it makes. The two file name formatters are process-wide objects of their own, outside that map.
 */
#include "tolvane/coding/DateStamps.hpp"

#include <map>
#include <mutex>

namespace tz {
namespace {

std::string withNewFormatter(plat::Date date, const char* pattern) {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat(pattern);
    return formatter->string(date);
}

std::shared_ptr<plat::DateFormatter> formatterWithPattern(std::string pattern) {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat(std::move(pattern));
    return formatter;
}

} // namespace

// Seconds are dropped, not rounded: 12:30:00 and 12:30:59 on 4 June 2024 both give
// 2024-06-04_1230.
std::string qEasy(plat::Date date) {
    return withNewFormatter(date, "yyyy-MM-dd_HHmm");
}
std::string qFormat_yyyy__MM__dd_HHmm(plat::Date date) {
    return qEasy(date);
}
std::string qEasy2(plat::Date date) {
    return withNewFormatter(date, "yyyy-MM-dd_HHmmss");
}
std::string qFormat_yyyy__MM__dd_HHmmss(plat::Date date) {
    return qEasy2(date);
}
std::string qEasy3(plat::Date date) {
    return withNewFormatter(date, "yyyy-MM-dd_HHmmss.SSS");
}
std::string qFormat_yyyy__MM__dd_HHmmss__SSS(plat::Date date) {
    return qEasy3(date);
}
std::string qEasyTime(plat::Date date) {
    return withNewFormatter(date, "HH-mm-ss");
}
std::string qFormat_HH__mm__ss1(plat::Date date) {
    return qEasyTime(date);
}
std::string qEasyTime2(plat::Date date) {
    return withNewFormatter(date, "HH:mm:ss");
}
std::string qFormat_HH__mm__ss2(plat::Date date) {
    return qEasyTime2(date);
}
std::string qYyyyMmDdHhMmSs(plat::Date date) {
    return withNewFormatter(date, "yyyy-MM-dd_HH-mm-ss");
}
std::string qFormat_yyyy_MM_dd_HH_mm_ss(plat::Date date) {
    return qYyyyMmDdHhMmSs(date);
}

std::string tzNowStringWithSeconds() {
    return withNewFormatter(plat::Date::now(), "yyyy-MM-dd_HH-mm-ss");
}

std::string tzNowStringTime() {
    return withNewFormatter(plat::Date::now(), "HH-mm-ss");
}

// Lookup and insertion share one lock, so two threads asking for the same new pattern get the same
// object. Later callers get it too: changing its pattern would change their output while the map
// still lists it under the old key.
std::shared_ptr<plat::DateFormatter> dateFormatterFrom(std::string_view format) {
    // A lock costs nothing next to making a formatter and keeps a stray second thread safe.
    static std::mutex mutex;
    // std::less<> lets find take the string_view directly, without a temporary string.
    static std::map<std::string, std::shared_ptr<plat::DateFormatter>, std::less<>> formatters = {
        {"yyyy-MM-dd_HHmm", formatterWithPattern("yyyy-MM-dd_HHmm")}};
    std::lock_guard lock(mutex);
    if (auto found = formatters.find(format); found != formatters.end())
        return found->second;
    auto made = formatterWithPattern(std::string(format));
    formatters.emplace(std::string(format), made);
    return made;
}

std::string qFormat(plat::Date date, std::string_view format) {
    return dateFormatterFrom(format)->string(date);
}

std::string qFormat(plat::Date date, const plat::DateFormatter& formatter) {
    return formatter.string(date);
}

std::string formatWith(plat::Date date, const plat::DateFormatter& formatter) {
    return formatter.string(date);
}

// Built on the first call and kept until program exit, so the reference can be held; 4 June 2024
// 12:30:45 prints as 240604_123045.
const plat::DateFormatter& HelperStorage::df_feskFilename() {
    static const auto formatter = formatterWithPattern("yyMMdd_HHmmss");
    return *formatter;
}

const plat::DateFormatter& HelperStorage::df_feskFilenameWith() {
    static const auto formatter = formatterWithPattern("yyMMdd_HHmmss.SSS");
    return *formatter;
}

} // namespace tz
