// Golden printouts of the diagnostic renderers and the window reports; screen and window
// utilities; the placeholders.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSMenu.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "tolvane_macos/views/DiagnosticRenderers.hpp"
#include "tolvane_macos/views/PlaceholderViews.hpp"
#include "tolvane_macos/views/WindowTolvane.hpp"

namespace tzmac {
namespace {

using namespace plat;
using Lines = std::vector<std::string>;

// Runs f once and returns what it wrote to stdout. Messages from destructors can be read this way
// too, if f drops the last owner.
template <class F>
std::string printed(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

TEST(Diagnostics, DragOperationsRenderAndPrintSorted) {
    // An empty set still renders as one entry, so the result isn't an empty list.
    EXPECT_EQ(tzRender({0}), (Lines{".none"}));
    EXPECT_EQ(tzRender({NSDragOperation::copy | NSDragOperation::move}), (Lines{".copy", ".move"}));
    EXPECT_EQ(tzRender({NSDragOperation::delete_}), (Lines{".delete"}));
    EXPECT_EQ(tzRender({64}), (Lines{".none"})) << "higher bits make no entry";
    // Single operations come in the order of their bits, and ".every" is added after them when the
    // whole set is present.
    EXPECT_EQ(tzRender({NSDragOperation::every}),
              (Lines{".copy", ".link", ".generic", ".private", ".move", ".delete", ".every"}));
    EXPECT_EQ(printed([] { tzDebugPrint({NSDragOperation::copy | NSDragOperation::move}); }),
              "[.copy,.move]\n");
    // The rendered order would be link, then generic. Printing sorts by name, which this pair
    // shows and the pair above can't, as copy and move keep their places either way.
    EXPECT_EQ(printed([] { tzDebugPrint({NSDragOperation::link | NSDragOperation::generic}); }),
              "[.generic,.link]\n");
}

TEST(Diagnostics, HighlightStatesDescribeThemselves) {
    using S = NSCollectionViewItemHighlightState;
    EXPECT_EQ(tzDescription(S::none), "None");
    EXPECT_EQ(tzDescription(S::forSelection), "ForSelection");
    EXPECT_EQ(tzDescription(S::forDeselection), "ForDeselection");
    EXPECT_EQ(tzDescription(S::asDropTarget), "AsDropTarget");
    // A value outside the named states falls back to its raw number.
    EXPECT_EQ(tzDescription(static_cast<S>(7)), "NSCollectionViewItem.HighlightState(rawValue=7");
}

TEST(Diagnostics, DraggingInfoRendersItsURLItems) {
    // The line that ends each rendering: thirty of the symbols that start the other lines.
    const std::string closing = [] {
        std::string s;
        for (int i = 0; i < 30; ++i) {
            s += "📮";
        }
        return s;
    }();
    auto board = NSPasteboard::withName("drag");
    // With no source and no items the rendering keeps its fixed lines, shows nil for the source
    // and has no di lines.
    NSDraggingInfoValue empty(nullptr, 4, board, {});
    EXPECT_EQ(tzRender(empty), (Lines{"📮 draggingSource = nil", "📮 draggingSequenceNumber = 4",
                                      "📮 draggingPasteboard = <NSPasteboard: drag>",
                                      "📮 numberOfValidItemsForDrop = 0", closing}));
    auto file = std::make_shared<NSDraggingItem>(
        std::make_shared<NSURL>(URL::fileURLWithPath("/tmp/a.png", false)));
    auto web = std::make_shared<NSDraggingItem>(
        std::make_shared<NSURL>(*URL::fromString("https://example.org")));
    // Holds a menu instead of a URL, so it can show how such an item is treated.
    auto other = std::make_shared<NSDraggingItem>(std::make_shared<NSMenu>("x"));
    // The item without a URL comes first on purpose. It counts towards the 3 valid items but gets
    // no lines, and di[0] is the file, so the numbering follows the URL items and not the
    // positions in the list.
    NSDraggingInfoValue info(std::make_shared<NSMenu>("source"), 5, board, {other, file, web});
    const auto lines = tzRender(info);
    // The file gets a fourth line, fileUrl, which the web address doesn't have.
    EXPECT_EQ(
        lines,
        (Lines{"📮 draggingSource = <NSMenu: source, 0 items>", "📮 draggingSequenceNumber = 5",
               "📮 draggingPasteboard = <NSPasteboard: drag>", "📮 numberOfValidItemsForDrop = 3",
               "📮 di[0] = <NSDraggingItem: file:///tmp/a.png>", "📮 type(of:di[0].item) = NSURL",
               "📮 di[0].item = file:///tmp/a.png", "📮 fileUrl = file:///tmp/a.png",
               "📮 di[1] = <NSDraggingItem: https://example.org>", "📮 type(of:di[1].item) = NSURL",
               "📮 di[1].item = https://example.org", closing}));
    auto component = draggingImageComponent("icon", NSImage::withSize({4, 4}), CGRect(1, 2, 3, 4));
    EXPECT_EQ(component->key(), "icon");
    EXPECT_EQ(component->frame(), CGRect(1, 2, 3, 4));
}

TEST(Diagnostics, TheResponderChainPrintsOneLineEach) {
    // Without a superview or window the chain ends at the view itself, so one line is printed.
    auto lone = std::make_shared<NSView>();
    EXPECT_EQ(printed([&] { tzPrintAll(*lone); }),
              "chain NSResponder " + lone->description() + ")\n");
    auto outer = std::make_shared<NSView>();
    // As a subview, lone has outer as its next responder, and the chain grows by one line.
    outer->addSubview(lone);
    const std::string out = printed([&] { tzPrintAll(*lone); });
    EXPECT_EQ(out, "chain NSResponder " + lone->description() + ")\nchain NSResponder " +
                       outer->description() + ")\n");
}

TEST(Diagnostics, ScreensRetinaMenuBarAndCapture) {
    // The screen list is shared by the whole process. It is kept here and put back at the end, so
    // that later tests see the real one.
    const auto saved = NSScreen::screens();
    auto one = std::make_shared<NSScreen>(CGRect(0, 0, 800, 600), 1.0, 7);
    auto two = std::make_shared<NSScreen>(CGRect(800, 0, 400, 300), 2.0, 8);
    NSScreen::setScreens({one, two});
    EXPECT_FALSE(isRetina(*one));
    EXPECT_TRUE(isRetina(*two));
    // A scale of 3 isn't counted either, so the check is for a scale of 2 and not for anything
    // above 1.
    EXPECT_FALSE(isRetina(NSScreen(CGRect(0, 0, 1, 1), 3.0, 9)));
    // The first screen in the list is taken as the one with the menu bar.
    EXPECT_EQ(menuBarScreen(), one);
    // Without a provider no image can be made. The capture then returns nothing and prints the
    // number of the display, 8 for the second screen.
    NSScreen::setDisplayImageProvider(nullptr);
    std::optional<NSImageRef> image;
    EXPECT_EQ(printed([&] { image = capture(*two); }),
              "Failed to get CGDisplayCreateImageForRect(8)\n");
    EXPECT_FALSE(image);
    // With no screens the answer is null, so callers have to check it.
    NSScreen::setScreens({});
    EXPECT_EQ(menuBarScreen(), nullptr);
    NSScreen::setScreens(saved);
}

TEST(WindowConveniences, FirstParentSkipsTheReceiver) {
    // A local type that the search can tell apart from a plain controller.
    struct Special final : NSViewController {};
    auto root = std::make_shared<Special>();
    auto middle = std::make_shared<NSViewController>();
    auto leaf = std::make_shared<Special>();
    root->addChild(middle);
    middle->addChild(leaf);
    // The leaf is itself a Special, and middle is not, so the search must skip both and reach
    // root.
    EXPECT_EQ(firstParent<Special>(*leaf), root);
    // Asked for the base class, the search stops at the nearest parent.
    EXPECT_EQ(firstParent<NSViewController>(*leaf), middle);
    EXPECT_EQ(firstParent<Special>(*root), nullptr) << "never the receiver";
}

TEST(WindowConveniences, AttachingMakesTopThenBottom) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 100), NSWindowStyle::titled);
    auto view = std::make_shared<NSView>();
    // Turned off so that the constraints alone set the view's position and height.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->contentView()->addSubview(view);
    // A missing inset makes no constraint, so two missing ones give an empty list.
    EXPECT_TRUE(tzbAttachView(*window, view, std::nullopt, std::nullopt).empty());
    const auto both = tzbAttachView(*window, view, 10, 20);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->firstAttribute(), NSLayoutConstraint::Attribute::top);
    // The bottom inset is stored negated, because the view's bottom edge lies 20 points above that
    // of the content view.
    EXPECT_EQ(both[1]->constant(), -20);
    EXPECT_TRUE(both[0]->isActive());
    window->layoutIfNeeded();
    // Coordinates start at the bottom, so the bottom inset of 20 becomes the y origin. The height
    // is 100 - 10 - 20 = 70.
    EXPECT_EQ(view->frame().origin.y, 20);
    EXPECT_EQ(view->frame().size.height, 70);
}

