#pragma once
// Background work kept together: a named list of tasks started, cancelled and awaited as one,
// with forever loops that hand each run an OngoingTaskInfo; and TaskQueue, which runs blocks one
// after the other.
//
// - TaskArray's list only grows. Its forever loops call the operation with runde 1, 2, ...,
//   pausing `every` after each call returns, until they find themselves cancelled before a call;
//   they log "Appending forever loop operation <label>." and "Cancelled forever loop operation
//   <label> at round <calls>." at debug level (category "TaskArray"), the label being the code
//   in single quotes or "<unnamed>".
// - waitForAll awaits the tasks listed when it begins, in order. Cancelling the waiting task
//   logs and prints "Cancelled task array '<code>'." and cancels every listed task; the wait
//   goes on until they have ended. The list is guarded by a lock, as that happens on the
//   cancelling thread.
// - Dropping an array or a queue cancels nothing.
// - TaskQueue::append returns once the block's task exists; the block starts when the block
//   appended before it has ended, however that ended. A block's failure is logged at error level
//   ("TaskQueue block failed: <description>") and ends only its own task.

#include "platform/runtime/Date.hpp"
#include "platform/tasks/Actor.hpp"
#include "platform/tasks/Tasks.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tz {

struct OngoingTaskInfo {
    std::optional<std::string> code;
    plat::ContinuousClock::Instant startInstant;
    plat::ContinuousClock::Instant lapInstant;
    plat::Duration lapDuration;
    std::int64_t runde = 0;

    explicit OngoingTaskInfo(std::optional<std::string> code = std::nullopt);

    plat::Duration advance();
    // "ogi.<code>(0:00:05, round 3)", or "ogi(...)" without a code.
    std::string desc() const;
};

class TaskArray final {
public:
    explicit TaskArray(std::string code);

    void append(plat::Task<void> task);
    void append(std::optional<plat::TaskPriority> priority,
                std::function<plat::Async<void>()> operation);
    void append(std::optional<plat::Duration> delayed, plat::Duration every,
                std::optional<plat::TaskPriority> priority, std::optional<std::string> code,
                std::function<plat::Async<void>(OngoingTaskInfo)> operation);

    plat::Async<void> cancelAndWaitForAll();
    void cancelAll();
    plat::Async<void> waitForAll();

    std::vector<plat::Task<void>> tasks() const;

private:
    plat::Async<void> waitForListed();

    const std::string code_;
    mutable std::mutex mutex_;
    std::vector<plat::Task<void>> _tasks;
};

class TaskQueue final : public plat::Actor {
public:
    explicit TaskQueue(std::optional<plat::Task<void>> previousTask = std::nullopt);

    plat::Async<void> append(std::function<plat::Async<void>()> block);

private:
    std::optional<plat::Task<void>> previousTask_;
};

} // namespace tz
