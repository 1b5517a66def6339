// floxwyn --configure on a virtual X server, driven by the keyboard only (Shift-Tab, Space, the
// arrows, Return, Escape): the settings sheet over the saver's window, what OK stores, and
// screenshots of the sheet light and dark, one with an open pop-up list.

// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/SaverTestSupport.hpp"
#include "host/XvfbSupport.hpp"
#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageCodecs.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "support/TestLocales.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn {
namespace {

using floxwyn::host::testing::endChild;
using floxwyn::host::testing::readLines;
using floxwyn::host::testing::spawn;
using floxwyn::host::testing::VirtualX;
using floxwyn::host::testing::waitFor;
using floxwyn::host::testing::waitForExit;
using plat::testing::ScratchFolder;

const std::filesystem::path screenshots = std::filesystem::path(FLOXWYN_SCREENSHOT_DIR);

void press(Display* d, KeySym sym, bool shift = false) {
    const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, True, 0);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, False, 0);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// The whole screen as a PNG file.
void saveScreen(Display* d, const std::string& name) {
    ASSERT_TRUE(host::testing::saveScreenPNG(d, screenshots / name));
}

class ConfigureProgramBase : public ::testing::Test {
protected:
    explicit ConfigureProgramBase(const std::string& screen)
        : x(screen) {}

