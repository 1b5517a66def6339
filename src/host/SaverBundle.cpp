#include "host/SaverBundle.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/PropertyList.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"

#ifndef FLOXWYN_INSTALLED_BUNDLE_DIR_FROM_PROGRAM
#error "FLOXWYN_INSTALLED_BUNDLE_DIR_FROM_PROGRAM must lead from the program's folder to bundles"
#endif
#ifndef FLOXWYN_BUILD_TREE_BUNDLE_DIR
#error "FLOXWYN_BUILD_TREE_BUNDLE_DIR must name the folder of the bundle in the build tree"
#endif
#ifndef FLOXWYN_SYSTEM_BUNDLE_DIR
#error "FLOXWYN_SYSTEM_BUNDLE_DIR must name the installed bundle folder"
#endif

namespace fs = std::filesystem;

namespace floxwyn::host {

namespace {

std::optional<std::string> stringValue(const plat::PropertyListValue::Dictionary& info,
                                       const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.string() || it->second.string()->empty()) {
        return std::nullopt;
    }
    return *it->second.string();
}

bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

} // namespace

std::vector<fs::path> bundleSearchPath() {
    std::vector<fs::path> result;
    // An installed program takes the bundle installed with it, wherever the prefix is.
    std::error_code ec;
    if (const fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec) {
        result.push_back(
            (program.parent_path() / FLOXWYN_INSTALLED_BUNDLE_DIR_FROM_PROGRAM / defaultBundleName)
                .lexically_normal());
    }
    result.emplace_back(fs::path(FLOXWYN_BUILD_TREE_BUNDLE_DIR) / defaultBundleName);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        result.emplace_back(fs::path(home) / ".local" / "share" / "floxwyn" / defaultBundleName);
    }
    result.emplace_back(fs::path(FLOXWYN_SYSTEM_BUNDLE_DIR) / defaultBundleName);
    return result;
}

std::optional<fs::path> locateBundle(const std::optional<fs::path>& given, std::string* error) {
    std::error_code ec;
    if (given) {
        if (fs::is_directory(*given, ec)) {
            return *given;
        }
        fail(error, "no screen-saver bundle at " + given->string());
        return std::nullopt;
    }
    std::string looked;
    for (const auto& candidate : bundleSearchPath()) {
        if (fs::is_directory(candidate, ec)) {
            return candidate;
        }
        looked += "\n  " + candidate.string();
    }
    fail(error, "no screen-saver bundle found; looked in:" + looked);
    return std::nullopt;
}

std::optional<LoadedSaver> loadSaverBundle(const fs::path& path, std::string* error) {
    const fs::path infoPath = path / "Contents" / "Info.plist";
    std::ifstream in(infoPath, std::ios::binary);
    if (!in) {
        fail(error, "damaged bundle " + path.string() + ": no Contents/Info.plist");
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    plat::PropertyListValue root;
    try {
        root = plat::PropertyListSerialization::propertyList(plat::Data::fromString(bytes.str()));
    } catch (const std::exception& e) {
        fail(error,
             "damaged bundle " + path.string() + ": Info.plist cannot be read (" + e.what() + ")");
        return std::nullopt;
    }
    const auto* info = root.dictionary();
    if (!info) {
        fail(error, "damaged bundle " + path.string() + ": Info.plist is no dictionary");
        return std::nullopt;
    }
    const auto principal = stringValue(*info, "NSPrincipalClass");
    const auto executable = stringValue(*info, "CFBundleExecutable");
    const auto identifier = stringValue(*info, "CFBundleIdentifier");
    if (!principal || !executable || !identifier) {
        fail(error, "damaged bundle " + path.string() +
                        ": Info.plist lacks NSPrincipalClass, CFBundleExecutable or "
                        "CFBundleIdentifier");
        return std::nullopt;
    }
    // The module must lie in the bundle: a name with a folder part could reach anywhere.
    if (executable->find('/') != std::string::npos || *executable == "." || *executable == "..") {
        fail(error, "damaged bundle " + path.string() + ": CFBundleExecutable \"" + *executable +
                        "\" is no file name");
        return std::nullopt;
    }
    const fs::path module = path / "Contents" / "Linux" / *executable;
    std::error_code ec;
    if (!fs::is_regular_file(module, ec)) {
        fail(error, "damaged bundle " + path.string() + ": no module at " + module.string());
        return std::nullopt;
    }
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        fail(error, "cannot load the module " + module.string() + ": " +
                        (reason ? reason : "unknown reason"));
        return std::nullopt;
    }
    if (!plat::PrincipalClassRegistry::contains(*principal)) {
        fail(error, "damaged bundle " + path.string() + ": the module registers no class \"" +
                        *principal + "\"");
        return std::nullopt;
    }
    LoadedSaver saver;
    saver.bundle = plat::Bundle::forPath(path);
    saver.identifier = *identifier;
    saver.principalClass = *principal;
    saver.version = stringValue(*info, "CFBundleShortVersionString").value_or("");
    saver.handle = handle;
    return saver;
}

} // namespace floxwyn::host
