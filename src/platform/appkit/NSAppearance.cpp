/*
 * Sorts the known appearance names into a light and a dark family, and bases creation, matching
 * and the drawing state on that split. The system appearance is chosen once from the environment,
 * while the current drawing appearance is kept per thread and also sets the dark flag that NSColor
 * uses.
 */
#include "platform/appkit/NSAppearance.hpp"

#include <cstdlib>

#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

const NSAppearance::Name NSAppearance::aqua = "NSAppearanceNameAqua";
const NSAppearance::Name NSAppearance::darkAqua = "NSAppearanceNameDarkAqua";
const NSAppearance::Name NSAppearance::vibrantLight = "NSAppearanceNameVibrantLight";
const NSAppearance::Name NSAppearance::vibrantDark = "NSAppearanceNameVibrantDark";
const NSAppearance::Name NSAppearance::accessibilityHighContrastAqua =
    "NSAppearanceNameAccessibilityHighContrastAqua";
const NSAppearance::Name NSAppearance::accessibilityHighContrastDarkAqua =
    "NSAppearanceNameAccessibilityHighContrastDarkAqua";
const NSAppearance::Name NSAppearance::accessibilityHighContrastVibrantLight =
    "NSAppearanceNameAccessibilityHighContrastVibrantLight";
const NSAppearance::Name NSAppearance::accessibilityHighContrastVibrantDark =
    "NSAppearanceNameAccessibilityHighContrastVibrantDark";

namespace {

enum class Family { none, light, dark };

// A new appearance name has to be listed here too: named refuses names without a family, and
// bestMatch finds no fallback for them.
Family familyOf(const NSAppearance::Name& name) {
    if (name == NSAppearance::aqua || name == NSAppearance::vibrantLight ||
        name == NSAppearance::accessibilityHighContrastAqua ||
        name == NSAppearance::accessibilityHighContrastVibrantLight) {
        return Family::light;
    }
    if (name == NSAppearance::darkAqua || name == NSAppearance::vibrantDark ||
        name == NSAppearance::accessibilityHighContrastDarkAqua ||
        name == NSAppearance::accessibilityHighContrastVibrantDark) {
        return Family::dark;
    }
    return Family::none;
}

// Each thread starts with none and sees only what it set itself.
thread_local std::shared_ptr<NSAppearance> drawingAppearance;

} // namespace

std::shared_ptr<NSAppearance> NSAppearance::named(const Name& name) {
    if (familyOf(name) == Family::none) {
        return nullptr;
    }
    return std::make_shared<NSAppearance>(name);
}

std::shared_ptr<NSAppearance> NSAppearance::system() {
    // Evaluated on the first call only, so later changes of the variable have no effect.
    static const std::shared_ptr<NSAppearance> appearance = [] {
        const char* theme = std::getenv("GTK_THEME");
        const std::string value = theme ? theme : "";
        // Only the part after the last colon counts: "Adwaita:dark" is dark, while "Adwaita-dark"
        // has no colon and gives aqua.
        const auto colon = value.rfind(':');
        const bool dark = colon != std::string::npos && value.substr(colon + 1) == "dark";
        return named(dark ? darkAqua : aqua);
    }();
    return appearance;
}

std::shared_ptr<NSAppearance> NSAppearance::currentDrawing() {
    return drawingAppearance;
}

void NSAppearance::setCurrentDrawing(std::shared_ptr<NSAppearance> appearance) {
    // Must precede the move below, which leaves appearance empty. A null appearance clears the
    // dark flag.
    NSColor::setDrawingInDarkAppearance(appearance && appearance->isDarkFamily());
    drawingAppearance = std::move(appearance);
}

std::optional<NSAppearance::Name> NSAppearance::bestMatch(const std::vector<Name>& names) const {
    // An exact match wins wherever it stands in the list.
    for (const auto& n : names) {
        if (n == name_) {
            return n;
        }
    }
    const Family family = familyOf(name_);
    if (family == Family::none) {
        return std::nullopt;
    }
    // Otherwise only the family's plain name will do: vibrantDark offered aqua and darkAqua gives
    // darkAqua, but offered aqua alone it gives nothing.
    const Name& base = family == Family::dark ? darkAqua : aqua;
    for (const auto& n : names) {
        if (n == base) {
            return n;
        }
    }
    return std::nullopt;
}

bool NSAppearance::isDarkFamily() const {
    return familyOf(name_) == Family::dark;
}

std::string NSAppearance::description() const {
    return format("<NSAppearance: %p> %s", static_cast<const void*>(this), name_.c_str());
}

} // namespace plat
