#pragma once
// What the canvas and registry tests share: a saver bundle of their own (version 3.4.5, build
// 48, an English string table) in a scratch folder, the config folder inside it, and an update
// check that never goes to the network.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace floxwyn::testing {

class CanvasTestBundle : public ::testing::Test {
protected:
    using Progress = ScreenSaverUpdateManager::UpdateQueryProgress;

    // The English strings of the bundle, in the string-table form ("key" = "text";).
    virtual std::string englishStrings() const { return ""; }

    void SetUp() override {
        const std::string root = "Floxwyn_Nimb.saver/Contents/";
        scratch.write(root + "Info.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict>"
                      "<key>CFBundleIdentifier</key><string>com.floxwyn.Nimb</string>"
                      "<key>CFBundleShortVersionString</key><string>3.4.5</string>"
                      "<key>CFBundleVersion</key><string>48</string>"
                      "</dict></plist>\n");
        scratch.write(root + "Resources/en.lproj/Localizable.strings", englishStrings());
        bundle = plat::Bundle::forPath(scratch.path() / "Floxwyn_Nimb.saver");
        ASSERT_NE(bundle, nullptr);
        tz::TolvaneLocalization::resetForTesting();
        tz::TolvaneLocalization::setMainBundle(bundle);
        // Any state but initial: canvases then only log instead of starting the real check.
        setUpdateState(Progress::noUpdateAvailable());
    }

    void TearDown() override {
        setUpdateState(Progress::noUpdateAvailable());
        tz::TolvaneLocalization::resetForTesting();
    }

    static void setUpdateState(Progress progress) {
        const auto& state = ScreenSaverUpdateManager::si()->state;
        state->setQueryProgress(std::move(progress));
        // Reads run on the same serial queue, after the write.
        (void)state->queryProgress();
    }

    plat::testing::ScratchFolder scratch;
    plat::testing::ScopedEnvironment config{"XDG_CONFIG_HOME",
                                            (scratch.path() / "config").string()};
    plat::testing::ScopedEnvironment language{"LANGUAGE", std::string("en")};
    std::shared_ptr<plat::Bundle> bundle;
};

} // namespace floxwyn::testing
