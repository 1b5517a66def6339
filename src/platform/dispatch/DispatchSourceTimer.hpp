#pragma once
// A timer source: runs its event handler on its queue at a deadline, once or repeating.
//
// A source starts inactive; resume() or activate() starts it, suspend() holds it (a deadline
// that passes meanwhile fires once on resume), cancel() ends it for good and submits the cancel
// handler once a running event handler has returned. Resuming more often than suspending stops
// the program. A repeating source keeps its period from the scheduled deadlines, skipping
// firings missed while its handler or queue was late; handler runs never overlap. Scheduling again
// replaces the old schedule. Leeway is ignored. The source does not keep itself alive: dropping the
// last reference ends it.

#include "platform/dispatch/DispatchBlock.hpp"
#include "platform/dispatch/DispatchTime.hpp"

#include <cstdint>
#include <memory>
#include <mutex>

namespace plat {

class DispatchQueue;

class DispatchSourceTimer final : public std::enable_shared_from_this<DispatchSourceTimer> {
public:
    // Without a queue the handler runs on the default global queue.
    static std::shared_ptr<DispatchSourceTimer>
    make(std::shared_ptr<DispatchQueue> queue = nullptr);

    // repeating: the period in seconds; infinite (the default) or not positive means once.
    void schedule(DispatchTime deadline, double repeating = __builtin_inf(), double leeway = 0);
    void setEventHandler(DispatchBlock handler);
    void setCancelHandler(DispatchBlock handler);

    void activate();
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;

    struct PassKey {};
    DispatchSourceTimer(PassKey, std::shared_ptr<DispatchQueue> queue);

private:
    void armLocked();
    void fire(std::uint64_t generation);

    const std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex mutex_;
    DispatchBlock handler_;
    DispatchBlock cancelHandler_;
    DispatchBlock pendingCancelHandler_;
    bool handlerRunning_ = false;
    DispatchTime deadline_ = DispatchTime::distantFuture();
    double interval_ = 0;
    long suspendCount_ = 1;
    bool activated_ = false;
    bool cancelled_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace plat
