#pragma once
// A shared list of objects held weakly that shows only the live ones. Every read of positions
// or elements first drops the containers of destroyed objects and rebuilds the live list, so
// positions always count live objects; appending and replacing drop nothing.
//
// Nothing is cached: a walk by positions (count() among them) rebuilds the list at every step
// and costs the square of the size. Iterating builds the list once and keeps its objects alive
// while the iterator lives.

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/TextForms.hpp"

#include <cstdint>
#include <memory>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace tz {

namespace detail {
[[noreturn]] void weakCollectionStop(const std::string& message);
} // namespace detail

template <class T>
class WeakCollection final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    // Made for one object and never changed.
    class WeakReferenceContainer final {
    public:
        explicit WeakReferenceContainer(const std::shared_ptr<T>& value)
            : value_(value) {}
        std::shared_ptr<T> value() const { return value_.lock(); }
        bool isEmpty() const { return value_.expired(); }

    private:
        std::weak_ptr<T> value_;
    };
    using Containers = std::vector<std::shared_ptr<WeakReferenceContainer>>;
    using Objects = std::vector<std::shared_ptr<T>>;

    class Iterator {
    public:
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(std::shared_ptr<const Objects> objects, std::size_t position)
            : objects_(std::move(objects))
            , position_(position) {}

        const std::shared_ptr<T>& operator*() const { return (*objects_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++position_;
            return before;
        }
        friend bool operator==(const Iterator& it, std::default_sentinel_t) {
            return it.position_ >= it.objects_->size();
        }

    private:
        std::shared_ptr<const Objects> objects_;
        std::size_t position_ = 0;
    };

    static std::shared_ptr<WeakCollection> make() {
        return std::make_shared<WeakCollection>(PrivateTag{});
    }
    template <std::ranges::input_range S>
    static std::shared_ptr<WeakCollection> make(const S& objects) {
        auto collection = make();
        collection->appendContentsOf(objects);
        return collection;
    }
    static std::shared_ptr<WeakCollection> make(std::initializer_list<std::shared_ptr<T>> objects) {
        return make(std::vector<std::shared_ptr<T>>(objects));
    }
    // n containers for the one object.
    static std::shared_ptr<WeakCollection> repeating(const std::shared_ptr<T>& object,
                                                     std::int64_t count) {
        return make(Objects(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), object));
    }
    explicit WeakCollection(PrivateTag) {}

    const Containers& weakContainers() const { return weakContainers_; }
    void setWeakContainers(Containers containers) { weakContainers_ = std::move(containers); }

    // Positions and elements: each call purges ------------------------------------------------

    std::int64_t startIndex() {
        (void)references();
        return 0;
    }
    std::int64_t endIndex() { return static_cast<std::int64_t>(references().size()); }
    // No check against the end.
    std::int64_t indexAfter(std::int64_t index) {
        (void)references();
        return index + 1;
    }
    std::shared_ptr<T> at(std::int64_t index) {
        const auto live = references();
        if (index < 0 || index >= static_cast<std::int64_t>(live.size()))
            detail::weakCollectionStop("Index " + plat::describe(index) + " out of range for " +
                                       plat::describe(live.size()) + " live objects");
        return live[static_cast<std::size_t>(index)];
    }
    std::shared_ptr<T> operator[](std::int64_t index) { return at(index); }

    // Steps from startIndex to endIndex, as a collection counts.
    std::int64_t count() {
        std::int64_t n = 0;
        for (std::int64_t i = startIndex(); i != endIndex(); i = indexAfter(i))
            ++n;
        return n;
    }
    bool isEmpty() { return startIndex() == endIndex(); }

    // The live objects as they are now.
    Iterator makeIterator() { return Iterator(std::make_shared<const Objects>(references()), 0); }
    Iterator begin() { return makeIterator(); }
    std::default_sentinel_t end() { return {}; }

    // Changes ------------------------------------------------------------------------------------

    template <std::ranges::input_range S>
    void appendContentsOf(const S& objects) {
        auto added = createWeakContainers(objects);
        weakContainers_.insert(weakContainers_.end(), added.begin(), added.end());
    }

    // Positions into weakContainers as they are, not purged first: take them from the position
    // operations just before. A range outside the containers stops the program.
    template <std::ranges::input_range S>
    void replaceSubrange(std::int64_t lower, std::int64_t upper, const S& with) {
        const auto n = static_cast<std::int64_t>(weakContainers_.size());
        if (lower < 0 || upper < lower || upper > n)
            detail::weakCollectionStop("Range " + plat::describe(lower) + "..<" +
                                       plat::describe(upper) + " out of range for " +
                                       plat::describe(n) + " containers");
        auto added = createWeakContainers(with);
        weakContainers_.erase(weakContainers_.begin() + lower, weakContainers_.begin() + upper);
        weakContainers_.insert(weakContainers_.begin() + lower, added.begin(), added.end());
    }

    void append(const std::shared_ptr<T>& object) {
        const auto end = endIndex();
        replaceSubrange(end, end, Objects{object});
    }
    void insert(const std::shared_ptr<T>& object, std::int64_t at) {
        replaceSubrange(at, at, Objects{object});
    }
    template <std::ranges::input_range S>
    void insertContentsOf(const S& objects, std::int64_t at) {
        replaceSubrange(at, at, objects);
    }
    std::shared_ptr<T> removeAt(std::int64_t index) {
        auto removed = at(index);
        replaceSubrange(index, index + 1, Objects{});
        return removed;
    }
    void removeSubrange(std::int64_t lower, std::int64_t upper) {
        replaceSubrange(lower, upper, Objects{});
    }
    std::shared_ptr<T> removeFirst() {
        if (isEmpty())
            detail::weakCollectionStop("Can't remove first element from an empty collection");
        return removeAt(startIndex());
    }
    void removeFirst(std::int64_t k) {
        if (k < 0)
            detail::weakCollectionStop("Number of elements to remove should be non-negative");
        if (endIndex() < k)
            detail::weakCollectionStop(
                "Can't remove more items from a collection than it contains");
        removeSubrange(startIndex(), k);
    }
    void removeAll() { weakContainers_.clear(); }
    // Keeps the live objects the predicate refuses. A predicate that throws changes nothing.
    template <class Predicate>
    void removeAllWhere(Predicate&& shouldBeRemoved) {
        Objects kept;
        for (auto& object : references()) {
            if (!shouldBeRemoved(*object))
                kept.push_back(std::move(object));
        }
        weakContainers_ = createWeakContainers(kept);
    }
    void reserveCapacity(std::int64_t) {}

private:
    void cleanUpNilContainers() {
        std::erase_if(weakContainers_, [](const std::shared_ptr<WeakReferenceContainer>& c) {
            return c->isEmpty();
        });
    }

    // Purges, then the live objects in order.
    Objects references() {
        cleanUpNilContainers();
        Objects live;
        live.reserve(weakContainers_.size());
        for (const auto& container : weakContainers_) {
            if (auto object = container->value())
                live.push_back(std::move(object));
        }
        return live;
    }

    template <std::ranges::input_range S>
    static Containers createWeakContainers(const S& objects) {
        Containers out;
        for (const auto& object : objects)
            out.push_back(std::make_shared<WeakReferenceContainer>(object));
        return out;
    }

    Containers weakContainers_;
};

} // namespace tz
