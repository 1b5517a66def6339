/*
 * Finds the library's resource bundle by trying folders in order and keeps it in one process-wide
 * slot guarded by a mutex. emojisModuleBundle() builds the candidates, searches them and stores
 * the result; later calls return the stored pointer. The test setter writes the same slot, so a
 * bundle set there replaces the lookup, and setting null makes the next call search again.
 */
#include "emojis/database/EmojisResources.hpp"

#include "platform/runtime/Fatal.hpp"

#include <filesystem>
#include <mutex>

namespace emojis {

namespace {

// An address inside this library, for Bundle::forCode.
void codeMarker() {}

} // namespace

std::vector<std::string> emojisResourceBundleCandidates() {
    std::vector<std::string> candidates;
    auto main = plat::Bundle::main();
    if (main)
        if (auto path = main->resourcePath())
            candidates.push_back(*path);
    if (auto code = plat::Bundle::forCode(reinterpret_cast<const void*>(&codeMarker)))
        if (auto path = code->resourcePath())
            candidates.push_back(*path);
    if (main)
        candidates.push_back(main->bundlePath());
    return candidates;
}

std::shared_ptr<plat::Bundle> findEmojisResourceBundle(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        const std::filesystem::path path = std::filesystem::path(folder) / emojisResourceBundleName;
        // With an error code, a missing or unreadable folder counts as no directory instead of
        // throwing, and the search goes on.
        std::error_code error;
        if (!std::filesystem::is_directory(path, error))
            continue;
        if (auto bundle = plat::Bundle::forPath(path))
            return bundle;
    }
    return nullptr;
}

namespace {

struct ModuleBundleSlot {
    std::mutex mutex;
    std::shared_ptr<plat::Bundle> bundle;
};

ModuleBundleSlot& moduleBundleSlot() {
    // The slot is never deleted, so code that runs during static destruction can still lock its
    // mutex.
    static auto* slot = new ModuleBundleSlot();
    return *slot;
}

} // namespace

std::shared_ptr<plat::Bundle> emojisModuleBundle() {
    auto& slot = moduleBundleSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.bundle) {
        slot.bundle = findEmojisResourceBundle(emojisResourceBundleCandidates());
        if (!slot.bundle)
            plat::fatalError("unable to find bundle named Emojis_Emojis");
    }
    return slot.bundle;
}

void setEmojisModuleBundleForTests(std::shared_ptr<plat::Bundle> bundle) {
    auto& slot = moduleBundleSlot();
    std::lock_guard lock(slot.mutex);
    slot.bundle = std::move(bundle);
}

} // namespace emojis
