/*
 * Keeps one table from class name to view factory, guarded by a single mutex. Modules fill it as
 * they load; the host then looks a class up by name and has its factory build the view. Lookups
 * hand out copies, so no caller keeps a reference into the table once the lock is released.
 */
#include "platform/screensaver/PrincipalClassRegistry.hpp"

#include <map>
#include <mutex>

#include "platform/log/Logger.hpp"
#include "platform/screensaver/ScreenSaverView.hpp"

namespace plat {

namespace {

struct Registry {
    struct Entry {
        ScreenSaverViewFactory factory;
        std::string bundleIdentifier;
    };
    std::mutex mutex;
    // The transparent comparator lets find take a string_view without building a string. The map's
    // order also makes names() come out sorted.
    std::map<std::string, Entry, std::less<>> classes;
};

// Made on first use: modules register from their static initialisers.
Registry& registry() {
    // Never deleted, so code that runs during static destruction can still use it.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

bool PrincipalClassRegistry::registerClass(std::string name, ScreenSaverViewFactory factory,
                                           std::string bundleIdentifier) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The check and the insertion happen under the same lock, so when two threads register one
    // name exactly one of them succeeds.
    if (name.empty() || !factory || r.classes.contains(name)) {
        Logger("floxwyn", "screensaver")
            .error("Principal class \"%{public}s\" not registered: empty, or registered already",
                   name.c_str());
        return false;
    }
    r.classes.emplace(std::move(name),
                      Registry::Entry{std::move(factory), std::move(bundleIdentifier)});
    return true;
}

std::optional<std::string> PrincipalClassRegistry::bundleIdentifier(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(name);
    if (it == r.classes.end() || it->second.bundleIdentifier.empty())
        return std::nullopt;
    return it->second.bundleIdentifier;
}

bool PrincipalClassRegistry::contains(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.classes.find(name) != r.classes.end();
}

std::vector<std::string> PrincipalClassRegistry::names() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> result;
    for (const auto& [name, entry] : r.classes) {
        result.push_back(name);
    }
    return result;
}

std::optional<std::shared_ptr<ScreenSaverView>>
PrincipalClassRegistry::make(std::string_view name, const CGRect& frame, bool isPreview) {
    ScreenSaverViewFactory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.classes.find(name);
        if (it == r.classes.end()) {
            return std::nullopt;
        }
        // Copied rather than referenced: after the unlock another thread may unregister the class
        // and destroy its entry while the factory is still running.
        factory = it->second.factory;
    }
    // Outside the lock: a view's initialiser may look at the registry.
    return factory(frame, isPreview);
}

void PrincipalClassRegistry::unregisterClass(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.classes.find(name); it != r.classes.end()) {
        r.classes.erase(it);
    }
}

} // namespace plat
