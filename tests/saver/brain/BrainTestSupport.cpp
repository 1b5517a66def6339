/*
 * Builds the surroundings in which a screen-saver brain is tested, and takes them down again.
 * SetUp points the environment at a scratch folder, writes a small saver bundle there and puts the
 * clock, random source and sound hooks under the test's control. A test then typically stores
 * settings, starts a brain, adds savers, shows views and moves time with advance(). The brain is
 * global, so the helpers reach it through TheSaversBrain(), and a saver can be added only once a
 * brain has been started. TearDown depends on its order: timer, views, pending blocks, brain, and
 * only then hooks and clock.
 */
#include "BrainTestSupport.hpp"

#include "emojis/database/EmojisResources.hpp"

#include "platform/appkit/NSSound.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "support/DisabledTestChild.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn::testing {

namespace {

// The manager is shared by the whole process, so SetUp and TearDown both call this to leave a
// known state behind.
void setUpdateState(ScreenSaverUpdateManager::UpdateQueryProgress progress) {
    const auto& state = ScreenSaverUpdateManager::si()->state;
    state->setQueryProgress(std::move(progress));
    // Reads run on the same serial queue, after the write.
    (void)state->queryProgress();
}

} // namespace

TestDescription::TestDescription(std::string code, bool answersScreenshots)
    : ScreenSaverDescription(std::move(code))
    , answersScreenshots_(answersScreenshots) {}

CanvasViewRef TestDescription::viewFactory(const CanvasViewDescription& canvasViewDescription,
                                           const emojis::EmojiManagers& emojiManagers,
                                           const SaverSettingsLinesData&,
                                           bool provideRandomSettings) const {
    // Recorded before duringFactory runs, so that callback already finds its own request as the
    // last entry. The lists are mutable because the factory is const.
    requests.push_back(canvasViewDescription);
    randomSettingsFlags.push_back(provideRandomSettings);
    // Calling an empty std::function would throw.
    if (duringFactory)
        duringFactory();
    const plat::CGRect frame(plat::CGPoint::zero, canvasViewDescription.size);
    auto canvas =
        CanvasView::make<CountingCanvas>(frame, canvasViewDescription.canvasViewType, code,
                                         emojiManagers, std::make_shared<plat::NSView>(frame));
    if (answersScreenshots_)
        canvas->screenshotImage = smallImage();
    return canvas;
}

// Remembers a run in a child, so later calls do not start another. In the child only the current
// test runs, which makes the condition false and ends the recursion.
bool BrainTest::ranInAProcessOfItsOwn() {
    if (!ranInAProcessOfItsOwn_ && !floxwyn_test::runsOnlyTheCurrentTest())
        ranInAProcessOfItsOwn_ = floxwyn_test::runThisTestInAProcessOfItsOwn();
    return ranInAProcessOfItsOwn_;
}

