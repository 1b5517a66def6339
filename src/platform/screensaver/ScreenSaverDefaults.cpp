/*
 * Checks a module name as a preferences domain before fetching the suite of that name, otherwise
 * giving nullptr.
 */
#include "platform/screensaver/ScreenSaverDefaults.hpp"

namespace plat {

std::shared_ptr<UserDefaults> ScreenSaverDefaults::forModuleWithName(std::string_view moduleName) {
    if (moduleName.empty() || !UserDefaults::isValidDomainName(moduleName)) {
        return nullptr;
    }
    return UserDefaults::suite(moduleName);
}

} // namespace plat
