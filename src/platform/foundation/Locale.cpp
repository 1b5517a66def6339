#include "platform/foundation/Locale.hpp"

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

} // namespace plat
