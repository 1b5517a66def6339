/*
 * Keeps unit counts, user info, observers and a cancellation flag under one mutex. Each setter of
 * a count changes it under the lock, releases the lock and then goes through fractionDidChange to
 * tell the observers. Callbacks run outside the lock because the mutex is not recursive and a
 * callback may call back into the same object.
 */
#include "platform/foundation/Progress.hpp"

#include "platform/runtime/Fatal.hpp"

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
    {
        std::lock_guard lock(mutex_);
        total_ = count;
    }
    // Called even when the count is the same as before, so observers must cope with an unchanged
    // fraction.
    fractionDidChange();
}

void Progress::setCompletedUnitCount(std::int64_t count) {
    {
        std::lock_guard lock(mutex_);
        completed_ = count;
    }
    fractionDidChange();
}

std::map<std::string, AnyObject> Progress::userInfo() const {
    std::lock_guard lock(mutex_);
    return userInfo_;
}

void Progress::setUserInfoObject(std::optional<AnyObject> value, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (value) {
        userInfo_.insert_or_assign(key, std::move(*value));
    } else {
        userInfo_.erase(key);
    }
}

void Progress::addObserver(const std::shared_ptr<NSKeyValueObserver>& observer,
                           const std::string& keyPath, void* context) {
    if (keyPath != fractionCompletedKeyPath) {
        fatalError("Progress cannot be observed for \"" + keyPath + "\"");
    }
    std::lock_guard lock(mutex_);
    // The raw pointer is kept beside the weak one for comparison only. It still identifies the
    // entry once the weak pointer has expired, as when an observer removes itself in its
    // destructor.
    observations_.push_back({observer, observer.get(), context});
}

void Progress::removeObserver(const NSKeyValueObserver* observer, const std::string& keyPath) {
    std::lock_guard lock(mutex_);
    for (auto it = observations_.rbegin(); it != observations_.rend(); ++it) {
        if (it->identity == observer && keyPath == fractionCompletedKeyPath) {
            // base() of a reverse iterator points one element further on, so the next one's base
            // is the element itself: for index 2, it.base() is index 3 and std::next(it).base() is
            // index 2.
            observations_.erase(std::next(it).base());
            return;
        }
    }
    fatalError("Cannot remove an observer of \"" + keyPath + "\" that is not registered");
}

void Progress::fractionDidChange() {
    std::vector<std::pair<std::shared_ptr<NSKeyValueObserver>, void*>> told;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observation : observations_) {
            // The strong pointers keep the observers alive through the calls below; those already
            // gone are skipped.
            if (auto observer = observation.observer.lock()) {
                told.emplace_back(std::move(observer), observation.context);
            }
        }
    }
    if (told.empty()) {
        return;
    }
    // fractionCompleted() locks the mutex itself, so this must stay outside the block above. It
    // reads the current counts, which another thread may have changed since.
    const NSKeyValueChange change{AnyObject(fractionCompleted())};
    const auto self = weak_from_this().lock();
    for (const auto& [observer, context] : told) {
        observer->observeValue(fractionCompletedKeyPath, self, change, context);
    }
}

double Progress::fractionCompleted() const {
    std::lock_guard lock(mutex_);
    // Not clamped: 3 completed of 2 gives 1.5.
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

// The handler is stored and the flag read under one lock, so a cancel() on another thread either
// finds this handler or is seen here, and the handler is not missed or run by both.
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
