#pragma once
// Local event monitors (the platform's NSEvent.addLocalMonitorForEvents): handlers that see the
// application's events of the masked types before their window dispatches them, on the main
// thread. A handler returns the event to let it go on, or nullptr to consume it; the monitors
// added last run first, and a consumed event reaches no further monitor. A handler may add or
// remove monitors (itself too); the change holds from the next event on.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/appkit/NSEvent.hpp"

namespace plat {

using NSEventMask = std::uint64_t;

// The mask bit of an event type: 1 << type (key-down 0x400, flags-changed 0x1000).
constexpr NSEventMask eventMaskFromType(NSEvent::EventType type) {
    return NSEventMask(1) << static_cast<std::uint32_t>(type);
}

class NSEventMonitor;
using NSEventMonitorHandler =
    std::function<std::shared_ptr<NSEvent>(const std::shared_ptr<NSEvent>&)>;

std::shared_ptr<NSEventMonitor> addLocalMonitorForEvents(NSEventMask mask,
                                                         NSEventMonitorHandler handler);
void removeMonitor(const std::shared_ptr<NSEventMonitor>& monitor);
// The number of monitors installed.
std::size_t localMonitorCount();

// For windows: false when a monitor consumed the event.
bool runLocalMonitors(const std::shared_ptr<NSEvent>& event);

} // namespace plat
