#pragma once
// Appearances: light (aqua) and dark (darkAqua), with the vibrant and high-contrast variants as
// names. The system appearance is light unless the environment's GTK_THEME names a ":dark"
// variant ("Adwaita:dark"); the application's appearance, when set, overrides it at run time
// (NSApplication.hpp).
//
// bestMatch(from:) answers the given name equal to the receiver's, else the first name of the
// receiver's family (the light or the dark base name, for a vibrant or high-contrast variant),
// else nothing. An appearance of a name outside these families matches only its own name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.hpp"

namespace plat {

class NSAppearance final : public NSObject {
public:
    using Name = std::string;
    static const Name aqua;
    static const Name darkAqua;
    static const Name vibrantLight;
    static const Name vibrantDark;
    static const Name accessibilityHighContrastAqua;
    static const Name accessibilityHighContrastDarkAqua;
    static const Name accessibilityHighContrastVibrantLight;
    static const Name accessibilityHighContrastVibrantDark;

    // nullptr for a name of none of the families above.
    static std::shared_ptr<NSAppearance> named(const Name& name);
    // The desktop's: from GTK_THEME, read once.
    static std::shared_ptr<NSAppearance> system();

    // The appearance views draw with on this thread (set while a view draws), or nullptr.
    static std::shared_ptr<NSAppearance> currentDrawing();
    static void setCurrentDrawing(std::shared_ptr<NSAppearance> appearance);

    const Name& name() const { return name_; }
    std::optional<Name> bestMatch(const std::vector<Name>& names) const;
    // Whether the appearance belongs to the dark family.
    bool isDarkFamily() const;

    std::string description() const override;

    // An appearance of any name (a theme's own); named() refuses unknown names.
    explicit NSAppearance(Name name)
        : name_(std::move(name)) {}

private:
    Name name_;
};

using NSAppearanceRef = std::shared_ptr<NSAppearance>;

} // namespace plat
