#pragma once
// Dates in relative words where the platform has one ("Today", "Yesterday"), else in a custom
// pattern: the date printed with relative formatting on and off; when the two differ the
// relative text wins. All three formatters use the user's current locale and zone. One thread
// at a time.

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
                          std::shared_ptr<plat::DateFormatter> regular)
        : df_custom(std::move(custom))
        , df_relative(std::move(relative))
        , df_regular(std::move(regular)) {}
};

} // namespace tz
