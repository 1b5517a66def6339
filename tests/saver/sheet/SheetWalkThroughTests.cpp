// The settings sheet on a real X display, driven by XTest as a user would: choose a saver in the
// pop-up's list with the mouse, drag a slider, tick a check-list entry, type into a text view
// and click OK; then the stored values. Screenshots of the largest page light and dark, and of
// the open pop-up list. Each test runs on a virtual X server of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/WindowServer.hpp"
#include "platform/appkit/X11Presenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/XInputLock.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "saver/brain/BrainTestSupport.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/sheet/SaverSettingsWoller.hpp"
#include "saver/sheet/SettingsDataVoller.hpp"
#include "saver/sheet/WombrelCheckbox.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

// Xlib last: its macros (Status, None, Bool) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include "host/XvfbSupport.hpp"
// clang-format on

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using plat::CGPoint;
using plat::CGRect;
using LT = SettingsLineType;

// The largest page the tests know: a slider, a check list, a text view and pop-ups.
class WalkDescription final : public ScreenSaverDescription {
public:
    WalkDescription()
        : ScreenSaverDescription("Walk") {}
    std::vector<SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        std::vector<SettingsLine> lines;
        lines.emplace_back("Walk", "speed", LT::popUpButton_IntBacked, [](SettingsLine& l) {
            l.popUpButton_IntBacked_values = {{1, "Slow", false}, {2, "Fast", false}};
        });
        lines.emplace_back("Walk", "drops", LT::slider_Int, [](SettingsLine& l) {
            l.slider_Int_minValue = 1;
            l.slider_Int_maxValue = 100;
            l.slider_Int_defaultValue = 10;
        });
        lines.emplace_back("Walk", "size", LT::slider_ArrayIntBacked, [](SettingsLine& l) {
            l.intArrayBacked_values = {{20, "small"}, {40, "medium"}, {80, "large"}};
        });
        lines.emplace_back("Walk", "range", LT::rangeSlider_Int, [](SettingsLine& l) {
            l.slider_Int_maxValue = 60;
            l.slider_Int_defaultValue = 10;
            l.slider_Int_defaultValue2 = 40;
            l.suffix = " s";
        });
        lines.emplace_back("Walk", "boxes", LT::checkboxBoolPair, [](SettingsLine& l) {
            l.titles = {"Size", "Shape"};
        });
        lines.emplace_back("Walk", "mirror", LT::checkboxBool);
        lines.emplace_back("Walk", "patterns", LT::multiSelect, [](SettingsLine& l) {
            for (const char* name : {"Rain", "Spiral", "Checkers", "Snake", "Waves"})
                l.multiSelect_entries.emplace_back(name, false, plat::NSAttributedString(name),
                                                   false);
            l.height = 110;
        });
        lines.emplace_back("Walk", "words", LT::textView, [](SettingsLine& l) {
            l.textView_DefaultValue = "Hello";
            l.height = 60;
        });
        lines.emplace_back("Walk", "name", LT::textField);
        return lines;
    }
    using ScreenSaverDescription::viewFactory;
    CanvasViewRef viewFactory(const CanvasViewDescription& d,
                              const emojis::EmojiManagers& emojiManagers,
                              const SaverSettingsLinesData&, bool) const override {
        const CGRect frame(CGPoint::zero, d.size);
        return CanvasView::make<CountingCanvas>(frame, d.canvasViewType, "Walk", emojiManagers,
                                                std::make_shared<plat::NSView>(frame));
    }
};