TEST(WindowConveniences, CentringStaysOnTheWindowsScreen) {
    // Starts at x = 1920, so centring on a screen at the origin would give a visibly different
    // result.
    auto second = std::make_shared<NSScreen>(CGRect(1920, 0, 1000, 800), 1.0, 2);
    NSWindow window(CGRect(2000, 100, 200, 100), NSWindowStyle::titled, second);
    setFrameOriginToPositionWindowInCenterOfScreen(window);
    // Half the free width is (1000 - 200) / 2 = 400, added to the screen's left edge, and half the
    // free height is (800 - 100) / 2 = 350.
    EXPECT_EQ(window.frame().origin, (CGPoint{1920 + 400, 350}));
    // For a window the answer comes from the screen it is on.
    EXPECT_TRUE(isRetina(
        *std::make_shared<NSWindow>(CGRect(0, 0, 1, 1), NSWindowStyle::titled,
                                    std::make_shared<NSScreen>(CGRect(0, 0, 10, 10), 2.0, 3))));
}

TEST(WindowConveniences, SprintSeparatesAndTerminates) {
    NSWindow window(CGRect(0, 0, 1, 1));
    // Without values the terminator is still printed and the separator isn't, as it stands only
    // between two values.
    EXPECT_EQ(printed([&] { sprint(window, ", ", "!\n"); }), "!\n");
    EXPECT_EQ(printed([&] { sprint(window, ", ", "\n", 1); }), "1\n");
    // The values may differ in type, and a bool prints as a word.
    EXPECT_EQ(printed([&] { sprint(window, "-", ".", "a", 2.5, true); }), "a-2.5-true.");
}

