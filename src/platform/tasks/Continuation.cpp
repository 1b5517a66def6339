/*
 * Handles the two misuses of a continuation: a second resume is fatal, while a missing one is
 * logged and the stuck frame's handle is stored for good.
 */
#include "platform/tasks/Continuation.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"

#include <mutex>
#include <vector>

namespace plat::detail {

void continuationResumedTwice(const std::string& label) {
    fatalError("the continuation of " + label + " was resumed more than once");
}

void continuationLeaked(const std::string& label) {
    static const Logger log("floxwyn", "Tasks");
    log.fault("the continuation of %{public}s was dropped without being resumed; its task waits "
              "for ever",
              label);
}

void keepAbandonedFrame(std::coroutine_handle<> handle) {
    static std::mutex mutex;
    // Allocated once and never deleted, so the handles stay reachable through process exit as
    // well.
    static auto* frames = new std::vector<std::coroutine_handle<>>();
    std::lock_guard lock(mutex);
    frames->push_back(handle);
}

} // namespace plat::detail