class SheetWalkThrough : public BrainTest {
protected:
    // Taken first: one test at a time drives the display's pointer and keyboard. Not while the
    // test runs again in a process of its own, which takes it.
    std::optional<plat::testing::XInputLock> inputLock_;
    // The size of the test's X screen.
    virtual std::string screenSize() const { return "1920x1080"; }
    void SetUp() override {
        if (ranInAProcessOfItsOwn())
            GTEST_SKIP() << "ran again in a process of its own";
        inputLock_.emplace();
        // A server of the test's own: no other test moves its pointer.
        virtualX.emplace(screenSize());
        if (!virtualX->display())
            GTEST_SKIP() << "cannot start Xvfb";
        // The connection comes before the GPU device, which the brain starts.
        connection = plat::X11Connection::open(virtualX->name());
        ASSERT_TRUE(connection);
        display = static_cast<Display*>(connection->display());
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTest on this display";
        BrainTest::SetUp();
        // The bundle's English texts, and the system's fonts (the brain's tests see none).
        std::ifstream strings(std::filesystem::path(FLOXWYN_EMOJIS_RESOURCE_BUNDLE).parent_path() /
                                  "en.lproj" / "Localizable.strings",
                              std::ios::binary);
        std::stringstream text;
        text << strings.rdbuf();
        scratch.write("Floxwyn_Nimb.saver/Contents/Resources/en.lproj/Localizable.strings",
                      text.str());
        systemFonts.emplace("FONTCONFIG_FILE", std::string("/etc/fonts/fonts.conf"));
        device = plat::MTLCreateSystemDefaultDevice();
        ASSERT_TRUE(device);
        previousServer = plat::WindowServer::install(
            std::make_shared<plat::X11WindowServer>(device, connection));
        // The screen the sheet must fit, as the host installs it.
        previousScreens = plat::NSScreen::screens();
        plat::NSScreen::setScreens(connection->screens(1.0));
    }
    void TearDown() override {
        if (connection) {
            plat::WindowServer::install(previousServer);
            plat::NSScreen::setScreens(previousScreens);
        }
        if (!IsSkipped())
            BrainTest::TearDown();
    }

