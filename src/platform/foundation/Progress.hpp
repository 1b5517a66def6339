#pragma once
// The progress of one piece of work: unit counts, user info and cancellation, safe from any
// thread. cancel() marks it cancelled once and calls the cancellation handler; a handler set on
// a cancelled progress runs at once. Work that sees the mark stops and reports a cancellation.
//
// Observation: "fractionCompleted" is the key path observers can register for. Every change of
// the completed or the total unit count tells them, on the thread that made the change, after
// the change and outside the progress's lock, with the new fraction. Observers are held weakly
// and must remove themselves before they go; one registered twice is told twice.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserving.hpp"
#include "platform/foundation/NSObject.hpp"

namespace plat {

class Progress final : public NSObject {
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

    std::map<std::string, AnyObject> userInfo() const;
    // Nothing removes the key.
    void setUserInfoObject(std::optional<AnyObject> value, const std::string& key);

    static inline const std::string fractionCompletedKeyPath = "fractionCompleted";
    // Registering for any other key path stops the program: nothing would ever be told.
    void addObserver(const std::shared_ptr<NSKeyValueObserver>& observer,
                     const std::string& keyPath, void* context);
    // Removes the observer's latest registration for the key path; one that is not registered
    // stops the program, as an unbalanced removal is a programming error.
    void removeObserver(const NSKeyValueObserver* observer, const std::string& keyPath);

    explicit Progress(std::int64_t totalUnitCount)
        : total_(totalUnitCount) {}

private:
    struct Observation {
        std::weak_ptr<NSKeyValueObserver> observer;
        const NSKeyValueObserver* identity;
        void* context;
    };
    void fractionDidChange();

    mutable std::mutex mutex_;
    std::map<std::string, AnyObject> userInfo_;
    std::vector<Observation> observations_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    bool cancelled_ = false;
    std::function<void()> cancellationHandler_;
};

} // namespace plat
