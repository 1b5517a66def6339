/*
 * Drives canvases without a window through key presses, pause calls, resizes and label updates,
 * then reads back their flags, hook counts, label text and frames. The fixture's SetUp opens the
 * saver bundle and puts the shared update state at "no update available"; a test that wants the
 * notice sets that state itself. Label text is read after triggerInfoLabelUpdate and the label's
 * frame after a layout pass, because both are results of those calls. Blank canvases are built
 * through their description's factory, probe canvases directly.
 */
#include "saver/canvas/BlankCanvasView.hpp"
#include "saver/canvas/BlankView_ScreenSaverDescription.hpp"
#include "saver/canvas/CanvasKey.hpp"
#include "saver/canvas/CanvasView.hpp"

#include "CanvasTestSupport.hpp"

#include "platform/log/Logger.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/DebugTags.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using floxwyn::BlankCanvasView;
using floxwyn::CanvasKey;
using floxwyn::CanvasView;
using floxwyn::CanvasViewType;
using plat::CGRect;

// A canvas that counts its hooks and can answer lines of its own.
class ProbeCanvas final : public CanvasView {
public:
    using CanvasView::CanvasView;

    // isRunning() is asked from inside the hook, so the recorded value shows whether the state had
    // already changed when the hook ran, and that a hook may call back into its canvas.
    void cv_pauseCanvasAnimation() override {
        ++pauses;
        runningSeenInHook = isRunning();
    }
    void cv_unpauseCanvasAnimation() override {
        ++unpauses;
        runningSeenInHook = isRunning();
    }
    // Tests fill ownLines before they trigger a label update; left empty, the canvas adds no lines
    // of its own.
    std::vector<std::string> cv_getInfoLabelStrings() const override { return ownLines; }

    int pauses = 0;
    int unpauses = 0;
    // Empty until a hook has run, so comparing it with true or false also fails when the hook was
    // not called at all.
    std::optional<bool> runningSeenInHook;
    std::vector<std::string> ownLines;
};

// Keeps each reported frame in order, so a test can check both how often the canvas told its
// delegate and with which frame.
class RecordingDelegate final : public floxwyn::CanvasViewDelegate {
public:
    void canvasViewFrameDidChange(const CGRect& frame) override { frames.push_back(frame); }
    std::vector<CGRect> frames;
};

class CanvasViewTest : public floxwyn::testing::CanvasTestBundle {
protected:
    // CanvasTestBundle::SetUp writes this text into the bundle's string table, so englishStrings_
    // has to be set before that SetUp runs. Left empty, there is no translation and the notice
    // shows its key as the text.
    std::string englishStrings() const override { return englishStrings_; }

    std::shared_ptr<ProbeCanvas> makeProbe(CanvasViewType type = CanvasViewType::screenSaverRegular,
                                           CGRect frame = CGRect(0, 0, 800, 600)) {
        return CanvasView::make<ProbeCanvas>(frame, type, "Probe", emojis::EmojiManagers{},
                                             std::make_shared<plat::NSView>(frame));
    }

    // The bundle is looked up by identifier and dereferenced at once, so call this only after
    // SetUp has opened it. For the fixture's bundle the result is "Version 3.4.5 (Build 48)".
    static std::string versionLine() {
        auto saverBundle = plat::Bundle::withIdentifier("com.floxwyn.Nimb");
        return "Version " + tz::cfBundleShortVersionStringAndBundleVersionString(*saverBundle);
    }

    // Taken from the program's own URL function, so the expected notices follow a change of the
    // address without edits here.
    static std::string downloadAddress() {
        return floxwyn::WombrelSaver_DownloadUrl().absoluteString();
    }

    std::string englishStrings_;
};

// Keys -----------------------------------------------------------------------------------------

