// Windows without a display: key and main status, sheets, closing, autosaved frames, centring,
// view and window controllers, modal sessions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "support/AppKitEvents.hpp"

namespace plat {
namespace {

using namespace floxwyn::testsupport;

// The title bar matters: a window without a style cannot become key, and most tests here need a
// key window. Being closable lets performClose stand for the user's close button.
std::shared_ptr<NSWindow> titled(CGRect frame = CGRect(100, 100, 400, 300)) {
    return std::make_shared<NSWindow>(frame, NSWindowStyle::titled | NSWindowStyle::closable);
}

TEST(Window, KeyAndMainStatusMoveWithNotificationsAndSheetsNeverBecomeMain) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> heard;
    auto a = titled();
    auto b = titled();
    auto tokenBecome =
        center.addObserver(NSWindow::didBecomeKeyNotification, nullptr, [&](const Notification& n) {
            // Any window other than a counts as b, so the observers must be gone before a third
            // window, the sheet, takes part.
            heard.push_back(n.object.get() == a.get() ? "a key" : "b key");
        });
    auto tokenResign =
        center.addObserver(NSWindow::didResignKeyNotification, nullptr, [&](const Notification& n) {
            heard.push_back(n.object.get() == a.get() ? "a resign" : "b resign");
        });
    a->makeKeyAndOrderFront();
    b->makeKeyAndOrderFront();
    // The handlers refer to local variables, while the notification centre lives on after the
    // test, so they must be removed before it returns.
    center.removeObserver(tokenBecome);
    center.removeObserver(tokenResign);
    // The old key window resigns before the new one is announced, so no listener hears of two key
    // windows at once.
    EXPECT_EQ(heard, (std::vector<std::string>{"a key", "a resign", "b key"}));
    EXPECT_TRUE(b->isKeyWindow());
    EXPECT_TRUE(b->isMainWindow());
    auto sheet = titled(CGRect(0, 0, 200, 100));
    b->beginSheet(sheet);
    // The sheet takes the key status, while its parent stays the main window.
    EXPECT_TRUE(sheet->isKeyWindow());
    EXPECT_TRUE(b->isMainWindow()) << "a sheet is never the main window";
    // A borderless window never becomes key.
    auto plain = std::make_shared<NSWindow>(CGRect(0, 0, 10, 10));
    plain->makeKeyAndOrderFront();
    // The request is ignored and takes nothing from the sheet, which remains key.
    EXPECT_TRUE(sheet->isKeyWindow());
    b->endSheet(sheet);
    // Ending the sheet gives the key status back to its parent.
    EXPECT_TRUE(b->isKeyWindow());
}

TEST(Window, SheetsEndWithTheirCodesOneAfterAnotherAndBlockTheirParent) {
    // Keeps the refused click below from beeping aloud during the test.
    ScopedBeepHook quiet;
    auto parent = titled();
    auto field = std::make_shared<NSTextField>(CGRect(10, 10, 100, 22));
    parent->contentView()->addSubview(field);
    parent->makeKeyAndOrderFront();
    auto first = titled(CGRect(0, 0, 200, 100));
    auto second = titled(CGRect(0, 0, 100, 50));
    std::vector<std::string> ended;
    parent->beginSheet(first,
                       [&](NSModalResponse r) { ended.push_back("first " + std::to_string(r)); });
    parent->beginSheet(second,
                       [&](NSModalResponse r) { ended.push_back("second " + std::to_string(r)); });
    // Only one ordinary sheet is attached at a time. The second is queued, and until its turn
    // comes it does not count as a sheet.
    EXPECT_EQ(parent->attachedSheet(), first) << "the second waits";
    EXPECT_EQ(first->sheetParent(), parent);
    EXPECT_FALSE(second->isSheet());
    // Centred over the parent's top edge.
    EXPECT_EQ(first->frame(), CGRect(200, 300, 200, 100));
    // The parent takes no input.
    EXPECT_FALSE(parent->acceptsInput());
    clickView(*field);
    // The click would normally focus the field. That it does not shows that the block covers mouse
    // presses as well.
    EXPECT_NE(parent->firstResponder(), field);
    parent->endSheet(first, 1);
    // The handler has already run when endSheet returns, with the code passed to it, and the
    // waiting sheet is attached in the same call.
    EXPECT_EQ(ended, (std::vector<std::string>{"first 1"}));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(parent->attachedSheet(), second);
    // Closed by the window manager: ended with the cancel code.
    second->performClose();
    // Closing the sheet's own window must also end it properly. Otherwise its handler would never
    // run and the parent would stay blocked.
    EXPECT_EQ(ended, (std::vector<std::string>{"first 1", "second 0"}));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_TRUE(parent->acceptsInput());
    EXPECT_TRUE(parent->isKeyWindow());
    clickView(*field);
    // The same click that was ignored before now focuses the field, so the block is gone
    // completely.
    EXPECT_EQ(parent->firstResponder(), field);
}

// An ordinary second sheet would wait in the queue. A critical one is shown at once, while the
// first stays attached below it.
TEST(Window, ACriticalSheetGoesOverTheAttachedOneAtOnce) {
    auto parent = titled();
    parent->makeKeyAndOrderFront();
    auto sheet = titled(CGRect(0, 0, 200, 100));
    auto critical = titled(CGRect(0, 0, 100, 50));
    parent->beginSheet(sheet);
    parent->beginCriticalSheet(critical);
    EXPECT_EQ(parent->attachedSheet(), critical);
    // The list runs from the lowest sheet to the topmost, and the last one is the attached sheet.
    EXPECT_EQ(parent->sheets(), (std::vector<NSWindowRef>{sheet, critical}));
    EXPECT_TRUE(critical->isKeyWindow());
    // A sheet of a sheet.
    auto about = titled(CGRect(0, 0, 50, 20));
    // The sheet belongs to the window it was begun on, not to the window at the bottom of the
    // stack, and it blocks that sheet just as a sheet blocks an ordinary window.
    sheet->beginCriticalSheet(about);
    EXPECT_EQ(about->sheetParent(), sheet);
    EXPECT_FALSE(sheet->acceptsInput());
}

class ClosingDelegate : public NSWindowDelegate {
public:
    // Counts the question and answers with allow, which starts as false, so a test meets the
    // refusal first.
    bool windowShouldClose(NSWindow&) override {
        ++asked;
        return allow;
    }
    void windowWillClose(const Notification&) override { ++willClose; }
    bool allow = false;
    int asked = 0;
    int willClose = 0;
};

// A refused request must leave the window open. A granted one tells the delegate once that it
// closes, and the window loses its visibility and key status together.
TEST(Window, CloseRequestsAskTheDelegate) {
    auto window = titled();
    auto delegate = std::make_shared<ClosingDelegate>();
    window->setDelegate(delegate);
    window->makeKeyAndOrderFront();
    window->performClose();
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(window->isVisible());
    delegate->allow = true;
    window->performClose();
    EXPECT_EQ(delegate->willClose, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isKeyWindow());
}

// Gives each test an empty settings directory of its own, so that saved frames neither come from
// the user's settings nor end up there.
class Defaults : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        home = std::filesystem::temp_directory_path() /
               ("floxwyn-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        // Comes after the variable is set, so that the standard defaults are made anew from the
        // new directory and not kept from an earlier test.
        UserDefaults::resetStandardForTesting();
    }
    void TearDown() override {
        // Lets go of the defaults before their directory is deleted.
        UserDefaults::resetStandardForTesting();
        std::filesystem::remove_all(home);
    }
    std::filesystem::path home;
};

