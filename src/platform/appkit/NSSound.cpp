/*
 * Looks up alert sounds in a fixed list of names and plays them through a replaceable process-wide
 * hook, or a log line when there is none. play and setPlayHook share the hook under one mutex.
 */
#include "platform/appkit/NSSound.hpp"

#include <array>
#include <mutex>
#include <utility>

#include "platform/log/Logger.hpp"

namespace plat {

namespace {

// The alert sounds every desktop of the platform has.
constexpr std::array<std::string_view, 14> systemSoundNames = {
    "Basso", "Blow", "Bottle", "Frog", "Funk",   "Glass",     "Hero",
    "Morse", "Ping", "Pop",    "Purr", "Sosumi", "Submarine", "Tink"};

// A function-local static exists from its first use, so the order of static initialisation does
// not matter.
std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& hook() {
    static std::function<void(const std::string&)> h;
    return h;
}

} // namespace

std::shared_ptr<NSSound> NSSound::named(std::string_view name) {
    for (auto known : systemSoundNames)
        if (known == name)
            return std::make_shared<NSSound>(std::string(name));
    return nullptr;
}

bool NSSound::play() {
    std::function<void(const std::string&)> h;
    {
        // Only the copy is made under the lock. The hook runs after its release, so it can call
        // setPlayHook itself without a deadlock.
        std::lock_guard lock(hookMutex());
        h = hook();
    }
    if (h) {
        h(name_);
    } else {
        static const Logger log("plat.appkit", "NSSound");
        log.notice("Sound %{public}s", name_);
    }
    return true;
}

std::function<void(const std::string&)>
NSSound::setPlayHook(std::function<void(const std::string&)> newHook) {
    std::lock_guard lock(hookMutex());
    return std::exchange(hook(), std::move(newHook));
}

} // namespace plat
