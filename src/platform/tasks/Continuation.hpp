#pragma once
// Checked continuations: a callback-based operation resumes the awaiting task once, with a value
// or an error. A second resume stops the program with a message naming the continuation's label;
// a continuation whose last copy goes without any resume is logged at fault level (category
// "Tasks"), and its task then waits for ever.

#include "platform/tasks/Tasks.hpp"

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace plat {

namespace detail {

[[noreturn]] void continuationResumedTwice(const std::string& label);
void continuationLeaked(const std::string& label);
// Keeps the frame of a task that can never resume reachable, so that it is not reported as a
// leak of memory.
void keepAbandonedFrame(std::coroutine_handle<> handle);

template <class T>
struct ContinuationState {
    std::string label;
    std::shared_ptr<TaskCore> task;
    std::coroutine_handle<> handle;
    std::atomic<bool> resumed{false};
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
    std::exception_ptr error;

    bool claim() {
        if (resumed.exchange(true))
            continuationResumedTwice(label);
        return true;
    }
};

// Lives as long as the user's copies of the continuation; its end tells whether one resumed.
template <class T>
struct ContinuationToken {
    std::shared_ptr<ContinuationState<T>> state;
    ~ContinuationToken() {
        if (!state->resumed.load()) {
            continuationLeaked(state->label);
            keepAbandonedFrame(state->handle);
        }
    }
};

} // namespace detail

template <class T>
class CheckedContinuation {
public:
    explicit CheckedContinuation(std::shared_ptr<detail::ContinuationToken<T>> token)
        : token_(std::move(token)) {}

    template <class... V>
    void resume(V&&... value) const {
        auto state = token_->state;
        state->claim();
        if constexpr (!std::is_void_v<T>)
            state->value.emplace(std::forward<V>(value)...);
        detail::enqueue(state->task, state->handle);
    }
    void resume_throwing(std::exception_ptr error) const {
        auto state = token_->state;
        state->claim();
        state->error = std::move(error);
        detail::enqueue(state->task, state->handle);
    }
    template <class E>
    requires std::derived_from<E, std::exception>
    void resume_throwing(const E& error) const { resume_throwing(std::make_exception_ptr(error)); }

private:
    std::shared_ptr<detail::ContinuationToken<T>> token_;
};

// Suspends the current task and calls body with its continuation; the task goes on when the
// continuation is resumed, with its value or its error.
template <class T, class F>
Async<T> withCheckedThrowingContinuation(std::string label, F body) {
    struct Awaiter {
        std::shared_ptr<detail::ContinuationState<T>> state;
        F* body;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            auto s = state;
            // The task may go on, and end, while body runs: body runs from this stack.
            F localBody = std::move(*body);
            s->task = detail::currentTaskShared();
            s->handle = handle;
            auto token = std::make_shared<detail::ContinuationToken<T>>();
            token->state = s;
            CheckedContinuation<T> continuation(std::move(token));
            localBody(std::move(continuation));
        }
        T await_resume() {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*state->value);
        }
    };
    auto state = std::make_shared<detail::ContinuationState<T>>();
    state->label = std::move(label);
    Awaiter awaiter{state, &body};
    co_return co_await awaiter;
}

} // namespace plat
