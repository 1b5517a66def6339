// Alerts (modal and as sheets) and the workspace.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSAlert.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "support/AppKitEvents.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;

// Drives alerts and the workspace without a person or a browser: hooks stand in for the modal
// loop's user and for the opener of URLs, and key presses are sent straight to windows. Alert
// answers count up from 1000 in the order the buttons were added, and arrive as the result of a
// modal run or through a sheet's handler. The hooks are shared by the whole process, so each test
// that sets one puts the previous one back.
TEST(Alert, ButtonsAnswerInOrderAndAModalHookCanPressThem) {
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText("Save?");
    alert->addButton("Save");
    alert->addButton("Cancel");
    alert->addButton("Later");
    EXPECT_EQ(alert->buttons()[0]->keyEquivalent(), "\r");
    EXPECT_EQ(alert->buttons()[1]->keyEquivalent(), "\x1b");
    // The hook gets the alert's window while runModal is under way; "Later" is the third button,
    // hence 1000 + 2 = 1002.
    auto previous = NSApplication::setModalHook([](const std::shared_ptr<NSWindow>& w) {
        for (const auto& v : w->contentView()->subviews()) {
            auto b = std::dynamic_pointer_cast<NSButton>(v);
            if (b && b->title() == "Later") {
                b->performClick();
            }
        }
    });
    EXPECT_EQ(alert->runModal(), 1002);
    // The returned hook is dropped here because `previous` already holds the one to restore.
    NSApplication::setModalHook([](const std::shared_ptr<NSWindow>& w) { keyDown(*w, "\x1b"); });
    EXPECT_EQ(alert->runModal(), NSAlertResponse::secondButtonReturn) << "Escape is Cancel";
    NSApplication::setModalHook(previous);
}

TEST(Alert, AsASheetItEndsWithTheButtonsCodeOrCancelWhenClosed) {
    auto parent = std::make_shared<NSWindow>(CGRect(0, 0, 500, 300), NSWindowStyle::titled);
    parent->makeKeyAndOrderFront();
    std::vector<NSModalResponse> answers;
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText("Question");
    alert->beginSheetModal(parent, [&](NSModalResponse r) { answers.push_back(r); });
    ASSERT_EQ(parent->attachedSheet(), alert->window());
    EXPECT_EQ(alert->buttons().size(), 1u) << "a default OK button";
    // The parent takes no input while its sheet is up, and does again once the sheet has answered.
    EXPECT_FALSE(parent->acceptsInput());
    keyDown(*alert->window(), "\r");
    // Comparing the whole list also proves that the handler ran exactly once.
    EXPECT_EQ(answers, (std::vector<NSModalResponse>{1000}));
    EXPECT_TRUE(parent->acceptsInput());

    auto second = std::make_shared<NSAlert>();
    second->addButton("A");
    second->beginSheetModal(parent, [&](NSModalResponse r) { answers.push_back(r); });
    // Closing presses no button, so the answer is the cancel code and not 1000 for "A".
    second->window()->performClose();
    EXPECT_EQ(answers.back(), NSModalResponses::cancel);
}

TEST(Workspace, OpeningGoesThroughTheOpenerHook) {
    std::vector<std::string> opened;
    auto previous = NSWorkspace::setOpener([&](const URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    EXPECT_TRUE(NSWorkspace::shared()->open(*URL::fromString("https://example.org/a?b=c")));
    // Restored before the assertion, which may leave the test early: the hook refers to the local
    // `opened`.
    NSWorkspace::setOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    // Only the start is compared, so text after the given URL is accepted.
    EXPECT_EQ(opened[0].rfind("https://example.org/a?b=c", 0), 0u);
}

TEST(Workspace, RunningApplicationsHoldThisProcess) {
    const auto apps = NSWorkspace::shared()->runningApplications();
    const auto me = static_cast<std::int64_t>(getpid());
    const auto it = std::find_if(apps.begin(), apps.end(),
                                 [&](const auto& a) { return a->processIdentifier() == me; });
    ASSERT_NE(it, apps.end());
    EXPECT_TRUE((*it)->localizedName().has_value());
    ASSERT_TRUE((*it)->executableURL().has_value());
    // Ties the test to the name of the program it is built into.
    EXPECT_NE((*it)->executableURL()->path().find("plat_appkit_tests"), std::string::npos);
    ASSERT_TRUE((*it)->launchDate().has_value());
    // One second of slack allows for rounding between the two clock readings.
    EXPECT_LE((*it)->launchDate()->timeIntervalSince1970(),
              Date::now().timeIntervalSince1970() + 1);
    EXPECT_EQ(NSRunningApplication::current()->processIdentifier(), me);
}

} // namespace
} // namespace plat
