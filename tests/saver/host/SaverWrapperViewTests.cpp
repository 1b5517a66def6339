// The screen-saver view: the saver it chooses for its display in each display mode, the canvas
// it installs (preview or regular, the install guard, the toggles a replacement keeps), start
// and stop, and where its keys go.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "saver/brain/BrainTestSupport.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/savers/SaverTestSupport.hpp"
#include "saver/savers/speckle/SpeckleCanvasView.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace floxwyn::testing {
namespace {

using plat::CGRect;

// Base of the suites below. BrainTest supplies the settings, the brain and the log queries; the
// tests store settings first, then start the brain, then show views, because a view picks its
// saver when it enters its window.
class SaverWrapperViewTest : public BrainTest {
protected:
    // Shows three displays side by side, at x = 0, 640 and 1280. The result is in the order of
    // showing, so views[0] is the one that counts as the first display.
    std::vector<ShownView> showThree() {
        std::vector<ShownView> views;
        for (int i = 0; i < 3; ++i)
            views.push_back(showNewView(CGRect(640.0 * i, 0, 640, 480)));
        return views;
    }
};

// The draw is random, so the test accepts either stored candidate for the first view and checks
// the log for the list that was drawn from.
TEST_F(SaverWrapperViewTest, OnlyMainGivesTheFirstViewADrawnSaverAndTheOthersBlank) {
    storeSettings("Random", onlyMain, std::vector<std::string>{"Beta", "Gamma"});
    startBrainWithTestSavers();
    const auto views = showThree();
    EXPECT_TRUE(views[0].code() == "Beta" || views[0].code() == "Gamma") << views[0].code();
    EXPECT_EQ(views[1].code(), "Blank");
    EXPECT_EQ(views[2].code(), "Blank");
    // One line for three views: the two that get Blank do not draw at all.
    EXPECT_EQ(countLogged("Choosing random from: Beta,Gamma"), 1u);
    // Every view got its canvas, resumed.
    for (const auto& shownView : views) {
        // A null canvas ends the test here, before the next line would dereference it.
        ASSERT_NE(shownView.view->canvasView(), nullptr);
        EXPECT_TRUE(shownView.view->canvasView()->isRunning());
        // A single subview means the canvas was installed once and nothing was left beside it.
        EXPECT_EQ(shownView.view->subviews().size(), 1u);
    }
}

TEST_F(SaverWrapperViewTest, OnlyMainWithAFixedCodeAndAViewOutsideTheListCountsAsFirst) {
    storeSettings("Gamma", onlyMain);
    startBrainWithTestSavers();
    const auto views = showThree();
    EXPECT_EQ(views[0].code(), "Gamma");
    EXPECT_EQ(views[1].code(), "Blank");
    EXPECT_EQ(views[2].code(), "Blank");
    // A fixed code is used directly, so not even a draw from a single candidate takes place.
    EXPECT_FALSE(logged("Choosing random from"));

    // A view the brain does not know (made without registration) counts as the first display.
    auto stranger = std::make_shared<FloxwynPrincipalClassNimb>(CGRect(0, 0, 640, 480), false);
    // This is the fourth view on show, yet it gets the chosen saver and not Blank like the second
    // and third: being unknown to the brain outweighs the order of showing.
    const auto entry = show(stranger);
    EXPECT_EQ(entry.code(), "Gamma");
}

TEST_F(SaverWrapperViewTest, AllMonitorsSameShowsOneDrawnSaverAlsoOnALaterDisplay) {
    storeSettings("Random", allMonitorsSame);
    auto& brain = startBrainWithTestSavers();
    const auto views = showThree();
    const std::string first = views[0].code();
    // The drawn code must be a registered one; the fallback for unknown codes plays no part in
    // this test.
    EXPECT_NE(brain.repertory->operator[](first), nullptr);
    EXPECT_NE(first, "Blank");
    EXPECT_EQ(views[1].code(), first);
    EXPECT_EQ(views[2].code(), first);
    // The code is drawn once, for the first view.
    EXPECT_EQ(countLogged("Choosing random from: Alpha,Beta,Gamma,Speckle"), 1u);
    // The brain remembers the shared code, and a view that joins later takes it from there instead
    // of drawing its own.
    EXPECT_EQ(brain.initialRepertoryCode_for_allMonitorsSame(), first);

    // A rotation publishes a new shared code, which a display that joins later also shows.
    for (int attempt = 0; attempt < 20 && views[0].code() == first; ++attempt)
        brain.publishAllNewCanvasViews();
    const std::string rotated = views[0].code();
    // The loop above stops at the first change or after 20 attempts. Without a changed code the
    // comparisons below would pass without showing that a rotation reaches the other views, so the
    // test ends here in that case.
    ASSERT_NE(rotated, first);
    EXPECT_EQ(views[1].code(), rotated);
    EXPECT_EQ(views[2].code(), rotated);
    const auto later = showNewView();
    EXPECT_EQ(later.code(), rotated);
    // The shorter text matches a draw line with whatever list, so this also shows that neither the
    // rotations nor the later display wrote another one.
    EXPECT_EQ(countLogged("Choosing random from"), 1u);
}

TEST_F(SaverWrapperViewTest, AllMonitorsDifferentDrawsForEveryView) {
    storeSettings("Random", allMonitorsDifferent, std::vector<std::string>{"Alpha", "Beta"});
    auto& brain = startBrainWithTestSavers();
    std::set<std::string> codes;
    for (int i = 0; i < 8; ++i)
        codes.insert(showNewView().code());
    EXPECT_EQ(codes, (std::set<std::string>{"Alpha", "Beta"}));
    // Eight views give eight draw lines, one for each, where the shared mode above writes one for
    // three views.
    EXPECT_EQ(countLogged("Choosing random from: Alpha,Beta"), 8u);
    // The remembered code is the last draw.
    EXPECT_EQ(brain.initialRepertoryCode_for_allMonitorsSame(), shown.back().code());
}

// A preview beside the displays (the host's --preview) is the first display of its own: it
// shows the saver in every mode, and the displays are counted without it, when the views enter
// their windows and when the brain gives every view a new saver.
struct PreviewCase {
    // Doubles as the suffix of the test's name, see the instantiation below.
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }
    // The stored display mode; the test switches on it to decide what the second display must
    // show.
    std::int64_t mode;
};

