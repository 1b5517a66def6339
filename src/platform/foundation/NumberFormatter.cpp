/*
 * Turns a whole number into UTF-8 text through ICU, opening a formatter on each call from the
 * style and the locale's identifier. Style none bypasses both ICU and the locale, and a failed ICU
 * step gives no text rather than part of one.
 */
#include "platform/foundation/NumberFormatter.hpp"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>

namespace plat {

std::optional<std::string> NumberFormatter::string(std::int64_t from) const {
    if (style_ == Style::none)
        return std::to_string(from);
    UNumberFormatStyle icuStyle = UNUM_DECIMAL;
    switch (style_) {
    case Style::none:
    case Style::decimal:
        icuStyle = UNUM_DECIMAL;
        break;
    case Style::percent:
        icuStyle = UNUM_PERCENT;
        break;
    case Style::scientific:
        icuStyle = UNUM_SCIENTIFIC;
        break;
    case Style::spellOut:
        icuStyle = UNUM_SPELLOUT;
        break;
    case Style::ordinal:
        icuStyle = UNUM_ORDINAL;
        break;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::string identifier = locale().identifier();
    std::unique_ptr<UNumberFormat, void (*)(UNumberFormat*)> format(
        unum_open(icuStyle, nullptr, 0, identifier.c_str(), nullptr, &status), unum_close);
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    UChar text[256];
    const int32_t length = unum_formatInt64(format.get(), from, text, 256, nullptr, &status);
    // ICU reports the length it needed even when the buffer was too small. Exactly 256 units still
    // pass: the missing terminator is only a warning, and the length is passed on explicitly.
    if (U_FAILURE(status) || length <= 0 || length > 256)
        return std::nullopt;
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so 256 units need no more than 768.
    char utf8[1024];
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, 1024, &utf8Length, text, length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return std::string(utf8, static_cast<std::size_t>(utf8Length));
}

} // namespace plat
