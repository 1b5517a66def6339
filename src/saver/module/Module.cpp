// The module of the bundle: registers the principal class when the host loads it.
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "saver/host/SaverWrapperView.hpp"

namespace {

const bool registered = plat::PrincipalClassRegistry::registerClass(
    "FloxwynPrincipalClassNimb", [](const plat::CGRect& frame, bool isPreview) {
        return std::shared_ptr<plat::ScreenSaverView>(
            floxwyn::SaverWrapperView::make<floxwyn::FloxwynPrincipalClassNimb>(frame, isPreview));
    });

} // namespace
