#pragma once
// Finding and loading a screen-saver bundle: Name.saver/Contents/{Info.plist, Linux/<lib>.so,
// Resources/}. Loading opens the module's shared library, whose static initialisers register its
// principal classes in the platform's registry, and checks that the class the Info.plist names
// is there.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Bundle;
}

namespace floxwyn::host {

// The name of the system's bundle folder.
inline constexpr const char* defaultBundleName = "Floxwyn_Nimb.saver";

// Where a bundle is looked for when none is given, in order: share/floxwyn/ of the prefix the
// program is installed in (beside its bin/), the build tree, the user's ~/.local/share/floxwyn/,
// the configured prefix's share/floxwyn/.
std::vector<std::filesystem::path> bundleSearchPath();

// The given path when there is one (it must exist); otherwise the first folder of the search
// path that exists. std::nullopt when there is none, with the reason in `error`.
std::optional<std::filesystem::path> locateBundle(const std::optional<std::filesystem::path>& given,
                                                  std::string* error);

struct LoadedSaver {
    std::shared_ptr<plat::Bundle> bundle;
    std::string identifier;
    std::string principalClass;
    std::string version;
    void* handle = nullptr; // kept open for the rest of the process
};

// Opens the bundle's module; std::nullopt with a readable reason for a missing or damaged
// bundle (no Info.plist, one that cannot be read or is no property list, missing keys, a
// CFBundleVersion that is no build number (decimal digits that fit 64 bits), a
// CFBundleShortVersionString that is no semantic version, a module that is missing or cannot be
// loaded, a principal class the module does not register, a CFBundleIdentifier other than the
// one the class was registered with).
std::optional<LoadedSaver> loadSaverBundle(const std::filesystem::path& path, std::string* error);

} // namespace floxwyn::host
