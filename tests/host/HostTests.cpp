/*
 * Runs Host without a screen and checks its views, frame counts, key handling, start and stop
 * order, written pictures and error reporting. The fixture loads the test saver's bundle and names
 * a log file in a scratch folder through the environment. The saver writes a line there for what
 * happens to a view, and tests read the lines back, using the serial from a view's "init" line to
 * find its later ones. A Host is set up before it is started or run, and its views are stopped and
 * destroyed when it goes, so that order can only be read after its scope has closed.
 */
#include "host/Host.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/SaverBundle.hpp"
#include "host/SaverTestSupport.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"

namespace floxwyn::host {
namespace {

// A saver that drives its own frames, as the real one does, and shows a still picture.
class StillSaver : public plat::ScreenSaverView {
public:
    StillSaver(const plat::CGRect& frame, bool isPreview)
        : ScreenSaverView(frame, isPreview) {
        setAnimationTimeInterval(never);
    }
};

} // namespace

// Host is given its view class by name; this registration lets a test below ask for "StillSaver",
// which is defined here and not in the bundle.
FLOXWYN_REGISTER_SAVER(StillSaver)

namespace {

using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using testing::countOf;
using testing::indexOf;
using testing::readLines;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(loadSaverBundle(FLOXWYN_TEST_BUNDLE, &error)) << error;
        device = plat::MTLCreateSystemDefaultDevice();
    }
    // The serial the test saver gives a view: the number in its "init" line.
    static std::string serialOf(const std::string& initLine) {
        // The 5 skips "init ". For "init 12 64x48 preview=0" the next space is at 7, so 7 - 5 = 2
        // characters are taken: "12".
        return initLine.substr(5, initLine.find(' ', 5) - 5);
    }
    std::vector<std::string> initLines() const {
        std::vector<std::string> result;
        for (const auto& line : readLines(logPath)) {
            if (line.rfind("init ", 0) == 0) {
                result.push_back(line);
            }
        }
        return result;
    }

    ScratchFolder scratch;
    std::string logPath = (scratch.path() / "calls.log").string();
    ScopedEnvironment log{"FLOXWYN_TEST_SAVER_LOG", logPath};
    std::shared_ptr<plat::MTLDevice> device;
};

TEST_F(HostTest, TwoDisplaysAndAPreviewGiveThreeViewsStartedFirstAndStoppedInOrder) {
    std::vector<std::string> serials;
    {
        // The inner scope destroys the Host before the log is read below; `serials` is declared
        // outside it to outlive the views.
        Host host("FloxwynTestSaver", device);
        std::string error;
        ASSERT_TRUE(host.setUpHeadless({{64, 48}, {40, 30}}, true, &error)) << error;
        const auto& displays = host.displays();
        ASSERT_EQ(displays.size(), 3u);
        EXPECT_EQ(plat::NSScreen::main(), displays[0].screen);
        // Displays keep the order of the sizes given, with the preview after them, hence index 2
        // for the preview checks.
        const plat::CGSize sizes[] = {{64, 48}, {40, 30}, previewSize};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(displays[i].view->frame().size, sizes[i]) << i;
            EXPECT_EQ(displays[i].window->contentView(), displays[i].view) << i;
            EXPECT_EQ(displays[i].view->isPreview(), i == 2) << i;
            EXPECT_EQ(displays[i].isPreview, i == 2) << i;
        }
        EXPECT_LT(previewSize.width, 350);
        EXPECT_EQ(displays[1].screen->frame().origin.x, 64) << "screens lie side by side";

        const auto inits = initLines();
        ASSERT_EQ(inits.size(), 3u);
        // Cutting at the space after the serial leaves only size and preview flag, so the check
        // does not depend on which serial the view got.
        EXPECT_EQ(inits[0].substr(inits[0].find(' ', 5)), " 64x48 preview=0");
        EXPECT_EQ(inits[2].substr(inits[2].find(' ', 5)), " 320x200 preview=1");
        for (const auto& line : inits) {
            serials.push_back(serialOf(line));
        }

        RunOptions run;
        run.frames = 3;
        // There is no start() before this: run starts the views itself. They are still animating
        // once it returns, so the "stop" lines come from the Host's destruction.
        ASSERT_TRUE(host.run(run));
        EXPECT_EQ(host.frameCount(), 3u);
        for (const auto& display : host.displays()) {
            EXPECT_TRUE(display.view->isAnimating());
            EXPECT_EQ(display.animatedFrames, 3u);
        }
    }
    const auto lines = readLines(logPath);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& s = serials[i];
        const auto start = indexOf(lines, "start " + s);
        // A position below lines.size() shows that the line was found at all; the order checks
        // after it rely on that.
        ASSERT_LT(start, lines.size()) << s;
        EXPECT_LT(start, indexOf(lines, "frame " + serials[0])) << "every start before a frame";
        EXPECT_EQ(countOf(lines, "frame " + s), 3u) << s;
        EXPECT_GE(countOf(lines, "draw " + s), 1u) << s;
        EXPECT_LT(indexOf(lines, "stop " + s), indexOf(lines, "destroy " + s)) << s;
        EXPECT_LT(indexOf(lines, "stop " + s), lines.size()) << s;
        if (i > 0) {
            EXPECT_LT(indexOf(lines, "stop " + serials[i - 1]), indexOf(lines, "stop " + s));
            EXPECT_LT(indexOf(lines, "destroy " + serials[i - 1]), indexOf(lines, "destroy " + s));
            EXPECT_LT(indexOf(lines, "stop " + serials[2]), indexOf(lines, "destroy " + s))
                << "all stop before any is destroyed";
        }
    }
}