TEST(CanvasKeyTest, FromTakesExactlyOneMatchingCharacter) {
    // Case counts: "d" and "R" are keys, "D" and "r" are not. The last row is a d followed by a
    // combining accent; a lookup that compared only the first byte would wrongly accept it, as it
    // would "dd".
    const struct {
        std::string text;
        std::optional<CanvasKey> key;
    } cases[] = {
        {"d", CanvasKey::key_d},   {"i", CanvasKey::key_i}, {"b", CanvasKey::key_b},
        {"n", CanvasKey::key_n},   {"o", CanvasKey::key_o}, {"R", CanvasKey::key_R},
        {"1", CanvasKey::key_1},   {"9", CanvasKey::key_9}, {"0", CanvasKey::key_0},
        {"r", std::nullopt},       {"D", std::nullopt},     {"dd", std::nullopt},
        {"", std::nullopt},        {"x", std::nullopt},     {"ä", std::nullopt},
        {"d\u0301", std::nullopt}, // one character, but not "d"
    };
    for (const auto& c : cases)
        EXPECT_EQ(floxwyn::canvasKey::from(c.text), c.key) << "text \"" << c.text << "\"";
}

TEST(CanvasKeyTest, EverySixteenKeysRoundTripsThroughItsCharacter) {
    const auto& keys = floxwyn::allCanvasKeys();
    ASSERT_EQ(keys.size(), 16u);
    std::string characters;
    for (CanvasKey key : keys) {
        characters += floxwyn::character(key);
        EXPECT_EQ(floxwyn::canvasKey::from(floxwyn::character(key)), key);
    }
    // The string also pins the order of allCanvasKeys(): the letters first, then the digits from 1
    // to 9 with 0 at the end.
    EXPECT_EQ(characters, "dibnoR1234567890");
}

// Construction ---------------------------------------------------------------------------------

TEST_F(CanvasViewTest, StartsPausedWithClearFlagsBlackLayerAndTheTwoSubviews) {
    auto canvas = makeProbe();
    EXPECT_FALSE(canvas->isRunning());
    EXPECT_FALSE(canvas->flag_drawRenderingData());
    EXPECT_FALSE(canvas->flag_drawVersionInfo());
    EXPECT_TRUE(canvas->flag_isUpdateCheckEnabled());
    EXPECT_EQ(canvas->delegate(), nullptr);
    EXPECT_EQ(canvas->saverCode, "Probe");
    EXPECT_EQ(canvas->canvasViewType, CanvasViewType::screenSaverRegular);
    EXPECT_DOUBLE_EQ(canvas->mach_factor, 1e-6);
    EXPECT_TRUE(canvas->isOpaque());
    EXPECT_FALSE(canvas->wantsDefaultClipping());
    EXPECT_TRUE(canvas->mouseDownCanMoveWindow());
    EXPECT_EQ(*canvas->wombrelSaverBackgroundColor, *plat::NSColor::colorWithRed(0, 0, 0, 1));

    // An assertion that ends the test here, because layer() is dereferenced a few lines below.
    ASSERT_TRUE(canvas->wantsLayer());
    EXPECT_EQ(canvas->layerContentsRedrawPolicy(),
              plat::NSViewLayerContentsRedrawPolicy::onSetNeedsDisplay);
    EXPECT_TRUE(canvas->canDrawSubviewsIntoLayer());
    EXPECT_EQ(canvas->layer()->backgroundColor(), plat::NSColor::black()->cgColor());

    // The order matters as well as the count: later subviews are drawn over earlier ones, so the
    // label lies on top of the animation view.
    ASSERT_EQ(canvas->subviews().size(), 2u);
    EXPECT_EQ(canvas->subviews()[0], canvas->animationView());
    EXPECT_EQ(canvas->subviews()[1], canvas->infoLabel());
}

