#pragma once
// Voli: anything that can be laid out, a view or a layout guide. The place helpers
// (TolvaneAutolayout.hpp) work on both, as receiver and as placed item alike.

#include <memory>

#include "platform/appkit/LayoutItem.hpp"
#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSView.hpp"

namespace tz {

using Voli = plat::LayoutItem;
using VoliRef = std::shared_ptr<Voli>;

} // namespace tz
