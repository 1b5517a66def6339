// What changes while the saver runs: the rotation timer on the virtual clock, re-installation
// after a settings change, and the keys "r", "s", "," and "p".

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/ScratchFolder.hpp"
#include "saver/brain/BrainTestSupport.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace floxwyn::testing {
namespace {

using plat::CGRect;

// Drives a brain that has already started and checks what time and key presses do to the canvases
// on show. Settings are stored first, because the brain starts from them; then the views are
// shown, and the test acts through advance(), a key or a settings change. Replacement is judged by
// comparing canvas references taken before and after, not codes, since a random draw may give the
// same code twice. The rotation follows the clock that advance() moves, while screenshot names
// follow plat::Date::now(), which can tick over in the middle of a test.
class SaversBrainActionsTest : public BrainTest {
protected:
    // The views lie side by side, with x at 0, 640 and 1280 for three of them. Their order
    // matters: index 0 is the view that gets the saver in onlyMain, and the one whose canvas
    // answers for "s" and "p".
    std::vector<ShownView> showViews(int count) {
        std::vector<ShownView> views;
        for (int i = 0; i < count; ++i)
            views.push_back(showNewView(CGRect(640.0 * i, 0, 640, 480)));
        return views;
    }

    // The result is a snapshot: later installations change the views, not this list. The "," test
    // also uses it to ask canvases already replaced whether they still run.
    static std::vector<CanvasViewRef> canvasesOf(const std::vector<ShownView>& views) {
        std::vector<CanvasViewRef> canvases;
        for (const auto& entry : views)
            canvases.push_back(entry.view->canvasView());
        return canvases;
    }

    // Whether every view shows a canvas other than the one it had.
    static bool allReplaced(const std::vector<ShownView>& views,
                            const std::vector<CanvasViewRef>& before) {
        // The two lists are matched by index, so before must come from the same views in the same
        // order. A view left without a canvas counts as not replaced, and one unchanged view is
        // enough for false.
        for (std::size_t i = 0; i < views.size(); ++i)
            if (!views[i].view->canvasView() || views[i].view->canvasView() == before[i])
                return false;
        return true;
    }

    std::vector<std::filesystem::path> desktopFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(desktopFolder()))
            files.push_back(entry.path().filename());
        // A directory iterator gives no fixed order, so the names are sorted before a test
        // compares them as a list.
        std::sort(files.begin(), files.end());
        return files;
    }
};

// Rotation.