TEST_F(CanvasViewTest, TheInfoLabelIsAHiddenSelectableLabelOnAYellowLayer) {
    auto canvas = makeProbe();
    const auto& label = canvas->infoLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(label->stringValue().empty());
    EXPECT_FALSE(label->isBezeled());
    EXPECT_FALSE(label->isEditable());
    EXPECT_FALSE(label->drawsBackground());
    EXPECT_TRUE(label->isSelectable());
    // With this on, AppKit would turn the label's frame into constraints of its own, which would
    // compete with the two that pin it to the canvas's corner.
    EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());
    ASSERT_TRUE(label->wantsLayer());
    EXPECT_EQ(label->layer()->backgroundColor(), tz::nsColor::fromHex("F3C04E")->cgColor());
    EXPECT_EQ(*label->textColor(), *tz::darkenedColor(plat::NSColor::red(), 0.5));
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 20);
    // Digits of equal width keep the text from changing its width merely because a running number
    // shows other digits.
    EXPECT_TRUE(label->font()->hasMonospacedDigits());
}

// The capture has to exist before the canvas is made, or the init line would be missed. The inner
// block drops the canvas, so the deinit line is written before the entries are read. The address
// outlives the object but serves only as a number from which the identity marks are built.
TEST_F(CanvasViewTest, InitAndDeinitWriteTraceLinesWithTheIdentityMarks) {
    plat::LogCapture capture;
    const void* address = nullptr;
    {
        auto canvas = makeProbe();
        address = canvas.get();
    }
    const plat::ObjectIdentifier id(address);
    const std::string marks = "com.floxwyn.Nimb#nimb, " + tz::last(id) + tz::emojify(id) + "-CV";
    std::vector<std::string> lines;
    // Other code may log during the capture too, so only the canvas's own category and subsystem
    // are kept. Comparing the whole vector then checks that there are exactly two lines, init
    // before deinit.
    for (const auto& entry : capture.entries())
        if (entry.category == "CanvasView" && entry.subsystem == "com.floxwyn.Nimb")
            lines.push_back(entry.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"init           🍊🍊 " + marks,
                                               "deinit         🍊🍊 " + marks}));
}

// The statement runs in a child process, so stopping there leaves this one alive. The pattern is a
// regular expression, hence the escaped parentheses.
TEST(CanvasViewDeathTest, ThePlatformInitialisersStop) {
    EXPECT_DEATH({ CanvasView view(CGRect(0, 0, 10, 10)); },
                 "init\\(frame:\\) has not been implemented");
}

// A plain TEST, since the fixture's SetUp would open the very bundle whose absence is checked.
// GoogleTest runs suites whose names end in DeathTest before the others; the skip covers a process
// in which a bundle was opened earlier all the same.
TEST(CanvasViewDeathTest, TheVersionLineStopsWithoutTheSaverBundle) {
    if (plat::Bundle::withIdentifier("com.floxwyn.Nimb"))
        GTEST_SKIP() << "an earlier test of this process opened a saver bundle";
    EXPECT_DEATH(
        {
            const CGRect frame(0, 0, 100, 100);
            auto canvas = CanvasView::make<ProbeCanvas>(frame, CanvasViewType::screenSaverRegular,
                                                        "Probe", emojis::EmojiManagers{},
                                                        std::make_shared<plat::NSView>(frame));
            canvas->setFlag_drawVersionInfo(true);
            canvas->triggerInfoLabelUpdate(1.0);
        },
        "No bundle with identifier com.floxwyn.Nimb");
}

// Pause state ----------------------------------------------------------------------------------

TEST_F(CanvasViewTest, PauseAndUnpauseCallTheirHooksOnlyOnARealChange) {
    auto canvas = makeProbe();
    canvas->pauseMe();
    EXPECT_EQ(canvas->pauses, 0) << "a canvas that is not running is not paused again";

    canvas->unpauseMe();
    canvas->unpauseMe();
    EXPECT_EQ(canvas->unpauses, 1);
    EXPECT_TRUE(canvas->isRunning());

    canvas->pauseMe();
    canvas->pauseMe();
    EXPECT_EQ(canvas->pauses, 1);
    EXPECT_FALSE(canvas->isRunning());
}

