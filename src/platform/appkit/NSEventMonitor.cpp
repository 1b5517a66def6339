/*
 * Keeps the installed monitors in one process-wide list, in the order they were added, and offers
 * an event to those whose mask has its bit, walking backwards until a handler returns null.
 */
#include "platform/appkit/NSEventMonitor.hpp"

#include <algorithm>
#include <vector>

namespace plat {

class NSEventMonitor {
public:
    NSEventMonitor(NSEventMask mask, NSEventMonitorHandler handler)
        : mask(mask)
        , handler(std::move(handler)) {}
    NSEventMask mask;
    NSEventMonitorHandler handler;
};

namespace {

std::vector<std::shared_ptr<NSEventMonitor>>& monitors() {
    static std::vector<std::shared_ptr<NSEventMonitor>> list;
    return list;
}

} // namespace

std::shared_ptr<NSEventMonitor> addLocalMonitorForEvents(NSEventMask mask,
                                                         NSEventMonitorHandler handler) {
    if (!handler) {
        return nullptr;
    }
    auto monitor = std::make_shared<NSEventMonitor>(mask, std::move(handler));
    monitors().push_back(monitor);
    return monitor;
}

void removeMonitor(const std::shared_ptr<NSEventMonitor>& monitor) {
    auto& list = monitors();
    list.erase(std::remove(list.begin(), list.end(), monitor), list.end());
}

std::size_t localMonitorCount() {
    return monitors().size();
}

bool runLocalMonitors(const std::shared_ptr<NSEvent>& event) {
    const NSEventMask bit = eventMaskFromType(event->type());
    // The copy holds shared pointers, so a handler that adds or removes monitors neither
    // invalidates this loop's iterators nor destroys the monitor being called. A monitor removed
    // midway can still get the current event.
    const auto snapshot = monitors();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!((*it)->mask & bit)) {
            continue;
        }
        if (!(*it)->handler(event)) {
            return false;
        }
    }
    return true;
}

} // namespace plat
