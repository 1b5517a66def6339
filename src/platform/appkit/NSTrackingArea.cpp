/*
 * Keeps a view's list of tracking areas and turns one pointer position into entered and exited
 * events. The delivery walks the tree below a root, compares the inside flag remembered by each
 * area with where the pointer is now, and gathers the areas whose flag flips. Owners are called
 * after the walk. The flag is the state carried from one move to the next.
 */
#include "platform/appkit/NSTrackingArea.hpp"

#include <algorithm>
#include <vector>

#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSView.hpp"

namespace plat {

NSTrackingArea::NSTrackingArea(const CGRect& rect, NSTrackingAreaOptions options,
                               const std::shared_ptr<NSResponder>& owner,
                               std::map<std::string, std::string> userInfo)
    : rect_(rect)
    , options_(options)
    , owner_(owner)
    , userInfo_(std::move(userInfo))
    , inside_((options & NSTrackingAreaOption::assumeInside) != 0) {}

void NSView::addTrackingArea(const std::shared_ptr<NSTrackingArea>& area) {
    if (area &&
        std::find(trackingAreas_.begin(), trackingAreas_.end(), area) == trackingAreas_.end()) {
        trackingAreas_.push_back(area);
    }
}

void NSView::removeTrackingArea(const std::shared_ptr<NSTrackingArea>& area) {
    trackingAreas_.erase(std::remove(trackingAreas_.begin(), trackingAreas_.end(), area),
                         trackingAreas_.end());
}

void deliverTrackingAreaEvents(NSView& root, const NSEvent& event) {
    // Collect first: an owner's handler may change the tree or its areas.
    struct Crossing {
        std::shared_ptr<NSTrackingArea> area;
        bool entered;
    };
    std::vector<Crossing> crossings;
    std::vector<NSView*> pending{&root};
    while (!pending.empty()) {
        NSView* view = pending.back();
        pending.pop_back();
        // Skips the subviews too, as they are queued further down. The areas keep their last flag,
        // so a change shows up with the first move after the view is shown again.
        if (view->isHidden()) {
            continue;
        }
        if (!view->trackingAreas().empty()) {
            const CGPoint point = view->convertPointFrom(event.locationInWindow(), nullptr);
            for (const auto& area : view->trackingAreas()) {
                if (!(area->options() & NSTrackingAreaOption::mouseEnteredAndExited)) {
                    continue;
                }
                // The test is half-open: in an area from x 0 to 10, 0 is inside and 10 is outside.
                const bool inside = view->mouseInRect(point, area->rect());
                if (inside != area->pointerInside()) {
                    area->setPointerInside(inside);
                    crossings.push_back({area, inside});
                }
            }
        }
        for (const auto& subview : view->subviews()) {
            pending.push_back(subview.get());
        }
    }
    for (const Crossing& c : crossings) {
        auto owner = c.area->owner();
        // The area is kept alive by the list, but its owner is held weakly and may be gone,
        // perhaps through an earlier handler. The flag has flipped already, so the crossing is not
        // told later.
        if (!owner) {
            continue;
        }
        auto crossing = NSEvent::mouseEvent(
            c.entered ? NSEvent::EventType::mouseEntered : NSEvent::EventType::mouseExited,
            event.locationInWindow(), event.modifierFlags(), event.timestamp(), 0);
        crossing->setWindow(event.window());
        if (c.entered) {
            owner->mouseEntered(*crossing);
        } else {
            owner->mouseExited(*crossing);
        }
    }
}

} // namespace plat