TEST(WindowConveniences, KeyLoopReportWalksALoopOfThree) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 300, 200), NSWindowStyle::titled);
    std::vector<std::shared_ptr<NSTextField>> fields;
    // The fields sit at y = 150, 110, 70 and 30. These numbers identify them in the expected
    // report.
    for (int i = 0; i < 4; ++i) {
        auto f = std::make_shared<NSTextField>(CGRect(10, 150 - 40 * i, 100, 22));
        window->contentView()->addSubview(f);
        fields.push_back(f);
    }
    for (int i = 0; i < 4; ++i) {
        // Links the fields in a ring, with the modulo leading the last one back to the first.
        fields[i]->setNextKeyView(fields[(i + 1) % 4]);
    }
    window->setInitialFirstResponder(fields[0]);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(fields[2]);
    const std::string out = printed([&] { tzPrintKeyLoop(*window); });
    // The initial first responder is where the walk starts and gets no number. Four linked fields
    // therefore give three numbered lines before the loop closes.
    const std::string expected =
        "printKeyViewLoop: " + window->description() + "\n" +
        "<window>.initialFirstResponder = NSTextField (10.0, 150.0, 100.0, 22.0)\n" +
        "<window>.firstResponder = NSTextField (10.0, 70.0, 100.0, 22.0)\n" +
        "<window>.firstResponder.nextResponder? = NSView (0.0, 0.0, 300.0, 200.0)\n" +
        "<window>.firstResponder as? NSView.nextKeyView = nil\n" +
        "<window>.firstResponder as? NSView.nextValidKeyView = nil\n" +
        "1: NSTextField (10.0, 110.0, 100.0, 22.0)\n" +
        "* 2: NSTextField (10.0, 70.0, 100.0, 22.0)\n" +
        "3: NSTextField (10.0, 30.0, 100.0, 22.0)\n" +
        "--> loop to first: " + fields[0]->description() + "\n";
    EXPECT_EQ(out, expected);
    // Breaks the ring after the last field. The same three lines appear, but the walk finishes
    // with "end" instead of a loop.
    fields[3]->setNextKeyView(nullptr);
    const std::string ended = printed([&] { tzPrintKeyLoop(*window); });
    EXPECT_TRUE(ended.ends_with("3: NSTextField (10.0, 30.0, 100.0, 22.0)\nend\n")) << ended;
    // Now the starting field leads nowhere, so the walk stops before it numbers a field.
    fields[0]->setNextKeyView(nullptr);
    EXPECT_TRUE(printed([&] { tzPrintKeyLoop(*window); }).ends_with("nil\nend\n"));
}