TEST_F(SaversBrainActionsTest, RotationFiresAfterTheIntervalInstallsEverywhereAndReArms) {
    // 90 ticks at 60 to the second are 1.5 seconds, and the half is dropped: the timer is due
    // after 1 second.
    storeSettings("Random", allMonitorsDifferent, std::nullopt, 90);
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(3);
    const auto firstTimer = brain.changeEffectTimer();
    ASSERT_NE(firstTimer, nullptr);

    const auto before = canvasesOf(views);
    // The two steps stop at 0.999 and 1.001 seconds, just before and just after the timer is due,
    // so firing early and firing late both fail.
    advance(0.999);
    EXPECT_EQ(canvasesOf(views), before) << "90 ticks are one whole second";
    advance(0.002);
    EXPECT_TRUE(allReplaced(views, before));
    // One rotation is one publication for all displays, with the candidates listed once, although
    // each of the three displays then gets a line of its own.
    EXPECT_EQ(countLogged("publishAllNewCanvasViews: allMonitorsDifferent"), 1u);
    EXPECT_EQ(countLogged("Would choose random from: Alpha,Beta,Gamma,Speckle"), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(countLogged("display " + std::to_string(i) + " gets: \""), 1u) << i;
    // A rotation leaves a different timer object behind, which shows that it was armed anew and
    // not merely left in place.
    const auto secondTimer = brain.changeEffectTimer();
    ASSERT_NE(secondTimer, nullptr);
    EXPECT_NE(secondTimer, firstTimer);

    const auto afterFirst = canvasesOf(views);
    // The clock goes from 1.001 to 2.001 seconds, room for exactly one more firing. The total of
    // two publications would show a missed or a doubled one.
    advance(1.0);
    EXPECT_TRUE(allReplaced(views, afterFirst));
    EXPECT_EQ(countLogged("publishAllNewCanvasViews: "), 2u);
    // Installing is not enough: the canvases that a rotation puts in must also have been started.
    for (const auto& entry : views)
        EXPECT_TRUE(entry.view->canvasView()->isRunning());
}

TEST_F(SaversBrainActionsTest, RotationLeavesOutAStoredRandomCandidate) {
    // A damaged file: drawing "Random" would stop the program at every start.
    storeSettings("Random", allMonitorsDifferent, std::vector<std::string>{"Random"}, 60);
    startBrainWithTestSavers();
    const auto views = showViews(2);
    // 60 ticks are one second, so each pass of the loop carries one rotation. Five passes make it
    // unlikely that a wrong candidate is missed by luck.
    for (int rotation = 1; rotation <= 5; ++rotation) {
        const auto before = canvasesOf(views);
        advance(1.0);
        EXPECT_TRUE(allReplaced(views, before)) << rotation;
        for (const auto& entry : views)
            EXPECT_NE(entry.code(), "Random");
    }
    // With its one stored candidate left out, the draw falls back to every saver there is. The
    // list is logged for the five rotations and not for the two views shown at the start.
    EXPECT_EQ(countLogged("Would choose random from: Alpha,Beta,Gamma,Speckle"), 5u);
    // The warning comes once for each of the two views as it is shown and once for each of the
    // five rotations, seven in all.
    EXPECT_EQ(countLogged("Random candidates without a saver are left out: \"Random\""), 2u + 5u);
}

TEST_F(SaversBrainActionsTest, TheIntervalCountsWholeSecondsOfSixtyTicks) {
    // 36000 ticks: ten minutes; 119 ticks: one second, the remainder dropped.
    for (const auto& [ticks, seconds] : {std::pair{36000, 600.0}, std::pair{119, 1.0}}) {
        SCOPED_TRACE(ticks);
        // A brain is started for each pair of values, so the interval is read afresh from the
        // stored settings both times.
        storeSettings("Random", onlyMain, std::nullopt, ticks);
        auto& brain = startBrainWithTestSavers();
        const auto views = showViews(1);
        const auto before = canvasesOf(views);
        // The check closes in on the due time from both sides: 599.99 and 600.01 seconds for 36000
        // ticks, 0.99 and 1.01 for 119.
        advance(seconds - 0.01);
        EXPECT_EQ(canvasesOf(views), before);
        advance(0.02);
        EXPECT_TRUE(allReplaced(views, before));
        // Two brains are started in one test. The timer of this one is cancelled and its views are
        // dropped, so that it cannot rotate anything while the next pair is measured.
        brain.invalidateChangeEffectTimer();
        shown.clear();
    }
}

// One setting under which no rotation may be armed. An interval of nullopt stands for a setting
// that was not stored, which is a different case from a stored zero.
struct NoTimerCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const NoTimerCase& c, std::ostream* os) { *os << c.name; }
    const char* code;
    std::optional<std::int64_t> interval;
};

// Deriving from the actions fixture gives the parameterised test the same view helpers.
class SaversBrainNoTimerTest : public SaversBrainActionsTest,
                               public ::testing::WithParamInterface<NoTimerCase> {};

TEST_P(SaversBrainNoTimerTest, NoRotationWithoutRandomOrAPositiveInterval) {
    storeSettings(GetParam().code, onlyMain, std::nullopt, GetParam().interval);
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(2);
    EXPECT_EQ(brain.changeEffectTimer(), nullptr);
    const auto before = canvasesOf(views);
    // Four hours are far longer than any interval in the cases: even the 3600 ticks of the fixed
    // code would be only one minute.
    advance(4 * 3600.0);
    EXPECT_EQ(canvasesOf(views), before);
    EXPECT_FALSE(logged("publishAllNewCanvasViews"));
}

