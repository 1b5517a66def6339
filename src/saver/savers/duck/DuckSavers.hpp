#pragma once
// The five savers of the duck canvas, in their place in the registry: zoomer, drops, sinus,
// starfield, rollingmojis.

#include "saver/canvas/Repertory.hpp"

namespace floxwyn {

void registerDuckSavers(Repertory& repertory);

} // namespace floxwyn
