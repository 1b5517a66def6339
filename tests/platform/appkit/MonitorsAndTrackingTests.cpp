// Local event monitors and tracking areas, as the window applies them to the events it gets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSEventMonitor.hpp"
#include "platform/appkit/NSFontManager.hpp"
#include "platform/appkit/NSTrackingArea.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"

namespace plat {
namespace {

using T = NSEvent::EventType;

// Sends events through a window to a view that logs what reaches it. Key events pass the local
// monitors first, newest to oldest, and a monitor that returns null stops the event before the
// older monitors and the view. Mouse moves are compared with the view's tracking areas, and only a
// change between inside and outside is logged. A last test converts fonts to other sizes.
class Watched final : public NSView {
public:
    using NSView::NSView;
    std::vector<std::string> log;
    int updates = 0;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const NSEvent& e) override { log.push_back("key " + std::to_string(e.keyCode())); }
    void mouseEntered(const NSEvent& e) override {
        log.push_back("entered " + std::to_string(static_cast<int>(e.locationInWindow().x)));
    }
    void mouseExited(const NSEvent&) override { log.push_back("exited"); }
    void updateTrackingAreas() override { ++updates; }
};

NSEventRef keyDown(std::uint16_t code) {
    return NSEvent::keyEvent(T::keyDown, {}, "", "", false, code);
}

TEST(LocalMonitors, LatestFirstAndAConsumedEventGoesNoFurther) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 100, 100), NSWindowStyle::titled);
    auto view = std::make_shared<Watched>(CGRect(0, 0, 100, 100));
    window->contentView()->addSubview(view);
    window->makeFirstResponder(view);
    std::vector<std::string> seen;
    // The handlers hold `seen` by reference, so the monitors must be removed before the test
    // returns.
    auto older = addLocalMonitorForEvents(eventMaskFromType(T::keyDown), [&](const NSEventRef& e) {
        seen.push_back("older");
        return e;
    });
    auto newer = addLocalMonitorForEvents(eventMaskFromType(T::keyDown), [&](const NSEventRef& e) {
        seen.push_back("newer");
        // Null consumes the event; returning it passes it on to the next older monitor.
        return e->keyCode() == 53 ? nullptr : e;
    });
    auto flags =
        addLocalMonitorForEvents(eventMaskFromType(T::flagsChanged), [&](const NSEventRef& e) {
            seen.push_back("flags");
            return e;
        });
    // Each event type has one bit: 0x400 for key down and 0x1000 for changed flags.
    EXPECT_EQ(eventMaskFromType(T::keyDown) | eventMaskFromType(T::flagsChanged), 0x1400u);
    window->sendEvent(keyDown(0));
    window->sendEvent(keyDown(53));
    // Key 0 passes both monitors, while key 53 stops at the newer one, so "older" appears once.
    EXPECT_EQ(seen, (std::vector<std::string>{"newer", "older", "newer"}));
    EXPECT_EQ(view->log, (std::vector<std::string>{"key 0"})) << "Escape was consumed";
    removeMonitor(newer);
    removeMonitor(older);
    removeMonitor(flags);
    EXPECT_EQ(localMonitorCount(), 0u);
    window->sendEvent(keyDown(53));
    EXPECT_EQ(view->log.back(), "key 53");
    // A null handler is refused, and no monitor comes back.
    EXPECT_EQ(addLocalMonitorForEvents(0x400, nullptr), nullptr);
}

TEST(TrackingAreas, MovesAcrossAnAreaTellItsOwner) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 100), NSWindowStyle::titled);
    auto view = std::make_shared<Watched>(CGRect(50, 0, 100, 100));
    window->contentView()->addSubview(view);
    EXPECT_EQ(view->updates, 1) << "on entering the window";
    view->setFrameSize(CGSize{120, 100});
    EXPECT_EQ(view->updates, 2) << "after a size change";
    using namespace NSTrackingAreaOption;
    // Areas are in the view's coordinates: the view starts at x 50, so 80..100 is 130..150 in the
    // window.
    auto area = std::make_shared<NSTrackingArea>(CGRect(80, 0, 20, 100),
                                                 mouseEnteredAndExited | activeAlways, view);
    auto assumed = std::make_shared<NSTrackingArea>(
        CGRect(0, 0, 10, 100), mouseEnteredAndExited | activeAlways | assumeInside, view);
    view->addTrackingArea(area);
    // Adding the same area twice keeps one entry, so the count below is 2, not 3.
    view->addTrackingArea(area);
    view->addTrackingArea(assumed);
    EXPECT_EQ(view->trackingAreas().size(), 2u);
    auto move = [&](CGFloat x) {
        window->sendEvent(NSEvent::mouseEvent(T::mouseMoved, CGPoint{x, 50}));
    };
    move(100); // the view's 50: outside both, and the assumed one exits
    move(140); // 90: inside
    // Still inside (145 - 50 = 95), so nothing is logged.
    move(145);
    move(20); // out
    EXPECT_EQ(view->log, (std::vector<std::string>{"exited", "entered 140", "exited"}));
    view->removeTrackingArea(area);
    move(140);
    EXPECT_EQ(view->log.size(), 3u);
    view->setHidden(true);
    // This is 5 in the view, inside the remaining area 0..10, so a visible view would log an
    // entry.
    move(55);
    EXPECT_EQ(view->log.size(), 3u) << "hidden views see no moves";
}

TEST(FontManager, ConvertsToASize) {
    auto font = NSFont::systemFont(13);
    EXPECT_EQ(NSFontManager::shared().convert(font, 11)->pointSize(), 11);
    EXPECT_EQ(NSFontManager::shared().convert(font, 11)->fontName(), font->fontName());
    // Without a font to convert, the result still has the size asked for.
    EXPECT_EQ(NSFontManager::shared().convert(nullptr, 9)->pointSize(), 9);
}

} // namespace
} // namespace plat