// Adding the parameter interface to the fixture runs the body once per case, each time with a
// newly built fixture and so with its own settings and log.
class SaverWrapperViewPreviewTest : public SaverWrapperViewTest,
                                    public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(SaverWrapperViewPreviewTest, APreviewShowsTheSaverAndIsNoDisplay) {
    storeSettings("Random", GetParam().mode, std::vector<std::string>{"Beta", "Gamma"});
    auto& brain = startBrainWithTestSavers();
    // The preview between the two displays in the brain's list.
    const auto first = showNewView(CGRect(0, 0, 640, 480));
    // Placed between the displays so that a wrong count would show: if the preview were counted,
    // the second display would have index 2 instead of 1.
    const auto preview = showNewView(CGRect(0, 0, 320, 200), true);
    const auto second = showNewView(CGRect(640, 0, 640, 480));
    const auto drawn = [](const ShownView& v) { return v.code() == "Beta" || v.code() == "Gamma"; };
    // Round 0 looks at the savers chosen on entering the windows, rounds 1 to 5 at those published
    // at the end of the round before. The sixth publication is checked only through the log counts
    // after the loop.
    for (int round = 0; round < 6; ++round) {
        // Adds the stage to a failure message, since the same checks run for both ways of getting
        // a saver.
        SCOPED_TRACE(round == 0 ? "entering the windows" : "published");
        EXPECT_TRUE(drawn(first)) << first.code();
        EXPECT_TRUE(drawn(preview)) << preview.code();
        switch (GetParam().mode) {
        case onlyMain:
            // Only the real second display goes blank; the preview, shown before it, has already
            // been checked to have a drawn saver.
            EXPECT_EQ(second.code(), "Blank");
            break;
        case allMonitorsSame:
            // In this mode the preview shares the one code too, so all three views must agree.
            EXPECT_EQ(preview.code(), first.code());
            EXPECT_EQ(second.code(), first.code());
            break;
        default:
            // Each view draws for itself here, so equal and different codes are both right and
            // only membership can be checked.
            EXPECT_TRUE(drawn(second)) << second.code();
        }
        brain.publishAllNewCanvasViews();
    }
    EXPECT_EQ(brain.displayIndexOf(*first.view), 0u);
    // The preview reports 0, the same index as the first display: it stands as a first display of
    // its own and does not shift the numbers of the others.
    EXPECT_EQ(brain.displayIndexOf(*preview.view), 0u);
    EXPECT_EQ(brain.displayIndexOf(*second.view), 1u);
    // Six rounds publish once each, which gives six lines for the second display and six for the
    // preview; entering the windows adds none.
    EXPECT_EQ(countLogged("display 1 gets: "), 6u);
    EXPECT_EQ(countLogged("preview gets: "), 6u);
}

