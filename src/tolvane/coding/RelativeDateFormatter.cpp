/*
 * Prints a date in relative words or in a custom pattern by comparing two texts of the same day.
 * make builds the formatters in pairs that differ only in the relative flag, and string uses the
 * date-only pair for the decision and df_relative or df_custom for the result.
 */
#include "tolvane/coding/RelativeDateFormatter.hpp"

#include "tolvane/coding/DateFormatterFactories.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

// Marks that only steer the direction of the text say nothing about the words.
bool isBidiMark(char32_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::u32string withoutBidiMarks(std::string_view text) {
    std::u32string kept;
    for (const char32_t c : plat::unicode::scalars(text)) {
        if (!isBidiMark(c))
            kept += c;
    }
    return kept;
}

} // namespace

std::shared_ptr<RelativeDateFormatter>
RelativeDateFormatter::make(std::string_view format, plat::DateFormatter::Style dateStyle,
                            plat::DateFormatter::Style timeStyle) {
    auto relative = dateFormatter(dateStyle, timeStyle, true, std::nullopt);
    auto regular = dateFormatter(dateStyle, timeStyle, false, std::nullopt);
    // Without a time style the full formatters already print the date alone, so the day pair
    // shares them instead of building two more.
    const bool dateOnly = timeStyle == plat::DateFormatter::Style::noStyle;
    auto relativeDay = dateOnly ? relative
                                : dateFormatter(dateStyle, plat::DateFormatter::Style::noStyle,
                                                true, std::nullopt);
    auto regularDay = dateOnly ? regular
                               : dateFormatter(dateStyle, plat::DateFormatter::Style::noStyle,
                                               false, std::nullopt);
    return std::shared_ptr<RelativeDateFormatter>(new RelativeDateFormatter(
        dateFormatterWithFormatString(format), std::move(relative), std::move(regular),
        std::move(relativeDay), std::move(regularDay)));
}

std::string RelativeDateFormatter::string(plat::Date date) const {
    // Equal texts mean the platform had no relative word for this day, so the custom pattern is
    // used.
    if (withoutBidiMarks(relativeDay_->string(date)) != withoutBidiMarks(regularDay_->string(date)))
        return df_relative->string(date);
    return df_custom->string(date);
}

} // namespace tz