TEST_F(CanvasViewTest, HooksMayReadThePauseStateAndSeeTheNewOne) {
    auto canvas = makeProbe();
    canvas->unpauseMe();
    EXPECT_EQ(canvas->runningSeenInHook, true);
    canvas->pauseMe();
    EXPECT_EQ(canvas->runningSeenInHook, false);
}

// Keys on the base canvas ----------------------------------------------------------------------

TEST_F(CanvasViewTest, DAndIToggleTheFlagsOtherKeysAreNotUsed) {
    auto canvas = makeProbe();
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_d));
    EXPECT_TRUE(canvas->flag_drawRenderingData());
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_i));
    EXPECT_TRUE(canvas->flag_drawVersionInfo());
    for (CanvasKey key : floxwyn::allCanvasKeys())
        if (key != CanvasKey::key_d && key != CanvasKey::key_i) {
            EXPECT_FALSE(canvas->cv_canvasKeyPressed(key)) << floxwyn::character(key);
        }
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_d));
    EXPECT_FALSE(canvas->flag_drawRenderingData());
    EXPECT_TRUE(canvas->flag_drawVersionInfo());
}

// The count is read right after the call, so the completion has to run before
// cv_cgImageForScreenshot returns. It gets a null image, which a caller must expect.
TEST_F(CanvasViewTest, TheBaseScreenshotAnswersAtOnceWithoutAnImage) {
    auto canvas = makeProbe();
    int calls = 0;
    canvas->cv_cgImageForScreenshot([&](plat::CGImageRef image) {
        ++calls;
        EXPECT_EQ(image, nullptr);
    });
    EXPECT_EQ(calls, 1);
}

// The information label ------------------------------------------------------------------------

TEST_F(CanvasViewTest, WithNothingToShowTheLabelIsHiddenAndItsTextCleared) {
    auto canvas = makeProbe();
    canvas->triggerInfoLabelUpdate(1.0);
    EXPECT_TRUE(canvas->infoLabel()->isHidden());
    EXPECT_EQ(canvas->infoLabel()->stringValue(), "");

    // Extra lines show without any flag set, and on their own they are enough to unhide the label.
    canvas->triggerInfoLabelUpdate(1.0, std::vector<std::string>{"#1"});
    EXPECT_FALSE(canvas->infoLabel()->isHidden());
    EXPECT_EQ(canvas->infoLabel()->stringValue(), "#1");

    // Updating again without parts must also empty the text, or the old "#1" would remain in the
    // hidden label.
    canvas->triggerInfoLabelUpdate(1.0);
    EXPECT_TRUE(canvas->infoLabel()->isHidden());
    EXPECT_EQ(canvas->infoLabel()->stringValue(), "");
}

// Pins the order of the parts, joined by "|": saver code, notice, own lines, seconds, extra lines,
// version. The time is 12.34 - 10 = 2.34, which is shown as "2.3 secs" and lies within the ten
// seconds in which the notice appears. There is no translation, so the notice starts with the
// key's own "UpdateInfo_New".
TEST_F(CanvasViewTest, EveryPartInItsPlace) {
    setUpdateState(Progress::updateAvailable("2.0"));
    auto canvas = makeProbe();
    canvas->ownLines = {"own"};
    canvas->setFlag_drawRenderingData(true);
    canvas->setFlag_drawVersionInfo(true);
    canvas->triggerInfoLabelUpdate(12.34 - 10, std::vector<std::string>{"#740"});
    EXPECT_EQ(canvas->infoLabel()->stringValue(), "Probe|UpdateInfo_New version 2.0 available at " +
                                                      downloadAddress() + "|own|2.3 secs|#740|" +
                                                      versionLine());
    EXPECT_FALSE(canvas->infoLabel()->isHidden());
}