// The last argument builds the test's name from the case. Googletest accepts only letters, digits
// and underscores there, and the names must differ within the suite.
INSTANTIATE_TEST_SUITE_P(Modes, SaverWrapperViewPreviewTest,
                         ::testing::Values(PreviewCase{"OnlyMain", onlyMain},
                                           PreviewCase{"AllMonitorsSame", allMonitorsSame},
                                           PreviewCase{"AllMonitorsDifferent",
                                                       allMonitorsDifferent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverWrapperViewTest, EmptyStoredCandidatesFallBackToTheAdvancingList) {
    // An empty list is stored here, which is not the same as storing no list; both the draw and
    // its log line must treat it as no restriction.
    storeSettings("Random", allMonitorsDifferent, std::vector<std::string>{});
    startBrainWithTestSavers();
    const auto view = showNewView();
    // The list replacing the empty one holds the four test savers without Blank and Random, as
    // neither belongs to the advancing list.
    EXPECT_EQ(countLogged("Choosing random from: Alpha,Beta,Gamma,Speckle"), 1u);
    EXPECT_TRUE(view.code() == "Alpha" || view.code() == "Beta" || view.code() == "Gamma" ||
                view.code() == "Speckle")
        << view.code();
}

struct UnknownCodeCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const UnknownCodeCase& c, std::ostream* os) { *os << c.name; }
    const char* repertoryCode;
    // The optional keeps "no list stored" apart from "an empty list stored".
    std::optional<std::vector<std::string>> candidates;
};

class SaverWrapperViewUnknownCodeTest : public SaverWrapperViewTest,
                                        public ::testing::WithParamInterface<UnknownCodeCase> {};

