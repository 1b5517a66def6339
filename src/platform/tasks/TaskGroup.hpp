/*
 * Runs child tasks around one shared State: addTask() lists a child in running, and its completion
 * callback moves the outcome to ready and wakes whoever waits. One mutex guards both lists, the
 * cancelled flag and the two waiter slots, one for next() and one for the final drain. Awaiters
 * recheck the lists under that mutex before they park, so a child finishing in between is not
 * missed. Callbacks and awaiters hold State by shared_ptr, so it can outlive the group object.
 */
#pragma once
// Throwing task groups. withThrowingTaskGroup<R>(body) calls body with a group; children added to
// it run as tasks of their own (the current priority unless given, the current task-local
// values). next() gives the children's results in the order they finish, rethrowing a child's
// failure, and nothing once no child is left. Cancelling the group, or the task running it,
// cancels every running child; a child added to a cancelled group starts cancelled. When body
// ends, the group waits for the children still running; when it ends by a failure, it cancels
// them first, then rethrows once all have finished. Results left unread are dropped.

#include "platform/tasks/Tasks.hpp"

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace plat {

template <class R>
class ThrowingTaskGroup {
    static_assert(!std::is_void_v<R>, "a group of children without results uses std::monostate");

    struct Waiting {
        std::shared_ptr<detail::TaskCore> task;
        std::coroutine_handle<> handle;
    };

public:
    struct State {
        std::mutex mutex;
        std::deque<std::variant<R, std::exception_ptr>> ready;
        std::vector<std::shared_ptr<detail::TaskCore>> running;
        bool cancelled = false;
        // A single slot: a second next() waiting at the same time would overwrite the first, which
        // would then not be woken.
        std::optional<Waiting> nextWaiter;
        std::optional<Waiting> drainWaiter;

        void childFinished(const std::shared_ptr<detail::TaskState<R>>& child) {
            // Starts as the error alternative because R may have no default constructor. A throw
            // while copying the result is caught and stored like the child's own failure.
            std::variant<R, std::exception_ptr> outcome{std::exception_ptr()};
            try {
                outcome.template emplace<0>(child->result());
            } catch (...) {
                outcome.template emplace<1>(std::current_exception());
            }
            std::optional<Waiting> wake;
            std::optional<Waiting> drained;
            {
                // The child leaves running and its outcome enters ready under one lock; otherwise
                // next() could find both empty and report the end too early.
                std::lock_guard lock(mutex);
                std::erase(running, child);
                ready.push_back(std::move(outcome));
                wake = std::exchange(nextWaiter, std::nullopt);
                if (running.empty())
                    drained = std::exchange(drainWaiter, std::nullopt);
            }
            if (wake)
                detail::enqueue(wake->task, wake->handle);
            if (drained)
                detail::enqueue(drained->task, drained->handle);
        }

        void cancelAll() {
            std::vector<std::shared_ptr<detail::TaskCore>> children;
            {
                std::lock_guard lock(mutex);
                cancelled = true;
                // Copied so that the children are cancelled after the lock is released: cancel()
                // runs handlers on this thread, and one that uses this group would deadlock on the
                // mutex.
                children = running;
            }
            for (auto& child : children)
                child->cancel();
        }
    };

    explicit ThrowingTaskGroup(std::shared_ptr<State> state)
        : state_(std::move(state)) {}

    template <class F>
    void addTask(F operation) {
        addTask(std::nullopt, std::move(operation));
    }
    template <class F>
    void addTask(std::optional<TaskPriority> priority, F operation) {
        auto state = state_;
        bool cancelled;
        {
            std::lock_guard lock(state->mutex);
            cancelled = state->cancelled;
        }
        Task<R> child(
            priority, cancelled,
            [state](const std::shared_ptr<detail::TaskState<R>>& core) {
                {
                    std::lock_guard lock(state->mutex);
                    // Setup runs before the child is started, so a next() right after addTask()
                    // finds it in running and waits instead of returning nothing.
                    state->running.push_back(core);
                }
                // Weak, because the callback is stored inside the child itself and a strong
                // pointer would form a cycle. The coroutine running the child still holds it at
                // the finish, so the lock succeeds.
                std::weak_ptr<detail::TaskState<R>> weak = core;
                core->onDone([state, weak] {
                    if (auto c = weak.lock())
                        state->childFinished(c);
                });
            },
            std::move(operation));
    }

    void cancelAll() { state_->cancelAll(); }
    bool isCancelled() const {
        std::lock_guard lock(state_->mutex);
        return state_->cancelled;
    }
    bool isEmpty() const {
        std::lock_guard lock(state_->mutex);
        return state_->running.empty() && state_->ready.empty();
    }

    struct NextAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            std::lock_guard lock(state->mutex);
            return !state->ready.empty() || state->running.empty();
        }
        bool await_suspend(std::coroutine_handle<> handle) {
            // Keeps the mutex alive until it is unlocked: once the waiter is stored, another
            // thread may resume the coroutine and destroy this awaiter.
            auto s = state;
            std::lock_guard lock(s->mutex);
            if (!s->ready.empty() || s->running.empty())
                return false;
            s->nextWaiter = Waiting{detail::currentTaskShared(), handle};
            return true;
        }
        std::optional<R> await_resume() {
            std::unique_lock lock(state->mutex);
            if (state->ready.empty())
                return std::nullopt;
            auto outcome = std::move(state->ready.front());
            state->ready.pop_front();
            lock.unlock();
            if (outcome.index() == 1)
                std::rethrow_exception(std::get<1>(outcome));
            return std::move(std::get<0>(outcome));
        }
    };
    // One next() at a time.
    NextAwaiter next() { return NextAwaiter{state_}; }

    // Awaits every child, rethrowing the first failure among the results.
    Async<void> waitForAll() {
        // A failure leaves the loop by exception; later results then stay in ready and the other
        // children keep running until they are cancelled or drained.
        for (;;) {
            auto step = next();
            auto result = co_await step;
            if (!result)
                break;
        }
    }

    struct DrainAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const {
            std::lock_guard lock(state->mutex);
            return state->running.empty();
        }
        bool await_suspend(std::coroutine_handle<> handle) {
            auto s = state;
            std::lock_guard lock(s->mutex);
            if (s->running.empty())
                return false;
            s->drainWaiter = Waiting{detail::currentTaskShared(), handle};
            return true;
        }
        void await_resume() const noexcept {}
    };

