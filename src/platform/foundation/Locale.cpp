/*
 * Chooses the user's locale from the environment and asks ICU for the names of languages and
 * regions. Both name lookups share one helper, which turns ICU's different ways of having no
 * answer into nullopt.
 */
#include "platform/foundation/Locale.hpp"

#include "platform/runtime/TextForms.hpp"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdlib>

namespace plat {

Locale Locale::current() {
    // The first variable that is set and not empty decides alone: LC_ALL=C gives the POSIX locale
    // even when LANG is de_DE.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string text(value);
        // Without a dot or at sign find_first_of gives npos, and substr then keeps the whole text.
        text = text.substr(0, text.find_first_of(".@"));
        if (text.empty() || text == "C" || text == "POSIX")
            return posix();
        return Locale(text);
    }
    return posix();
}

namespace {

using DisplayFunction = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

// ICU's display name of the code as a locale part; ICU echoes a code it has no name for.
std::optional<std::string> displayName(DisplayFunction function, const std::string& localeText,
                                       const std::string& code, const std::string& inLocale) {
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(localeText.c_str(), inLocale.c_str(), name, 128, &status);
    // ICU reports falling back to default data as a warning, which U_FAILURE does not catch. A
    // name too long for the buffer is a failure.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    // A UTF-16 unit needs at most 3 bytes in UTF-8, so 128 units take at most 384.
    char utf8[512];
    int32_t utf8Length = 0;
    // Cleared because a warning from the first call may remain.
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, 512, &utf8Length, name, length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string result(utf8, static_cast<std::size_t>(utf8Length));
    if (result == code)
        return std::nullopt;
    return result;
}

// Allowing letters and digits only keeps separators such as "_" or "@" from adding further parts
// to the locale identifier built from the code.
bool isPlainCode(const std::string& code) {
    if (code.empty() || code.size() > 8)
        return false;
    for (const char c : code)
        if (!isAsciiAlphanumeric(c))
            return false;
    return true;
}

} // namespace

std::optional<std::string> Locale::localizedLanguageName(std::string_view languageCode) const {
    const std::string code(languageCode);
    if (code.empty())
        return std::nullopt;
    return displayName(uloc_getDisplayLanguage, code, code, identifier_);
}

std::optional<std::string> Locale::localizedRegionName(std::string_view regionCode) const {
    const std::string code(regionCode);
    // A region is only a region behind a language part: "und_DE".
    if (!isPlainCode(code))
        return std::nullopt;
    return displayName(uloc_getDisplayCountry, "und_" + code, code, identifier_);
}

} // namespace plat