TEST_P(SaverWrapperViewUnknownCodeTest, ACodeWithoutDescriptionShowsTheFallbackWithOneError) {
    storeSettings(GetParam().repertoryCode, onlyMain, GetParam().candidates);
    startBrainWithTestSavers();
    const auto view = showNewView();
    EXPECT_EQ(view.code(), "Speckle");
    // Two counts work together: this one fixes the full text for the removed code, the shorter one
    // after it makes sure no second error of this kind was written about some other code.
    EXPECT_EQ(countLogged("Cannot get screen saver description for \"Removed\". Using Fallback "
                          "\"Speckle\"."),
              1u);
    EXPECT_EQ(countLogged("Cannot get screen saver description"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Codes, SaverWrapperViewUnknownCodeTest,
                         ::testing::Values(UnknownCodeCase{"Stored", "Removed", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CandidateCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }
    // Goes into the settings as it is, including codes that no registered saver has.
    std::vector<std::string> stored;
    // Comma-joined, as in the log line. The test also splits it to get the codes the view may
    // show, so both checks rest on one value.
    const char* drawnFrom;
    // Each code in quotes, in the order in which the codes were stored.
    const char* leftOut;
};

class SaverWrapperViewCandidateTest : public SaverWrapperViewTest,
                                      public ::testing::WithParamInterface<CandidateCase> {};

// Candidates are filtered before the draw, so a code without a saver is never drawn and the
// fallback for unknown codes is not needed.
TEST_P(SaverWrapperViewCandidateTest, StoredCandidatesWithoutASaverAreLeftOutWithOneError) {
    storeSettings("Random", onlyMain, GetParam().stored);
    startBrainWithTestSavers();
    const auto view = showNewView();
    EXPECT_EQ(countLogged(std::string("Choosing random from: ") + GetParam().drawnFrom), 1u);
    EXPECT_EQ(countLogged(std::string("Random candidates without a saver are left out: ") +
                          GetParam().leftOut),
              1u);
    // Several codes may be left out, but they share one line: three of them in the last case still
    // count as one.
    EXPECT_EQ(countLogged("left out"), 1u);
    EXPECT_FALSE(logged("Cannot get screen saver description"));
    const auto drawnFrom = tz::splitByC(GetParam().drawnFrom);
    EXPECT_NE(std::find(drawnFrom.begin(), drawnFrom.end(), view.code()), drawnFrom.end())
        << view.code();
}

// In the first case nothing remains after filtering, so the advancing list takes over. In the
// second, Blank remains and is used although the advancing list lacks it: the fallback depends on
// an empty remainder only. In the third, four stored codes shrink to Beta, which makes the shown
// saver certain.
INSTANTIATE_TEST_SUITE_P(
    Lists, SaverWrapperViewCandidateTest,
    ::testing::Values(
        CandidateCase{"OnlyRandom", {"Random"}, "Alpha,Beta,Gamma,Speckle", "\"Random\""},
        CandidateCase{"RandomAndBlank", {"Random", "Blank"}, "Blank", "\"Random\""},
        CandidateCase{"RemovedCodes",
                      {"Removed", "Beta", "Random", "Gone"},
                      "Beta",
                      "\"Removed\",\"Random\",\"Gone\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored value can be of any length, so what is quoted from it in the log has to be bounded.
// Both places that quote one are exercised, an unknown chosen code and a left-out candidate.
TEST_F(SaverWrapperViewTest, StoredValuesAreLoggedCut) {
    const std::string huge(5'000'000, 'x');
    storeSettings(huge, onlyMain);
    startBrainWithTestSavers();
    EXPECT_EQ(showNewView().code(), "Speckle");
    // A second start within the same test, with the long text now among the candidates. The scan
    // below covers the lines of both starts.
    storeSettings("Random", onlyMain, std::vector<std::string>{huge, "Random", "Beta"});
    startBrainWithTestSavers();
    EXPECT_EQ(showNewView().code(), "Beta");

    std::size_t cut = 0;
    for (const auto& line : loggedLines()) {
        // The failure output is cut to 200 characters too, or a failing check would print the five
        // million.
        EXPECT_LT(line.size(), 1000u) << line.substr(0, 200);
        // Looks for the tail of a cut value: the last x characters, the UTF-8 bytes of the
        // ellipsis, then the closing quote. The quote shows that the cut happens to the value and
        // not to the finished line.
        cut += line.find("xxx\xE2\x80\xA6\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(cut, 2u) << "the unknown stored code and the left-out candidate";
}

TEST_F(SaverWrapperViewTest, RandomWithNoSaverToDrawShowsBlank) {
    // Fresh settings: the default choice is Random, and only Blank and Random are registered.
    startBrainWithoutSavers();
    const auto view = showNewView();
    EXPECT_EQ(view.code(), "Blank");
    EXPECT_EQ(countLogged("No saver to choose from; showing \"Blank\""), 1u);
    // Blank is chosen here as the result of an empty draw, not as a replacement for an unknown
    // code, so the error for a missing description must not appear.
    EXPECT_FALSE(logged("Cannot get screen saver description"));
}

// Two steps of falling back: "Removed" has no description, and neither has the fallback "Speckle"
// because no savers are registered, so Blank is what remains.
TEST_F(SaverWrapperViewTest, WithoutTheFallbackSaverTheBlankSaverStandsIn) {
    storeSettings("Removed", onlyMain);
    startBrainWithoutSavers();
    const auto view = showNewView();
    EXPECT_EQ(view.code(), "Blank");
    // The message names the fallback that was tried, not the saver that ends up on the screen.
    EXPECT_TRUE(logged("Using Fallback \"Speckle\"."));
}

TEST_F(SaverWrapperViewTest, ACodeWithoutDescriptionInstallsTheRealSpeckle) {
    // The real shader library, so that the real saver's pipelines build.
    scratch.write("Floxwyn_Nimb.saver/Contents/Resources/default.metallib",
                  fileContents(std::filesystem::path(FLOXWYN_NIMB_BUNDLE) /
                               "Contents/Resources/default.metallib"));
    storeSettings("Removed", onlyMain);
    // Starts the brain without the test savers, after the library is in place, so the lookup runs
    // against the program's own registration.
    startBrain();
    const auto view = showNewView();
    EXPECT_EQ(view.code(), "Speckle");
    // The code alone would not tell a test saver from the real one; only the type of the canvas
    // does.
    EXPECT_NE(std::dynamic_pointer_cast<SpeckleCanvasView>(view.view->canvasView()), nullptr);
    EXPECT_EQ(countLogged("Cannot get screen saver description for \"Removed\". Using Fallback "
                          "\"Speckle\"."),
              1u);
    // The first fallback was found, so the second step to Blank must not be reported.
    EXPECT_FALSE(logged("Using \"Blank\""));
}

// A window that is resized (a user dragging the edge of --window, a daemon's window) takes the
// canvas along: its GPU view's drawable gets the new size and the canvas learns it, here the
// speckle's easel, made again at that size.
TEST_F(SaverWrapperViewTest, AResizedWindowsCanvasAndDrawableFollowItsSize) {
    scratch.write("Floxwyn_Nimb.saver/Contents/Resources/default.metallib",
                  fileContents(std::filesystem::path(FLOXWYN_NIMB_BUNDLE) /
                               "Contents/Resources/default.metallib"));
    storeSettings("Speckle", onlyMain);
    startBrain();
    const auto shownView = showNewView(CGRect(0, 0, 640, 480));
    // The scale changes after the canvas was installed, so the checks below also need the canvas
    // to use the current scale and not the one it started with.
    shownView.window->setBackingScaleFactor(2.0);
    auto canvas = std::dynamic_pointer_cast<SpeckleCanvasView>(shownView.view->canvasView());
    ASSERT_NE(canvas, nullptr);
    // There must be an easel before the first resize; otherwise the sizes below could come from a
    // first creation and not from making it again.
    ASSERT_NE(canvas->theEaselCanvasTexture(), nullptr);

    // Grows from 640 by 480 first and then shrinks, so a texture that is only ever enlarged would
    // fail in the second round.
    for (const auto size : {plat::CGSize(800, 500), plat::CGSize(320, 200)}) {
        shownView.window->setFrame(CGRect(shownView.window->frame().origin, size));
        // The origin stays zero because the canvas fills its view, whatever position the window
        // has on the screen.
        EXPECT_EQ(canvas->frame(), CGRect(plat::CGPoint::zero, size));
        EXPECT_EQ(canvas->mtkView->frame().size, size);
        // Frames are in points and drawables in pixels: at scale 2, 800 by 500 points need 1600 by
        // 1000 pixels.
        EXPECT_EQ(canvas->mtkView->drawableSize(), plat::CGSize(size.width * 2, size.height * 2));
        // Fetched again in each round, since a resize makes a new texture and an earlier one would
        // keep the old size.
        const auto& easel = canvas->theEaselCanvasTexture();
        EXPECT_EQ(easel->width(), static_cast<std::size_t>(size.width * 2));
        EXPECT_EQ(easel->height(), static_cast<std::size_t>(size.height * 2));
    }
}

struct ThresholdCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }
    // In points; the height is 200 in every case, so the width alone decides.
    double width;
    CanvasViewType expected;
};

class SaverWrapperViewThresholdTest : public SaverWrapperViewTest,
                                      public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(SaverWrapperViewThresholdTest, NarrowerThan350IsThePreviewCanvas) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto view = showNewView(CGRect(0, 0, GetParam().width, 200));
    // The view's own flag and the type given to the factory must agree, which is why both are
    // compared with the same expected value.
    EXPECT_EQ(view.view->isSmallWindow(),
              GetParam().expected == CanvasViewType::screenSaverPreview);
    ASSERT_NE(view.canvas(), nullptr);
    EXPECT_EQ(view.canvas()->canvasViewType, GetParam().expected);
    // Exactly one request: the type is settled before the canvas is built, not corrected by
    // building a second one.
    ASSERT_EQ(savers[0]->requests.size(), 1u);
    EXPECT_EQ(savers[0]->requests[0].canvasViewType, GetParam().expected);
    // The width arrives unrounded, so 349.5 must still be 349.5 in the request.
    EXPECT_EQ(savers[0]->requests[0].size, plat::CGSize(GetParam().width, 200));
    EXPECT_TRUE(
        logged(std::string("smallWindowRecognized=") +
               (GetParam().expected == CanvasViewType::screenSaverPreview ? "true" : "false")));
}

// The limit itself belongs to the regular canvas. 349.5 is there because rounding it to a whole
// number would give 350 and turn the preview into a regular canvas.
INSTANTIATE_TEST_SUITE_P(
    Widths, SaverWrapperViewThresholdTest,
    ::testing::Values(ThresholdCase{"Narrow349_5", 349.5, CanvasViewType::screenSaverPreview},
                      ThresholdCase{"Exactly350", 350, CanvasViewType::screenSaverRegular},
                      ThresholdCase{"Wide640", 640, CanvasViewType::screenSaverRegular}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverWrapperViewTest, TheFactoryGetsTheWindowScaleAndTheRandomFlag) {
    storeSettings("Random", onlyMain, std::vector<std::string>{"Alpha"});
    startBrainWithTestSavers();
    auto view = makeView();
    auto window = std::make_shared<plat::NSWindow>(CGRect(0, 0, 640, 480));
    // Has to come before setContentView: entering the window builds the canvas, and the factory
    // takes the window's scale at that moment.
    window->setBackingScaleFactor(3.0);
    window->setContentView(view);
    ASSERT_EQ(savers[0]->requests.size(), 1u);
    EXPECT_EQ(savers[0]->requests[0].scale, 3.0);
    // The flag tells that the saver was reached through Random. It is true even though the single
    // candidate leaves nothing to chance.
    EXPECT_EQ(savers[0]->randomSettingsFlags, std::vector<bool>{true});
    // With nothing stored for it, the update check is on.
    EXPECT_TRUE(view->canvasView()->flag_isUpdateCheckEnabled());
    // Takes the view out of its window again before both local objects are destroyed.
    window->setContentView(nullptr);
}

TEST_F(SaverWrapperViewTest, AFixedCodeAndAStoredUpdateSwitchReachTheCanvas) {
    storeSettings("Alpha", onlyMain);
    tz::tzSetBool(*defaults(), false, "updateCheck");
    // Stored before the brain starts, so that the setting is in place when the canvas is built.
    defaults()->synchronize();
    startBrainWithTestSavers();
    const auto view = showNewView();
    // The same saver as in the test before, but chosen by its own code, so the flag is false.
    EXPECT_EQ(savers[0]->randomSettingsFlags, std::vector<bool>{false});
    EXPECT_FALSE(view.canvas()->flag_isUpdateCheckEnabled());
}

TEST_F(SaverWrapperViewTest, ASecondInstallWhileOneRunsIsDroppedAndTheFirstCanvasStays) {
    storeSettings("Nested", onlyMain);
    startBrainWithTestSavers();
    // The stored code gets its saver only here, after the brain has started but before the view
    // enters a window and looks it up.
    auto nested = addSaver("Nested");
    auto view = makeView();
    int nestedRequests = 0;
    // Runs inside the factory, while the outer install is still under way. The request made from
    // it therefore meets the guard as a real nested call would.
    nested->duringFactory = [&] {
        ++nestedRequests;
        view->semaphored_setupNextCanvasView(1.0, "Alpha");
    };
    const auto entry = show(view);
    // One run means that the dropped request did not start the factory again; without the guard
    // the two installs would overlap.
    EXPECT_EQ(nestedRequests, 1);
    EXPECT_EQ(entry.code(), "Nested");
    EXPECT_TRUE(savers[0]->requests.empty()) << "Alpha was built";
    EXPECT_EQ(countLogged("installCanvasView in progress -> not triggering again"), 1u);
    // The search for the tag at position 0 makes this a check of the start of the line: "sema" and
    // eleven spaces, 15 characters together.
    bool semaTagged = false;
    for (const auto& line : loggedLines())
        if (line.rfind("sema           ", 0) == 0 &&
            line.find("installCanvasView in progress") != std::string::npos)
            semaTagged = true;
    EXPECT_TRUE(semaTagged) << "the trace starts with its tag padded to 15 characters";
    EXPECT_TRUE(entry.canvas()->isRunning());

    // The guard is free again afterwards.
    nested->duringFactory = nullptr;
    // A guard left held after the nested attempt would drop this request and leave "Nested" on
    // show.
    view->semaphored_setupNextCanvasView(1.0, "Alpha");
    EXPECT_EQ(entry.code(), "Alpha");
}

TEST_F(SaverWrapperViewTest, EveryInstallEndsResumedAndAReplacementKeepsTheInfoToggles) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    const auto first = entry.canvas();
    ASSERT_NE(first, nullptr);
    // A view's first canvas keeps the canvas defaults.
    EXPECT_FALSE(first->flag_drawRenderingData());
    EXPECT_FALSE(first->flag_drawVersionInfo());
    // Only one of the two toggles is changed, so the replacement can be seen to take over each
    // value separately: true for this one, false for the other.
    first->setFlag_drawRenderingData(true);

    // Stopped before the replacement, so a running second canvas can only have been resumed by the
    // install itself.
    entry.view->stopAnimation();
    EXPECT_FALSE(first->isRunning());
    entry.view->semaphored_setupNextCanvasView(1.0, "Beta");
    const auto second = entry.canvas();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->saverCode, "Beta");
    EXPECT_TRUE(second->isRunning()) << "resumed although the host stopped the saver";
    EXPECT_TRUE(second->flag_drawRenderingData());
    EXPECT_FALSE(second->flag_drawVersionInfo());
    // The old canvas has to leave the view, or both would be drawn on top of each other; the count
    // of subviews confirms it from the other side.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(entry.view->subviews().size(), 1u);
    EXPECT_TRUE(logged("Next up saver \"Beta\""));

    // Stop and start must act on the canvas now installed, not on the one the view began with.
    entry.view->stopAnimation();
    EXPECT_FALSE(second->isRunning());
    entry.view->startAnimation();
    EXPECT_TRUE(second->isRunning());
}

TEST_F(SaverWrapperViewTest, LeavingTheWindowRemovesTheCanvasFromTheViewButKeepsIt) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    const auto canvas = entry.view->canvasView();
    // Taking the content view away moves the view to no window, the same notification path as
    // entering one but with nothing to install for.
    entry.window->setContentView(nullptr);
    EXPECT_EQ(entry.view->canvasView(), canvas);
    EXPECT_TRUE(entry.view->subviews().empty());
    // Still the one request from entering the window: leaving does not build a canvas.
    EXPECT_EQ(savers[0]->requests.size(), 1u);
}

TEST_F(SaverWrapperViewTest, ConstructionTracesAndSwitchesTheHostFrameTimerOff) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    // The view never enters a window here, so what is logged and set must come from its
    // construction. A width of 300 is below 350 and counts as a small window.
    const auto view = makeView(CGRect(0, 0, 300, 200), true);
    EXPECT_TRUE(logged("preview=true, smallWindowRecognized=true"));
    // The largest finite double: with such an interval the host's timer has practically no next
    // frame to ask for.
    EXPECT_EQ(view->animationTimeInterval(), 1.7976931348623157e308);
    EXPECT_FALSE(view->performGammaFade());
    EXPECT_TRUE(view->hasConfigureSheet());
    EXPECT_FALSE(view->flag_sslog_enabled());
    // The window trace is written only when the verbose switch is on, which it is not by default.
    EXPECT_FALSE(logged("viewWillMoveTW"));
}

TEST_F(SaverWrapperViewTest, TheVerboseSwitchWritesTheWindowMoveTrace) {
    storeSettings("Alpha", onlyMain);
    tz::tzSetBool(*defaults(), true, "floxwynenv_verbose");
    defaults()->synchronize();
    startBrainWithTestSavers();
    const auto entry = showNewView();
    EXPECT_TRUE(entry.view->flag_sslog_enabled());
    // Before and after the host's own handling.
    EXPECT_EQ(countLogged("viewWillMoveTW"), 2u);
    // Both lines name nil as the old window, which fits a view that enters its first window.
    EXPECT_EQ(countLogged("window nil -> "), 2u);
}

// Keys.

TEST_F(SaverWrapperViewTest, ACanvasKeyReachesTheCanvasOfEveryView) {
    storeSettings("Alpha", allMonitorsDifferent);
    startBrainWithTestSavers();
    const auto views = showThree();
    // Pressed on the middle view, so passing the key on must work towards earlier and later views
    // alike.
    pressKey(*views[1].view, "d");
    for (const auto& entry : views) {
        ASSERT_NE(entry.canvas(), nullptr);
        // Exactly one key in each list: the view that received the event must not handle it a
        // second time when the key goes round to all.
        EXPECT_EQ(entry.canvas()->keys, std::vector<CanvasKey>{CanvasKey::key_d});
        EXPECT_TRUE(entry.canvas()->flag_drawRenderingData());
    }
    EXPECT_EQ(beeps, 0u);
    // "R" is a canvas key, not the reset.
    pressKey(*views[0].view, "R");
    EXPECT_EQ(views[2].canvas()->keys.back(), CanvasKey::key_R);
    // Three requests from the three installs and none since, so the key went to the canvases
    // without building new ones.
    EXPECT_EQ(savers[0]->requests.size(), 3u);
}

// The beep depends on the canvas of the view that was pressed; whether other views can use the key
// does not silence it.
TEST_F(SaverWrapperViewTest, ACanvasKeyNobodyUsesOrWithoutACanvasBeepsAndStillReachesTheOthers) {
    storeSettings("Alpha", allMonitorsDifferent);
    startBrainWithTestSavers();
    const auto first = showNewView();
    const auto second = showNewView();
    // The base canvas does not use "1".
    pressKey(*first.view, "1");
    EXPECT_EQ(beeps, 1u);
    // The key is passed on although the first canvas had no use for it.
    EXPECT_EQ(second.canvas()->keys, std::vector<CanvasKey>{CanvasKey::key_1});

    // Created but not put into a window, so it has no canvas of its own to give the key to.
    const auto windowless = makeView();
    pressKey(*windowless, "i");
    // The counter runs on through the test: one beep from "1" and one from this key.
    EXPECT_EQ(beeps, 2u);
    EXPECT_TRUE(first.canvas()->flag_drawVersionInfo());
    EXPECT_TRUE(second.canvas()->flag_drawVersionInfo());
}

TEST_F(SaverWrapperViewTest, NoKeyUpEndsTheHostOnlyTheKeyDownOfAKeyNobodyUses) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    int stops = 0;
    entry.view->setStopRequestHandler([&] { ++stops; });
    // The list includes "x", whose key-down does end the host further down, so the difference lies
    // in the kind of event and not in the key.
    for (const char* used : {"p", "p", ",", "r", "s", "d", "i", "x", "y"})
        releaseKey(*entry.view, std::string(used));
    // A key-up may carry no characters at all and has to be harmless too.
    releaseKey(*entry.view, std::nullopt);
    EXPECT_EQ(stops, 0);
    // The key-down of "x" is no key of the saver.
    pressKey(*entry.view, "x");
    EXPECT_EQ(stops, 1);
}

struct HostKeyCase {
    const char* name;

    // The case's name in test output instead of its bytes.
    friend void PrintTo(const HostKeyCase& c, std::ostream* os) { *os << c.name; }
    // Optional because an event without characters is a case of its own, separate from one with an
    // empty text.
    std::optional<std::string> characters;
    const char* unsupportedLine; // nullptr: no line
};

class SaverWrapperViewHostKeyTest : public SaverWrapperViewTest,
                                    public ::testing::WithParamInterface<HostKeyCase> {};

// These keys are not the saver's, so they must leave no trace in it: no key at the canvas, no new
// canvas and no beep, just one stop request to the host.
TEST_P(SaverWrapperViewHostKeyTest, OtherKeysGoToDefaultHandlingWhichEndsTheHost) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    int stops = 0;
    entry.view->setStopRequestHandler([&] { ++stops; });
    const auto event =
        plat::NSEvent::keyEvent(plat::NSEvent::EventType::keyDown, {}, GetParam().characters,
                                GetParam().characters, false, 0);
    entry.view->keyDown(*event);
    EXPECT_EQ(stops, 1);
    // A null pointer selects the other branch, which demands that no such line was written for
    // whatever key.
    if (GetParam().unsupportedLine)
        EXPECT_EQ(countLogged(GetParam().unsupportedLine), 1u);
    else
        EXPECT_FALSE(logged("Unsupported key"));
    EXPECT_TRUE(entry.canvas()->keys.empty());
    EXPECT_EQ(savers[0]->requests.size(), 1u) << "no key action ran";
    EXPECT_EQ(beeps, 0u);
}