private:
    std::shared_ptr<State> state_;
};

// body: an invocable taking ThrowingTaskGroup<R>& and returning an Async.
template <class R, class F>
auto withThrowingTaskGroup(F body) -> Async<
    decltype(std::declval<std::invoke_result_t<F&, ThrowingTaskGroup<R>&>&>().await_resume())> {
    using Result =
        decltype(std::declval<std::invoke_result_t<F&, ThrowingTaskGroup<R>&>&>().await_resume());
    auto state = std::make_shared<typename ThrowingTaskGroup<R>::State>();
    ThrowingTaskGroup<R> group(state);
    auto* core = detail::currentTaskCore();
    // Stays registered until after the drain, so cancelling the task also reaches children that
    // outlast body. Id 0 means there is no task, or it was cancelled already and the handler has
    // run, leaving the group cancelled from the start.
    const std::uint64_t handler =
        core ? core->addCancellationHandler([state] { state->cancelAll(); }) : 0;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<Result>, std::monostate, std::optional<Result>> result;
    try {
        auto op = body(group);
        if constexpr (std::is_void_v<Result>)
            co_await op;
        else
            result.emplace(co_await op);
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch block, and the children
        // must end before the rethrow.
        failure = std::current_exception();
    }
    if (failure)
        state->cancelAll();
    typename ThrowingTaskGroup<R>::DrainAwaiter drain{state};
    // With two children left, the first to finish leaves one in running and does not wake the
    // drain; the second empties the list and resumes this coroutine.
    co_await drain;
    if (core && handler)
        core->removeCancellationHandler(handler);
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*result);
}

} // namespace plat
