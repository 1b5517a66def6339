#pragma once
// The task runtime: asynchronous operations as C++20 coroutines, run by tasks on the global
// dispatch queues' thread pool.
//
// - An asynchronous operation returns Async<T>. It starts when awaited, runs inside the awaiting
//   task and hands back its value or rethrows its exception. Await only inside a task. Name an
//   operation before awaiting it (`auto op = f(); co_await op;`): GCC 12 mishandles temporaries
//   and capturing lambdas inside a co_await expression.
// - Task<T> starts an operation at once as an unstructured task (never a detached one): its
//   priority is the one given, or else the creating task's (medium outside a task), and it runs on
//   the global queue of the matching quality of service (high: user-initiated, medium: default,
//   low: utility, background: background). It takes over the creator's task-local values.
//   Dropping the handle neither cancels nor stops the task.
// - Cancellation is a flag: cancel() sets it, runs the task's cancellation handlers at once on the
//   cancelling thread and cancels the task's running group children. Code sees it through
//   Task::isCancelled() and Task::checkCancellation(), which throws CancellationError; sleeps end
//   early with CancellationError, nothing else is interrupted.
// - Sleeps count on the process clock (Clock.hpp): a test that installs a VirtualClock runs them in
//   simulated time. ContinuousClock is that clock, or CLOCK_BOOTTIME (which counts while the
//   machine sleeps) when the process runs on the system clock. A sleep's tolerance only allows
//   a later wake-up; it wakes at its deadline.
// - Task::yield() lets the pool run other work before the task goes on.
// - An exception escaping a task is kept for whoever awaits its value; nobody awaiting, it is lost.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Date.hpp"

#include <any>
#include <atomic>
#include <concepts>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "CancellationError()"; }
};

enum class TaskPriority : std::uint8_t {
    background = 9,
    low = 17,
    utility = 17,
    medium = 21,
    high = 25,
    userInitiated = 25,
};

QualityOfService qualityOfService(TaskPriority priority);

// Instants of the continuous clock, in seconds on its own scale.
struct ContinuousClock {
    struct Instant {
        double seconds = 0;
        friend Instant operator+(Instant i, Duration d) { return Instant{i.seconds + d.seconds}; }
        friend Duration operator-(Instant a, Instant b) { return Duration{a.seconds - b.seconds}; }
        friend constexpr bool operator==(Instant, Instant) = default;
        friend constexpr auto operator<=>(Instant, Instant) = default;
    };
    static Instant now();
};

template <class T>
class Async;

namespace detail {

struct LocalBinding {
    const void* key;
    std::any value;
    std::shared_ptr<const LocalBinding> next;
};

class TaskCore : public std::enable_shared_from_this<TaskCore> {
public:
    TaskCore(TaskPriority priority, std::shared_ptr<const LocalBinding> locals)
        : priority(priority)
        , locals(std::move(locals)) {}
    virtual ~TaskCore() = default;

    const TaskPriority priority;
    // Changed only by the task itself, while it runs.
    std::shared_ptr<const LocalBinding> locals;

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    void cancel();
    // Runs the handler at once (on this thread) when the task is cancelled already; returns an id
    // for removal, 0 when it ran.
    std::uint64_t addCancellationHandler(std::function<void()> handler);
    void removeCancellationHandler(std::uint64_t id);

    bool isDone() const;
    // Calls whenDone once the task has finished: at once when it has.
    void onDone(std::function<void()> whenDone);

protected:
    void finish();

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> handlers_;
    std::uint64_t nextHandler_ = 1;
    bool done_ = false;
    std::vector<std::function<void()>> waiters_;
};

template <class T>
class TaskState final : public TaskCore {
public:
    using TaskCore::TaskCore;
    template <class... V>
    void succeed(V&&... value) {
        if constexpr (!std::is_void_v<T>)
            value_.emplace(std::forward<V>(value)...);
        finish();
    }
    void fail(std::exception_ptr error) {
        error_ = std::move(error);
        finish();
    }
    // After done: the value, or the task's exception rethrown.
    std::conditional_t<std::is_void_v<T>, void, T> result() const {
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<T>)
            return *value_;
    }

private:
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value_;
    std::exception_ptr error_;
};

