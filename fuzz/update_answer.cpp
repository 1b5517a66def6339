// The update check's answer: the body the product's site sends, compared with the installed
// version.
#include "FuzzSupport.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    static const tz::Version installed = *tz::Version::fromString("1.0.0");
    const auto progress =
        floxwyn::ScreenSaverUpdateManager::progressOfAnswer(plat::Data(data, size), installed);
    (void)progress.description();
    return 0;
}
