// The information property list of a bundle folder (Contents/Info.plist), as the bundles read
// it and as the host reads it before it loads a saver (no module is there to load).
#include "FuzzSupport.hpp"
#include "host/SaverBundle.hpp"
#include "platform/foundation/Bundle.hpp"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path bundle = [] {
        fuzz::silenceLogs();
        const auto folder = fuzz::scratchFolder() / "Fuzz.saver";
        std::filesystem::create_directories(folder / "Contents" / "Resources" / "en.lproj");
        std::filesystem::create_directories(folder / "Contents" / "Linux");
        return folder;
    }();
    fuzz::writeInput("Fuzz.saver/Contents/Info.plist", data, size);
    // A bundle of its own each time: the shared registry keeps the first it opened per folder.
    const plat::Bundle b(plat::Bundle::PrivateTag{}, bundle, false);
    (void)b.bundleIdentifier();
    (void)b.developmentLocalization();
    (void)b.preferredLocalizations();
    for (const char* key : {"CFBundleExecutable", "CFBundleShortVersionString", "CFBundleVersion",
                            "NSPrincipalClass", "CFBundleName"})
        (void)b.object(key);
    (void)b.localizedString("key", "value", "Localizable");
    std::string error;
    if (floxwyn::host::loadSaverBundle(bundle, &error))
        std::abort();
    return 0;
}