// Compares against the label as it was before the first press instead of fixed values. Each press
// is followed by an update with the same time, 3.0, so any difference that remains could come only
// from the flag.
TEST_F(CanvasViewTest, PressingDTwiceRestoresTheLabel) {
    auto canvas = makeProbe();
    canvas->triggerInfoLabelUpdate(3.0);
    const std::string before = canvas->infoLabel()->stringValue();
    const bool hiddenBefore = canvas->infoLabel()->isHidden();

    canvas->cv_canvasKeyPressed(CanvasKey::key_d);
    canvas->triggerInfoLabelUpdate(3.0);
    EXPECT_EQ(canvas->infoLabel()->stringValue(), "Probe|3.0 secs");

    canvas->cv_canvasKeyPressed(CanvasKey::key_d);
    canvas->triggerInfoLabelUpdate(3.0);
    EXPECT_EQ(canvas->infoLabel()->stringValue(), before);
    EXPECT_EQ(canvas->infoLabel()->isHidden(), hiddenBefore);
}

TEST_F(CanvasViewTest, TheNoticeShowsOnRegularCanvasesDuringTheFirstTenSecondsOnly) {
    setUpdateState(Progress::updateAvailable("2.0"));
    const std::string notice = "UpdateInfo_New version 2.0 available at " + downloadAddress();
    auto regular = makeProbe();
    EXPECT_EQ(regular->getUpdateInfoText(0.0), notice);
    // The limit is inclusive: at 10.0 seconds the notice is still there, at 10.01 it is gone.
    EXPECT_EQ(regular->getUpdateInfoText(10.0), notice);
    EXPECT_EQ(regular->getUpdateInfoText(10.01), std::nullopt);

    // No flag is set here, so the notice is the whole text, and once it expires the label has
    // nothing left and hides.
    regular->triggerInfoLabelUpdate(10.0);
    EXPECT_EQ(regular->infoLabel()->stringValue(), notice);
    regular->triggerInfoLabelUpdate(10.01);
    EXPECT_TRUE(regular->infoLabel()->isHidden());

    // At 1.0 second the notice would be due; only the cleared flag holds it back.
    regular->setFlag_isUpdateCheckEnabled(false);
    EXPECT_EQ(regular->getUpdateInfoText(1.0), std::nullopt);
}

// An update is available and 1.0 second is within the time limit, so the canvas type alone
// accounts for the missing notice.
TEST_F(CanvasViewTest, APreviewShowsTheVersionButNeverTheNotice) {
    setUpdateState(Progress::updateAvailable("2.0"));
    auto preview = makeProbe(CanvasViewType::screenSaverPreview, CGRect(0, 0, 300, 200));
    EXPECT_TRUE(preview->cv_canvasKeyPressed(CanvasKey::key_i));
    preview->triggerInfoLabelUpdate(1.0);
    EXPECT_EQ(preview->infoLabel()->stringValue(), versionLine());
    EXPECT_EQ(preview->getUpdateInfoText(1.0), std::nullopt);
}

TEST_F(CanvasViewTest, OnlyTheUpdateAvailableStateGivesANotice) {
    auto canvas = makeProbe();
    for (const auto& progress : {Progress::initial(), Progress::inProgress(),
                                 Progress::noUpdateAvailable(), Progress::failed("offline")}) {
        setUpdateState(progress);
        EXPECT_EQ(canvas->getUpdateInfoText(1.0), std::nullopt) << progress.description();
    }
}

// The version fills a directive and is then copied as it stands. Its "%%" therefore stays two
// characters, whereas a "%%" in the format itself becomes one.
TEST_F(CanvasViewTest, AVersionTextFromTheServerIsNeverReadAsAFormat) {
    setUpdateState(Progress::updateAvailable("%s%n%@%d%%"));
    auto canvas = makeProbe();
    EXPECT_EQ(canvas->getUpdateInfoText(1.0),
              "UpdateInfo_New version %s%n%@%d%% available at " + downloadAddress());
}