plat::NSEventRef keyDown(const std::string& characters) {
    return plat::NSEvent::keyEvent(plat::NSEvent::EventType::keyDown, {}, characters, characters,
                                   false, 4);
}

TEST_F(HostTest, KeysGoToTheFocusedViewAndADefaultHandledKeyEndsTheRun) {
    Host host("FloxwynTestSaver", device);
    std::string error;
    ASSERT_TRUE(host.setUpHeadless({{32, 32}, {32, 32}}, false, &error)) << error;
    const auto inits = initLines();
    ASSERT_EQ(inits.size(), 2u);
    const auto second = serialOf(inits[1]);
    host.start();

    // Both views have the same size, so only the serial in the "key" lines tells which one got the
    // key.
    host.setFocusedDisplay(1);
    host.deliverKey(keyDown("h"));
    EXPECT_FALSE(host.stopRequested());
    auto lines = readLines(logPath);
    EXPECT_EQ(countOf(lines, "key " + second + " h handled"), 1u);
    EXPECT_EQ(countOf(lines, "key " + serialOf(inits[0]) + " h handled"), 0u);

    host.deliverKey(keyDown("q"));
    EXPECT_TRUE(host.stopRequested());
    EXPECT_EQ(countOf(readLines(logPath), "key " + second + " q default"), 1u);

    // The run ends without reaching its frame limit.
    RunOptions run;
    // The stop asked for by "q" came before run and must still hold: run succeeds with 0 of its
    // 1000 frames.
    run.frames = 1000;
    EXPECT_TRUE(host.run(run));
    EXPECT_EQ(host.frameCount(), 0u);
}

TEST_F(HostTest, AKeyDuringTheRunEndsItAtTheNextFrame) {
    Host host("FloxwynTestSaver", device);
    std::string error;
    ASSERT_TRUE(host.setUpHeadless({{16, 16}}, false, &error)) << error;
    host.start();
    auto loop = plat::RunLoop::main();
    // The key is only queued here and is delivered once run turns the main loop. How many frames
    // come before it is not fixed, so the check below allows up to two.
    loop->perform([&] { host.deliverKey(keyDown("x")); });
    RunOptions run;
    run.frames = 1000;
    EXPECT_TRUE(host.run(run));
    EXPECT_TRUE(host.stopRequested());
    EXPECT_LT(host.frameCount(), 3u);
}

TEST_F(HostTest, AStillPictureIsCompositedOnceAndItsFramesAreStillWritten) {
    Host host("StillSaver", device);
    std::string error;
    ASSERT_TRUE(host.setUpHeadless({{32, 24}}, false, &error)) << error;
    // Without a GPU device there is no presenter, and so no count of composited frames to check.
    if (!host.displays()[0].presenter) {
        GTEST_SKIP() << "no GPU device";
    }
    RunOptions run;
    run.frames = 12;
    // With 12 frames and every sixth written, the files are those of frames 6 and 12. Frame 12 is
    // written although the picture was composited only once.
    run.every = 6;
    run.outDir = scratch.path() / "frames";
    ASSERT_TRUE(host.run(run));
    EXPECT_EQ(host.frameCount(), 12u);
    EXPECT_EQ(host.displays()[0].presenter->compositedFrames(), 1u);
    for (const char* name : {"display-1-frame-000006.png", "display-1-frame-000012.png"}) {
        EXPECT_TRUE(std::filesystem::exists(*run.outDir / name)) << name;
    }
}

TEST_F(HostTest, AnUnknownPrincipalClassIsAnErrorNotACrash) {
    Host host("NoSuchClass", device);
    std::string error;
    EXPECT_FALSE(host.setUpHeadless({{16, 16}}, false, &error));
    EXPECT_NE(error.find("no principal class \"NoSuchClass\""), std::string::npos) << error;
}

} // namespace
} // namespace floxwyn::host
