/*
 * Hands the registry one newly made description for each duck saver. The calls run in the order in
 * which the savers are to stand in the registry, so a call moved or inserted between the others
 * shifts the place of those after it.
 */
#include "saver/savers/duck/DuckSavers.hpp"

#include "saver/savers/drops/DuckCanvasView_Drops_ScreenSaverDescription.hpp"
#include "saver/savers/rollingmojis/DuckCanvasView_Rollingmojis_ScreenSaverDescription.hpp"
#include "saver/savers/sinus/DuckCanvasView_Sinus_ScreenSaverDescription.hpp"
#include "saver/savers/starfield/DuckCanvasView_Starfield_ScreenSaverDescription.hpp"
#include "saver/savers/zoomer/DuckCanvasView_Zoomer_ScreenSaverDescription.hpp"

namespace floxwyn {

void registerDuckSavers(Repertory& repertory) {
    repertory.registerWithDescription(
        std::make_shared<DuckCanvasView_Zoomer_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<DuckCanvasView_Drops_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<DuckCanvasView_Sinus_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<DuckCanvasView_Starfield_ScreenSaverDescription>());
    // Last of the five; a saver added after this call leaves the places of the others unchanged.
    repertory.registerWithDescription(
        std::make_shared<DuckCanvasView_Rollingmojis_ScreenSaverDescription>());
}

} // namespace floxwyn
