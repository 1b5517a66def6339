#pragma once
// Dates in relative words where the platform has one ("Today", "Yesterday"), else in a custom
// pattern: when the date printed with relative formatting differs from the date printed without,
// the relative text (with the time, if there is a time style) wins. Only the dates are compared,
// and without marks of text direction: a relative text may join date and time in other words
// and marks than the regular one (Persian puts a comma and a right-to-left mark there), which
// says nothing of a relative word. All formatters use the user's current locale and zone. One
// thread at a time.

#include "platform/foundation/DateFormatter.hpp"
#include "platform/runtime/Date.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tz {

class RelativeDateFormatter final {
public:
    static std::shared_ptr<RelativeDateFormatter> make(std::string_view format,
                                                       plat::DateFormatter::Style dateStyle,
                                                       plat::DateFormatter::Style timeStyle);

    std::string string(plat::Date date) const;

    const std::shared_ptr<plat::DateFormatter> df_custom;
    const std::shared_ptr<plat::DateFormatter> df_relative;
    const std::shared_ptr<plat::DateFormatter> df_regular;

private:
    RelativeDateFormatter(std::shared_ptr<plat::DateFormatter> custom,
                          std::shared_ptr<plat::DateFormatter> relative,
                          std::shared_ptr<plat::DateFormatter> regular,
                          std::shared_ptr<plat::DateFormatter> relativeDay,
                          std::shared_ptr<plat::DateFormatter> regularDay)
        : df_custom(std::move(custom))
        , df_relative(std::move(relative))
        , df_regular(std::move(regular))
        , relativeDay_(std::move(relativeDay))
        , regularDay_(std::move(regularDay)) {}

    // The date style alone, relative and not: df_relative and df_regular without a time style.
    const std::shared_ptr<plat::DateFormatter> relativeDay_;
    const std::shared_ptr<plat::DateFormatter> regularDay_;
};

} // namespace tz
