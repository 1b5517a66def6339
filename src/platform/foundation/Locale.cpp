#include "platform/foundation/Locale.hpp"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdlib>

namespace plat {

Locale Locale::current() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string text(value);
        text = text.substr(0, text.find_first_of(".@"));
        if (text.empty() || text == "C" || text == "POSIX")
            return posix();
        return Locale(text);
    }
    return posix();
}

std::optional<std::string> Locale::localizedLanguageName(std::string_view languageCode) const {
    const std::string code(languageCode);
    if (code.empty())
        return std::nullopt;
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayLanguage(code.c_str(), identifier_.c_str(), name, 128, &status);
    // ICU echoes a code it has no name for.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    char utf8[512];
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, 512, &utf8Length, name, length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string result(utf8, static_cast<std::size_t>(utf8Length));
    if (result == code)
        return std::nullopt;
    return result;
}

} // namespace plat
