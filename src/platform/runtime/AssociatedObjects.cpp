/*
 * Keeps one process-wide map from object ownership to keyed values, guarded by a single mutex.
 * Each public call takes the lock, sweeps out expired owners with dropExpired, and then reads or
 * changes the entry it is after. A call that is given a null object returns before any of this.
 */
#include "platform/runtime/AssociatedObjects.hpp"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct Entry {
    std::weak_ptr<const void> owner;
    std::map<const void*, std::any> values;
};

// Weak pointers that share a control block compare as equivalent, and this stays so after the
// object has died, so a stored key keeps its place in the map until it is erased.
struct OwnerLess {
    bool operator()(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) const {
        return a.owner_before(b);
    }
};

struct Table {
    std::mutex mutex;
    std::map<std::weak_ptr<const void>, std::map<const void*, std::any>, OwnerLess> entries;

    // Called with the mutex held. The removed values are handed back so that they are
    // destroyed after the mutex is released: a value's destructor may call into the table.
    std::vector<std::map<const void*, std::any>> dropExpired() {
        std::vector<std::map<const void*, std::any>> dropped;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->first.expired()) {
                dropped.push_back(std::move(it->second));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        return dropped;
    }
};

Table& table() {
    static Table* instance = new Table; // never destroyed: objects may outlive static teardown
    return *instance;
}

} // namespace

void setAssociatedObject(const std::shared_ptr<const void>& object, const void* key, std::any value,
                         AssociationPolicy) {
    if (!object)
        return;
    Table& t = table();
    // Locals are destroyed in reverse order, so replaced and dropped must be declared before the
    // lock guard. Declared after it, they would run value destructors with the mutex held, and a
    // destructor that calls into the table would deadlock.
    std::any replaced;
    std::vector<std::map<const void*, std::any>> dropped;
    std::lock_guard lock(t.mutex);
    dropped = t.dropExpired();
    const std::weak_ptr<const void> owner = object;
    if (!value.has_value()) {
        auto found = t.entries.find(owner);
        if (found == t.entries.end())
            return;
        auto slot = found->second.find(key);
        if (slot != found->second.end()) {
            replaced = std::move(slot->second);
            found->second.erase(slot);
        }
        // An owner's entry goes away with its last value, so no empty inner map stays behind.
        if (found->second.empty())
            t.entries.erase(found);
        return;
    }
    // operator[] creates the owner's map and the slot where they are absent; replaced then
    // receives an empty std::any.
    std::any& slot = t.entries[owner][key];
    replaced = std::exchange(slot, std::move(value));
}

std::any getAssociatedObject(const std::shared_ptr<const void>& object, const void* key) {
    if (!object)
        return {};
    Table& t = table();
    std::vector<std::map<const void*, std::any>> dropped;
    std::lock_guard lock(t.mutex);
    dropped = t.dropExpired();
    auto found = t.entries.find(std::weak_ptr<const void>(object));
    if (found == t.entries.end())
        return {};
    auto slot = found->second.find(key);
    // The copy is made while the mutex is held, so the copy constructor of a stored value must not
    // call into the table.
    return slot == found->second.end() ? std::any() : slot->second;
}

void removeAssociatedObjects(const std::shared_ptr<const void>& object) {
    if (!object)
        return;
    Table& t = table();
    std::map<const void*, std::any> removed;
    std::vector<std::map<const void*, std::any>> dropped;
    std::lock_guard lock(t.mutex);
    dropped = t.dropExpired();
    auto found = t.entries.find(std::weak_ptr<const void>(object));
    if (found != t.entries.end()) {
        removed = std::move(found->second);
        t.entries.erase(found);
    }
}

std::size_t associatedObjectCount() {
    Table& t = table();
    std::vector<std::map<const void*, std::any>> dropped;
    std::lock_guard lock(t.mutex);
    dropped = t.dropExpired();
    std::size_t count = 0;
    // Counts values, not owners: two objects holding two values and one value give 3.
    for (const auto& [owner, values] : t.entries)
        count += values.size();
    return count;
}

} // namespace plat