class CanvasViewTranslatedTest : public CanvasViewTest {
protected:
    // The strings come first because the inherited SetUp writes them to the bundle's table and
    // then opens the bundle; set afterwards, they would not be in the file.
    void SetUp() override {
        englishStrings_ = "\"UpdateInfo_New version %@ available at %@\" = "
                          "\"Update %@ (%x %n %5s %d) - %@ - %@ 100%%\";\n";
        CanvasViewTest::SetUp();
    }
};

// The first %@ takes 2.0. %x, %n and %5s are copied and use up nothing, so %d takes the second
// argument, the address. The two remaining %@ find no argument and stand, and the closing "%%"
// becomes "%".
TEST_F(CanvasViewTranslatedTest, ATranslationWithWrongDirectivesStillShowsTheText) {
    setUpdateState(Progress::updateAvailable("2.0"));
    auto canvas = makeProbe();
    EXPECT_EQ(canvas->getUpdateInfoText(1.0),
              "Update 2.0 (%x %n %5s " + downloadAddress() + ") - %@ - %@ 100%");
}

// Constraints pin the label's bottom and right edges to the canvas's: the frames the
// autoresizing mask gave before, through a resize and a text change.
TEST_F(CanvasViewTest, TheLabelSitsInTheLowerRightCornerAndStaysThere) {
    const struct {
        plat::CGSize size;
        plat::CGSize resized;
    } cases[] = {{{1280, 720}, {1000, 700}}, {{800, 600}, {640, 480}}};
    for (const auto& c : cases) {
        auto canvas =
            makeProbe(CanvasViewType::screenSaverRegular, CGRect(plat::CGPoint::zero, c.size));
        const auto& label = canvas->infoLabel();
        // Two pins are enough: they fix the position, and the label's intrinsic size supplies its
        // width and height, which is why expectCorner finds no ambiguous layout.
        ASSERT_EQ(canvas->constraints().size(), 2u);
        for (const auto& pin : canvas->constraints()) {
            EXPECT_EQ(pin->firstItem(), canvas);
            EXPECT_EQ(pin->secondItem(), label);
            EXPECT_EQ(pin->constant(), 0);
        }
        // Solves the constraints first, since frames are stale until a layout pass. The origin is
        // at the lower left, so y is 0 and x is the canvas width less the text width: 1280 less
        // the text at first, 1000 less the text after the resize.
        auto expectCorner = [&](const plat::CGSize& canvasSize, const char* when) {
            canvas->layoutSubtreeIfNeeded();
            const plat::CGSize text = label->intrinsicContentSize();
            EXPECT_EQ(label->frame(),
                      CGRect(canvasSize.width - text.width, 0, text.width, text.height))
                << c.size.width << " x " << c.size.height << ", " << when;
            EXPECT_FALSE(label->hasAmbiguousLayout());
        };
        canvas->triggerInfoLabelUpdate(1.0, std::vector<std::string>{"#1", "wide text"});
        // Must be checked before expectCorner, whose layout pass would answer the request.
        EXPECT_TRUE(canvas->needsLayout());
        expectCorner(c.size, "first text");
        // Stored as a number because the label is laid out again below with the longer text.
        const double narrowWidth = label->frame().size.width;

        canvas->setFrameSize(c.resized);
        expectCorner(c.resized, "resized");

        canvas->triggerInfoLabelUpdate(1.0, std::vector<std::string>{"#1", "much wider text"});
        expectCorner(c.resized, "wider text");
        EXPECT_GT(label->frame().size.width, narrowWidth);
    }
}

// Only the second resize has a listener, hence one recorded frame. The origin stays at (0, 0)
// because setFrameSize changes the size alone.
TEST_F(CanvasViewTest, AFrameSizeChangeTellsThePresentDelegate) {
    auto canvas = makeProbe();
    canvas->setFrameSize(plat::CGSize(640, 480)); // no delegate: nothing to tell
    auto delegate = std::make_shared<RecordingDelegate>();
    canvas->setDelegate(delegate);
    canvas->setFrameSize(plat::CGSize(320, 240));
    ASSERT_EQ(delegate->frames.size(), 1u);
    EXPECT_EQ(delegate->frames[0], CGRect(0, 0, 320, 240));
}