// 59 ticks come to zero whole seconds and so count as no interval. The fixed code has a good
// interval of 3600 ticks, so there the code alone keeps the timer away.
INSTANTIATE_TEST_SUITE_P(Cases, SaversBrainNoTimerTest,
                         ::testing::Values(NoTimerCase{"RandomIntervalZero", "Random", 0},
                                           NoTimerCase{"RandomNegative", "Random", -3600},
                                           NoTimerCase{"RandomBelowOneSecond", "Random", 59},
                                           NoTimerCase{"RandomNoInterval", "Random", std::nullopt},
                                           NoTimerCase{"FixedCode", "Alpha", 3600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaversBrainActionsTest, ASettingsChangeReinstallsEveryCanvasBeforeThePostReturns) {
    storeSettings("Alpha", allMonitorsDifferent);
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(3);
    const auto before = canvasesOf(views);
    // The clock is not moved between this call and the checks, so they hold only if the
    // notification is handled inside the call.
    brain.saverSettings->setAndNotify("Gamma");
    EXPECT_TRUE(allReplaced(views, before));
    for (const auto& entry : views)
        EXPECT_EQ(entry.code(), "Gamma");
    EXPECT_EQ(countLogged("settingsDidChange"), 1u);
    // "Alpha" was stored without an interval and "Gamma" is a fixed code, so there is nothing to
    // rotate and the change must not arm a timer.
    EXPECT_EQ(brain.changeEffectTimer(), nullptr);

    // Back to Random with an interval: the change arms the rotation.
    tz::tzSetInt(*defaults(), 120, "effectChangeInterval");
    // The interval is put into the stored defaults and into the settings object alike, so
    // whichever one the handling of the change reads, it finds 120 ticks, or two seconds.
    brain.saverSettings->effectChangeInterval = 120;
    brain.saverSettings->setAndNotify("Random");
    EXPECT_NE(brain.changeEffectTimer(), nullptr);
}

TEST_F(SaversBrainActionsTest, PublishingFollowsTheDisplayMode) {
    storeSettings("Random", onlyMain, std::vector<std::string>{"Beta", "Gamma"});
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(3);

    // Nothing is notified in this test. The settings object is changed directly and publication is
    // called by hand, so each result follows from the mode held at that moment.
    brain.publishAllNewCanvasViews();
    EXPECT_TRUE(views[0].code() == "Beta" || views[0].code() == "Gamma");
    // In onlyMain the other displays get the blank canvas and take no part in the draw.
    EXPECT_EQ(views[1].code(), "Blank");
    EXPECT_EQ(views[2].code(), "Blank");
    EXPECT_TRUE(logged("Would choose random from: Beta,Gamma"));

    brain.saverSettings->multipleDisplayMode = SaverSettings::MultipleDisplayMode::allMonitorsSame;
    // One round could agree by luck. With two candidates drawn evenly, both other displays would
    // match the first in one round out of four, and in all five in one out of 1024.
    for (int round = 0; round < 5; ++round) {
        brain.publishAllNewCanvasViews();
        EXPECT_EQ(views[1].code(), views[0].code());
        EXPECT_EQ(views[2].code(), views[0].code());
        // The published code is also remembered as the one for displays that join later, so it has
        // to move with every publication.
        EXPECT_EQ(brain.initialRepertoryCode_for_allMonitorsSame(), views[0].code());
    }

    brain.saverSettings->multipleDisplayMode =
        SaverSettings::MultipleDisplayMode::allMonitorsDifferent;
    std::set<std::string> seen;
    // Five rounds on three displays make 15 draws. Separate even draws from two candidates would
    // all come out alike about once in 16384 runs, so both codes are expected. The exact set also
    // rules out "Blank" and codes outside the candidates.
    for (int round = 0; round < 5; ++round) {
        brain.publishAllNewCanvasViews();
        for (const auto& entry : views)
            seen.insert(entry.code());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Beta", "Gamma"}));

    // A fixed code reaches every display in this mode.
    brain.saverSettings->repertoryCode = "Alpha";
    brain.publishAllNewCanvasViews();
    for (const auto& entry : views)
        EXPECT_EQ(entry.code(), "Alpha");
}

TEST_F(SaversBrainActionsTest, AViewWithoutAWindowGetsACanvasForScaleTwo) {
    storeSettings("Alpha", allMonitorsDifferent);
    auto& brain = startBrainWithTestSavers();
    auto windowless = makeView();
    // Making a view does not yet ask the saver for a canvas, so the single request found below
    // belongs to the publication.
    ASSERT_TRUE(savers[0]->requests.empty());
    brain.publishAllNewCanvasViews();
    ASSERT_EQ(savers[0]->requests.size(), 1u);
    // The view has no window to take a scale from, and the canvas is requested for a scale of 2.
    EXPECT_EQ(savers[0]->requests[0].scale, 2.0);
    EXPECT_EQ(windowless->canvasView()->saverCode, "Alpha");
}

// "r"

TEST_F(SaversBrainActionsTest, RReinstallsEveryCanvasAtMostOncePerTenthOfASecond) {
    storeSettings("Alpha", allMonitorsDifferent);
    startBrainWithTestSavers();
    const auto views = showViews(3);
    const auto before = canvasesOf(views);
    // The clock stands still between the three presses. The first resets every canvas, and the
    // other two, on different views, are turned away: the limit is shared by all views.
    for (int press = 0; press < 3; ++press)
        pressKey(*views[press].view, "r");
    EXPECT_TRUE(allReplaced(views, before));
    EXPECT_EQ(savers[0]->requests.size(), 6u) << "three at start, three for the one reset";
    EXPECT_EQ(countLogged("R key in progress"), 2u);

    // Only 0.05 of the 0.1 seconds have passed, so this press is turned away too.
    advance(0.05);
    pressKey(*views[0].view, "r");
    EXPECT_EQ(countLogged("R key in progress"), 3u);
    // Now 0.11 seconds have passed since the reset but only 0.06 since the last refused press.
    // That "r" works again shows that a refused press does not prolong the wait.
    advance(0.06);
    const auto afterFirst = canvasesOf(views);
    pressKey(*views[0].view, "r");
    EXPECT_TRUE(allReplaced(views, afterFirst));
    // Another three requests on top of the six: a press on one view resets all of them.
    EXPECT_EQ(savers[0]->requests.size(), 9u);
}

// "s"

TEST_F(SaversBrainActionsTest, SWritesANewDatedPngToTheDesktopAndPlaysGlass) {
    storeSettings("Alpha", allMonitorsDifferent);
    startBrainWithTestSavers();
    // A preview first: the screenshot comes from the first regular canvas.
    const auto preview = showNewView(CGRect(0, 0, 300, 200), true);
    const auto views = showViews(2);

    // A try whose two presses fall in different seconds is made again; what the tries before it
    // logged and asked for is not counted.
    std::string stamp;
    // The stamp is captured by reference, so the lambda looks for the file name of the current
    // attempt each time it is called.
    const auto savedLines = [&] {
        return countLogged("Screenshot saved to " +
                           (desktopFolder() / ("FloxwynScreenshot-" + stamp + ".png")).string());
    };
    std::size_t savedBefore = 0;
    int requestsBefore = 0;
    // Each attempt begins with an empty desktop folder and no recorded sounds, because a file left
    // from an earlier one would be counted with the results.
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (const auto& file : desktopFiles())
            std::filesystem::remove(desktopFolder() / file);
        sounds.clear();
        stamp = tz::qYyyyMmDdHhMmSs(plat::Date::now());
        // The stamp must be set before this count, since savedLines() searches for the name made
        // from it.
        savedBefore = savedLines();
        requestsBefore = views[0].canvas()->screenshotRequests;
        pressKey(*views[1].view, "s");
        pressKey(*views[1].view, "s");
        // The same stamp before and after means that both presses fell in that second, and so
        // competed for the same file name.
        if (tz::qYyyyMmDdHhMmSs(plat::Date::now()) == stamp)
            break;
    }
    // yyyy-MM-dd_HH-mm-ss
    const std::string shape = "dddd-dd-dd_dd-dd-dd";
    // The lengths are settled first, because the loop below indexes the stamp with positions taken
    // from the shape.
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    // A "d" in the shape calls for a digit, and every other position for something that is not
    // one.
    for (std::size_t i = 0; i < shape.size(); ++i)
        EXPECT_EQ(shape[i] == 'd', std::isdigit(static_cast<unsigned char>(stamp[i])) != 0)
            << stamp;
    const std::string stem = "FloxwynScreenshot-" + stamp;
    // The second press finds the name taken and adds "-2". That file comes first in the sorted
    // list because "-" sorts before ".".
    EXPECT_EQ(desktopFiles(), (std::vector<std::filesystem::path>{stem + "-2.png", stem + ".png"}));
    const std::string png = plat::testing::readWholeFile(desktopFolder() / (stem + ".png"));
    // These are the eight bytes that open every PNG file.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(plat::testing::readWholeFile(desktopFolder() / (stem + "-2.png")), png);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Glass", "Glass"}));
    // The searched text has ".png" directly after the stamp, so the line for the "-2" file does
    // not match and one line is left.
    EXPECT_EQ(savedLines() - savedBefore, 1u);
    EXPECT_EQ(preview.canvas()->screenshotRequests, 0);
    // Both images come from the first regular canvas, although the key was pressed in the second
    // view and the preview was shown earlier.
    EXPECT_EQ(views[0].canvas()->screenshotRequests - requestsBefore, 2);
    EXPECT_EQ(views[1].canvas()->screenshotRequests, 0);
    EXPECT_EQ(beeps, 0u);
}

TEST_F(SaversBrainActionsTest, SNeverReplacesAFileThatIsThere) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto views = showViews(1);
    // Files for this second and the next, so the name is taken whenever the key lands.
    const auto now = plat::Date::now();
    std::vector<std::string> stems;
    // The second may change between reading the clock and the key press, so three names in a row
    // are occupied.
    for (double offset : {0.0, 1.0, 2.0}) {
        stems.push_back("FloxwynScreenshot-" +
                        tz::qYyyyMmDdHhMmSs(plat::Date::fromTimeIntervalSince1970(
                            now.timeIntervalSince1970() + offset)));
        scratch.write(desktopFolder() / (stems.back() + ".png"), "mine");
    }
    pressKey(*views[0].view, "s");
    for (const auto& stem : stems)
        EXPECT_EQ(plat::testing::readWholeFile(desktopFolder() / (stem + ".png")), "mine");
    // Three files were planted and one was added, so the screenshot was written under a free name
    // and not given up.
    EXPECT_EQ(desktopFiles().size(), 4u);
    EXPECT_EQ(sounds, std::vector<std::string>{"Glass"});
}

TEST_F(SaversBrainActionsTest, SWithOnlyAPreviewCanvasBeeps) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto preview = showNewView(CGRect(0, 0, 300, 200), true);
    // A preview does not count as a source of screenshots. With no other canvas the key ends in a
    // beep, and no image is even requested.
    pressKey(*preview.view, "s");
    EXPECT_EQ(beeps, 1u);
    EXPECT_TRUE(desktopFiles().empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(preview.canvas()->screenshotRequests, 0);
}

TEST_F(SaversBrainActionsTest, SWithACanvasWithoutAnImageLogsAndBeeps) {
    storeSettings("Plain", onlyMain);
    startBrainWithTestSavers();
    // The saver is added after the start but before the first view is shown, which is when its
    // code is looked up.
    addSaver("Plain", false);
    const auto views = showViews(1);
    pressKey(*views[0].view, "s");
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(countLogged("Screenshots of this content not supported: "), 1u);
    EXPECT_TRUE(desktopFiles().empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SaversBrainActionsTest, SOnTheBlankCanvasDoesNothing) {
    storeSettings("Blank", onlyMain);
    startBrainWithTestSavers();
    const auto views = showViews(1);
    pressKey(*views[0].view, "s");
    // The blank canvas is passed over in silence, unlike a canvas that cannot give an image, which
    // beeps.
    EXPECT_EQ(beeps, 0u);
    EXPECT_TRUE(desktopFiles().empty());
    EXPECT_TRUE(sounds.empty());
}

// A new account has no desktop folder: it is made, private to the user, and the log names the
// file. A folder that cannot be made is named with the reason.
TEST_F(SaversBrainActionsTest, SMakesAMissingDesktopFolderOrNamesWhyItCannot) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto views = showViews(1);
    const auto home = homeFolder();
    struct Case {
        const char* what;
        // With nullopt the variable is unset, and the folder is looked for under the home folder.
        std::optional<std::string> desktopDir; // XDG_DESKTOP_DIR
        std::filesystem::path folder;          // where the screenshot goes
        // Every folder the key press has to create, parents included, since the permissions are
        // checked on each.
        std::vector<std::filesystem::path> made;
        bool blocked = false; // a file stands where a folder is needed
    };
    const std::filesystem::path fresh = scratch.path() / "fresh";
    const Case cases[] = {
        {"the desktop folder missing",
         desktopFolder().string(),
         desktopFolder(),
         {desktopFolder()}},
        {"the folder and its parent missing",
         (fresh / "user" / "Desktop").string(),
         fresh / "user" / "Desktop",
         {fresh, fresh / "user", fresh / "user" / "Desktop"}},
        {"no XDG_DESKTOP_DIR and no ~/Desktop", std::nullopt, home / "Desktop", {home / "Desktop"}},
        {"a file in the way",
         (scratch.path() / "file" / "Desktop").string(),
         scratch.path() / "file" / "Desktop",
         {},
         true},
    };
    // With this umask a folder made in the ordinary way would be open to others for reading, 0755.
    // Finding 0700 below therefore shows that the private mode was asked for. The umask belongs to
    // the whole process, so the old one is kept and put back after the loop.
    const mode_t umaskBefore = ::umask(022);
    for (const auto& c : cases) {
        // All places used by the cases are emptied for each one, because a folder made by an
        // earlier case would no longer be missing. Removing a path that is not there is no error.
        std::filesystem::remove_all(desktopFolder());
        std::filesystem::remove_all(fresh);
        std::filesystem::remove_all(home / "Desktop");
        std::filesystem::remove_all(scratch.path() / "file");
        if (c.blocked)
            scratch.write(scratch.path() / "file", "not a folder");
        // The variable holds for this pass of the loop and gets its earlier state back when the
        // object goes out of scope.
        plat::testing::ScopedEnvironment desktop("XDG_DESKTOP_DIR", c.desktopDir);
        beeps = 0;
        sounds.clear();
        // The brain and its view serve all the cases, so log, beeps and sounds start from nothing
        // each time.
        capture->clear();
        pressKey(*views[0].view, "s");
        if (c.blocked) {
            EXPECT_EQ(beeps, 1u) << c.what;
            EXPECT_TRUE(sounds.empty()) << c.what;
            EXPECT_EQ(countLogged("Error writing screenshot " + c.folder.string() +
                                  ": Couldn't create the folder"),
                      1u)
                << c.what;
            // This is the system's own reason: a parent in the path is a file, so nothing can be
            // created below it.
            EXPECT_EQ(countLogged("Not a directory"), 1u) << c.what;
            EXPECT_FALSE(logged("Screenshot saved to")) << c.what;
            continue;
        }
        EXPECT_EQ(beeps, 0u) << c.what;
        EXPECT_EQ(sounds, std::vector<std::string>{"Glass"}) << c.what;
        // The file name depends on the second of the key press, so it is found by listing the
        // folder. The count must be one before shots[0] is used.
        std::vector<std::filesystem::path> shots;
        for (const auto& entry : std::filesystem::directory_iterator(c.folder))
            shots.push_back(entry.path());
        ASSERT_EQ(shots.size(), 1u) << c.what;
        EXPECT_EQ(plat::testing::readWholeFile(shots[0]).substr(0, 8),
                  std::string("\x89PNG\r\n\x1a\n"))
            << c.what;
        EXPECT_EQ(countLogged("Screenshot saved to " + shots[0].string()), 1u) << c.what;
        // The mask keeps the nine permission bits and leaves out set-user-ID, set-group-ID and
        // sticky bits, which a folder may inherit.
        for (const auto& folder : c.made)
            EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all)
                << c.what << ": " << folder;
    }
    ::umask(umaskBefore);
}

