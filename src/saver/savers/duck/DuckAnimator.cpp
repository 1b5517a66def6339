/*
 * Stores the starting draw order and gives both animation hooks empty bodies, so a subclass
 * overrides only the ones it needs.
 */
#include "saver/savers/duck/DuckAnimator.hpp"

namespace floxwyn {

DuckAnimator::DuckAnimator(bool renderOrderFrontToBack)
    : renderOrderFrontToBack(renderOrderFrontToBack) {}

void DuckAnimator::setup(DuckRealm&, const DuckCanvasViewSettings&, Transmitter&) {}

void DuckAnimator::updateModelToFrame(std::int64_t, DuckRealm&, const DuckCanvasViewSettings&,
                                      Transmitter&) {}

} // namespace floxwyn
