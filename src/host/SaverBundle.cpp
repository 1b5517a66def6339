/*
 * Finds the screen-saver bundle on disk, checks its Info.plist and loads its module. locateBundle
 * settles on a folder, either the given one or the first that exists on the search path, and
 * loadSaverBundle takes that folder through checks that each need the one before. What the
 * property list can tell is checked before dlopen, because loading runs the module's code; the
 * class and its identifier can be looked up only afterwards, in the registry. Failures come back
 * as an empty result with a message that names the bundle or module concerned.
 */
#include "host/SaverBundle.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/PropertyList.hpp"
#include "platform/runtime/TextForms.hpp"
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

// A missing key, a value of another type and an empty string all count as absent, so callers have
// one case to test. The result is a copy and does not depend on the dictionary.
std::optional<std::string> stringValue(const plat::PropertyListValue::Dictionary& info,
                                       const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.string() || it->second.string()->empty()) {
        return std::nullopt;
    }
    return *it->second.string();
}

// Decimal digits of a number that fits 64 bits.
bool isVersionNumber(std::string_view text) {
    // The digit test comes first and keeps out signs, spaces and points; parseInt then has only
    // the range left to judge.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
           plat::parseInt(text).has_value();
}

// Dot-separated identifiers of letters, digits and "-".
bool isIdentifierList(std::string_view text) {
    if (text.empty())
        return false;
    // The bound is <= so that a trailing dot is noticed: in "a." the second round starts at 2, the
    // size of the text, finds an empty identifier and fails. For "a.b" the dot at 1 moves start to
    // 2, the end stands in for the next dot, and start becomes 4, which ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view identifier = text.substr(start, dot - start);
        if (identifier.empty())
            return false;
        for (const char c : identifier)
            if (!plat::isAsciiAlphanumeric(c) && c != '-')
                return false;
        start = dot + 1;
    }
    return true;
}

// major.minor.patch, then optionally "-" and pre-release identifiers, "+" and build identifiers.
bool isSemanticVersion(std::string_view text) {
    // The build part is cut off before a "-" is looked for, since it may hold hyphens itself:
    // "1.2.3+a-b" has no pre-release part. The pre-release part then begins at the first "-" and
    // may hold more, so "1.2.3-rc-1" has the identifier "rc-1".
    std::string_view build;
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        build = text.substr(plus + 1);
        if (!isIdentifierList(build))
            return false;
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        if (!isIdentifierList(text.substr(dash + 1)))
            return false;
        text = text.substr(0, dash);
    }
    const auto first = text.find('.');
    const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos)
        return false;
    return isVersionNumber(text.substr(0, first)) &&
           isVersionNumber(text.substr(first + 1, second - first - 1)) &&
           isVersionNumber(text.substr(second + 1));
}

// Stores the message if the caller passed a place for it, so the functions below need no null test
// of their own.
bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

} // namespace

// The order is the priority, as locateBundle takes the first folder that exists: beside the
// program, build tree, the user's own folder, system folder.
std::vector<fs::path> bundleSearchPath() {
    std::vector<fs::path> result;
    // An installed program takes the bundle installed with it, wherever the prefix is.
    std::error_code ec;
    // On Linux this link leads to the running executable, whatever the working directory or the
    // name it was started by. If it cannot be read, this candidate is left out and the others
    // still count.
    if (const fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec) {
        // lexically_normal removes ".." steps by text alone, without asking the file system, so
        // the path reads plainly in the message of locateBundle.
        result.push_back(
            (program.parent_path() / FLOXWYN_INSTALLED_BUNDLE_DIR_FROM_PROGRAM / defaultBundleName)
                .lexically_normal());
    }
    result.emplace_back(fs::path(FLOXWYN_BUILD_TREE_BUNDLE_DIR) / defaultBundleName);
    // A relative HOME would make the candidate depend on the working directory, so only an
    // absolute one is used.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        result.emplace_back(fs::path(home) / ".local" / "share" / "floxwyn" / defaultBundleName);
    }
    result.emplace_back(fs::path(FLOXWYN_SYSTEM_BUNDLE_DIR) / defaultBundleName);
    return result;
}

