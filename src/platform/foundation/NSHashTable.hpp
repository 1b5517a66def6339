#pragma once
// A hash table of weakly held objects, as weakObjectsHashTable() makes it.
//
// - An object is held at most once, by identity (its address), and never kept alive.
// - A destroyed object is no longer listed: contains() answers false for it and allObjects()
//   leaves it out; its entry is dropped when the table is read or changed.
// - allObjects() lists the live objects, as owning references, in the order they were added.
// - Like the platform's table it takes no lock: callers that share one across threads lock
//   around every call.

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

template <class T>
class NSHashTable final {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    static std::shared_ptr<NSHashTable> weakObjectsHashTable() {
        return std::make_shared<NSHashTable>(PassKey{});
    }
    explicit NSHashTable(PassKey) {}

    // An object already held is not added again; nullptr is ignored.
    void add(const std::shared_ptr<T>& object) {
        if (!object)
            return;
        const void* address = addressOf(object);
        if (const auto found = index_.find(address); found != index_.end()) {
            if (!found->second->object.expired())
                return;
            // A new object where a destroyed one lived.
            entries_.erase(found->second);
            index_.erase(found);
        }
        entries_.push_back({address, object});
        index_.emplace(address, std::prev(entries_.end()));
    }

    void remove(const std::shared_ptr<T>& object) {
        if (!object)
            return;
        const auto found = index_.find(addressOf(object));
        if (found == index_.end())
            return;
        entries_.erase(found->second);
        index_.erase(found);
    }

    bool contains(const std::shared_ptr<T>& object) const {
        if (!object)
            return false;
        const auto found = index_.find(addressOf(object));
        return found != index_.end() && !found->second->object.expired();
    }

    std::vector<std::shared_ptr<T>> allObjects() {
        std::vector<std::shared_ptr<T>> out;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (auto object = it->object.lock()) {
                out.push_back(std::move(object));
                ++it;
            } else {
                index_.erase(it->address);
                it = entries_.erase(it);
            }
        }
        return out;
    }

    // The number of live objects.
    std::size_t count() { return allObjects().size(); }

private:
    struct Entry {
        const void* address;
        std::weak_ptr<T> object;
    };
    using Entries = std::list<Entry>;

    static const void* addressOf(const std::shared_ptr<T>& object) {
        return static_cast<const void*>(object.get());
    }

    Entries entries_;
    std::unordered_map<const void*, typename Entries::iterator> index_;
};

} // namespace plat
