#include "platform/foundation/Progress.hpp"

namespace plat {

std::shared_ptr<Progress> Progress::make(std::int64_t totalUnitCount) {
    return std::make_shared<Progress>(totalUnitCount);
}

std::int64_t Progress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::int64_t Progress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void Progress::setTotalUnitCount(std::int64_t count) {
    std::lock_guard lock(mutex_);
    total_ = count;
}

void Progress::setCompletedUnitCount(std::int64_t count) {
    std::lock_guard lock(mutex_);
    completed_ = count;
}

double Progress::fractionCompleted() const {
    std::lock_guard lock(mutex_);
    return total_ > 0 ? static_cast<double>(completed_) / static_cast<double>(total_) : 0.0;
}

bool Progress::isFinished() const {
    std::lock_guard lock(mutex_);
    return total_ > 0 && completed_ >= total_;
}

bool Progress::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void Progress::cancel() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        handler = cancellationHandler_;
    }
    if (handler)
        handler();
}

void Progress::setCancellationHandler(std::function<void()> handler) {
    bool runNow;
    {
        std::lock_guard lock(mutex_);
        cancellationHandler_ = handler;
        runNow = cancelled_;
    }
    if (runNow && handler)
        handler();
}

} // namespace plat
