#pragma once
// A keyed cache of shared objects with a count limit and a total cost limit.
//
// - A limit of 0 (the default) means no limit. Costs below 0 count as 0.
// - While the number of entries is above the count limit, or the sum of their costs above the
//   cost limit, the least recently used entry is evicted; reading and setting an entry make it
//   the most recently used. So an entry whose cost alone exceeds the cost limit is not kept.
//   Lowering a limit evicts at once.
// - Nothing is evicted under memory pressure: Linux gives a process no such signal, and the
//   limits are what bound the memory.
// - Safe from any thread. The lock is held only while the table changes: objects are made by
//   the callers before they are set, and evicted objects are released after the lock is let go.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

template <class Key, class Object, class Hash = std::hash<Key>>
class NSCache final {
public:
    using ObjectRef = std::shared_ptr<Object>;

    NSCache() = default;
    NSCache(const NSCache&) = delete;
    NSCache& operator=(const NSCache&) = delete;

    std::string name() const {
        std::lock_guard lock(mutex_);
        return name_;
    }
    void setName(std::string name) {
        std::lock_guard lock(mutex_);
        name_ = std::move(name);
    }

    std::int64_t countLimit() const {
        std::lock_guard lock(mutex_);
        return countLimit_;
    }
    void setCountLimit(std::int64_t limit) {
        std::vector<ObjectRef> evicted;
        std::lock_guard lock(mutex_);
        countLimit_ = limit < 0 ? 0 : limit;
        evict(evicted);
    }

    std::int64_t totalCostLimit() const {
        std::lock_guard lock(mutex_);
        return totalCostLimit_;
    }
    void setTotalCostLimit(std::int64_t limit) {
        std::vector<ObjectRef> evicted;
        std::lock_guard lock(mutex_);
        totalCostLimit_ = limit < 0 ? 0 : limit;
        evict(evicted);
    }

    // The entry, now the most recently used; nullptr when there is none.
    ObjectRef object(const Key& forKey) {
        std::lock_guard lock(mutex_);
        const auto found = index_.find(forKey);
        if (found == index_.end())
            return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->object;
    }

    // Replaces an entry under the same key. A null object removes the entry.
    void setObject(ObjectRef object, const Key& forKey, std::int64_t cost = 0) {
        std::vector<ObjectRef> evicted;
        std::lock_guard lock(mutex_);
        if (const auto found = index_.find(forKey); found != index_.end()) {
            totalCost_ -= found->second->cost;
            evicted.push_back(std::move(found->second->object));
            entries_.erase(found->second);
            index_.erase(found);
        }
        if (!object)
            return;
        const std::int64_t counted = cost < 0 ? 0 : cost;
        entries_.push_front(Entry{forKey, std::move(object), counted});
        index_.emplace(forKey, entries_.begin());
        totalCost_ += counted;
        evict(evicted);
    }

    void removeObject(const Key& forKey) { setObject(nullptr, forKey); }

    void removeAllObjects() {
        std::list<Entry> released;
        std::lock_guard lock(mutex_);
        released.swap(entries_);
        index_.clear();
        totalCost_ = 0;
    }

    // For diagnostics and tests.
    std::int64_t count() const {
        std::lock_guard lock(mutex_);
        return static_cast<std::int64_t>(entries_.size());
    }
    std::int64_t totalCost() const {
        std::lock_guard lock(mutex_);
        return totalCost_;
    }

private:
    struct Entry {
        Key key;
        ObjectRef object;
        std::int64_t cost;
    };

    bool overLimit() const {
        return (countLimit_ > 0 && static_cast<std::int64_t>(entries_.size()) > countLimit_) ||
               (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_);
    }

    // The caller releases the evicted objects once it has let go of the lock.
    void evict(std::vector<ObjectRef>& evicted) {
        while (!entries_.empty() && overLimit()) {
            Entry& last = entries_.back();
            totalCost_ -= last.cost;
            evicted.push_back(std::move(last.object));
            index_.erase(last.key);
            entries_.pop_back();
        }
    }

    mutable std::mutex mutex_;
    std::string name_;
    std::int64_t countLimit_ = 0;
    std::int64_t totalCostLimit_ = 0;
    std::int64_t totalCost_ = 0;
    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

} // namespace plat
