#pragma once
// Notifications within the process.
//
// - post delivers synchronously, on the posting thread, to the observers registered at that
//   moment, in registration order, before it returns.
// - Observers may add and remove observers (themselves included) and post during delivery. An
//   observer removed during a delivery is not called by it any more; one added during a delivery
//   is first called by the next post.
// - Tokens are plain handles: an observer stays registered until removeObserver, whatever becomes
//   of its token (a subscription that lives as long as the process needs nothing kept).
//   Registrations through a member function hold their observer weakly: once it is gone the
//   registration is skipped and dropped.
// - An observer's object filter compares addresses: pass the same pointer that the poster
//   passes as the notification's object (null: any object).
// - Thread-safe; a removeObserver on one thread does not wait for a delivery running on another.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat {

using NotificationValue = std::variant<bool, std::int64_t, double, std::string>;
using NotificationUserInfo = std::map<std::string, NotificationValue>;

struct Notification {
    std::string name;
    std::shared_ptr<void> object; // the sender, or null
    NotificationUserInfo userInfo;
};

class NotificationCenter;

// The handle of one registration.
class NotificationObserverToken {
public:
    NotificationObserverToken() = default;
    bool isValid() const { return id_ != 0; }
    friend bool operator==(const NotificationObserverToken&,
                           const NotificationObserverToken&) = default;

private:
    friend class NotificationCenter;
    explicit NotificationObserverToken(std::uint64_t id)
        : id_(id) {}
    std::uint64_t id_ = 0;
};

class NotificationCenter final {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Observes notifications of this name (none: every name) from this object (null: any).
    NotificationObserverToken addObserver(std::optional<std::string> name, const void* object,
                                          Block block);

    // Observes through a member function of an observer held weakly, e.g.
    // addObserver(brain, &Brain::settingsDidChange, "SettingsChanged", nullptr).
    template <class T, class Method>
    requires std::is_invocable_v<Method, T&, const Notification&>
        NotificationObserverToken addObserver(const std::shared_ptr<T>& observer, Method method,
                                              std::optional<std::string> name, const void* object) {
        std::weak_ptr<T> weak = observer;
        return add(std::move(name), object, observer.get(),
                   [weak = std::move(weak), method](const Notification& n) {
                       if (auto strong = weak.lock()) {
                           std::invoke(method, *strong, n);
                           return true;
                       }
                       return false;
                   });
    }

    void removeObserver(const NotificationObserverToken& token);
    // Removes every registration made through a member function of this observer.
    void removeObserver(const void* observer);

    void post(const Notification& notification);
    void post(std::string name, std::shared_ptr<void> object = nullptr,
              NotificationUserInfo userInfo = {});

private:
    // Returns false when its observer is gone.
    using Delivery = std::function<bool(const Notification&)>;

    struct Registration {
        std::uint64_t id = 0;
        std::optional<std::string> name;
        const void* object = nullptr;
        const void* observer = nullptr;
        Delivery deliver;
        std::atomic<bool> removed{false};
    };

    NotificationObserverToken add(std::optional<std::string> name, const void* object,
                                  const void* observer, Delivery deliver);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
    std::uint64_t nextId_ = 1;
};

} // namespace plat