// ","

struct AdvanceCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }
    const char* from;
    const char* to;
};

// Each case runs with a rotation interval stored, so that ending the rotation has something to
// end.
class SaversBrainAdvanceTest : public SaversBrainActionsTest,
                               public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(SaversBrainAdvanceTest, CommaStoresTheNextCodeAndEndsRotation) {
    storeSettings(GetParam().from, allMonitorsDifferent, std::nullopt, 3600);
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(2);
    const auto before = canvasesOf(views);
    pressKey(*views[0].view, ",");
    // The next code has to reach the settings object as well as the stored defaults, or it would
    // be lost at the next start.
    EXPECT_EQ(brain.saverSettings->repertoryCode, GetParam().to);
    EXPECT_EQ(tz::tzStringForKey(*defaults(), "repertoryCode"), GetParam().to);
    EXPECT_TRUE(logged("pauseAll"));
    EXPECT_TRUE(logged("timerREMOVE"));
    // The notification installed the new saver everywhere; a fixed code arms no timer.
    EXPECT_TRUE(allReplaced(views, before));
    for (const auto& entry : views) {
        EXPECT_EQ(entry.code(), GetParam().to);
        EXPECT_TRUE(entry.view->canvasView()->isRunning());
    }
    // The replaced canvases must have been stopped, or they would go on running unseen.
    for (const auto& canvas : before)
        EXPECT_FALSE(canvas->isRunning());
    EXPECT_EQ(brain.changeEffectTimer(), nullptr);
    const auto after = canvasesOf(views);
    // 3600 ticks are one minute, so a timer still armed would fire 180 times in these three hours.
    advance(3 * 3600.0);
    EXPECT_EQ(canvasesOf(views), after);
}

