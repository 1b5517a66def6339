#pragma once
// Whole numbers as text in a locale's conventions (over ICU): plain digits, grouped decimals,
// percent, scientific notation, spelled-out words and ordinals. The locale is the user's
// (Locale::current()) unless one is set.

#include "platform/foundation/Locale.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

class NumberFormatter {
public:
    enum class Style { none, decimal, percent, scientific, spellOut, ordinal };

    NumberFormatter() = default;
    explicit NumberFormatter(Style numberStyle)
        : style_(numberStyle) {}

    Style numberStyle() const { return style_; }
    void setNumberStyle(Style style) { style_ = style; }
    Locale locale() const { return locale_ ? *locale_ : Locale::current(); }
    void setLocale(std::optional<Locale> locale) { locale_ = std::move(locale); }

    // Nothing when the locale's rules give no text.
    std::optional<std::string> string(std::int64_t from) const;

private:
    Style style_ = Style::none;
    std::optional<Locale> locale_;
};

} // namespace plat
