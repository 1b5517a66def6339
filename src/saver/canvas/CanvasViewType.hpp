#pragma once
// What a canvas is shown as: the small preview of the settings (a screen-saver view narrower
// than 350 points) or a view on a display. megaDemo is never made and has no behaviour.

#include <string_view>

namespace floxwyn {

enum class CanvasViewType {
    screenSaverPreview,
    screenSaverRegular,
    megaDemo,
};

constexpr std::string_view describe(CanvasViewType type) {
    switch (type) {
    case CanvasViewType::screenSaverPreview:
        return "screenSaverPreview";
    case CanvasViewType::screenSaverRegular:
        return "screenSaverRegular";
    case CanvasViewType::megaDemo:
        return "megaDemo";
    }
    return "unknown";
}

} // namespace floxwyn
