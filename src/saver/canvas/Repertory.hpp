#pragma once
// The registry of saver descriptions, in registration order. The brain fills it once at
// start-up and concludes it with the blank saver and the Random page; from then on it is only
// read, on the main thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "saver/canvas/ScreenSaverDescription.hpp"

namespace floxwyn {

inline constexpr std::string_view RandomSaverCode = "Random";

class Repertory final {
public:
    Repertory() = default;

    const std::vector<ScreenSaverDescriptionRef>& screenSaverDescriptions() const {
        return screenSaverDescriptions_;
    }

    // The registered description with the code "Random"; nullptr before registration ends.
    ScreenSaverDescriptionRef screenSaverDescription_random() const;

    // Every code but "Random" and "Blank", in registration order: the list "," advances along
    // and Random draws from when no candidates are stored.
    std::vector<std::string> codes_forAdvancingAndDefaultRandomAll() const;

    // Appends the blank description and then the Random description made from the list as it
    // is now, both without the duplicate test.
    void concludeRegistration();

    // The first description with exactly this code; nullptr when there is none.
    ScreenSaverDescriptionRef operator[](std::string_view code) const;

    // Appends the description unless its code is registered already (the first one stays; the
    // second is logged).
    void registerWithDescription(ScreenSaverDescriptionRef description);

private:
    std::vector<ScreenSaverDescriptionRef> screenSaverDescriptions_;
};

} // namespace floxwyn
