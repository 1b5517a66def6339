#pragma once
// A time zone of the tz database ("Europe/Berlin", "UTC", "GMT+0530" style offsets too).
//
// current() is the process's default zone: the one given to setDefault, else the machine's
// (TZ, then /etc/localtime), else GMT. Tests fix it with ScopedDefaultTimeZone.

#include "platform/runtime/Date.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace plat {

class TimeZone {
public:
    // Nothing for a name the tz database does not know.
    static std::optional<TimeZone> fromIdentifier(std::string_view identifier);
    static TimeZone gmt();
    static TimeZone current();
    // Replaces the process's default zone; nothing goes back to the machine's.
    static void setDefault(std::optional<TimeZone> zone);

    const std::string& identifier() const { return identifier_; }
    // The zone's offset from GMT at that moment, daylight saving included.
    int secondsFromGMT(Date date) const;

    friend bool operator==(const TimeZone&, const TimeZone&) = default;

private:
    explicit TimeZone(std::string identifier)
        : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

// Sets the default zone for its lifetime, then restores the previous setting.
class ScopedDefaultTimeZone {
public:
    explicit ScopedDefaultTimeZone(const TimeZone& zone);
    ~ScopedDefaultTimeZone();
    ScopedDefaultTimeZone(const ScopedDefaultTimeZone&) = delete;
    ScopedDefaultTimeZone& operator=(const ScopedDefaultTimeZone&) = delete;

private:
    std::optional<TimeZone> previous_;
};

} // namespace plat
