#pragma once
// ISO 8601 dates as text and back, with the platform's option bits. The default options are the
// internet date-time form ("2001-02-03T04:06:07Z"); the time zone is GMT until set, and a zero
// offset prints as "Z". Reading is strict: the whole text must have the form the options write
// (fractional seconds included when asked for); any offset is read ("+05:45" as well as "Z").
// Safe from several threads once set up.

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class ISO8601DateFormatter final {
public:
    enum Options : std::uint32_t {
        withYear = 0x1,
        withMonth = 0x2,
        withWeekOfYear = 0x4,
        withDay = 0x10,
        withTime = 0x20,
        withTimeZone = 0x40,
        withSpaceBetweenDateAndTime = 0x80,
        withDashSeparatorInDate = 0x100,
        withColonSeparatorInTime = 0x200,
        withColonSeparatorInTimeZone = 0x400,
        withFractionalSeconds = 0x800,
        withFullDate = withYear | withMonth | withDay | withDashSeparatorInDate,
        withFullTime =
            withTime | withTimeZone | withColonSeparatorInTime | withColonSeparatorInTimeZone,
        withInternetDateTime = withFullDate | withFullTime,
    };

    static std::shared_ptr<ISO8601DateFormatter> make();
    static std::shared_ptr<ISO8601DateFormatter> make(std::uint32_t formatOptions);

    std::uint32_t formatOptions() const { return options_; }
    void setFormatOptions(std::uint32_t options);
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone);

    std::string string(Date date) const;
    std::optional<Date> date(std::string_view text) const;

    // The ICU pattern the options stand for ("yyyy-MM-dd'T'HH:mm:ss.SSSXXX").
    static std::string pattern(std::uint32_t options);

private:
    explicit ISO8601DateFormatter(std::uint32_t options);
    std::uint32_t options_;
    std::shared_ptr<DateFormatter> formatter_;
};

} // namespace plat