// A given path is final: if it is no folder, the search path is not tried, so a mistyped path does
// not quietly run another bundle.
std::optional<fs::path> locateBundle(const std::optional<fs::path>& given, std::string* error) {
    std::error_code ec;
    if (given) {
        if (fs::is_directory(*given, ec)) {
            return *given;
        }
        fail(error, "no screen-saver bundle at " + given->string());
        return std::nullopt;
    }
    // Gathers the candidates that were passed over, one per line, for the message when none is
    // left.
    std::string looked;
    for (const auto& candidate : bundleSearchPath()) {
        // With an error code the test does not throw; a folder that cannot be examined counts as
        // not there, and the search goes on.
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
    plat::Data bytes;
    // The read is bounded by maximumInfoFileSize. ENOENT gets its own wording because it usually
    // means that the folder is no bundle at all; other errors keep their own text.
    try {
        bytes = plat::readData(plat::URL::fileURLWithPath(infoPath.string(), false),
                               plat::Bundle::maximumInfoFileSize);
    } catch (const plat::FileError& e) {
        fail(error, "damaged bundle " + path.string() + ": " +
                        (e.code() == ENOENT ? std::string("no Contents/Info.plist")
                                            : std::string(e.what())));
        return std::nullopt;
    }
    plat::PropertyListValue root;
    try {
        root = plat::PropertyListSerialization::propertyList(bytes);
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
    // These three are needed further down: the executable names the file to load, the principal
    // class is looked up in the registry, and the identifier is compared with the one registered
    // there.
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
    // The saver reads its versions when it starts and cannot go on without them.
    const auto version = stringValue(*info, "CFBundleVersion");
    if (!version || !isVersionNumber(*version)) {
        fail(error, "damaged bundle " + path.string() + ": CFBundleVersion " +
                        (version ? "\"" + *version + "\"" : std::string("(none)")) +
                        " is no build number");
        return std::nullopt;
    }
    const auto shortVersion = stringValue(*info, "CFBundleShortVersionString");
    if (!shortVersion || !isSemanticVersion(*shortVersion)) {
        fail(error, "damaged bundle " + path.string() + ": CFBundleShortVersionString " +
                        (shortVersion ? "\"" + *shortVersion + "\"" : std::string("(none)")) +
                        " is no semantic version");
        return std::nullopt;
    }
    // Joining relies on the test of the name above: with operator/, an absolute right-hand side
    // would replace the bundle's path altogether.
    const fs::path module = path / "Contents" / "Linux" / *executable;
    std::error_code ec;
    if (!fs::is_regular_file(module, ec)) {
        fail(error, "damaged bundle " + path.string() + ": no module at " + module.string());
        return std::nullopt;
    }
    // The path contains a slash, so dlopen opens this very file and does not search the library
    // folders. RTLD_NOW makes an unresolved function fail here, with a message, and not at its
    // first call in the middle of a run; RTLD_LOCAL keeps the module's symbols from serving
    // libraries loaded later.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and kept; the result may be
        // null, which a std::string must not be built from.
        const char* reason = dlerror();
        fail(error, "cannot load the module " + module.string() + ": " +
                        (reason ? reason : "unknown reason"));
        return std::nullopt;
    }
    // Has to follow dlopen, as the module's classes enter the registry through its loading.
    if (!plat::PrincipalClassRegistry::contains(*principal)) {
        fail(error, "damaged bundle " + path.string() + ": the module registers no class \"" +
                        *principal + "\"");
        return std::nullopt;
    }
    // A class that states no identifier passes. One that does must agree with Info.plist, or its
    // lookup by identifier would not lead to this bundle.
    if (const auto own = plat::PrincipalClassRegistry::bundleIdentifier(*principal);
        own && *own != *identifier) {
        fail(error, "damaged bundle " + path.string() + ": CFBundleIdentifier \"" + *identifier +
                        "\" is not \"" + *own + "\", the identifier the module's class \"" +
                        *principal + "\" finds its bundle by");
        return std::nullopt;
    }
    // Filled only once all checks have passed. The version handed on is the semantic one;
    // CFBundleVersion was only checked.
    LoadedSaver saver;
    saver.bundle = plat::Bundle::forPath(path);
    saver.identifier = *identifier;
    saver.principalClass = *principal;
    saver.version = *shortVersion;
    saver.handle = handle;
    return saver;
}

} // namespace floxwyn::host
