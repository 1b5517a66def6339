/*
 * Wraps ICU's time zones behind a value that stores only an identifier; the ICU object is created
 * anew for each offset query. The process-wide default is an optional guarded by defaultMutex, and
 * while it is empty, current() asks the host each time.
 */
#include "platform/foundation/TimeZone.hpp"

#include <memory>
#include <mutex>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace plat {
namespace {

std::mutex defaultMutex;
// Hands out a reference to shared state, so callers hold defaultMutex while using it.
std::optional<TimeZone>& defaultZone() {
    static std::optional<TimeZone> zone;
    return zone;
}

std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier) {
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
}

} // namespace

std::optional<TimeZone> TimeZone::fromIdentifier(std::string_view identifier) {
    const std::string name(identifier);
    auto zone = icuZone(name);
    // ICU answers an unrecognised name with its "unknown" zone rather than null, hence the
    // comparison.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return TimeZone(name);
}

TimeZone TimeZone::gmt() {
    return TimeZone("GMT");
}

TimeZone TimeZone::current() {
    {
        std::lock_guard lock(defaultMutex);
        if (defaultZone())
            return *defaultZone();
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (!host || *host == icu::TimeZone::getUnknown())
        return gmt();
    icu::UnicodeString id;
    host->getID(id);
    std::string name;
    id.toUTF8String(name);
    return TimeZone(name);
}

void TimeZone::setDefault(std::optional<TimeZone> zone) {
    std::lock_guard lock(defaultMutex);
    defaultZone() = std::move(zone);
}

int TimeZone::secondsFromGMT(Date date) const {
    auto zone = icuZone(identifier_);
    std::int32_t raw = 0;
    std::int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU works in milliseconds, and false marks the date as GMT, not local time. One hour raw
    // plus one of daylight saving is 7200000 / 1000 = 7200.
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (raw + dst) / 1000;
}

ScopedDefaultTimeZone::ScopedDefaultTimeZone(const TimeZone& zone) {
    {
        std::lock_guard lock(defaultMutex);
        previous_ = defaultZone();
    }
    // The lock above is released first, because setDefault takes the same non-recursive mutex.
    TimeZone::setDefault(zone);
}

ScopedDefaultTimeZone::~ScopedDefaultTimeZone() {
    TimeZone::setDefault(previous_);
}

} // namespace plat