    // Starts the program; false when the sheet never showed.
    bool start(bool dark, const std::vector<std::string>& window = {"--window", "900x640"}) {
        std::vector<std::pair<std::string, std::string>> environment{
            {"DISPLAY", x.name()},
            {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
            {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
            {"FLOXWYN_LOG_LEVEL", "info"}};
        if (dark)
            environment.emplace_back("GTK_THEME", "Adwaita:dark");
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<std::string> arguments{programPath, "--bundle", bundlePath, "--configure"};
        arguments.insert(arguments.end(), window.begin(), window.end());
        program = spawn(arguments, environment, outputPath);
        if (program <= 0)
            return false;
        // Two top-level windows: the saver's and the sheet.
        return waitFor([&] { return x.topLevelWindows().size() >= 2; }, 60) &&
               (std::this_thread::sleep_for(std::chrono::seconds(2)), true);
    }
    std::string output() const {
        std::string text;
        for (const auto& line : readLines(outputPath))
            text += line + "\n";
        return text;
    }
    void TearDown() override {
        if (program > 0)
            endChild(program);
    }

    VirtualX x;
    ScratchFolder scratch;
    std::string outputPath = (scratch.path() / "output.txt").string();
    pid_t program = 0;
    // What start() runs: the test flavour's program and bundle unless a test sets others.
    std::string programPath = FLOXWYN_PROGRAM;
    std::string bundlePath = FLOXWYN_NIMB_BUNDLE;
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
};

class ConfigureProgram : public ConfigureProgramBase {
protected:
    ConfigureProgram()
        : ConfigureProgramBase("1280x800") {}
};

TEST_F(ConfigureProgram, KeysChooseADisplayModeAndReturnStoresIt) {
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ASSERT_TRUE(start(false)) << output();
    saveScreen(d, "configure-random-light.png");
    // From the window itself, Shift-Tab goes backwards: OK, Cancel, Donate…, About…, and then
    // the last control of the Random page, the display-mode pop-up.
    for (int i = 0; i < 5; ++i)
        press(d, XK_Tab, true);
    press(d, XK_space);
    saveScreen(d, "configure-random-light-open-list.png");
    press(d, XK_Down);
    press(d, XK_Return); // chooses in the list
    press(d, XK_Return); // OK
    const auto status = waitForExit(program, 2);
    EXPECT_FALSE(status) << "the saver runs on after the sheet\n" << output();
    ASSERT_TRUE(waitFor([&] {
        return output().find("The configure sheet ended with return code 1") != std::string::npos;
    })) << output();
    EXPECT_NE(output().find("Setting repertory 'Random'"), std::string::npos) << output();
    // Any key now reaches the saver and ends it.
    press(d, XK_q);
    const auto ended = waitForExit(program, 20);
    ASSERT_TRUE(ended) << output();
    program = 0;
    EXPECT_EQ(*ended, 0) << output();
    plat::testing::ScopedEnvironment config("XDG_CONFIG_HOME",
                                            (scratch.path() / "config").string());
    auto defaults = ScreenSaverDefaultsAccessor::openDefaults();
    EXPECT_EQ(tz::tzIntForKey(*defaults, "multipleDisplayMode"), 1) << output();
    EXPECT_EQ(tz::tzStringForKey(*defaults, "repertoryCode"), "Random");
}

// The release program with its locale set from the environment before main (as GTK's start-up
// sets it when the about window opens, and as a host that loads the module may): OK writes
// every stored real back as it was, the keys of other programs too.
TEST_F(ConfigureProgram, UnderADecimalCommaLocaleOKKeepsEveryStoredReal) {
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    const std::filesystem::path release(FLOXWYN_RELEASE_TREE);
    programPath = (release / "src/host/floxwyn").string();
    bundlePath = (release / "bundles/Floxwyn_Nimb.saver").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(programPath))
        << "no release program at " << programPath << "; build it first (scripts/test does)";
    auto& locales = plat::testing::MadeLocales::shared();
    ASSERT_TRUE(locales.make("de_DE.UTF-8")) << "localedef could not make de_DE.UTF-8";
    extraEnvironment = {{"LD_PRELOAD", FLOXWYN_SETLOCALE_PRELOAD},
                        {"LOCPATH", locales.folder().string()},
                        {"LANG", "de_DE.UTF-8"},
                        {"LC_ALL", ""},
                        {"LC_NUMERIC", ""}};
    const std::filesystem::path settings = scratch.write(
        "config/floxwyn/preferences/com.floxwyn.Nimb.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>buildNumber</key><integer>48</integer>\n"
        "<key>zzReal</key><real>2.75</real>\n"
        "<key>zzHalf</key><real>0.5</real>\n"
        "<key>zzList</key><array><real>1.25</real><real>-3.5</real></array>\n"
        "</dict>\n</plist>\n");
    Display* d = x.display();
    ASSERT_TRUE(start(false)) << output();
    ASSERT_NE(output().find("preloaded setlocale: de_DE.UTF-8, decimal point \",\""),
              std::string::npos)
        << output();
    press(d, XK_Return); // OK
    ASSERT_TRUE(waitFor([&] {
        return output().find("The configure sheet ended with return code 1") != std::string::npos;
    })) << output();
    press(d, XK_q);
    const auto ended = waitForExit(program, 20);
    ASSERT_TRUE(ended) << output();
    program = 0;
    EXPECT_EQ(*ended, 0) << output();

    const std::string written = plat::testing::readWholeFile(settings);
    ASSERT_NE(written.find("repertoryCode"), std::string::npos) << "OK wrote the file\n" << written;
    const auto stored =
        plat::PropertyListSerialization::propertyList(plat::Data::fromString(written));
    const auto& values = *stored.dictionary();
    EXPECT_EQ(values.at("zzReal").doubleValue(), 2.75) << written;
    EXPECT_EQ(values.at("zzHalf").doubleValue(), 0.5) << written;
    EXPECT_EQ(values.at("zzList"),
              plat::PropertyListValue(plat::PropertyListValue::Array{1.25, -3.5}))
        << written;
}

TEST_F(ConfigureProgram, EscapeCancelsTheDarkSheetAndStoresNothing) {
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ASSERT_TRUE(start(true)) << output();
    saveScreen(d, "configure-random-dark.png");
    press(d, XK_Escape);
    ASSERT_TRUE(waitFor([&] {
        return output().find("The configure sheet ended with return code 0") != std::string::npos;
    })) << output();
    EXPECT_EQ(output().find("Setting repertory"), std::string::npos) << output();
}

// Every page of the sheet on a screen of the size given, over the saver's window where the
// program puts it by default: the saver's window inside the screen, the keys walk the pop-up
// from "Random" to its last saver, a screenshot of each page, the sheet inside the screen on
// each, and OK stores the last one.
class ConfigureProgramPages : public ConfigureProgramBase,
                              public ::testing::WithParamInterface<std::string> {
protected:
    ConfigureProgramPages()
        : ConfigureProgramBase(GetParam()) {}

    // A window's left, top, width and height on the root window.
    std::optional<std::array<int, 4>> onScreen(Display* d, Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, w, &a))
            return std::nullopt;
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(d, w, x.root(), 0, 0, &left, &top, &child);
        return std::array<int, 4>{left, top, a.width, a.height};
    }
    // The sheet's window: the top-level window that is not the saver's.
    std::optional<std::array<int, 4>> sheetOnScreen(Display* d, Window saver) {
        for (const Window w : x.topLevelWindows())
            if (w != saver)
                return onScreen(d, w);
        return std::nullopt;
    }
};

