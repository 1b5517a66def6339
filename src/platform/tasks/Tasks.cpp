/*
 * Runs tasks as counted jobs on dispatch queues and builds cancellation, sleeping and yielding on
 * top. enqueue() hands a coroutine to submitJob(), which makes its task the thread's current one
 * while the job runs. A sleep sets up a timer and, inside a task, a cancellation handler; the
 * first to fire enqueues the sleeper again. The process-wide Runtime keeps the job count and the
 * sleep deadlines, from which runVirtualTimeUntil() decides when and how far to move a test's
 * clock.
 */
#include "platform/tasks/Tasks.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DelayScheduler.hpp"
#include "platform/tasks/TaskTesting.hpp"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <map>
#include <thread>

namespace plat {

// Compares from the top down with >=, so a value between two names takes the lower one: 20 is
// below medium (21) but not below low (17) and gives utility.
QualityOfService qualityOfService(TaskPriority priority) {
    const auto value = static_cast<std::uint8_t>(priority);
    if (value >= static_cast<std::uint8_t>(TaskPriority::high))
        return QualityOfService::userInitiated;
    if (value >= static_cast<std::uint8_t>(TaskPriority::medium))
        return QualityOfService::default_;
    if (value >= static_cast<std::uint8_t>(TaskPriority::low))
        return QualityOfService::utility;
    return QualityOfService::background;
}

ContinuousClock::Instant ContinuousClock::now() {
    auto clock = currentClock();
    if (clock->isManual())
        return Instant{clock->now()};
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return Instant{static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9};
}

namespace detail {

namespace {

thread_local TaskCore* current = nullptr;
thread_local std::shared_ptr<const LocalBinding> localsOutsideTasks;

struct Runtime {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t jobs = 0;
    // Keyed by registration id, so equal deadlines can coexist; finding the earliest takes a scan.
    std::map<std::uint64_t, double> deadlines;
    std::uint64_t nextDeadline = 1;
};

Runtime& runtime() {
    // Never destroyed: pool threads may finish jobs while the process exits.
    static auto* made = new Runtime();
    return *made;
}

struct CurrentScope {
    TaskCore* previous;
    explicit CurrentScope(TaskCore* task)
        : previous(std::exchange(current, task)) {}
    ~CurrentScope() { current = previous; }
};

void jobStarted() {
    auto& rt = runtime();
    std::lock_guard lock(rt.mutex);
    ++rt.jobs;
}

void jobEnded() {
    auto& rt = runtime();
    std::lock_guard lock(rt.mutex);
    --rt.jobs;
    rt.changed.notify_all();
}

} // namespace

void TaskCore::cancel() {
    // Only the first call goes on. The flag is set before the handlers are taken under the lock,
    // so a handler added meanwhile is either in this batch or sees the flag and runs in
    // addCancellationHandler().
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers.swap(handlers_);
    }
    // Run unlocked, since a handler may call back into this task, for instance to remove a
    // handler.
    for (auto& [id, handler] : handlers)
        handler();
}

std::uint64_t TaskCore::addCancellationHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(mutex_);
        if (!isCancelled()) {
            const std::uint64_t id = nextHandler_++;
            handlers_.emplace_back(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

// Finds nothing when cancel() has already taken the handlers, and does not wait for one that is
// running.
void TaskCore::removeCancellationHandler(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

bool TaskCore::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void TaskCore::onDone(std::function<void()> whenDone) {
    {
        std::lock_guard lock(mutex_);
        // finish() sets done_ and takes the waiters under this same lock, so a callback is run
        // either there or right here, and not twice.
        if (!done_) {
            waiters_.push_back(std::move(whenDone));
            return;
        }
    }
    whenDone();
}

void TaskCore::finish() {
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(mutex_);
        // succeed() and fail() store the outcome before calling finish(), so a thread that sees
        // done_ set under the mutex can read the result too.
        done_ = true;
        waiters.swap(waiters_);
        // A finished task runs no more handlers.
        handlers_.clear();
    }
    for (auto& waiter : waiters)
        waiter();
}

TaskCore* currentTaskCore() {
    return current;
}

std::shared_ptr<TaskCore> currentTaskShared() {
    return current ? current->shared_from_this() : nullptr;
}

TaskPriority currentPriorityOrMedium() {
    return current ? current->priority : TaskPriority::medium;
}

std::shared_ptr<const LocalBinding> currentLocals() {
    return current ? current->locals : localsOutsideTasks;
}

void submitJob(const std::shared_ptr<DispatchQueue>& queue, std::shared_ptr<TaskCore> task,
               std::function<void()> block) {
    // Counted before queuing, so the count cannot touch zero while a job is pending. A job that
    // enqueues a follow-up raises it before its own end lowers it: 1, 2, 1.
    jobStarted();
    queue->async([task = std::move(task), block = std::move(block)] {
        {
            CurrentScope scope(task.get());
            block();
        }
        jobEnded();
    });
}

void enqueue(std::shared_ptr<TaskCore> task, std::coroutine_handle<> handle) {
    auto queue =
        DispatchQueue::global(qualityOfService(task ? task->priority : TaskPriority::medium));
    submitJob(queue, std::move(task), [handle] { handle.resume(); });
}

std::uint64_t registerSleepDeadline(double processDeadline) {
    auto& rt = runtime();
    std::lock_guard lock(rt.mutex);
    const std::uint64_t id = rt.nextDeadline++;
    rt.deadlines.emplace(id, processDeadline);
    rt.changed.notify_all();
    return id;
}

void unregisterSleepDeadline(std::uint64_t id) {
    auto& rt = runtime();
    std::lock_guard lock(rt.mutex);
    rt.deadlines.erase(id);
}

} // namespace detail

namespace {

// The shared part of one sleep: whoever moves it out of waiting first (its deadline or the
// task's cancellation) resumes the sleeper.
struct SleepWait {
    enum State { waiting, woke, cancelled };
    std::atomic<int> state{waiting};
    std::shared_ptr<detail::TaskCore> task;
    std::coroutine_handle<> handle;
    std::mutex mutex; // guards the ids until the registrations are complete
    std::uint64_t handlerId = 0;
    std::uint64_t deadlineId = 0;

    void wake(State why) {
        int expected = waiting;
        // Either the timer or the cancellation changes waiting and enqueues the handle, which must
        // not be resumed twice. If woke comes first, a later cancelled finds 1 instead of 0 and
        // does nothing.
        if (state.compare_exchange_strong(expected, why))
            detail::enqueue(task, handle);
    }
};

struct SleepAwaiter {
    double processDeadline;
    std::shared_ptr<SleepWait> wait = std::make_shared<SleepWait>();

    bool await_ready() const { return task::isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle) {
        // Everything the resumed sleeper reads is set before the first registration, which may
        // let it resume on another thread at once.
        auto w = wait;
        const double deadline = processDeadline;
        w->task = detail::currentTaskShared();
        w->handle = handle;
        // Held until both ids are stored: await_resume() takes the same mutex, so a sleeper
        // resumed early on another thread waits there before it uses them. wake() does not take
        // it, so a handler run at once by addCancellationHandler() cannot deadlock.
        std::lock_guard lock(w->mutex);
        w->deadlineId = detail::registerSleepDeadline(deadline);
        detail::DelayScheduler::shared().schedule(deadline, [w] { w->wake(SleepWait::woke); });
        if (w->task)
            w->handlerId = w->task->addCancellationHandler([w] { w->wake(SleepWait::cancelled); });
    }
    void await_resume() const {
        // Ready at once: cancelled before the sleep began.
        if (!wait->task && !wait->handle)
            throw CancellationError();
        std::lock_guard lock(wait->mutex);
        detail::unregisterSleepDeadline(wait->deadlineId);
        // The handler holds the wait, which holds the task, which holds the handler; removal
        // breaks this cycle.
        if (wait->task && wait->handlerId)
            wait->task->removeCancellationHandler(wait->handlerId);
        if (wait->state.load() == SleepWait::cancelled)
            throw CancellationError();
    }
};

Async<void> sleepUntilProcessTime(double processDeadline) {
    SleepAwaiter awaiter{processDeadline};
    co_await awaiter;
}

struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        detail::enqueue(detail::currentTaskShared(), handle);
    }
    void await_resume() const noexcept {}
};

} // namespace

