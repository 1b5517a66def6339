#pragma once
// The library's operations: a five-state machine over the platform's operation, ended once by
// finish(errors), handing the errors collected by cancelWithError and those given to finish to
// onFinished and to finished(errors).
//
// - finish acts once, even when reached from two threads at once (an atomic exchange).
// - finished is final: a later cancel records its error but keeps the state.
// - A cancelled operation that is started finishes through finish({}), so its callbacks still
//   get the collected errors; execute() does not run.
// - Each change of the state is announced under "state" and under whichever of "isExecuting",
//   "isFinished" and "isCancelled" changes with it, so a queue learns of the end.

#include "platform/foundation/Operation.hpp"

#include <any>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/Date.hpp"

namespace tz {

using OperationErrors = std::vector<std::exception_ptr>;

class TzOperation : public plat::Operation {
public:
    using OnFinished = std::function<void(TzOperation&, const OperationErrors&)>;

    TzOperation() = default;

    void start() override;
    void cancel() override;
    bool isExecuting() const override { return state_.load() == State::executing; }
    bool isFinished() const override { return state_.load() == State::finished; }
    bool isCancelled() const override { return state_.load() == State::cancelled; }

    // Records the error when there is one and moves to cancelled.
    virtual void cancelWithError(std::exception_ptr error);
    // The subclass's work; it must end, now or later, from any thread, with finish.
    virtual void execute();
    // Called once while finishing, with the collected errors followed by the given ones.
    virtual void finished(const OperationErrors& errors);

    void finish(const OperationErrors& errors);
    void finishWithErrorOptional(std::exception_ptr error);

    OnFinished onFinished() const;
    void setOnFinished(OnFinished callback);
    // Chains the block after the callback already set.
    virtual void addOnFinishedBlock(OnFinished block);

    bool hasFinishedAlready() const { return hasFinishedAlready_.load(); }

private:
    enum class State : std::uint8_t {
        initialized = 0,
        executing = 1,
        finishing = 2,
        finished = 3,
        cancelled = 4
    };
    void changeState(State newState);

    std::atomic<State> state_{State::initialized};
    std::atomic<bool> hasFinishedAlready_{false};
    mutable std::mutex mutex_;
    OperationErrors internalErrors_;
    OnFinished onFinished_;
};

// A callback handed to a job: it ends the job, from any thread, now or later.
using FinishCallback = std::function<void()>;
using JobCallback = std::function<void(FinishCallback)>;
using UserInfo = std::map<std::string, std::any>;

class TzBlockOperation final : public TzOperation {
public:
    static std::shared_ptr<TzBlockOperation> make(std::optional<JobCallback> block);
    // The callback runs on the main queue; the operation finishes after it.
    static std::shared_ptr<TzBlockOperation> makeMainQueueBlock(std::function<void()> block);

    explicit TzBlockOperation(std::optional<JobCallback> block)
        : block_(std::move(block)) {}

    std::optional<UserInfo> userInfo;

    void execute() override;

private:
    const std::optional<JobCallback> block_;
};

// Finishes after an interval or at a date; a cancel finishes it at once. A wait that is not a
// number finishes at once; one that is infinite or reaches 2^63 nanoseconds is never scheduled
// and ends only when cancelled.
class TzDelayOperation final : public TzOperation {
public:
    static std::shared_ptr<TzDelayOperation> make(double seconds);
    static std::shared_ptr<TzDelayOperation> makeUntil(plat::Date date);

    explicit TzDelayOperation(std::variant<double, plat::Date> delay)
        : delay_(delay) {}

    void execute() override;
    void cancel() override;

private:
    const std::variant<double, plat::Date> delay_;
};

// Runs its job on a thread of its own and stays executing until the job's finish callback is
// called (once; later calls do nothing). Cancellation is the platform's own flag.
class TzAsynchronousBlockOperation final : public plat::Operation {
public:
    static std::shared_ptr<TzAsynchronousBlockOperation> make(JobCallback mainBlock);
    explicit TzAsynchronousBlockOperation(JobCallback mainBlock)
        : mainBlock_(std::move(mainBlock)) {}

    std::optional<UserInfo> userInfo;

    bool isExecuting() const override { return executing_.load(); }
    bool isFinished() const override { return finished_.load(); }
    bool isAsynchronous() const override { return true; }
    void start() override;

    virtual void tzMain();
    virtual void tzFinishThisAsyncJob();

private:
    const JobCallback mainBlock_;
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> jobFinished_{false};
};

// Adds the callback after the operation's completion block.
void addCompletionBlock(plat::Operation& operation, std::function<void()> block);

std::shared_ptr<plat::OperationQueue> makeOperationQueue(int maxConcurrentOperationCount);
std::shared_ptr<TzAsynchronousBlockOperation> addAsyncOperation(plat::OperationQueue& queue,
                                                                JobCallback job);
std::shared_ptr<TzAsynchronousBlockOperation>
tzAddOperationWithTzAsyncBlock(plat::OperationQueue& queue, JobCallback job);
std::shared_ptr<TzAsynchronousBlockOperation>
tzAddOperationWithTzAsyncBlock(plat::OperationQueue& queue, plat::Operation::QueuePriority priority,
                               JobCallback job);
std::shared_ptr<TzBlockOperation> tzAddBlockOperation(plat::OperationQueue& queue, JobCallback job);
std::shared_ptr<TzBlockOperation>
tzAddBlockOperationWithPriority(plat::OperationQueue& queue,
                                plat::Operation::QueuePriority priority, JobCallback job);
std::shared_ptr<TzDelayOperation> tzAddDelay(plat::OperationQueue& queue, double seconds);

} // namespace tz
