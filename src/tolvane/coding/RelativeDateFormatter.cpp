#include "tolvane/coding/RelativeDateFormatter.hpp"

#include "tolvane/coding/DateFormatterFactories.hpp"

namespace tz {

std::shared_ptr<RelativeDateFormatter>
RelativeDateFormatter::make(std::string_view format, plat::DateFormatter::Style dateStyle,
                            plat::DateFormatter::Style timeStyle) {
    return std::shared_ptr<RelativeDateFormatter>(
        new RelativeDateFormatter(dateFormatterWithFormatString(format),
                                  dateFormatter(dateStyle, timeStyle, true, std::nullopt),
                                  dateFormatter(dateStyle, timeStyle, false, std::nullopt)));
}

std::string RelativeDateFormatter::string(plat::Date date) const {
    std::string relative = df_relative->string(date);
    if (relative != df_regular->string(date))
        return relative;
    return df_custom->string(date);
}

} // namespace tz
