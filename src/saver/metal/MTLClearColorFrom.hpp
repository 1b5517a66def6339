#pragma once
// The clear colour of a view colour.

#include "platform/gpu/MTLTypes.hpp"
#include "platform/graphics/NSColor.hpp"

namespace floxwyn {

// The red, green, blue and alpha components of a colour in an RGB colour space; opaque red for
// any other model (a grey among them), which shows at once that a colour was not meant.
namespace MTLClearColor {
plat::MTLClearColor from(const plat::NSColor& color);
} // namespace MTLClearColor

} // namespace floxwyn