// The blank canvas -----------------------------------------------------------------------------

class BlankCanvasTest : public CanvasViewTest {
protected:
    // Goes through the description's factory, so these tests also cover how it builds the view.
    // The cast gives null if the factory returns another kind of canvas. The scale of 2 leaves the
    // frames alone: they are in points, and 1200 by 900 stays 1200 by 900.
    std::shared_ptr<BlankCanvasView>
    makeBlank(double width, double height,
              CanvasViewType type = CanvasViewType::screenSaverRegular) {
        floxwyn::BlankView_ScreenSaverDescription description;
        auto canvas = description.viewFactory(
            floxwyn::CanvasViewDescription{{width, height}, 2.0, type}, emojis::EmojiManagers{},
            floxwyn::SaverSettingsLinesData("Blank_"), false);
        return std::dynamic_pointer_cast<BlankCanvasView>(canvas);
    }
};

// A third of the size serves both as inset and as extent: 1200 / 3 = 400 and 900 / 3 = 300 give
// (400, 300, 400, 300), and a preview of 300 by 150 gives (100, 50, 100, 50).
TEST_F(BlankCanvasTest, TheAnimationViewIsTheMiddleThird) {
    auto canvas = makeBlank(1200, 900);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->frame(), CGRect(0, 0, 1200, 900));
    EXPECT_EQ(canvas->animationView()->frame(), CGRect(400, 300, 400, 300));
    EXPECT_EQ(canvas->saverCode, "Blank");
    EXPECT_EQ(canvas->canvasViewType, CanvasViewType::screenSaverRegular);
    EXPECT_EQ(canvas->subviews().front(), canvas->animationView());
    EXPECT_EQ(canvas->superview(), nullptr) << "not yet in a view hierarchy";

    auto preview = makeBlank(300, 150, CanvasViewType::screenSaverPreview);
    EXPECT_EQ(preview->canvasViewType, CanvasViewType::screenSaverPreview);
    EXPECT_EQ(preview->animationView()->frame(), CGRect(100, 50, 100, 50));
}

// Unlike the base canvas, which answers at once with a null image, this one has not called back
// when the call returns. Code that takes screenshots must not depend on an answer from it.
TEST_F(BlankCanvasTest, AScreenshotOfABlankCanvasNeverCompletes) {
    auto canvas = makeBlank(640, 480);
    bool called = false;
    canvas->cv_cgImageForScreenshot([&](plat::CGImageRef) { called = true; });
    EXPECT_FALSE(called);
}

// No update is triggered here, so a key press by itself does not unhide the label. "BLANK" depends
// on the "d" flag alone: after the second "d" the list is empty although the "i" flag is still
// set.
TEST_F(BlankCanvasTest, DSetsTheFlagButTheLabelStaysHidden) {
    auto canvas = makeBlank(640, 480);
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_d));
    EXPECT_TRUE(canvas->flag_drawRenderingData());
    EXPECT_TRUE(canvas->infoLabel()->isHidden());
    EXPECT_EQ(canvas->cv_getInfoLabelStrings(), std::vector<std::string>{"BLANK"});
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_i));
    EXPECT_TRUE(canvas->flag_drawVersionInfo());
    EXPECT_FALSE(canvas->cv_canvasKeyPressed(CanvasKey::key_R));
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_d));
    EXPECT_EQ(canvas->cv_getInfoLabelStrings(), std::vector<std::string>{});
}

TEST_F(BlankCanvasTest, PausingABlankCanvasOnlyChangesItsState) {
    auto canvas = makeBlank(640, 480);
    canvas->unpauseMe();
    EXPECT_TRUE(canvas->isRunning());
    canvas->pauseMe();
    EXPECT_FALSE(canvas->isRunning());
}

} // namespace