// A single character goes to the host silently, while none or two are reported first. The capitals
// show that case counts: "P" and "S" are not taken for "p" and "s".
INSTANTIATE_TEST_SUITE_P(
    Keys, SaverWrapperViewHostKeyTest,
    ::testing::Values(HostKeyCase{"q", "q", nullptr}, HostKeyCase{"CapitalP", "P", nullptr},
                      HostKeyCase{"CapitalS", "S", nullptr}, HostKeyCase{"Space", " ", nullptr},
                      HostKeyCase{"TwoCharacters", "ab", "Unsupported key \"ab\""},
                      HostKeyCase{"NoCharacters", std::nullopt, "Unsupported key \"nil\""},
                      HostKeyCase{"Empty", "", "Unsupported key \"\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverWrapperViewTest, AFlagEmojiIsOneCharacterAndGoesToTheHostWithoutALine) {
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    int stops = 0;
    entry.view->setStopRequestHandler([&] { ++stops; });
    // Two code points in eight bytes that form one visible character. Counting bytes or code
    // points would treat it like "ab" above and log it as unsupported.
    pressKey(*entry.view, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(logged("Unsupported key"));
}

// Stops.

using SaverWrapperViewDeathTest = SaverWrapperViewTest;

// Googletest runs suites whose names end in DeathTest before the others, which is what the alias
// of the fixture is for.
TEST_F(SaverWrapperViewDeathTest, StartAndStopAnimationOffTheMainThreadStop) {
    // In this style the child process starts the test program anew and runs this test up to the
    // fatal statement, instead of continuing from a bare fork. That suits a process that may
    // already have threads, and it means the setup below runs again in each child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    storeSettings("Alpha", onlyMain);
    startBrainWithTestSavers();
    const auto entry = showNewView();
    // The other thread is created inside the statement and so lives in the child only. Its join is
    // there for the case that the call returns: without it, destroying a joinable thread would end
    // the process as well, for the wrong reason.
    EXPECT_DEATH(
        {
            std::thread other([&] { entry.view->startAnimation(); });
            other.join();
        },
        "startAnimation\\(\\) must be called on the main thread");
    // The pattern is a regular expression, so the parentheses of the function name are escaped to
    // be matched as characters.
    EXPECT_DEATH(
        {
            std::thread other([&] { entry.view->stopAnimation(); });
            other.join();
        },
        "stopAnimation\\(\\) must be called on the main thread");
}

} // namespace
} // namespace floxwyn::testing
