#pragma once
// A test's own, empty screen-saver defaults: the config folder points into a scratch folder for
// the length of the test.

#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"

#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn::testing {

class FreshSaverDefaults {
public:
    FreshSaverDefaults()
        : config_("XDG_CONFIG_HOME", scratch_.path().string()) {}

    // The saver's defaults as any other reader sees them.
    std::shared_ptr<plat::UserDefaults> defaults() const {
        return ScreenSaverDefaultsAccessor::openDefaults();
    }

private:
    plat::testing::ScratchFolder scratch_;
    plat::testing::ScopedEnvironment config_;
};

} // namespace floxwyn::testing
