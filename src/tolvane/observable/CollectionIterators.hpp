#pragma once
// The two ways the observable collections iterate.
//
// LiveIterator reads the collection itself at each step (collection.at(position), which checks
// the bounds) and ends when its position reaches the collection's current count, so changes
// made while iterating are seen. SnapshotIterator walks a copy taken when iteration began.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tz {

struct CollectionEnd {};

template <class Collection, class T>
class LiveIterator {
public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    LiveIterator() = default;
    // With a holder, the iterator keeps the collection alive.
    explicit LiveIterator(const Collection* collection, std::shared_ptr<const void> holder = {})
        : collection_(collection)
        , holder_(std::move(holder)) {}

    T operator*() const { return collection_->at(position_); }
    LiveIterator& operator++() {
        ++position_;
        return *this;
    }
    LiveIterator operator++(int) {
        LiveIterator before = *this;
        ++position_;
        return before;
    }
    std::int64_t position() const { return position_; }

    friend bool operator==(const LiveIterator& it, CollectionEnd) {
        return it.position_ >= it.collection_->count();
    }

private:
    const Collection* collection_ = nullptr;
    std::shared_ptr<const void> holder_;
    std::int64_t position_ = 0;
};

template <class T>
class SnapshotIterator {
public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    SnapshotIterator() = default;
    explicit SnapshotIterator(std::vector<T> elements)
        : elements_(std::make_shared<const std::vector<T>>(std::move(elements))) {}

    const T& operator*() const { return (*elements_)[position_]; }
    SnapshotIterator& operator++() {
        ++position_;
        return *this;
    }
    SnapshotIterator operator++(int) {
        SnapshotIterator before = *this;
        ++position_;
        return before;
    }

    friend bool operator==(const SnapshotIterator& it, CollectionEnd) {
        return it.position_ >= it.elements_->size();
    }

private:
    std::shared_ptr<const std::vector<T>> elements_;
    std::size_t position_ = 0;
};

} // namespace tz