// The savers stand in the order Alpha, Beta, Gamma, Speckle. From the last the step wraps round to
// Alpha. "Random" and a code no saver has are treated like the first position, so both lead to
// Beta.
INSTANTIATE_TEST_SUITE_P(Codes, SaversBrainAdvanceTest,
                         ::testing::Values(AdvanceCase{"FromRandom", "Random", "Beta"},
                                           AdvanceCase{"FromFirst", "Alpha", "Beta"},
                                           AdvanceCase{"FromMiddle", "Beta", "Gamma"},
                                           AdvanceCase{"FromLastWraps", "Speckle", "Alpha"},
                                           AdvanceCase{"FromUnknown", "Removed", "Beta"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaversBrainActionsTest, CommaInAllMonitorsSameIsRememberedForALaterDisplay) {
    storeSettings("Alpha", allMonitorsSame);
    auto& brain = startBrainWithTestSavers();
    const auto views = showViews(2);
    pressKey(*views[0].view, ",");
    EXPECT_EQ(views[0].code(), "Beta");
    EXPECT_EQ(views[1].code(), "Beta");
    EXPECT_EQ(brain.initialRepertoryCode_for_allMonitorsSame(), "Beta");
    // A display that joins after the key press must match the others, so it gets Beta and not the
    // Alpha of the start.
    EXPECT_EQ(showNewView().code(), "Beta");
}

TEST_F(SaversBrainActionsTest, CommaWithNothingToAdvanceToLeavesTheCanvasesRunning) {
    storeSettings("Blank", onlyMain);
    auto& brain = startBrainWithoutSavers();
    const auto views = showViews(2);
    pressKey(*views[0].view, ",");
    // There is no other code to go to, so nothing is stored or notified. No reinstallation would
    // then restart the canvases, which is why they must be found running.
    EXPECT_EQ(brain.saverSettings->repertoryCode, "Blank");
    EXPECT_FALSE(logged("settingsDidChange"));
    for (const auto& entry : views)
        EXPECT_TRUE(entry.view->canvasView()->isRunning());
}

// "p"

TEST_F(SaversBrainActionsTest, PPausesAllRegularCanvasesWhenTheFirstRunsAndResumesThem) {
    storeSettings("Random", allMonitorsDifferent, std::vector<std::string>{"Alpha"}, 3600);
    auto& brain = startBrainWithTestSavers();
    const auto preview = showNewView(CGRect(0, 0, 300, 200), true);
    const auto views = showViews(2);
    ASSERT_NE(brain.changeEffectTimer(), nullptr);
    // One canvas paused by other means: the first decides.
    views[1].canvas()->pauseMe();

    // Toggling each canvas by itself would start the second one again. The state of the first is
    // applied to all, so both end up paused.
    pressKey(*views[1].view, "p");
    EXPECT_FALSE(views[0].canvas()->isRunning());
    EXPECT_FALSE(views[1].canvas()->isRunning());
    EXPECT_TRUE(preview.canvas()->isRunning()) << "the preview is left alone";
    EXPECT_EQ(brain.changeEffectTimer(), nullptr);
    EXPECT_EQ(countLogged("toggleRunningPKey() "), 1u);

    // Paused, nothing rotates.
    const auto paused = canvasesOf(views);
    // The interval is 3600 ticks, one minute, so two hours would have brought 120 rotations.
    advance(2 * 3600.0);
    EXPECT_EQ(canvasesOf(views), paused);

    pressKey(*views[0].view, "p");
    EXPECT_TRUE(views[0].canvas()->isRunning());
    EXPECT_TRUE(views[1].canvas()->isRunning());
    EXPECT_TRUE(preview.canvas()->isRunning());
    // Running now would not be enough, as the preview could have been paused and resumed; the
    // count shows that it was not touched.
    EXPECT_EQ(preview.canvas()->pauses, 0);
    ASSERT_NE(brain.changeEffectTimer(), nullptr);
    // Just over the one-minute interval, counted from the resuming key press.
    advance(60.5);
    EXPECT_TRUE(allReplaced(views, paused)) << "resuming re-armed the rotation";
}

TEST_F(SaversBrainActionsTest, PWithOnlyAPreviewDoesNothing) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto preview = showNewView(CGRect(0, 0, 300, 200), true);
    pressKey(*preview.view, "p");
    EXPECT_TRUE(preview.canvas()->isRunning());
    // Without a regular canvas the key stops before the toggle is logged.
    EXPECT_FALSE(logged("toggleRunningPKey()"));
}

} // namespace
} // namespace floxwyn::testing
