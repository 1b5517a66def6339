#pragma once
// A value holding keyed elements twice: in their natural order (as clients appended, inserted
// and moved them) and in the visible order, which is the natural one without a sort block and
// the sort block's order with one. Every query reads the visible order; no key occurs twice.
//
// Observers get the value itself, after the change, as a const reference. A copy of the value
// shares the observers registered before it was made. Changing the value while it is changing
// (from one of its own observers, say) stops the program: the caller would otherwise see it
// change under its feet.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/ExclusiveAccess.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/NamedSortBlock.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/values/ArrayMoves.hpp"
#include "tolvane/values/StableSort.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tz {

class OptionallySortedUrrayArrayErrors final : public Error {
public:
    enum class Case { elementAlreadyPresent, indexOutOfBounds };

    static OptionallySortedUrrayArrayErrors elementAlreadyPresent(std::string text) {
        return {Case::elementAlreadyPresent, std::move(text)};
    }
    // "fromIndex " or "toIndex " and the position.
    static OptionallySortedUrrayArrayErrors indexOutOfBounds(std::string text) {
        return {Case::indexOutOfBounds, std::move(text)};
    }

    Case kind() const { return kind_; }
    const std::string& text() const { return text_; }

    std::string typeName() const override { return "ArrayErrors"; }
    std::string textualForm() const override;
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    OptionallySortedUrrayArrayErrors(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Case kind_;
    std::string text_;
};

namespace detail {
[[noreturn]] void urrayStop(const std::string& message);

} // namespace detail

template <KeyedElement T>
class OptionallySortedUrray;

template <KeyedElement T>
class OptionallySortedUrrayObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = OptionallySortedUrray<T>;

    static std::shared_ptr<OptionallySortedUrrayObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<OptionallySortedUrrayObserver>(PrivateTag{}, std::move(owner));
    }
    OptionallySortedUrrayObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    // The new sort block's code; nothing when the sort block was removed.
    std::function<void(const Base&, const std::optional<std::string>&)> sortingChanged;
    std::function<void(const Base&)> replacedContent;
    std::function<void(const Base&)> removedAll;
    std::function<void(const Base&, std::int64_t, const T&)> inserted;
    // The visible position, then the natural one.
    std::function<void(const Base&, std::int64_t, std::int64_t, const T&)> removed;
    std::function<void(const Base&, std::int64_t, const T&)> updated;
    std::function<void(const Base&, std::int64_t, std::int64_t, const T&)> moved;
};

template <KeyedElement T>
class OptionallySortedUrray {
    // First, so that an assignment checks it before any other field changes.
    detail::ExclusiveAccess access_{"an OptionallySortedUrray"};

public:
    using Element = T;
    using Key = KeyTypeOf<T>;
    using ArrayErrors = OptionallySortedUrrayArrayErrors;
    using Observer = OptionallySortedUrrayObserver<T>;
    using SortBlock = NamedSortBlock<T>;

    OptionallySortedUrray() = default;

    // Of several elements of one key the first stays; a sort block sorts the visible order.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    OptionallySortedUrray(const S& elements, std::optional<SortBlock> sortBlock)
        : sortBlock_(std::move(sortBlock)) {
        for (const T& e : elements) {
            if (keys_.insert(e.key()).second)
                naturallySortedArray_.push_back(e);
        }
        sortedArray_ = naturallySortedArray_;
        if (sortBlock_)
            stableSortBy(sortedArray_, sortBlock_->sortBlock());
    }
    OptionallySortedUrray(const OptionallySortedUrray&) = default;
    OptionallySortedUrray(OptionallySortedUrray&&) = default;
    OptionallySortedUrray& operator=(const OptionallySortedUrray&) = default;
    OptionallySortedUrray& operator=(OptionallySortedUrray&&) = default;
    ~OptionallySortedUrray() { access_.bequeath(*this); }

    WeaklyOwnedObjectsSphere<Observer> observers;

    const std::vector<T>& naturallySortedArray() const { return naturallySortedArray_; }
    const std::vector<T>& sortedArray() const { return sortedArray_; }

