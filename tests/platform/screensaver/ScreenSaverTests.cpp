/*
 * Exercises screen saver views, the registry that creates them by class name, and the preferences
 * kept for a module name. Key events go from an NSWindow to the view that is first responder, and
 * a key down the view leaves unhandled reaches the base class, which calls the stop handler. The
 * registry maps a name to a factory that takes a frame and the preview flag. Its entries outlast a
 * test, so tests that register a class themselves also remove it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "platform/screensaver/ScreenSaverDefaults.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"

namespace plat {
namespace {

using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

NSEventRef key(NSEvent::EventType type, const std::string& characters, std::uint16_t code) {
    return NSEvent::keyEvent(type, {}, characters, characters, false, code);
}

// Handles "a" itself and hands everything else to the base.
class KeyedView : public ScreenSaverView {
public:
    using ScreenSaverView::ScreenSaverView;
    void keyDown(const NSEvent& event) override {
        if (event.characters() == "a") {
            ++handled;
            // Returning without the base call is what marks the key as handled; the base would
            // request a stop.
            return;
        }
        ScreenSaverView::keyDown(event);
    }
    int handled = 0;
};

TEST(ScreenSaverView, StartsStoppedWithThePreviewFlagAndDefaultInterval) {
    for (bool preview : {false, true}) {
        ScreenSaverView view(CGRect(0, 0, 300, 200), preview);
        EXPECT_EQ(view.isPreview(), preview);
        EXPECT_FALSE(view.isAnimating());
        EXPECT_DOUBLE_EQ(view.animationTimeInterval(), 1.0 / 30.0);
        EXPECT_EQ(view.frame(), CGRect(0, 0, 300, 200));
        EXPECT_FALSE(view.hasConfigureSheet());
        EXPECT_EQ(view.configureSheet(), nullptr);
        EXPECT_TRUE(view.acceptsFirstResponder());
    }
}

TEST(ScreenSaverView, StartAndStopAnimationToggleIsAnimating) {
    ScreenSaverView view(CGRect(0, 0, 10, 10), false);
    view.startAnimation();
    EXPECT_TRUE(view.isAnimating());
    // Starts are not counted: after two of them a single stop is enough.
    view.startAnimation();
    EXPECT_TRUE(view.isAnimating());
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
}

TEST(ScreenSaverView, IntervalAcceptsNeverAndRefusesNonPositiveValues) {
    ScreenSaverView view(CGRect(0, 0, 10, 10), false);
    view.setAnimationTimeInterval(ScreenSaverView::never);
    // The value of never is the largest finite double, so it passes the check for a positive
    // interval.
    EXPECT_EQ(view.animationTimeInterval(), std::numeric_limits<double>::max());
    // Zero is refused along with negatives. The failure ends the process, which EXPECT_DEATH
    // confines to a child, so view is unchanged here.
    EXPECT_DEATH(view.setAnimationTimeInterval(0), "animationTimeInterval must be positive");
    EXPECT_DEATH(view.setAnimationTimeInterval(-1), "animationTimeInterval must be positive");
}

TEST(ScreenSaverView, UnhandledKeyDownsRequestTheStopKeyUpsAndHandledOnesDoNot) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100));
    auto view = std::make_shared<KeyedView>(CGRect(0, 0, 100, 100), false);
    window->setContentView(view);
    // Key events go to the first responder, so the counts below mean nothing unless the view takes
    // that role.
    ASSERT_TRUE(window->makeFirstResponder(view));
    int stops = 0;
    view->setStopRequestHandler([&] { ++stops; });

    window->sendEvent(key(NSEvent::EventType::keyDown, "a", 0));
    EXPECT_EQ(view->handled, 1);
    EXPECT_EQ(stops, 0);
    window->sendEvent(key(NSEvent::EventType::keyDown, "q", 12));
    EXPECT_EQ(stops, 1);
    window->sendEvent(key(NSEvent::EventType::keyUp, "a", 0));
    window->sendEvent(key(NSEvent::EventType::keyUp, "q", 12));
    EXPECT_EQ(stops, 1);
}

TEST(ScreenSaverView, WithoutAStopHandlerKeysGoOnAlongTheChain) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100));
    auto view = std::make_shared<ScreenSaverView>(CGRect(0, 0, 100, 100), false);
    window->setContentView(view);
    // Reaches the window at the end of the chain (a beep) without a crash.
    window->sendEvent(key(NSEvent::EventType::keyDown, "q", 12));
    window->sendEvent(key(NSEvent::EventType::keyUp, "q", 12));
}

TEST(ScreenSaverView, BaseDrawingIsBlack) {
    auto device = MTLCreateSystemDefaultDevice();
    if (!device) {
        GTEST_SKIP() << "no GPU device";
    }
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 8, 8));
    // A white window lets the pixel check tell the view's own black from an area that was not
    // drawn.
    window->setBackgroundColor(NSColor::white());
    window->setContentView(std::make_shared<ScreenSaverView>(CGRect(0, 0, 8, 8), false));
    auto presenter = WindowPresenter::makeOffscreen(window, device);
    ASSERT_NE(presenter, nullptr);
    presenter->present();
    auto frame = presenter->frameImage();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixel(4, 4), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

class Saver : public ScreenSaverView {
public:
    Saver(const CGRect& frame, bool isPreview)
        : ScreenSaverView(frame, isPreview) {}
};

TEST(PrincipalClassRegistry, MakesRegisteredClassesByNameAndRefusesDuplicates) {
    ASSERT_TRUE(PrincipalClassRegistry::registerClass(
        "RegistryTestSaver",
        [](const CGRect& frame, bool preview) { return std::make_shared<Saver>(frame, preview); }));
    EXPECT_TRUE(PrincipalClassRegistry::contains("RegistryTestSaver"));
    // A second registration under the same name returns false and leaves the first factory in
    // place, which the cast below confirms: this one would yield null.
    EXPECT_FALSE(PrincipalClassRegistry::registerClass(
        "RegistryTestSaver", [](const CGRect&, bool) { return nullptr; }));

    // The result has two levels: the optional is empty for an unknown name, and the pointer inside
    // it is null if the factory returned no view.
    auto made = PrincipalClassRegistry::make("RegistryTestSaver", CGRect(0, 0, 320, 200), true);
    ASSERT_TRUE(made.has_value());
    ASSERT_NE(*made, nullptr);
    EXPECT_NE(dynamic_cast<Saver*>(made->get()), nullptr) << "the first class stays";
    EXPECT_TRUE((*made)->isPreview());
    EXPECT_EQ((*made)->frame().size, CGSize(320, 200));

    EXPECT_FALSE(PrincipalClassRegistry::make("NoSuchSaver", CGRect(0, 0, 1, 1), false));
    EXPECT_FALSE(
        PrincipalClassRegistry::registerClass("", [](const CGRect&, bool) { return nullptr; }));
    EXPECT_FALSE(PrincipalClassRegistry::registerClass("NullFactory", nullptr));

    // Without this the name would stay taken, and running the test again in the same process would
    // fail at its first registration.
    PrincipalClassRegistry::unregisterClass("RegistryTestSaver");
    EXPECT_FALSE(PrincipalClassRegistry::contains("RegistryTestSaver"));
}

TEST(PrincipalClassRegistry, AFactoryMayYieldNoView) {
    ASSERT_TRUE(PrincipalClassRegistry::registerClass("RefusingSaver",
                                                      [](const CGRect&, bool) { return nullptr; }));
    auto made = PrincipalClassRegistry::make("RefusingSaver", CGRect(0, 0, 1, 1), false);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, nullptr);
    PrincipalClassRegistry::unregisterClass("RefusingSaver");
}

class MacroSaver : public ScreenSaverView {
public:
    using ScreenSaverView::ScreenSaverView;
};
// Stands at namespace scope, so the class is in the registry before the tests start; the test
// below registers nothing itself.
FLOXWYN_REGISTER_SAVER(MacroSaver)

TEST(PrincipalClassRegistry, TheMacroRegistersAtLoadUnderTheClassName) {
    auto made = PrincipalClassRegistry::make("MacroSaver", CGRect(0, 0, 5, 5), false);
    ASSERT_TRUE(made.has_value());
    EXPECT_NE(dynamic_cast<MacroSaver*>(made->get()), nullptr);
}

TEST(ScreenSaverDefaults, OneSharedDomainPerModuleNamePersistedUnderThatName) {
    ScratchFolder scratch;
    // Set before the first lookup, so that the file lands in the scratch folder. Declared after
    // scratch, it is also destroyed before it.
    ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.path().string()};
    auto first = ScreenSaverDefaults::forModuleWithName("org.example.saver-test");
    auto second = ScreenSaverDefaults::forModuleWithName("org.example.saver-test");
    auto other = ScreenSaverDefaults::forModuleWithName("org.example.other-saver");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(first->domainName(), "org.example.saver-test");

    first->set(std::int64_t{7}, "speed");
    // The second handle sees the value before synchronize is called, so the two handles do not
    // depend on that call to agree.
    EXPECT_EQ(second->integerForKey("speed"), 7);
    // A key that was not set reads as 0, which here shows that the module names are kept apart.
    EXPECT_EQ(other->integerForKey("speed"), 0);
    ASSERT_TRUE(first->synchronize());
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "floxwyn" / "preferences" /
                                        "org.example.saver-test.plist"));
}

TEST(ScreenSaverDefaults, RefusesNamesThatAreNoDomain) {
    // The name becomes part of a file name, so an empty one, one with a slash and the parent
    // folder are refused with null.
    for (const char* name : {"", "a/b", ".."}) {
        EXPECT_EQ(ScreenSaverDefaults::forModuleWithName(name), nullptr) << name;
    }
}

} // namespace
} // namespace plat