TEST_F(Defaults, FramesUnderOneAutosaveNameAreShared) {
    auto first = titled(CGRect(10, 20, 300, 200));
    EXPECT_TRUE(first->setFrameAutosaveName("Shared"));
    // No entry exists yet, so giving the name stores the window's present frame as x, y, width and
    // height.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("NSWindow Frame Shared"), "10 20 300 200");
    first->setFrame(CGRect(40, 50, 320, 210));
    auto second = titled(CGRect(0, 0, 100, 100));
    second->setFrameAutosaveName("Shared");
    // The entry followed the first window's move. It now exists, so the second window takes its
    // frame from it instead of storing its own 0, 0, 100, 100.
    EXPECT_EQ(second->frame(), CGRect(40, 50, 320, 210));
    // A damaged entry is logged and left alone.
    UserDefaults::standard()->set(std::string("garbage"), "NSWindow Frame Broken");
    auto third = titled(CGRect(1, 2, 3, 4));
    // An entry that cannot be read gives false and leaves the frame unchanged, so the window is
    // still usable where it was.
    EXPECT_FALSE(third->setFrameUsingName("Broken"));
    EXPECT_EQ(third->frame(), CGRect(1, 2, 3, 4));
}

// The window lies on the second screen, which starts at x 1000. Centring must stay there and not
// jump to the first.
TEST(Window, CentringUsesTheWindowsScreen) {
    const auto saved = NSScreen::screens();
    NSScreen::setScreens({std::make_shared<NSScreen>(CGRect(0, 0, 1000, 800), 1.0, 1),
                          std::make_shared<NSScreen>(CGRect(1000, 0, 600, 400), 1.0, 2)});
    auto window = titled(CGRect(1100, 100, 200, 100));
    window->center();
    // Middle horizontally, a third of the free height above it.
    EXPECT_EQ(window->frame(), CGRect(1200, 200, 200, 100));
    NSScreen::setScreens(saved);
}

