#pragma once
// Developer aids on views: a frame-based flow of subviews into rows, and printouts of a view
// tree, of a view's intrinsic size and priorities, and of the views whose layout is ambiguous.
// They print to standard output. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/appkit/NSView.hpp"

namespace tz {

// Sets the subviews' frames left to right from (0, 0), keeping their sizes; a subview that does
// not fit the receiver's width starts a new row, raised by its own height (not by the tallest
// of the row before). In a view that is not flipped, later rows lie higher.
void tzFlowLayoutSubviews(plat::NSView& self);

// One line per view, depth first: depth times "-", the class name, "(", the identity, "):", the
// frame, ", " and the bounds origin, then the block's text for the view when it gives one.
void tzPrintRecursiveDescription(
    plat::NSView& self, int depth,
    const std::function<std::optional<std::string>(plat::NSView&)>& descriptionAdderBlock);
void tzRecursiveDescription(plat::NSView& self, int depth);

// "ics = (w, h), chp-H…, chp-V…, ccr-H…, ccr-V…"
void tzPrintIntrinsicContentSize(plat::NSView& self);

// "hasAmbiguousLayout view <description> (frame=(x, y, w, h))" for each ambiguous view of the
// tree, depth first.
void testAmbiguity(plat::NSView& self);

} // namespace tz
