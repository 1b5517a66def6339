#pragma once
// ScreenSaverDefaults(forModuleWithName:): the preferences domain of a screen-saver module,
// named by the module (its bundle identifier). Every call with the same name shares one store.

#include <memory>
#include <string_view>

#include "platform/foundation/UserDefaults.hpp"

namespace plat {

class ScreenSaverDefaults final {
public:
    // nullptr for a name that cannot be a domain name (empty, or one that is no file name).
    static std::shared_ptr<UserDefaults> forModuleWithName(std::string_view moduleName);
};

} // namespace plat
