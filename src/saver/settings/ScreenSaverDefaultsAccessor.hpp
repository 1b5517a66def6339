#pragma once
// The saver's own screen-saver defaults, opened with the bundle identifier as module name.

#include "platform/foundation/UserDefaults.hpp"

#include <memory>
#include <string_view>

namespace floxwyn {

class ScreenSaverDefaultsAccessor final {
public:
    ScreenSaverDefaultsAccessor() = delete;

    // Stops the program when the platform gives no defaults for the module: a wrong bundle
    // identifier is a build fault, not something to carry on from.
    static std::shared_ptr<plat::UserDefaults> openDefaults();

    // Whether the domain lists the key, the name compared without regard to case.
    static bool hasKey(std::string_view key);
};

} // namespace floxwyn