// Records the order in which a view controller is called, and builds a view whose size comes from
// its label and margins alone. The log is not owned and must outlive the controller.
class Lifecycle : public NSViewController {
public:
    explicit Lifecycle(std::vector<std::string>* log)
        : log_(log) {}
    void loadView() override {
        log_->push_back("loadView");
        auto v = std::make_shared<NSView>();
        auto label = NSTextField::labelWithString("Fitting");
        // Without this the label's own frame would become constraints too and compete with the
        // four below.
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        v->addSubview(label);
        using A = NSLayoutConstraint::Attribute;
        using R = NSLayoutConstraint::Relation;
        // The right and bottom constants are negative because they lead inwards from the far
        // edges. Together the four make the view 40 wider and 20 higher than its label.
        NSLayoutConstraint::activate({
            NSLayoutConstraint::make(label, A::left, R::equal, v, A::left, 1, 20),
            NSLayoutConstraint::make(label, A::right, R::equal, v, A::right, 1, -20),
            NSLayoutConstraint::make(label, A::top, R::equal, v, A::top, 1, 10),
            NSLayoutConstraint::make(label, A::bottom, R::equal, v, A::bottom, 1, -10),
        });
        // The view must be handed over before loadView returns, as the controller has no other way
        // to learn of it.
        setView(v);
    }
    void viewDidLoad() override { log_->push_back("viewDidLoad"); }
    void viewWillAppear() override { log_->push_back("willAppear"); }
    void viewDidAppear() override { log_->push_back("didAppear"); }
    void viewWillDisappear() override { log_->push_back("willDisappear"); }
    void viewDidDisappear() override { log_->push_back("didDisappear"); }
    void viewWillLayout() override { log_->push_back("willLayout"); }
    void viewDidLayout() override { log_->push_back("didLayout"); }

private:
    std::vector<std::string>* log_;
};

TEST(Window, AContentViewControllerSizesTheWindowAndHearsItsLifeCycle) {
    std::vector<std::string> log;
    auto controller = std::make_shared<Lifecycle>(&log);
    controller->setTitle("Controlled");
    // Setting the title does not load the view. Loading waits until the view is needed, here when
    // the window is made.
    EXPECT_FALSE(controller->isViewLoaded());
    auto window = NSWindow::withContentViewController(controller);
    const CGSize label = NSTextField::labelWithString("Fitting")->intrinsicContentSize();
    // No size is given anywhere. The window takes the smallest one that satisfies the view's
    // constraints.
    EXPECT_EQ(window->frame().size, CGSize(label.width + 40, label.height + 20));
    EXPECT_EQ(window->title(), "Controlled");
    EXPECT_EQ(window->contentView(), controller->view());
    EXPECT_EQ(controller->view()->nextResponder(), controller);
    // The controller stands in the responder chain between its view and the window, so it can
    // handle what the view passes on.
    EXPECT_EQ(controller->nextResponder(), window);
    window->makeKeyAndOrderFront();
    window->layoutIfNeeded();
    window->orderOut();
    // The view is loaded once, before it appears, and layout runs after it has appeared. Hiding
    // the window gives the last pair of calls.
    EXPECT_EQ(log, (std::vector<std::string>{"loadView", "viewDidLoad", "willAppear", "didAppear",
                                             "willLayout", "didLayout", "willDisappear",
                                             "didDisappear"}));
}

