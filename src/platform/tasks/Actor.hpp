#pragma once
// An actor: an object whose operations run one at a time on its own serial executor. run(f)
// waits for the actor's turn, calls f there (f does not suspend) and goes on in the calling task
// with f's value or exception. Operations run in the order their run calls reached the actor.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/tasks/Tasks.hpp"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace plat {

class Actor {
public:
    explicit Actor(std::string label)
        : executor_(DispatchQueue::make(std::move(label))) {}
    virtual ~Actor() = default;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    template <class F>
    Async<std::invoke_result_t<F&>> run(F f) {
        using R = std::invoke_result_t<F&>;
        struct Awaiter {
            std::shared_ptr<DispatchQueue> executor;
            F* operation;
            std::conditional_t<std::is_void_v<R>, std::monostate, std::optional<R>> value;
            std::exception_ptr error;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) {
                auto task = detail::currentTaskShared();
                auto* self = this;
                // The awaiting coroutine stays suspended until the job resumes it, so the job may
                // write into the awaiter.
                detail::submitJob(executor, task, [self, task, handle] {
                    try {
                        if constexpr (std::is_void_v<R>)
                            (*self->operation)();
                        else
                            self->value.emplace((*self->operation)());
                    } catch (...) {
                        self->error = std::current_exception();
                    }
                    detail::enqueue(task, handle);
                });
            }
            R await_resume() {
                if (error)
                    std::rethrow_exception(error);
                if constexpr (!std::is_void_v<R>)
                    return std::move(*value);
            }
        };
        Awaiter awaiter{executor_, &f, {}, {}};
        co_return co_await awaiter;
    }

private:
    std::shared_ptr<DispatchQueue> executor_;
};

} // namespace plat
