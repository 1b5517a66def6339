#pragma once
// Internal to the graphics layer: pango font descriptions and layouts for NSFont and NSText.

#include <pango/pangocairo.h>

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"

namespace plat::detail {

PangoFontDescription* fontDescription(const NSFont& font);
// A context with the layer's fixed font options (no hinting), over the given cairo context or,
// for measuring, over a private one of the calling thread. The caller unrefs it.
PangoContext* textContext(cairo_t* cr);
// width < 0: no wrapping. height > 0 with truncate: the last visible line is ellipsized.
PangoLayout* makeLayout(PangoContext* context, const NSAttributedString& text, double width,
                        double height, bool truncate);

} // namespace plat::detail