TEST(WindowConveniences, ToggleShowsAHiddenWindowThenClosesIt) {
    auto controller = std::make_shared<NSWindowController>();
    controller->setWindow(std::make_shared<NSWindow>(CGRect(0, 0, 50, 50), NSWindowStyle::titled));
    // The new window isn't on screen yet, so the first toggle shows it and the second closes it.
    toggleWindow(*controller);
    EXPECT_TRUE(controller->window()->isVisible());
    toggleWindow(*controller);
    EXPECT_FALSE(controller->window()->isVisible());
    showWindow(*controller);
    closeWindow(*controller);
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST(WindowConveniences, OpeningAndTheRunningApplicationsReport) {
    // The opener is shared by the process, so the previous one is kept and restored below. The
    // replacement reports failure without opening anything.
    auto previous = NSWorkspace::setOpener([](const URL&) { return false; });
    const auto link = *URL::fromString("https://example.org/x");
    EXPECT_EQ(printed([&] { EXPECT_FALSE(tzOpenUrl(*NSWorkspace::shared(), link)); }),
              "📮 Error opening https://example.org/x\n");
    NSWorkspace::setOpener(previous);
    // A filter that matches no application leaves the seven fixed lines, with a rule first and
    // last and the heading at index 5.
    const auto none = processInfoAsLines(*NSWorkspace::shared(), "bundleIdentifier", "no.such.id");
    ASSERT_EQ(none.size(), 7u);
    EXPECT_EQ(none[0], std::string(108, '-'));
    EXPECT_EQ(none[5], "Running Applications:");
    EXPECT_EQ(none[6], none[0]);
    // Without a value to match, no application is filtered out.
    const auto all = processInfoAsLines(*NSWorkspace::shared(), "localizedName", std::nullopt);
    // Each application adds six lines to the seven fixed ones, so one application makes 13.
    EXPECT_EQ((all.size() - 7) % 6, 0u);
    EXPECT_GE(all.size(), 13u) << "this process at least";
    // Index 6 held the closing rule in the empty report. Here it is the first line of the first
    // application.
    EXPECT_EQ(all[6].rfind("💛 ra.localizedName = ", 0), 0u);
}

TEST(Placeholders, DummyControllerTagsAndLabel) {
    // Without a tag of its own the view gets 10.
    auto plain = std::make_shared<TolvaneDummyVoller>(NSColor::red(), std::nullopt, std::nullopt);
    EXPECT_EQ(plain->view()->tag(), 10);
    auto tagged = std::make_shared<TolvaneDummyVoller>(NSColor::red(), "Early", 3);
    EXPECT_EQ(tagged->textLabel->stringValue(), "Early") << "the label exists from the start";
    EXPECT_EQ(tagged->view()->tag(), 3);
    EXPECT_EQ(tagged->view()->frame(), CGRect(0, 0, 500, 500));
    tagged->setLabelText("Shown");
    // An absent text leaves the label as it is and doesn't clear it.
    tagged->setLabelText(std::nullopt);
    EXPECT_EQ(tagged->textLabel->stringValue(), "Shown");
    // Drops the last owner inside the capture, so that the destructor's message is caught.
    const std::string out = printed([&] { tagged.reset(); });
    EXPECT_EQ(out.rfind("deinit of ", 0), 0u);
}

TEST(Placeholders, ColorSizeNameReportsItsLifeAndKeepsItsSize) {
    auto controller =
        std::make_shared<ColorSizeNameVoller>(NSColor::red(), CGSize{200, 100}, "first");
    EXPECT_EQ(controller->description(),
              "first, sRGB IEEE61966-2.1 colorspace 1.0 0.0 0.0 1.0 in (200.0, 100.0)");
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 400, 300), NSWindowStyle::titled);
    // The window is made visible before the view goes in, so that adding the view is what makes it
    // appear, within the capture below.
    window->makeKeyAndOrderFront();
    const std::string shown = printed([&] {
        window->contentView()->addSubview(controller->view());
        window->layoutIfNeeded();
    });
    EXPECT_NE(shown.find("🍇🍇🍇first, "), std::string::npos) << shown;
    EXPECT_EQ(controller->view()->frame().size, (CGSize{200, 100}));
    // Enlarging the window must not stretch the view, which holds on to the size it was given.
    window->setContentSize(CGSize{600, 500});
    window->layoutIfNeeded();
    EXPECT_EQ(controller->view()->frame().size, (CGSize{200, 100}));
    // Takes the view out of the window first, so that the window no longer holds it when the
    // controller is released.
    controller->view()->removeFromSuperview();
    window->close();
    const std::string gone = printed([&] {
        window.reset();
        controller.reset();
    });
    EXPECT_NE(gone.find("🍇🍇🍇💛💛💛💛💛 first, "), std::string::npos) << gone;
}

TEST(Placeholders, DummyWindowsWithOneCodeShareTheirFrame) {
    // A frame saved by an earlier run would persist in the user defaults. Removing it gives the
    // first window a known start.
    UserDefaults::standard()->removeObject("NSWindow Frame shared asn");
    auto first = DummyWoller::make("shared", NSColor::blue());
    EXPECT_EQ(first->window()->title(), "Dummy Window (code=shared)");
    EXPECT_EQ(first->okButton->keyEquivalent(), "\r");
    ASSERT_TRUE(first->ti);
    // The new frame is stored under the shared code as soon as it is set. The second window reads
    // it when it is made, so the order of these steps matters.
    first->window()->setFrame(CGRect(33, 44, 610, 410));
    auto second = DummyWoller::make("shared", NSColor::blue());
    // Both windows were made with the same arguments, so this frame can come only from what the
    // first one saved.
    EXPECT_EQ(second->window()->frame(), CGRect(33, 44, 610, 410));
    EXPECT_TRUE(first->windowShouldClose(*first->window()));
}

} // namespace
} // namespace tzmac
