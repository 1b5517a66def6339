/*
 * Opens the saver's defaults domain anew on each call, and answers key lookups by scanning
 * everything the domain lists.
 */
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"

#include "saver/SaverIdentity.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "platform/screensaver/ScreenSaverDefaults.hpp"

#include <string>

namespace floxwyn {

std::shared_ptr<plat::UserDefaults> ScreenSaverDefaultsAccessor::openDefaults() {
    auto defaults = plat::ScreenSaverDefaults::forModuleWithName(SaverBundleIdentifier);
    if (!defaults)
        plat::fatalError("No screen-saver defaults for module " +
                         std::string(SaverBundleIdentifier));
    return defaults;
}

bool ScreenSaverDefaultsAccessor::hasKey(std::string_view key) {
    // The wanted name is lowercased once and each stored name in turn, since a direct lookup would
    // miss a key that differs only in case.
    const auto wanted = plat::unicode::lowercased(key);
    for (const auto& [stored, value] : openDefaults()->dictionaryRepresentation())
        if (plat::unicode::lowercased(stored) == wanted)
            return true;
    return false;
}

} // namespace floxwyn