TEST(Window, AControllersWindowFollowsConstraintsThatComeAndGoKeepingItsTopEdge) {
    std::vector<std::string> log;
    auto controller = std::make_shared<Lifecycle>(&log);
    auto window = NSWindow::withContentViewController(controller);
    window->setFrameOrigin(CGPoint{100, 300});
    // Settles the layout first, so that the frame kept next is a stable one to compare with.
    window->layoutIfNeeded();
    const CGRect before = window->frame();
    auto view = controller->view();
    using A = NSLayoutConstraint::Attribute;
    // A fixed height of 150 on the view itself. It has no second view, hence the nullptr and
    // notAnAttribute.
    auto tall = NSLayoutConstraint::make(view, A::height, NSLayoutConstraint::Relation::equal,
                                         nullptr, A::notAnAttribute, 1, 150);
    tall->setActive(true);
    window->layoutIfNeeded();
    EXPECT_EQ(window->frame().size, CGSize(before.size.width, 150));
    // Coordinates count upwards, so keeping the top edge means that the origin moves down as the
    // window grows.
    EXPECT_EQ(window->frame().maxY(), before.maxY()) << "the top edge stays";
    tall->setActive(false);
    window->layoutIfNeeded();
    // With the constraint gone the window shrinks back to the exact frame, origin included, so the
    // two changes leave no drift.
    EXPECT_EQ(window->frame(), before);
}

TEST(Window, ViewControllersKeepTheirChildrenInOrder) {
    auto parent = std::make_shared<NSViewController>();
    auto a = std::make_shared<NSViewController>();
    auto b = std::make_shared<NSViewController>();
    parent->addChild(a);
    parent->insertChild(b, 0);
    // Inserting at 0 puts b before a, which was there first.
    EXPECT_EQ(parent->children(), (std::vector<NSViewControllerRef>{b, a}));
    EXPECT_EQ(a->parent(), parent);
    b->removeFromParent();
    EXPECT_EQ(parent->children(), (std::vector<NSViewControllerRef>{a}));
    // Removal clears both sides, the parent's list and the child's link to its parent.
    EXPECT_EQ(b->parent(), nullptr);
    // The default view is a plain one, made once.
    EXPECT_EQ(a->view(), a->view());
}

TEST(Window, WindowControllersShowAndCloseTheirWindow) {
    auto controller = std::make_shared<NSWindowController>();
    auto window = titled();
    controller->setWindow(window);
    // Setting the window also links it back to its controller, and the controller follows the
    // window in the responder chain.
    EXPECT_EQ(window->windowController(), controller);
    EXPECT_EQ(window->nextResponder(), controller);
    controller->showWindow(nullptr);
    EXPECT_TRUE(window->isVisible());
    // Showing the window also makes it key, so no separate call is needed.
    EXPECT_TRUE(window->isKeyWindow());
    controller->close();
    EXPECT_FALSE(window->isVisible());
}

// runModal does not return until the session is stopped, so everything that happens during it has
// to be done from the hook.
TEST(Window, ModalSessionsRunUntilStoppedAndAHookCanAnswer) {
    auto dialog = titled(CGRect(0, 0, 200, 100));
    auto button = std::make_shared<NSButton>(CGRect(10, 10, 80, 24));
    dialog->contentView()->addSubview(button);
    class Stopper : public NSObject {
    public:
        void stop(const std::shared_ptr<NSObject>&) { NSApplication::shared()->stopModal(1001); }
    };
    // Kept in a variable of its own, so the target stays alive for the whole session whether or
    // not the button holds on to it.
    auto stopper = std::make_shared<Stopper>();
    button->setTarget(stopper);
    button->setAction(Selector("stop:", &Stopper::stop));
    auto other = titled();
    auto otherButton = std::make_shared<NSButton>(CGRect(10, 10, 80, 24));
    other->contentView()->addSubview(otherButton);
    int otherPresses = 0;
    bool hookRan = false;
    // The former hook is returned and put back after the session. This one refers to local
    // variables and must not be left in place.
    auto previous = NSApplication::setModalHook([&](const NSWindowRef& modal) {
        hookRan = true;
        EXPECT_EQ(modal, dialog);
        // The session has already begun when the hook runs, so the application names the dialog as
        // its modal window.
        EXPECT_EQ(NSApplication::shared()->modalWindow(), dialog);
        // Other windows take no input meanwhile.
        ScopedBeepHook quiet;
        clickView(*otherButton);
        otherPresses = otherButton->isHighlighted() ? 1 : 0;
        // The press runs stop, which ends the session with 1001. Without it the session would have
        // nothing to end it.
        clickView(*button);
    });
    const NSModalResponse response = NSApplication::shared()->runModal(dialog);
    NSApplication::setModalHook(previous);
    EXPECT_TRUE(hookRan);
    // The code passed to stopModal comes back unchanged as runModal's result.
    EXPECT_EQ(response, 1001);
    EXPECT_EQ(otherPresses, 0);
    // The session leaves no modal window behind, so other windows can take input again.
    EXPECT_EQ(NSApplication::shared()->modalWindow(), nullptr);
}

} // namespace
} // namespace plat
