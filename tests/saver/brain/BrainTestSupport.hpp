#pragma once
// What the brain and screen-saver view tests share: fresh screen-saver defaults, a desktop
// folder, a home folder and a caches folder in a scratch folder, no installed fonts, a saver bundle
// of their own (version 1.0.0, build 48, a shader library, an asset tree of Twemoji_72 and
// NotoEmoji_64, a copy of the emoji library's resource bundle), a virtual clock on the main
// run loop, a seeded random source, captured log lines, beeps and sounds, small test savers
// whose canvases count what happens to them, and views in windows of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/host/SaverWrapperView.hpp"
#include "support/TestFonts.hpp"

namespace floxwyn::testing {

// A small opaque image, as a rendered frame would give.
plat::CGImageRef smallImage();

// A canvas that counts its pauses, resumes and keys, and answers a screenshot with the image
// it was given (or with none).
class CountingCanvas final : public CanvasView {
public:
    using CanvasView::CanvasView;

    void cv_pauseCanvasAnimation() override { ++pauses; }
    void cv_unpauseCanvasAnimation() override { ++unpauses; }
    bool cv_canvasKeyPressed(CanvasKey key) override {
        keys.push_back(key);
        return CanvasView::cv_canvasKeyPressed(key);
    }
    void cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) override {
        ++screenshotRequests;
        if (onCompletion)
            onCompletion(screenshotImage);
    }

    int pauses = 0;
    int unpauses = 0;
    int screenshotRequests = 0;
    std::vector<CanvasKey> keys;
    plat::CGImageRef screenshotImage;
};

// A saver of the tests: no settings lines; its factory makes a CountingCanvas and remembers
// what it was asked for.
class TestDescription final : public ScreenSaverDescription {
public:
    explicit TestDescription(std::string code, bool answersScreenshots = true);

    std::vector<SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        return {};
    }
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData& saverSettingsLinesData,
                              bool provideRandomSettings) const override;

    // Runs inside the factory, before the canvas is made.
    std::function<void()> duringFactory;

    mutable std::vector<CanvasViewDescription> requests;
    mutable std::vector<bool> randomSettingsFlags;

private:
    bool answersScreenshots_;
};

// A view and the window it lives in.
// The stored raw values of the display modes.
constexpr std::int64_t onlyMain = 0;
constexpr std::int64_t allMonitorsSame = 1;
constexpr std::int64_t allMonitorsDifferent = 2;

struct ShownView {
    std::shared_ptr<SaverWrapperView> view;
    std::shared_ptr<plat::NSWindow> window;

    std::shared_ptr<CountingCanvas> canvas() const {
        return std::dynamic_pointer_cast<CountingCanvas>(view->canvasView());
    }
    // The code of the installed canvas, or "" without one.
    std::string code() const { return view->canvasView() ? view->canvasView()->saverCode : ""; }
};

class BrainTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The process keeps the bundles and catalogues a test opened: when it runs other tests too
    // (the binary run whole), the test runs again alone in a child. True then; the fixture then
    // sets up and tears down nothing.
    bool ranInAProcessOfItsOwn();

    // The saver's defaults as the brain will read them.
    std::shared_ptr<plat::UserDefaults> defaults() const;
    // Stores build 48 (so the start-up keeps the other values) and the global settings given.
    void storeSettings(const std::optional<std::string>& repertoryCode,
                       std::optional<std::int64_t> multipleDisplayMode = std::nullopt,
                       const std::optional<std::vector<std::string>>& randomCodes = std::nullopt,
                       std::optional<std::int64_t> effectChangeInterval = std::nullopt);

    // A fresh brain made from the defaults as they are now.
    SaversBrain& startBrain();
    // startBrain(), then the test savers Alpha, Beta, Gamma and Speckle registered.
    // A brain whose registry holds only Blank and Random, the real savers taken out.
    SaversBrain& startBrainWithoutSavers();
    SaversBrain& startBrainWithTestSavers();
    std::shared_ptr<TestDescription> addSaver(const std::string& code,
                                              bool answersScreenshots = true);

    // A view made as the host makes one; not yet in a window.
    std::shared_ptr<SaverWrapperView> makeView(plat::CGRect frame = plat::CGRect(0, 0, 640, 480),
                                               bool isPreview = false);
    // Puts the view into a window of its own (which installs its canvas).
    ShownView show(const std::shared_ptr<SaverWrapperView>& view);
    ShownView showNewView(plat::CGRect frame = plat::CGRect(0, 0, 640, 480),
                          bool isPreview = false);

    static void pressKey(SaverWrapperView& view, const std::string& characters);
    static void releaseKey(SaverWrapperView& view, const std::optional<std::string>& characters);

    // Lines with every value shown, in order.
    std::vector<std::string> loggedLines() const;
    // How many captured lines contain the text.
    std::size_t countLogged(const std::string& text) const;
    bool logged(const std::string& text) const { return countLogged(text) > 0; }

    // Moves the virtual clock and runs what became due on the main run loop.
    void advance(double seconds);

    std::filesystem::path desktopFolder() const { return scratch.path() / "Desktop"; }
    // The texture cache of the saver, below XDG_CACHE_HOME.
    std::filesystem::path textureCacheFolder() const {
        return scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Nimb";
    }
    // The copy of the emoji library's resource bundle the brain reads its catalogues from.
    std::filesystem::path emojisResourceBundleFolder() const {
        return scratch.path() / "Floxwyn_Nimb.saver/Contents/Resources/Emojis_Emojis.bundle";
    }
    std::filesystem::path jsonsFolder() const { return emojisResourceBundleFolder() / "jsons"; }
    // HOME while the test runs.
    std::filesystem::path homeFolder() const { return scratch.path() / "home"; }
    // The fonts fontconfig sees from now on (none at first: no installed emoji font).
    void installFonts(const std::vector<std::string>& fonts) {
        fonts_.reset();
        fonts_.emplace(fonts);
    }

    plat::testing::ScratchFolder scratch;
    std::shared_ptr<plat::Bundle> bundle;
    std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>(1000.0);
    plat::SeededRandomNumberGenerator generator{20260621};
    std::unique_ptr<plat::LogCapture> capture;
    std::size_t beeps = 0;
    std::vector<std::string> sounds;
    std::vector<ShownView> shown;
    std::vector<std::shared_ptr<TestDescription>> savers;

private:
    bool ranInAProcessOfItsOwn_ = false;
    std::optional<plat::testing::ScopedEnvironment> config_;
    std::optional<plat::testing::ScopedEnvironment> cache_;
    std::optional<plat::testing::ScopedEnvironment> desktop_;
    std::optional<plat::testing::ScopedEnvironment> language_;
    std::optional<plat::testing::ScopedEnvironment> home_;
    std::optional<InstalledTestFonts> fonts_;
    std::optional<plat::ScopedClockOverride> clockOverride_;
    std::optional<plat::ScopedRandomOverride> randomOverride_;
    std::optional<plat::ScopedBeepHook> beepHook_;
};

} // namespace floxwyn::testing
