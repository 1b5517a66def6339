#pragma once
// Once-only initialisation: the first perform() runs its block; every other caller, on any
// thread, waits until that block has finished and then returns without running its own. A block
// that throws does not count; the next caller runs its block instead.

#include <atomic>
#include <mutex>
#include <utility>

namespace plat {

class DispatchOnce final {
public:
    DispatchOnce() = default;
    DispatchOnce(const DispatchOnce&) = delete;
    DispatchOnce& operator=(const DispatchOnce&) = delete;

    template <class F>
    void perform(F&& block) {
        std::call_once(flag_, [&] {
            std::forward<F>(block)();
            done_.store(true, std::memory_order_release);
        });
    }

    bool hasRun() const { return done_.load(std::memory_order_acquire); }

private:
    std::once_flag flag_;
    std::atomic<bool> done_{false};
};

} // namespace plat
