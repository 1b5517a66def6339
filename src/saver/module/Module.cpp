// The module of the bundle: registers the principal class when the host loads it.
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/host/SaverWrapperView.hpp"

#include <string>

namespace {

// The brain finds the bundle by its identifier.
const bool registered = plat::PrincipalClassRegistry::registerClass(
    "FloxwynPrincipalClassNimb",
    [](const plat::CGRect& frame, bool isPreview) {
        return std::shared_ptr<plat::ScreenSaverView>(
            floxwyn::SaverWrapperView::make<floxwyn::FloxwynPrincipalClassNimb>(frame, isPreview));
    },
    std::string(floxwyn::SaverBundleIdentifier));

} // namespace
