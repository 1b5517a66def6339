#pragma once
// The registry of observers that every observable collection keeps in its `observers`.
//
// An observer belongs to a client (its owner) and refers to it weakly; the registry holds the
// observers strongly and never an owner. Observers whose owner is gone are passed over at once
// and dropped at the next registration. A copy of the registry shares the observer objects.
//
// Notifying walks a copy of the list taken when it starts, checks each owner when it is
// reached, and copies the closure before calling it, so a closure may clear itself, release
// its own owner or register further observers (those hear from the next change on).

#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tz {

template <class O>
concept WeaklyOwnedObject = requires(std::shared_ptr<const void> owner, const O& observer) {
    { O::make(owner) } -> std::same_as<std::shared_ptr<O>>;
    { observer.owner } -> std::convertible_to<std::weak_ptr<const void>>;
};

template <class Observer>
class WeaklyOwnedObjectsSphere {
public:
    // Steps through the observers listed when it was made; yields only those whose owner is
    // present when reached, then nullptr.
    class Iterator {
    public:
        explicit Iterator(std::vector<std::shared_ptr<Observer>> observers)
            : observers_(std::move(observers)) {}

        std::shared_ptr<Observer> next() {
            while (position_ < observers_.size()) {
                auto& observer = observers_[position_++];
                if (!observer->owner.expired())
                    return observer;
            }
            return nullptr;
        }

    private:
        std::vector<std::shared_ptr<Observer>> observers_;
        std::size_t position_ = 0;
    };

    WeaklyOwnedObjectsSphere() = default;

    std::shared_ptr<Observer> createNew(std::shared_ptr<const void> owner,
                                        const std::function<void(Observer&)>& configure = {}) {
        static_assert(WeaklyOwnedObject<Observer>);
        purgeDealloced();
        auto observer = Observer::make(std::move(owner));
        if (configure)
            configure(*observer);
        array_.push_back(observer);
        return observer;
    }

    void append(std::shared_ptr<Observer> observer) {
        purgeDealloced();
        array_.push_back(std::move(observer));
    }

    Iterator makeIterator() const { return Iterator(array_); }

    // The notification loop for the change kind held in `closure`, with the arguments after
    // the collection.
    template <class Closure, class Collection, class... Args>
    void notify(Closure Observer::*closure, Collection& collection, const Args&... args) const {
        if (array_.empty())
            return;
        auto it = makeIterator();
        while (auto observer = it.next()) {
            const Closure call = (*observer).*closure;
            if (call)
                call(collection, args...);
        }
    }

    // Calls visit with each live observer, as notify reaches them.
    template <class Visit>
    void forEachLive(Visit&& visit) const {
        if (array_.empty())
            return;
        auto it = makeIterator();
        while (auto observer = it.next())
            visit(*observer);
    }

private:
    void purgeDealloced() {
        std::erase_if(array_, [](const std::shared_ptr<Observer>& observer) {
            return observer->owner.expired();
        });
    }

    std::vector<std::shared_ptr<Observer>> array_;
};

} // namespace tz