void BrainTest::SetUp() {
    // GoogleTest leaves out the test body after a skip here but still calls TearDown, which
    // therefore has its own check.
    if (ranInAProcessOfItsOwn())
        GTEST_SKIP() << "ran again in a process of its own";
    // TearDown does not reset these environment holders. They last until the fixture is destroyed
    // and, being declared after scratch, go before the scratch folder does.
    config_.emplace("XDG_CONFIG_HOME", (scratch.path() / "config").string());
    cache_.emplace("XDG_CACHE_HOME", (scratch.path() / "cache").string());
    std::filesystem::create_directories(desktopFolder());
    desktop_.emplace("XDG_DESKTOP_DIR", desktopFolder().string());
    language_.emplace("LANGUAGE", std::string("en"));
    // The start-up looks for a replacement emoji font in the home folder's Downloads.
    std::filesystem::create_directories(homeFolder() / "Downloads");
    home_.emplace("HOME", homeFolder().string());
    installFonts({});

    const std::string root = "Floxwyn_Nimb.saver/Contents/";
    // The identifier must match the withIdentifier() check below, and version 48 is the build
    // number that storeSettings() writes.
    scratch.write(root + "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>com.floxwyn.Nimb</string>"
                  "<key>CFBundleShortVersionString</key><string>1.0.0</string>"
                  "<key>CFBundleVersion</key><string>48</string>"
                  "<key>NSPrincipalClass</key><string>FloxwynPrincipalClassNimb</string>"
                  "</dict></plist>\n");
    scratch.write(root + "Resources/default.metallib",
                  "FLOXWYN SHADER LIBRARY 1\n"
                  "@common\n"
                  "// Shared by every shader of the saver; the shaders come with the renderers "
                  "that use them.\n");
    // A small asset tree: two brands of two and three pictures.
    const auto png = tz::tzPngImageData(smallImage());
    ASSERT_TRUE(png);
    // Every file gets the same 4 by 3 picture; only the paths differ.
    for (const char* file :
         {"Twemoji/72/1f600.png", "Twemoji/72/1f601.png", "NotoEmoji/64/1f600.png",
          "NotoEmoji/64/1f601.png", "NotoEmoji/64/1f602.png"})
        scratch.write(root + "Resources/EmojiAssets/" + file, png->asStringView());
    // The emoji library's catalogues: a copy of the shipped resource bundle that tests may damage.
    std::filesystem::copy(FLOXWYN_EMOJIS_RESOURCE_BUNDLE, emojisResourceBundleFolder(),
                          std::filesystem::copy_options::recursive);
    emojis::setEmojisModuleBundleForTests(plat::Bundle::forPath(emojisResourceBundleFolder()));
    bundle = plat::Bundle::forPath(scratch.path() / "Floxwyn_Nimb.saver");
    ASSERT_NE(bundle, nullptr);
    // Bundles stay known for the process: these tests run one per process, as CTest runs them.
    ASSERT_EQ(plat::Bundle::withIdentifier("com.floxwyn.Nimb"), bundle)
        << "an earlier test's saver bundle is still known in this process";
    tz::TolvaneLocalization::resetForTesting();
    // Any state but initial: canvases then only log instead of starting the real check.
    setUpdateState(ScreenSaverUpdateManager::UpdateQueryProgress::noUpdateAvailable());

    clockOverride_.emplace(clock);
    randomOverride_.emplace(generator);
    // This hook and the next one capture the fixture, so TearDown has to remove both before it is
    // destroyed.
    beepHook_.emplace([this] { ++beeps; });
    plat::NSSound::setPlayHook([this](const std::string& name) { sounds.push_back(name); });
    // Made last, so lines logged earlier in the set-up do not count in a test's results.
    capture = std::make_unique<plat::LogCapture>();
}

void BrainTest::TearDown() {
    // Reads the field and not the method, which could start a child process from here.
    if (ranInAProcessOfItsOwn_)
        return;
    // The rotation timer holds the brain: drop it before the brain goes.
    if (hasTheSaversBrain())
        TheSaversBrain().invalidateChangeEffectTimer();
    shown.clear();
    // Delayed blocks left behind belong to this clock: let them pass before it goes.
    clock->advance(1e6);
    plat::RunLoop::main()->runUntilIdle();
    // Only after the run loop is idle, so that a late block calling TheSaversBrain() still finds
    // one.
    replaceTheSaversBrainForTests(nullptr);
    emojis::setEmojisModuleBundleForTests(nullptr);
    plat::NSSound::setPlayHook({});
    capture.reset();
    fonts_.reset();
    beepHook_.reset();
    randomOverride_.reset();
    clockOverride_.reset();
    setUpdateState(ScreenSaverUpdateManager::UpdateQueryProgress::noUpdateAvailable());
    tz::TolvaneLocalization::resetForTesting();
}

std::shared_ptr<plat::UserDefaults> BrainTest::defaults() const {
    return ScreenSaverDefaultsAccessor::openDefaults();
}

// A setting left out is not written at all, so the brain meets a missing key or whatever an
// earlier call stored. Call it before startBrain() to affect the start-up.
void BrainTest::storeSettings(const std::optional<std::string>& repertoryCode,
                              std::optional<std::int64_t> multipleDisplayMode,
                              const std::optional<std::vector<std::string>>& randomCodes,
                              std::optional<std::int64_t> effectChangeInterval) {
    auto stored = defaults();
    tz::tzSetInt(*stored, 48, "buildNumber");
    if (repertoryCode)
        tz::tzSetString(*stored, repertoryCode, "repertoryCode");
    if (multipleDisplayMode)
        tz::tzSetInt(*stored, multipleDisplayMode, "multipleDisplayMode");
    if (randomCodes)
        tz::tzSetStringArray(*stored, randomCodes, "selectedCodesForRandomSaver");
    if (effectChangeInterval)
        tz::tzSetInt(*stored, effectChangeInterval, "effectChangeInterval");
    stored->synchronize();
}