    const std::optional<SortBlock>& sortBlock() const { return sortBlock_; }
    // An equal sort block (same code and extras) is stored and re-sorts nothing.
    void setSortBlock(std::optional<SortBlock> sortBlock) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const bool unchanged =
            (!sortBlock_ && !sortBlock) || (sortBlock_ && sortBlock && *sortBlock_ == *sortBlock);
        sortBlock_ = std::move(sortBlock);
        if (unchanged)
            return;
        if (sortBlock_)
            stableSortBy(sortedArray_, sortBlock_->sortBlock());
        else
            sortedArray_ = naturallySortedArray_;
        const std::optional<std::string> code =
            sortBlock_ ? std::optional<std::string>(sortBlock_->code()) : std::nullopt;
        report(&Observer::sortingChanged, code);
    }

    // Queries ----------------------------------------------------------------------------------

    std::int64_t count() const { return static_cast<std::int64_t>(sortedArray_.size()); }
    bool isEmpty() const { return sortedArray_.empty(); }
    bool contains(const T& element) const { return keys_.contains(element.key()); }
    bool containsElementWithKey(const Key& key) const { return keys_.contains(key); }

    // Positions in the visible order.
    std::optional<std::int64_t> indexOf(const T& element) const { return indexWith(element.key()); }
    std::optional<std::int64_t> indexWith(const Key& key) const {
        if (!keys_.contains(key))
            return std::nullopt;
        return firstPosition(sortedArray_, key);
    }

    // Nothing at count or beyond; a negative index stops the program.
    std::optional<T> operator[](std::int64_t index) const {
        if (index < 0)
            detail::urrayStop("negative index");
        if (index >= count())
            return std::nullopt;
        return sortedArray_[static_cast<std::size_t>(index)];
    }
    std::optional<T> elementWithKey(const Key& key) const {
        const auto index = indexWith(key);
        if (!index)
            return std::nullopt;
        return sortedArray_[static_cast<std::size_t>(*index)];
    }

    // The element at a visible position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        if (index < 0 || index >= count())
            detail::urrayStop("index out of bounds");
        return sortedArray_[static_cast<std::size_t>(index)];
    }

    // Walks the visible order as it was when iteration began.
    SnapshotIterator<T> begin() const { return SnapshotIterator<T>(sortedArray_); }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "OptionallySortedUrray(sortBlock:" +
               (sortBlock_ ? sortBlock_->code() : std::string("n/a")) +
               ", count: " + plat::describe(count()) +
               ", elements: " + listedElements(sortedArray_, sortedArray_.size(), 5) + ")";
    }

    // Changes ----------------------------------------------------------------------------------

    // Throws ArrayErrors::elementAlreadyPresent for a key already present.
    void append(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        appendOne(element);
    }

    // One after the other; the first present key ends the walk with its error.
    void append(const std::vector<T>& elements) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const std::vector<T> copy = elements;
        for (std::size_t i = 0; i < copy.size() && !changing.valueGone(); ++i)
            appendOne(copy[i]);
    }

    // At a natural position; while sorted, the element finds its own visible position.
    void insertAtIndex(const T& element, std::int64_t atIndex) {
        const detail::ExclusiveAccess::Scope changing(access_);
        refuseIfPresent(element);
        if (atIndex < 0 || atIndex > static_cast<std::int64_t>(naturallySortedArray_.size()))
            detail::urrayStop("insertion index " + plat::describe(atIndex) + " out of bounds.");
        const T inserted = element;
        naturallySortedArray_.insert(naturallySortedArray_.begin() + atIndex, inserted);
        keys_.insert(inserted.key());
        const std::int64_t position = placeVisibly(inserted, atIndex);
        report(&Observer::inserted, position, inserted);
    }

    // Only while unsorted.
    void moveFromIndex(std::int64_t from, std::int64_t to) {
        const detail::ExclusiveAccess::Scope changing(access_);
        if (from == to)
            return;
        const auto n = static_cast<std::int64_t>(naturallySortedArray_.size());
        if (from < 0 || from >= n)
            throw ArrayErrors::indexOutOfBounds("fromIndex " + plat::describe(from));
        if (to < 0 || to >= n)
            throw ArrayErrors::indexOutOfBounds("toIndex " + plat::describe(to));
        if (sortBlock_)
            detail::urrayStop("move only allowed, when not sorted. Currently sorted by " +
                              sortBlock_->code());
        moveToIndex(naturallySortedArray_, from, to);
        const T moved = moveToIndex(sortedArray_, from, to);
        report(&Observer::moved, from, to, moved);
    }

    // Replaces the element of the key and returns the one it replaced; an absent key appends.
    // While sorted, an element that changes its visible place is reported to each observer as
    // updated at its new position and then moved.
    std::optional<T> update(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const T updated = element;
        const auto index = indexWith(updated.key());
        if (!index) {
            appendOne(updated);
            return std::nullopt;
        }
        const std::int64_t i = *index;
        T before = std::exchange(sortedArray_[static_cast<std::size_t>(i)], updated);
        if (!sortBlock_) {
            naturallySortedArray_[static_cast<std::size_t>(i)] = updated;
            report(&Observer::updated, i, updated);
            return before;
        }
        const auto natural = firstPosition(naturallySortedArray_, updated.key());
        if (natural)
            naturallySortedArray_[static_cast<std::size_t>(*natural)] = updated;
        stableSortBy(sortedArray_, sortBlock_->sortBlock());
        const std::int64_t j = firstPosition(sortedArray_, updated.key()).value_or(i);
        if (j == i) {
            report(&Observer::updated, i, updated);
        } else {
            const OptionallySortedUrray* self = this;
            observers.forEachLive([&](Observer& observer) {
                if (const auto call = observer.updated)
                    call(changing.current(self), j, updated);
                if (const auto call = observer.moved)
                    call(changing.current(self), i, j, updated);
            });
        }
        return before;
    }

    // While sorted, the new natural order is the sorted one.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        const detail::ExclusiveAccess::Scope changing(access_);
        std::vector<T> walk(std::ranges::begin(elements), std::ranges::end(elements));
        if (sortBlock_)
            stableSortBy(walk, sortBlock_->sortBlock());
        naturallySortedArray_.clear();
        keys_.clear();
        for (T& e : walk) {
            if (keys_.insert(e.key()).second)
                naturallySortedArray_.push_back(std::move(e));
        }
        sortedArray_ = naturallySortedArray_;
        report(&Observer::replacedContent);
    }

    void removeAll() {
        const detail::ExclusiveAccess::Scope changing(access_);
        naturallySortedArray_.clear();
        sortedArray_.clear();
        keys_.clear();
        report(&Observer::removedAll);
    }

    // The stored element of the argument's key.
    std::optional<T> remove(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        return removeElementAtIndex(*index);
    }

    std::optional<T> removeElementWithKey(const Key& key) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const auto index = indexWith(key);
        if (!index)
            return std::nullopt;
        return removeElementAtIndex(*index);
    }

