/*
 * Keeps the descriptions in one vector and finds them by a linear search on the code, which also
 * serves as the duplicate test during registration.
 */
#include "saver/canvas/Repertory.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/BlankView_ScreenSaverDescription.hpp"
#include "saver/canvas/ScreenSaverDescription_Random.hpp"

namespace floxwyn {

namespace {

// Made at the first call, so no logger is built during static initialisation.
const plat::Logger& repertoryLogger() {
    static const plat::Logger logger = saverLogger("Repertory");
    return logger;
}

} // namespace

ScreenSaverDescriptionRef Repertory::screenSaverDescription_random() const {
    return (*this)[RandomSaverCode];
}

std::vector<std::string> Repertory::codes_forAdvancingAndDefaultRandomAll() const {
    std::vector<std::string> codes;
    for (const auto& description : screenSaverDescriptions_)
        if (description->code != RandomSaverCode && description->code != BlankSaverCode)
            codes.push_back(description->code);
    return codes;
}

void Repertory::concludeRegistration() {
    screenSaverDescriptions_.push_back(std::make_shared<BlankView_ScreenSaverDescription>());
    // The argument is built before push_back runs, so Random is made from a list that holds Blank
    // but not itself: after five registered savers it is given six descriptions. Swapping the two
    // appends would leave Blank out of it.
    screenSaverDescriptions_.push_back(
        std::make_shared<ScreenSaverDescription_Random>(screenSaverDescriptions_));
}

ScreenSaverDescriptionRef Repertory::operator[](std::string_view code) const {
    for (const auto& description : screenSaverDescriptions_)
        if (description->code == code)
            return description;
    return nullptr;
}

void Repertory::registerWithDescription(ScreenSaverDescriptionRef description) {
    // Must come first, as the next line reads the description's code.
    plat::precondition(description != nullptr, "Repertory: no description");
    if ((*this)[description->code]) {
        repertoryLogger().error("already registered saver: %{public}s", description->code);
        return;
    }
    screenSaverDescriptions_.push_back(std::move(description));
}

} // namespace floxwyn
