/*
 * Keeps registrations in a list under one mutex and delivers each post from a snapshot of the
 * matching ones, taken under that lock. Both ways of observing end in add(), with a delivery
 * function whose false result tells post() to drop the registration. Since a snapshot can outlive
 * a removal, each registration also carries a removed flag that delivery checks.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <algorithm>

namespace plat {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers may still post while static objects are torn down.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationObserverToken NotificationCenter::addObserver(std::optional<std::string> name,
                                                          const void* object, Block block) {
    // Block registrations carry no observer address, so only their token can remove them. Their
    // delivery reports true even for an empty block, so post() never drops them.
    return add(std::move(name), object, nullptr, [block = std::move(block)](const Notification& n) {
        if (block)
            block(n);
        return true;
    });
}

NotificationObserverToken NotificationCenter::add(std::optional<std::string> name,
                                                  const void* object, const void* observer,
                                                  Delivery deliver) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->object = object;
    registration->observer = observer;
    registration->deliver = std::move(deliver);
    std::lock_guard lock(mutex_);
    // Ids start at 1 because 0 marks an invalid token.
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return NotificationObserverToken(registration->id);
}

void NotificationCenter::removeObserver(const NotificationObserverToken& token) {
    if (!token.isValid())
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& r) {
        if (r->id != token.id_)
            return false;
        r->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer) {
    // Block registrations store a null observer, so without this check a null argument would
    // remove all of them.
    if (!observer)
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& r) {
        if (r->observer != observer)
            return false;
        r->removed = true;
        return true;
    });
}

void NotificationCenter::post(std::string name, std::shared_ptr<void> object,
                              NotificationUserInfo userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            // An absent name or a null object is no filter; when both are set, both must match.
            if (r->name && *r->name != notification.name)
                continue;
            if (r->object && r->object != notification.object.get())
                continue;
            matching.push_back(r);
        }
    }
    // Delivered without the lock, so that observers can register, remove and post.
    std::vector<std::uint64_t> gone;
    for (const auto& r : matching) {
        if (r->removed)
            continue;
        if (!r->deliver(notification))
            gone.push_back(r->id);
    }
    if (!gone.empty()) {
        std::lock_guard lock(mutex_);
        // Looks registrations up by id, since observers may have changed the list while it was
        // unlocked.
        std::erase_if(registrations_, [&](const auto& r) {
            return std::find(gone.begin(), gone.end(), r->id) != gone.end();
        });
    }
}

} // namespace plat