TEST_P(ConfigureProgramPages, EveryPageLiesOnTheScreenAndTheKeysWalkThemAll) {
    if (!x.display())
        GTEST_SKIP() << "cannot start Xvfb";
    Display* d = x.display();
    ASSERT_TRUE(start(false, {})) << output();
    const Window saver = x.topLevelWindows().front();
    const int width = DisplayWidth(d, DefaultScreen(d));
    const int height = DisplayHeight(d, DefaultScreen(d));
    {
        const auto window = onScreen(d, saver);
        ASSERT_TRUE(window);
        const auto [left, top, w, h] = *window;
        EXPECT_TRUE(left >= 0 && top >= 0 && left + w <= width && top + h <= height)
            << "the saver's window at " << left << "," << top << " " << w << "x" << h;
    }
    press(d, XK_Tab);       // the saver pop-up
    const int entries = 18; // Random and the seventeen savers
    for (int page = 0; page < entries; ++page) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        if (page > 0) {
            // Each key waits for the list it needs: the server hands a key to the window under
            // the pointer, and one pressed before a busy program has opened or closed the list
            // lands on the wrong window.
            press(d, XK_space);
            ASSERT_TRUE(waitFor([&] { return x.topLevelWindows().size() == 3; }))
                << "the list opens\n"
                << output();
            press(d, XK_Down);
            press(d, XK_Return);
            ASSERT_TRUE(waitFor([&] { return x.topLevelWindows().size() == 2; }))
                << "the list closes\n"
                << output();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        const auto sheet = sheetOnScreen(d, saver);
        ASSERT_TRUE(sheet) << output();
        const auto [left, top, w, h] = *sheet;
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + w, width);
        EXPECT_LE(top + h, height) << "the buttons at the bottom are on the screen";
        // The new page drawn: the sheet's corner below About is its light background, not the
        // black of a window not yet presented.
        EXPECT_TRUE(waitFor([&, left = left, top = top, h = h] {
            return x.pixelAt(left + 6, top + h - 6) != 0;
        })) << "the sheet is drawn";
        char name[64];
        std::snprintf(name, sizeof name, "configure-%s-page-%02d.png", GetParam().c_str(), page);
        saveScreen(d, name);
    }
    press(d, XK_Return); // OK
    ASSERT_TRUE(waitFor([&] {
        return output().find("The configure sheet ended with return code 1") != std::string::npos;
    })) << output();
    EXPECT_NE(output().find("Setting repertory 'DuckZoomer'"), std::string::npos)
        << "the last entry, reached by the keys\n"
        << output();
    for (const char* complaint : {"Unable to satisfy", "Unable to lay out"})
        EXPECT_EQ(output().find(complaint), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(Screens, ConfigureProgramPages,
                         ::testing::Values(std::string("1366x768"), std::string("1920x1080"),
                                           std::string("1024x600"), std::string("800x600")));

} // namespace
} // namespace floxwyn