private:
    static std::optional<std::int64_t> firstPosition(const std::vector<T>& array, const Key& key) {
        const KeyEqual<Key> same;
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (same(array[i].key(), key))
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }

    void refuseIfPresent(const T& element) const {
        if (keys_.contains(element.key()))
            throw ArrayErrors::elementAlreadyPresent(elementText(element));
    }

    void appendOne(const T& element) {
        refuseIfPresent(element);
        const T appended = element;
        naturallySortedArray_.push_back(appended);
        keys_.insert(appended.key());
        const std::int64_t position =
            placeVisibly(appended, static_cast<std::int64_t>(sortedArray_.size()));
        report(&Observer::inserted, position, appended);
    }

    // Puts a new element into the visible order: at its natural position while unsorted, in
    // front of the elements the sort block ranks level with it while sorted.
    std::int64_t placeVisibly(const T& element, std::int64_t naturalPosition) {
        const std::int64_t position =
            sortBlock_ ? insertionIndex(sortedArray_, *sortBlock_, element) : naturalPosition;
        sortedArray_.insert(sortedArray_.begin() + position, element);
        return position;
    }

    std::optional<T> removeElementAtIndex(std::int64_t index) {
        if (index >= count())
            return std::nullopt;
        T removed = std::move(sortedArray_[static_cast<std::size_t>(index)]);
        sortedArray_.erase(sortedArray_.begin() + index);
        keys_.erase(removed.key());
        const std::int64_t natural =
            sortBlock_ ? firstPosition(naturallySortedArray_, removed.key()).value_or(index)
                       : index;
        naturallySortedArray_.erase(naturallySortedArray_.begin() + natural);
        report(&Observer::removed, index, natural, removed);
        return removed;
    }

    // Touches nothing of the value once an observer has destroyed it.
    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) const {
        const detail::ExclusiveAccess::Scope* scope = access_.scope();
        const OptionallySortedUrray* self = this;
        observers.forEachLive([&](Observer& observer) {
            if (const Closure call = observer.*kind)
                call(scope ? scope->current(self) : *self, args...);
        });
    }

    std::vector<T> naturallySortedArray_;
    std::vector<T> sortedArray_;
    std::unordered_set<Key, KeyHash<Key>, KeyEqual<Key>> keys_;
    std::optional<SortBlock> sortBlock_;
};

} // namespace tz
