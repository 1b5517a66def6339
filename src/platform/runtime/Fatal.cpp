#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/RemovedAtResourceStop.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace plat {
namespace {

// Set by the first resourceStop: what fails on other threads meanwhile is its consequence.
std::atomic<bool> endingForResources{false};

std::atomic<StopFlush> stopFlush{nullptr};

// The guards' list. Its holders never allocate or wait while they hold the lock, so a stop on
// another thread waits for it only a moment.
std::mutex removalsMutex;
RemovedAtResourceStop* removals = nullptr;

void runStopFlush() noexcept {
    if (const StopFlush flush = stopFlush.load())
        flush();
}

[[noreturn]] void waitForTheEnd() {
    for (;;)
        ::pause();
}

[[noreturn]] void stop(const char* kind, std::string_view message, std::source_location where) {
    if (endingForResources.load())
        waitForTheEnd();
    std::fflush(stdout);
    runStopFlush();
    std::fprintf(stderr, "%s:%u: %s", where.file_name(), static_cast<unsigned>(where.line()), kind);
    if (!message.empty())
        std::fprintf(stderr, ": %.*s", static_cast<int>(message.size()), message.data());
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void resourceStop(std::string_view message, std::string_view detail) noexcept {
    // Threads short of memory at once: the first one speaks and ends the process.
    if (endingForResources.exchange(true))
        waitForTheEnd();
    std::fflush(stdout);
    runStopFlush();
    // Nothing here allocates: the line must come out when memory is what is short.
    std::fprintf(stderr, "%s: %.*s%.*s; the program ends\n", program_invocation_short_name,
                 static_cast<int>(message.size()), message.data(), static_cast<int>(detail.size()),
                 detail.data());
    std::fflush(stderr);
    // Last, so that a thread still writing has the least time to make one of them again.
    {
        std::lock_guard lock(removalsMutex);
        for (const RemovedAtResourceStop* guard = removals; guard != nullptr; guard = guard->next_)
            for (const std::string& path : guard->paths_)
                ::unlink(path.c_str());
    }
    std::_Exit(1);
}

RemovedAtResourceStop::RemovedAtResourceStop(std::vector<std::string> paths)
    : paths_(std::move(paths)) {
    std::lock_guard lock(removalsMutex);
    next_ = removals;
    if (next_ != nullptr)
        next_->previous_ = this;
    removals = this;
}

RemovedAtResourceStop::~RemovedAtResourceStop() {
    std::lock_guard lock(removalsMutex);
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        removals = next_;
    if (next_ != nullptr)
        next_->previous_ = previous_;
}

void setStopFlush(StopFlush flush) noexcept {
    stopFlush.store(flush);
}

bool isResourceErrorCode(int code) noexcept {
    return code == ENOMEM || code == EAGAIN || code == EMFILE || code == ENFILE;
}

bool isResourceExhaustion(const std::exception& error) noexcept {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return true;
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (system == nullptr)
        return false;
    const auto& category = system->code().category();
    if (category != std::generic_category() && category != std::system_category())
        return false;
    return isResourceErrorCode(system->code().value());
}

void resourceExhaustionStop(const std::exception& error, std::string_view where) noexcept {
    // A fixed buffer: the text is short, and memory may be what is short.
    char message[320];
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        std::snprintf(message, sizeof message, "out of memory in %.*s",
                      static_cast<int>(std::min<std::size_t>(where.size(), 200)), where.data());
    else
        std::snprintf(message, sizeof message, "out of resources (%s) in %.*s", error.what(),
                      static_cast<int>(std::min<std::size_t>(where.size(), 200)), where.data());
    resourceStop(message);
}

namespace {

std::terminate_handler previousTerminateHandler = nullptr;

[[noreturn]] void terminateHandler() {
    if (const auto exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& error) {
            if (isResourceExhaustion(error))
                resourceExhaustionStop(error, "a thread of the program, where nothing caught it");
        } catch (...) {
        }
    }
    if (previousTerminateHandler != nullptr)
        previousTerminateHandler();
    std::abort();
}

} // namespace

void stopCleanlyWhenOutOfMemory() {
    const std::terminate_handler previous = std::set_terminate(terminateHandler);
    if (previous != terminateHandler)
        previousTerminateHandler = previous;
}

void fatalError(std::string_view message, std::source_location where) {
    stop("Fatal error", message, where);
}

void preconditionFailure(std::string_view message, std::source_location where) {
    stop("Precondition failed", message, where);
}

bool addressSpaceHasRoomFor(std::size_t bytes) noexcept {
    void* probe =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return errno != ENOMEM;
    ::munmap(probe, bytes);
    return true;
}

} // namespace plat