// The task whose job this thread runs; null outside tasks.
TaskCore* currentTaskCore();
std::shared_ptr<TaskCore> currentTaskShared();
TaskPriority currentPriorityOrMedium();
std::shared_ptr<const LocalBinding> currentLocals();

// Resumes the coroutine as a job of the task on the pool.
void enqueue(std::shared_ptr<TaskCore> task, std::coroutine_handle<> handle);
// Runs the block as a job of the task on the given queue (the task's current one while it runs).
void submitJob(const std::shared_ptr<DispatchQueue>& queue, std::shared_ptr<TaskCore> task,
               std::function<void()> block);

// A process-clock deadline a sleep waits for; the runtime's virtual-time driver reads them.
std::uint64_t registerSleepDeadline(double processDeadline);
void unregisterSleepDeadline(std::uint64_t id);

// The coroutine behind each task: owns the operation and records its outcome.
struct Runner {
    struct promise_type {
        Runner get_return_object() {
            return Runner{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

} // namespace detail

// An asynchronous operation with a result of type T (void for none).
template <class T>
class [[nodiscard]] Async {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct PromiseBase {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void unhandled_exception() { error = std::current_exception(); }
    };
    struct ValuePromise : PromiseBase {
        std::optional<T> value;
        template <class V>
        void return_value(V&& v) {
            value.emplace(std::forward<V>(v));
        }
    };
    struct VoidPromise : PromiseBase {
        void return_void() {}
    };
    struct promise_type : std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise> {
        Async get_return_object() { return Async(Handle::from_promise(*this)); }
    };

    Async(Async&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    Async& operator=(Async&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Async(const Async&) = delete;
    Async& operator=(const Async&) = delete;
    ~Async() {
        if (handle_)
            handle_.destroy();
    }

    // Awaited once.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() {
        auto& promise = handle_.promise();
        if (promise.error)
            std::rethrow_exception(promise.error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*promise.value);
    }

private:
    explicit Async(Handle handle)
        : handle_(handle) {}
    Handle handle_;
};

template <class F>
using AsyncResultOf = decltype(std::declval<std::invoke_result_t<F&>&>().await_resume());

// The handle of a task with a result of type T.
template <class T = void>
class Task {
public:
    // Starts op(), an invocable returning Async<T>, which the task owns for its whole life.
    template <class F>
    requires std::invocable<F&>
    explicit Task(F op)
        : Task(std::nullopt, std::move(op)) {}
    template <class F>
    requires std::invocable<F&> Task(std::optional<TaskPriority> priority, F op) {
        state_ = std::make_shared<detail::TaskState<T>>(
            priority.value_or(detail::currentPriorityOrMedium()), detail::currentLocals());
        start(state_, std::move(op));
    }

    // For task groups: setup sees the task before it starts, which it does cancelled when asked.
    template <class F>
    Task(std::optional<TaskPriority> priority, bool startCancelled,
         const std::function<void(const std::shared_ptr<detail::TaskState<T>>&)>& setup, F op) {
        state_ = std::make_shared<detail::TaskState<T>>(
            priority.value_or(detail::currentPriorityOrMedium()), detail::currentLocals());
        if (startCancelled)
            state_->cancel();
        setup(state_);
        start(state_, std::move(op));
    }

    void cancel() const { state_->cancel(); }
    bool isCancelled() const { return state_->isCancelled(); }
    bool isDone() const { return state_->isDone(); }
    TaskPriority priority() const { return state_->priority; }

    // Waits for the task's end: its value, or its exception rethrown.
    struct ValueAwaiter {
        std::shared_ptr<detail::TaskState<T>> state;
        bool await_ready() const { return state->isDone(); }
        void await_suspend(std::coroutine_handle<> awaiting) {
            // Copies first: the awaiting coroutine may go on, and end, before onDone returns.
            auto awaited = state;
            auto me = detail::currentTaskShared();
            awaited->onDone([me = std::move(me), awaiting] { detail::enqueue(me, awaiting); });
        }
        decltype(auto) await_resume() const { return state->result(); }
    };
    ValueAwaiter value() const { return ValueAwaiter{state_}; }

    // Blocks the calling thread (never a task's) until the task has finished, then gives its
    // value or rethrows.
    decltype(auto) waitBlocking() const {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        state_->onDone([&] {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
        return state_->result();
    }

    // The current task: isCancelled() false outside tasks, checkCancellation() throws
    // CancellationError in a cancelled one.
    static bool currentIsCancelled() {
        auto* core = detail::currentTaskCore();
        return core && core->isCancelled();
    }

    friend bool operator==(const Task& a, const Task& b) { return a.state_ == b.state_; }

    const std::shared_ptr<detail::TaskState<T>>& state() const { return state_; }

private:
    template <class F>
    static detail::Runner run(std::shared_ptr<detail::TaskState<T>> state, F op) {
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                auto operation = op();
                co_await operation;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                state->fail(failure);
            else
                state->succeed();
        } else {
            std::optional<T> result;
            try {
                auto operation = op();
                result.emplace(co_await operation);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                state->fail(failure);
            else
                state->succeed(std::move(*result));
        }
    }
    template <class F>
    static void start(const std::shared_ptr<detail::TaskState<T>>& state, F op) {
        auto runner = run(state, std::move(op));
        detail::enqueue(state, runner.handle);
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class F>
Task(F) -> Task<AsyncResultOf<F>>;
template <class F>
Task(std::optional<TaskPriority>, F) -> Task<AsyncResultOf<F>>;
template <class F>
Task(TaskPriority, F) -> Task<AsyncResultOf<F>>;

namespace task {

// Whether the current task is cancelled; false outside tasks.
bool isCancelled();
// Throws CancellationError when the current task is cancelled.
void checkCancellation();
// The current task's priority; medium outside tasks.
TaskPriority currentPriority();

// Sleeps; both fail with CancellationError when the task is cancelled before or during them.
Async<void> sleep(std::uint64_t nanoseconds);
Async<void> sleepUntil(ContinuousClock::Instant deadline,
                       std::optional<Duration> tolerance = std::nullopt);
// Lets other work run first.
Async<void> yield();

} // namespace task

// Runs operation() with onCancel registered as the current task's cancellation handler: onCancel
// runs at once on the cancelling thread, or at once here when the task is cancelled already.
template <class F>
Async<AsyncResultOf<F>> withTaskCancellationHandler(F operation, std::function<void()> onCancel) {
    auto* core = detail::currentTaskCore();
    const std::uint64_t id = core ? core->addCancellationHandler(std::move(onCancel)) : 0;
    struct Removal {
        detail::TaskCore* core;
        std::uint64_t id;
        ~Removal() {
            if (core && id)
                core->removeCancellationHandler(id);
        }
    } removal{core, id};
    auto op = operation();
    co_return co_await op;
}

// A value bound for the time of an operation and seen by the tasks it creates.
template <class T>
class TaskLocal {
public:
    explicit TaskLocal(T defaultValue)
        : default_(std::move(defaultValue)) {}
    TaskLocal(const TaskLocal&) = delete;
    TaskLocal& operator=(const TaskLocal&) = delete;

    T get() const {
        for (auto b = detail::currentLocals(); b; b = b->next)
            if (b->key == this)
                return std::any_cast<T>(b->value);
        return default_;
    }

    // Inside a task only.
    template <class F>
    Async<AsyncResultOf<F>> withValue(T value, F operation) const {
        auto* core = detail::currentTaskCore();
        auto previous = core->locals;
        core->locals = std::make_shared<const detail::LocalBinding>(
            detail::LocalBinding{this, std::any(std::move(value)), previous});
        struct Restore {
            detail::TaskCore* core;
            std::shared_ptr<const detail::LocalBinding> previous;
            ~Restore() { core->locals = previous; }
        } restore{core, previous};
        auto op = operation();
        co_return co_await op;
    }

private:
    T default_;
};

} // namespace plat
