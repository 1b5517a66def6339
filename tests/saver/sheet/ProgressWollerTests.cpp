// The progress window follows a progress advanced on another thread, through the main queue.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Progress.hpp"
#include "saver/sheet/ProgressWoller.hpp"

namespace floxwyn {
namespace {

using namespace plat;

// Progress changes on the worker thread must reach the views through blocks on the main queue, so
// the views are checked twice: before the queue runs and after.
TEST(ProgressWoller, ViewsFollowABackgroundProgressOnlyOnTheMainQueue) {
    auto controller = ProgressWoller::makeWithOwnWindow();
    ASSERT_TRUE(controller->window());
    EXPECT_EQ(controller->window()->delegate(), controller);
    EXPECT_FALSE(controller->progressIndicator->isIndeterminate());
    EXPECT_EQ(controller->progressIndicator->maxValue(), 100);

    auto progress = Progress::make(200);
    progress->setUserInfoObject(AnyObject(std::string("Drawing emoji")),
                                ProgressWoller_NSProgress_UserInfo_TitleKey());
    controller->setProgress(progress);

    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i) {
            progress->setCompletedUnitCount(i);
        }
    });
    // Joining first means that the hundred updates have been made, so untouched views show that
    // they wait for the queue and not that the thread was slow.
    worker.join();
    // Nothing ran on the main queue yet: the views are untouched.
    EXPECT_EQ(controller->labelView->stringValue(), "");
    EXPECT_EQ(controller->progressIndicator->doubleValue(), 0);

    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(controller->labelView->stringValue(), "Drawing emoji");
    // 100 of 200 units is a fraction of 0.5, which on a bar of 0 to 100 stands at 50.
    EXPECT_DOUBLE_EQ(controller->progressIndicator->doubleValue(), 50);
    EXPECT_DOUBLE_EQ(controller->progressIndicator->filledFraction(), 0.5);

    // A title that is no text shows as empty.
    progress->setUserInfoObject(AnyObject(7), ProgressWoller_NSProgress_UserInfo_TitleKey());
    // The count moves after the title, so this update finds the new user info; 200 of 200 units
    // fills the bar.
    progress->setCompletedUnitCount(200);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(controller->labelView->stringValue(), "");
    EXPECT_DOUBLE_EQ(controller->progressIndicator->doubleValue(), 100);
}

TEST(ProgressWoller, AControllerThatGoesStopsObservingAndLateUpdatesDoNothing) {
    auto progress = Progress::make(10);
    auto controller = ProgressWoller::makeWithOwnWindow();
    controller->setProgress(progress);
    progress->setCompletedUnitCount(3); // an update queued for the main queue
    // The order is the point: the update is already queued when the controller goes and is run
    // only afterwards, so it must cope with a controller that no longer exists.
    controller.reset();                 // removes its observation
    RunLoop::main()->runUntilIdle();
    progress->setCompletedUnitCount(4); // nobody to tell
    RunLoop::main()->runUntilIdle();
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 0.4);
}

TEST(ProgressWoller, ReplacingTheProgressMovesTheObservation) {
    auto first = Progress::make(10);
    auto second = Progress::make(4);
    auto controller = ProgressWoller::makeWithOwnWindow();
    controller->setProgress(first);
    controller->setProgress(second);
    // Completing the first progress would put the bar at 100 if it were still observed. The second
    // then gives 1 of 4 units, which is 25.
    first->setCompletedUnitCount(10);
    RunLoop::main()->runUntilIdle();
    EXPECT_EQ(controller->progressIndicator->doubleValue(), 0);
    second->setCompletedUnitCount(1);
    RunLoop::main()->runUntilIdle();
    EXPECT_DOUBLE_EQ(controller->progressIndicator->doubleValue(), 25);
    EXPECT_TRUE(controller->windowShouldClose(*controller->window()));
}

// The key path is the one the controller observes, so the null context alone makes this
// observation foreign.
TEST(ProgressWollerDeathTest, AnObservationOfAnotherContextGoesToTheBaseAndStops) {
    auto controller = ProgressWoller::makeWithOwnWindow();
    EXPECT_DEATH(
        controller->observeValue(std::string("fractionCompleted"), Progress::make(1), {}, nullptr),
        "was received but not handled");
}

} // namespace
} // namespace floxwyn