namespace task {

bool isCancelled() {
    auto* core = detail::currentTaskCore();
    return core && core->isCancelled();
}

void checkCancellation() {
    if (isCancelled())
        throw CancellationError();
}

TaskPriority currentPriority() {
    return detail::currentPriorityOrMedium();
}

Async<void> sleep(std::uint64_t nanoseconds) {
    // Computed when the operation is awaited, not when sleep() is called. At 10 s, 1,500,000,000
    // ns gives a deadline of 11.5 s.
    const double deadline = currentClock()->now() + static_cast<double>(nanoseconds) * 1e-9;
    auto op = sleepUntilProcessTime(deadline);
    co_await op;
}

Async<void> sleepUntil(ContinuousClock::Instant deadline, std::optional<Duration>) {
    // Carries the remaining time from one clock to the other: deadline 103 at continuous time 100
    // leaves 3, so process time 40 gives 43. A NaN delay counts as due now.
    const double delay = (deadline - ContinuousClock::now()).seconds;
    const double processDeadline =
        std::isnan(delay) ? currentClock()->now() : currentClock()->now() + delay;
    auto op = sleepUntilProcessTime(processDeadline);
    co_await op;
}

Async<void> yield() {
    YieldAwaiter awaiter;
    co_await awaiter;
}

} // namespace task

namespace tasks_testing {

bool runVirtualTimeUntil(VirtualClock& clock, const std::function<bool()>& done,
                         double realTimeoutSeconds) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + duration<double>(realTimeoutSeconds);
    auto& rt = detail::runtime();
    while (steady_clock::now() < end) {
        if (done())
            return true;
        std::optional<double> earliest;
        {
            std::unique_lock lock(rt.mutex);
            // Gives up after 5 ms so that done() and the real time-out are still checked while
            // jobs keep running.
            rt.changed.wait_for(lock, milliseconds(5), [&] { return rt.jobs == 0; });
            if (rt.jobs == 0)
                for (const auto& [id, deadline] : rt.deadlines)
                    if (!earliest || deadline < *earliest)
                        earliest = deadline;
        }
        // Asked again before time moves, as jobs that just finished may have met the condition.
        // Called without the lock because done() may use runningJobs(), which takes it.
        if (done())
            return true;
        // A deadline already passed is one whose wake-up is under way.
        if (earliest && *earliest > clock.now() && std::isfinite(*earliest))
            clock.skipTo(*earliest);
        else
            std::this_thread::sleep_for(milliseconds(1));
    }
    // One last look, for a condition met just as the real time ran out.
    return done();
}

std::size_t runningJobs() {
    auto& rt = detail::runtime();
    std::lock_guard lock(rt.mutex);
    return rt.jobs;
}

} // namespace tasks_testing

} // namespace plat
