#pragma once
// The progress of one piece of work: unit counts and cancellation, safe from any thread.
// cancel() marks it cancelled once and calls the cancellation handler; a handler set on a
// cancelled progress runs at once. Work that sees the mark stops and reports a cancellation.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

class Progress final {
public:
    static std::shared_ptr<Progress> make(std::int64_t totalUnitCount);

    std::int64_t totalUnitCount() const;
    std::int64_t completedUnitCount() const;
    void setTotalUnitCount(std::int64_t count);
    void setCompletedUnitCount(std::int64_t count);
    // Completed over total; 0 while the total is not positive.
    double fractionCompleted() const;
    bool isFinished() const;

    bool isCancelled() const;
    void cancel();
    void setCancellationHandler(std::function<void()> handler);

    explicit Progress(std::int64_t totalUnitCount)
        : total_(totalUnitCount) {}

private:
    mutable std::mutex mutex_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    bool cancelled_ = false;
    std::function<void()> cancellationHandler_;
};

} // namespace plat