// A second call replaces the first brain; do not go on using a reference from an earlier call.
SaversBrain& BrainTest::startBrain() {
    replaceTheSaversBrainForTests(SaversBrain::make());
    return TheSaversBrain();
}

SaversBrain& BrainTest::startBrainWithoutSavers() {
    auto& brain = startBrain();
    *brain.repertory = Repertory();
    brain.repertory->concludeRegistration();
    return brain;
}

SaversBrain& BrainTest::startBrainWithTestSavers() {
    auto& brain = startBrainWithoutSavers();
    // After a first start, savers[0] is Alpha and savers[3] is Speckle.
    for (const char* code : {"Alpha", "Beta", "Gamma", "Speckle"})
        addSaver(code);
    return brain;
}

std::shared_ptr<TestDescription> BrainTest::addSaver(const std::string& code,
                                                     bool answersScreenshots) {
    // Shared between the registry and savers, so a test can read the recorded requests from the
    // same object the brain uses.
    auto description = std::make_shared<TestDescription>(code, answersScreenshots);
    TheSaversBrain().repertory->registerWithDescription(description);
    savers.push_back(description);
    return description;
}

std::shared_ptr<SaverWrapperView> BrainTest::makeView(plat::CGRect frame, bool isPreview) {
    // The same class name stands under NSPrincipalClass in the Info.plist that SetUp writes.
    return SaverWrapperView::make<FloxwynPrincipalClassNimb>(frame, isPreview);
}

ShownView BrainTest::show(const std::shared_ptr<SaverWrapperView>& view) {
    auto window = std::make_shared<plat::NSWindow>(view->frame());
    window->setContentView(view);
    ShownView entry{view, window};
    // This copy keeps view and window alive until TearDown, even when the caller drops the result.
    shown.push_back(entry);
    return entry;
}

ShownView BrainTest::showNewView(plat::CGRect frame, bool isPreview) {
    return show(makeView(frame, isPreview));
}

void BrainTest::pressKey(SaverWrapperView& view, const std::string& characters) {
    const auto event = plat::NSEvent::keyEvent(plat::NSEvent::EventType::keyDown, {}, characters,
                                               characters, false, 0);
    // Handed straight to the view, past the window's own delivery of events.
    view.keyDown(*event);
}

// Unlike pressKey(), this accepts nullopt, for a release event that carries no characters.
void BrainTest::releaseKey(SaverWrapperView& view, const std::optional<std::string>& characters) {
    const auto event = plat::NSEvent::keyEvent(plat::NSEvent::EventType::keyUp, {}, characters,
                                               characters, false, 0);
    view.keyUp(*event);
}

// Needs capture, which exists from the end of SetUp until TearDown resets it.
std::vector<std::string> BrainTest::loggedLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : capture->entries())
        lines.push_back(entry.revealedMessage);
    return lines;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
std::size_t BrainTest::countLogged(const std::string& text) const {
    std::size_t count = 0;
    for (const auto& line : loggedLines())
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

// Time moves first, then the run loop empties. The clock starts at 1000, so advance(5) brings it
// to 1005, and main-loop work due by then is done on return.
void BrainTest::advance(double seconds) {
    clock->advance(seconds);
    plat::RunLoop::main()->runUntilIdle();
}

plat::CGImageRef smallImage() {
    tz::ImageDrawing drawing(plat::CGSize(4, 3), 1, false);
    drawing.startDrawing();
    drawing.draw([](plat::CGContext& context, const plat::CGRect& rect, plat::CGFloat) {
        context.setFillColor(plat::CGColor::rgb(1, 0, 0));
        context.fill(rect);
    });
    // Drawing has to be ended before the snapshot is taken; the fill covers the whole 4 by 3 area
    // in red.
    drawing.endDrawing();
    return drawing.snapshotAsCgImage();
}

} // namespace floxwyn::testing