    // The sheet over a parent window; with the real savers, a parent of 1280 x 720 (or the
    // screen's size if smaller) in the middle of the screen, as the host makes it.
    void open(bool realSavers = false) {
        const int screenWidth = DisplayWidth(display, DefaultScreen(display));
        const int screenHeight = DisplayHeight(display, DefaultScreen(display));
        CGRect frame(60, screenHeight - 960, 1000, 940);
        if (realSavers) {
            startBrain();
            const int width = std::min(1280, screenWidth), height = std::min(720, screenHeight);
            frame = CGRect((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
        } else {
            auto& brain = startBrainWithTestSavers();
            brain.repertory->registerWithDescription(std::make_shared<WalkDescription>());
        }
        // The saver's texts, as its screen-saver view would choose them.
        tz::TolvaneLocalization::setMainBundle(bundle);
        parent = std::make_shared<plat::NSWindow>(frame, plat::NSWindowStyle::titled);
        parent->setBackingScaleFactor(1.0);
        parent->setTitle("Sheet walk-through");
        parentPresenter = plat::X11WindowPresenter::make(parent, device, connection);
        ASSERT_TRUE(parentPresenter);
        woller = makeSaverSettingsWoller(TheSaversBrain());
        sheet = woller->window();
        sheet->setBackingScaleFactor(1.0);
        parent->beginSheet(sheet, [this](plat::NSModalResponse code) { codes.push_back(code); });
        controller = std::dynamic_pointer_cast<SettingsVoller>(sheet->contentViewController());
        ASSERT_TRUE(controller);
        pump(20);
    }

    void pump(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            XSync(display, False);
            connection->dispatchPendingEvents();
            plat::RunLoop::main()->runUntilIdle();
            for (const auto& w : {parent, sheet, listWindow()}) {
                if (w && w->isVisible() && w->presenter()) {
                    w->layoutIfNeeded();
                    w->presenter()->present();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    std::shared_ptr<plat::NSWindow> listWindow() const {
        return controller ? controller->screenSaverCodePopUpButton()->listWindow() : nullptr;
    }

    // A window point (y up) on the root window.
    std::pair<int, int> onScreen(const plat::NSWindow& window, CGPoint w) {
        auto x11 = std::dynamic_pointer_cast<plat::X11WindowPresenter>(window.presenter());
        EXPECT_TRUE(x11);
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(display, static_cast<Window>(x11->xWindow()),
                              DefaultRootWindow(display), static_cast<int>(w.x),
                              static_cast<int>(window.frame().size.height - w.y), &x, &y, &child);
        return {x, y};
    }
    std::pair<int, int> onScreen(const plat::NSView& view, CGPoint local) {
        return onScreen(*view.window(), view.convertPoint(local, nullptr));
    }
    std::pair<int, int> centre(const plat::NSView& view) {
        return onScreen(view, CGPoint{view.bounds().size.width / 2, view.bounds().size.height / 2});
    }
    void moveTo(std::pair<int, int> p) {
        XTestFakeMotionEvent(display, -1, p.first, p.second, 0);
        pump(2);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        pump(3);
    }
    void clickAt(std::pair<int, int> p) {
        moveTo(p);
        button(true);
        button(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
        pump(2);
    }
    void type(const std::string& ascii) {
        for (char c : ascii) {
            const KeyCode code =
                XKeysymToKeycode(display, XStringToKeysym(std::string(1, c).c_str()));
            XTestFakeKeyEvent(display, code, True, 0);
            XTestFakeKeyEvent(display, code, False, 0);
            pump(2);
        }
    }
    // The bundle's shaders, for the real canvases that OK installs.
    void useRealShaders() {
        std::ifstream shaders(std::filesystem::path(FLOXWYN_NIMB_BUNDLE) / "Contents" /
                                  "Resources" / "default.metallib",
                              std::ios::binary);
        std::stringstream library;
        library << shaders.rdbuf();
        scratch.write("Floxwyn_Nimb.saver/Contents/Resources/default.metallib", library.str());
    }
    // Opens the saver pop-up's list with the mouse and clicks the entry of that title.
    void chooseWithTheMouse(const std::string& title) {
        const auto popUp = controller->screenSaverCodePopUpButton();
        clickAt(centre(*popUp));
        ASSERT_TRUE(popUp->isListOpen());
        std::int64_t index = -1;
        for (std::int64_t i = 0; i < popUp->numberOfItems(); ++i)
            if (popUp->item(i)->title() == title)
                index = i;
        ASSERT_GE(index, 0) << title << " in " << ::testing::PrintToString(popUp->itemTitles());
        auto list = listWindow();
        const plat::CGFloat y =
            list->frame().size.height - 4 - 20 * static_cast<double>(index) - 10;
        clickAt(onScreen(*list, CGPoint{40, y}));
        ASSERT_FALSE(popUp->isListOpen());
        pump(10);
    }
    void wheel(bool down, int notches) {
        for (int i = 0; i < notches; ++i) {
            XTestFakeButtonEvent(display, down ? 5 : 4, True, 0);
            XTestFakeButtonEvent(display, down ? 5 : 4, False, 0);
            pump(2);
        }
    }
    void pressKey(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        pump(3);
    }
    // A view's rectangle on the root window: left, top, right, bottom (y down).
    std::array<int, 4> screenRect(const plat::NSView& view) {
        const auto topLeft =
            onScreen(view, CGPoint{0, view.isFlipped() ? 0 : view.bounds().size.height});
        const auto bottomRight =
            onScreen(view, CGPoint{view.bounds().size.width,
                                   view.isFlipped() ? view.bounds().size.height : 0});
        return {topLeft.first, topLeft.second, bottomRight.first, bottomRight.second};
    }
    plat::NSViewRef row(const std::string& code) const {
        auto page = controller->currentPage();
        for (std::size_t i = 0; i < page->lines().size(); ++i)
            if (page->lines()[i].code() == code)
                return page->lineViews[i];
        return nullptr;
    }

    // The sheet's area of the screen (with the parent's top) as a PNG file.
    void saveScreen(const std::string& name) {
        pump(6);
        ASSERT_TRUE(host::testing::saveScreenPNG(
            display, std::filesystem::path(FLOXWYN_SCREENSHOT_DIR) / name));
    }

    std::optional<host::testing::VirtualX> virtualX;
    std::optional<plat::testing::ScopedEnvironment> systemFonts;
    std::shared_ptr<plat::X11Connection> connection;
    Display* display = nullptr;
    std::shared_ptr<plat::MTLDevice> device;
    std::shared_ptr<plat::WindowServer> previousServer;
    std::vector<std::shared_ptr<plat::NSScreen>> previousScreens;
    std::shared_ptr<plat::NSWindow> parent;
    std::shared_ptr<plat::X11WindowPresenter> parentPresenter;
    std::shared_ptr<SaverSettingsWoller> woller;
    std::shared_ptr<plat::NSWindow> sheet;
    std::shared_ptr<SettingsVoller> controller;
    std::vector<plat::NSModalResponse> codes;
};

TEST_F(SheetWalkThrough, TheMouseChoosesASaverEditsItsPageAndOkStoresIt) {
    open();
    ASSERT_TRUE(sheet->isVisible());
    const auto popUp = controller->screenSaverCodePopUpButton();
    // Choose "Walk" in the pop-up's list.
    clickAt(centre(*popUp));
    ASSERT_TRUE(popUp->isListOpen());
    saveScreen("sheet-popup-list-light.png");
    std::int64_t walk = -1;
    for (std::int64_t i = 0; i < popUp->numberOfItems(); ++i)
        if (popUp->item(i)->title() == "SaverName_Walk")
            walk = i;
    ASSERT_GE(walk, 0);
    auto list = listWindow();
    const plat::CGFloat rowY = list->frame().size.height - 4 - 20 * static_cast<double>(walk) - 10;
    clickAt(onScreen(*list, CGPoint{40, rowY}));
    ASSERT_FALSE(popUp->isListOpen());
    ASSERT_EQ(controller->currentPage()->lines().size(), 9u);
    pump(10);
    EXPECT_LE(sheet->frame().size.height, parent->frame().size.height);
    saveScreen("sheet-largest-page-light.png");

    // Drag the slider's knob to the right.
    auto drops = std::dynamic_pointer_cast<LabeledIntSlider>(row("drops"));
    ASSERT_TRUE(drops);
    const auto& slider = *drops->sliders()[0];
    const auto knob = onScreen(
        slider, CGPoint{slider.knobCentreX(slider.doubleValue()), slider.bounds().size.height / 2});
    moveTo(knob);
    button(true);
    moveTo({knob.first + 30, knob.second});
    moveTo({knob.first + 60, knob.second});
    button(false);
    const auto dragged = drops->value();
    EXPECT_GT(dragged, 10);
    EXPECT_EQ(drops->valueLabel()->stringValue(), std::to_string(dragged));

    // Tick the second pattern.
    auto patterns = std::dynamic_pointer_cast<tzmac::MultiSelectView>(row("patterns"));
    ASSERT_TRUE(patterns);
    auto cell =
        std::dynamic_pointer_cast<tzmac::MultiSelectCell>(patterns->tableView()->view(0, 1, false));
    ASSERT_TRUE(cell);
    clickAt(centre(*cell->checkbox()));
    EXPECT_TRUE(patterns->entries()[1].selected);

    // Type into the text view.
    auto scroll = std::dynamic_pointer_cast<plat::NSScrollView>(row("words"));
    ASSERT_TRUE(scroll);
    auto text = std::dynamic_pointer_cast<plat::NSTextView>(scroll->documentView());
    clickAt(centre(*text));
    type("xy");
    EXPECT_NE(text->string().find("xy"), std::string::npos) << text->string();
    const std::string typed = text->string();

    clickAt(centre(*controller->okButton()));
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    auto d = defaults();
    EXPECT_EQ(tz::tzStringForKey(*d, "repertoryCode"), "Walk");
    EXPECT_EQ(tz::tzIntForKey(*d, "ssld_Walk_drops"), dragged);
    EXPECT_EQ(tz::tzStringForKey(*d, "ssld_Walk_patterns"), "Spiral");
    EXPECT_EQ(tz::tzStringForKey(*d, "ssld_Walk_words"), typed);
}

TEST_F(SheetWalkThrough, TheLargestPageDark) {
    plat::NSApplication::shared()->setAppearance(
        plat::NSAppearance::named(plat::NSAppearance::darkAqua));
    storeSettings("Walk");
    open();
    saveScreen("sheet-largest-page-dark.png");
    clickAt(centre(*controller->cancelButton()));
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::cancel});
    plat::NSApplication::shared()->setAppearance(nullptr);
}

// The real savers on a laptop's and on netbooks' screens, with the pointer and the keys.
class SmallScreenSheetWalkThrough : public SheetWalkThrough,
                                    public ::testing::WithParamInterface<std::string> {
protected:
    std::string screenSize() const override { return GetParam(); }
    std::string shotName(const std::string& what) const {
        return "sheet-" + GetParam() + "-" + what + ".png";
    }
};

// The Drops page's checkbox pair: both boxes on the screen, inside the sheet, and the second
// one ticks under the pointer; OK stores it.
TEST_P(SmallScreenSheetWalkThrough, TheDropsPairsSecondBoxTicksUnderThePointer) {
    storeSettings("Blank");
    useRealShaders();
    open(true);
    chooseWithTheMouse("Drops");
    auto pair = std::dynamic_pointer_cast<WombrelCheckboxPair>(row("dropBools"));
    ASSERT_TRUE(pair);
    const auto sheetRect = screenRect(*sheet->contentView());
    for (const auto& box : {pair->button0(), pair->button1()}) {
        const auto r = screenRect(*box);
        EXPECT_GE(r[0], sheetRect[0]) << box->title();
        EXPECT_LE(r[2], sheetRect[2]) << box->title();
    }
    const bool before = pair->value().second;
    clickAt(centre(*pair->button1()));
    EXPECT_NE(pair->value().second, before);
    saveScreen(shotName("drops-pair"));
    clickAt(centre(*controller->okButton()));
    ASSERT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    EXPECT_EQ(tz::tzBoolForKey(*defaults(), "ssld_DuckDrops_dropBools1"), !before)
        << "the second box of the pair";
}

// The rain page, taller than the screen leaves: the sheet stays on the screen, the wheel
// scrolls its form, Tab brings the controls it reaches into sight, and OK takes a click.
TEST_P(SmallScreenSheetWalkThrough, TheTallRainPageScrollsAndItsButtonsStayOnTheScreen) {
    storeSettings("Blank");
    useRealShaders();
    open(true);
    chooseWithTheMouse("Patterns in the Rain");
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const auto sheetRect = screenRect(*sheet->contentView());
    EXPECT_GE(sheetRect[0], 0);
    EXPECT_GE(sheetRect[1], 0);
    EXPECT_LE(sheetRect[2], screenWidth);
    EXPECT_LE(sheetRect[3], screenHeight) << "the whole sheet on the screen";
    for (const auto& button : {controller->okButton(), controller->cancelButton(),
                               controller->aboutButton(), controller->donateButton()}) {
        const auto r = screenRect(*button);
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= screenWidth && r[3] <= screenHeight)
            << button->title();
    }
    auto clip = controller->containerView()->contentView();
    ASSERT_GT(controller->currentPage()->view()->frame().size.height, clip->frame().size.height);
    saveScreen(shotName("rain-top"));

    // Left of the labels, over no control of its own.
    moveTo(onScreen(*clip, CGPoint{3, clip->bounds().size.height / 2}));
    wheel(true, 1);
    EXPECT_EQ(clip->scrollOffset().y, 30) << "a notch of three lines";
    wheel(true, 100);
    EXPECT_EQ(clip->scrollOffset().y, clip->maximumScrollOffset().y) << "to the end of the form";
    saveScreen(shotName("rain-bottom"));
    wheel(false, 100);
    EXPECT_EQ(clip->scrollOffset().y, 0);

    // Tab from the saver pop-up through the page: each control it reaches is in sight.
    sheet->makeFirstResponder(controller->screenSaverCodePopUpButton());
    const auto clipRect = screenRect(*clip);
    const auto pageView = controller->currentPage()->view();
    int reached = 0;
    for (int step = 0; step < 60; ++step) {
        pressKey(XK_Tab);
        auto focused = std::dynamic_pointer_cast<plat::NSView>(sheet->firstResponder());
        ASSERT_TRUE(focused);
        if (!focused->isDescendant(*pageView))
            break;
        ++reached;
        const auto r = screenRect(*focused);
        EXPECT_GE(r[1], clipRect[1] - 1) << focused->description();
        EXPECT_LE(r[3], clipRect[3] + 1) << focused->description();
    }
    EXPECT_GT(reached, 5);
    EXPECT_GT(clip->scrollOffset().y, 0) << "Tab went below the first screenful";
    saveScreen(shotName("rain-tabbed"));

    clickAt(centre(*controller->okButton()));
    EXPECT_EQ(codes, std::vector<plat::NSModalResponse>{plat::NSModalResponses::OK});
    EXPECT_EQ(tz::tzStringForKey(*defaults(), "repertoryCode"), "PatternsInTheRain");
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenSheetWalkThrough,
                         ::testing::Values(std::string("1366x768"), std::string("1024x600"),
                                           std::string("800x600")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace floxwyn
