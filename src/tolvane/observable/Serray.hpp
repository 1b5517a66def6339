#pragma once
// A keyed array that keeps itself sorted by a named sort block, at most one element per key,
// and reports insertions at their sorted positions, removals, updates, moves and re-sorts.
//
// Writing the sort block always re-sorts and reports, even an equal one. Sorting is stable, so
// elements that the sort block ranks level keep their order.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/NamedSortBlock.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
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

class SerrayLrror final : public Error {
public:
    enum class Case { elementAlreadyPresent, indexOutOfBounds };

    static SerrayLrror elementAlreadyPresent(std::string text) {
        return {Case::elementAlreadyPresent, std::move(text)};
    }
    static SerrayLrror indexOutOfBounds(std::string text) {
        return {Case::indexOutOfBounds, std::move(text)};
    }

    Case kind() const { return kind_; }
    const std::string& text() const { return text_; }

    std::string typeName() const override { return "Lrror"; }
    std::string textualForm() const override;
    bool isLocalizedError() const override { return true; }
    // "Element already present:" or "Index out of bounds:", then the text.
    std::optional<std::string> errorDescription() const override;
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    SerrayLrror(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Case kind_;
    std::string text_;
};

namespace detail {
[[noreturn]] void serrayStop(const char* message);
} // namespace detail

template <KeyedElement T>
class Serray;

template <KeyedElement T>
class SerrayObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = Serray<T>;

    static std::shared_ptr<SerrayObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<SerrayObserver>(PrivateTag{}, std::move(owner));
    }
    SerrayObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(Base&, const std::string&)> sortingChanged;
    std::function<void(Base&)> replacedContent;
    std::function<void(Base&)> removedAll;
    std::function<void(Base&, std::int64_t, const T&)> inserted;
    std::function<void(Base&, std::int64_t, const T&)> removed;
    std::function<void(Base&, std::int64_t, const T&)> updated;
    std::function<void(Base&, std::int64_t, std::int64_t, const T&)> moved;
};

template <KeyedElement T>
class Serray final : public std::enable_shared_from_this<Serray<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Element = T;
    using Key = KeyTypeOf<T>;
    using Lrror = SerrayLrror;
    using Observer = SerrayObserver<T>;
    using SortBlock = NamedSortBlock<T>;

    WeaklyOwnedObjectsSphere<Observer> observers;

    // "default": ascending by key, strict.
    static SortBlock defaultSortBlock() {
        return SortBlock("default", std::nullopt, false,
                         [](const T& a, const T& b) { return KeyLess<Key>{}(a.key(), b.key()); });
    }

    static std::shared_ptr<Serray> make() {
        return std::make_shared<Serray>(PrivateTag{}, defaultSortBlock());
    }

    // Sorted by the sort block (the default one when none is given); of several elements of
    // one key, the first in sorted order stays.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    static std::shared_ptr<Serray> make(const S& elements, std::optional<SortBlock> sortBlock) {
        auto serray = std::make_shared<Serray>(PrivateTag{}, sortBlock ? std::move(*sortBlock)
                                                                       : defaultSortBlock());
        serray->fill(elements);
        return serray;
    }

    Serray(PrivateTag, SortBlock sortBlock)
        : sortBlock_(std::move(sortBlock)) {}

    // Queries ----------------------------------------------------------------------------------

    const std::vector<T>& array() const { return array_; }
    bool isEmpty() const { return array_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(array_.size()); }
    bool contains(const T& element) const { return keys_.contains(element.key()); }
    bool containsWith(const Key& key) const { return keys_.contains(key); }
    std::optional<std::int64_t> indexOf(const T& element) const { return indexWith(element.key()); }
    std::optional<std::int64_t> indexWith(const Key& key) const {
        if (!keys_.contains(key))
            return std::nullopt;
        const KeyEqual<Key> same;
        for (std::size_t i = 0; i < array_.size(); ++i) {
            if (same(array_[i].key(), key))
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }

    // Nothing at count or beyond; a negative index stops the program.
    std::optional<T> operator[](std::int64_t index) const {
        if (index < 0)
            detail::serrayStop("negative index");
        if (index >= count())
            return std::nullopt;
        return array_[static_cast<std::size_t>(index)];
    }
    std::optional<T> elementWithKey(const Key& key) const {
        const auto index = indexWith(key);
        if (!index)
            return std::nullopt;
        return array_[static_cast<std::size_t>(*index)];
    }

    // The element at a position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        if (index < 0 || index >= count())
            detail::serrayStop("index out of bounds");
        return array_[static_cast<std::size_t>(index)];
    }

    LiveIterator<Serray, T> begin() const { return LiveIterator<Serray, T>(this); }
    CollectionEnd end() const { return {}; }

    // Lists elements only for element types that have a text form of their own.
    std::string description() const {
        return "Serray(count: " + plat::describe(count()) +
               ", elements: " + listedElements(array_, array_.size(), 5) + ")";
    }

    const SortBlock& sortBlock() const { return sortBlock_; }
    void setSortBlock(SortBlock sortBlock) {
        sortBlock_ = std::move(sortBlock);
        stableSortBy(array_, sortBlock_.sortBlock());
        report(&Observer::sortingChanged, sortBlock_.code());
    }

    // Changes ----------------------------------------------------------------------------------

    // At the first position whose element does not stand before it. Throws
    // Lrror::elementAlreadyPresent for a key already present.
    void insert(const T& element) {
        if (contains(element))
            throw Lrror::elementAlreadyPresent(elementText(element));
        const T inserted = element;
        const std::int64_t index = insertionIndex(array_, sortBlock_, inserted);
        array_.insert(array_.begin() + index, inserted);
        keys_.insert(inserted.key());
        report(&Observer::inserted, index, inserted);
    }

    // One insertion after the other; the first refusal ends the walk.
    void insert(const std::vector<T>& elements) {
        const std::vector<T> copy = elements;
        for (const T& e : copy)
            insert(e);
    }

    // Replaces the element of the key and re-sorts: reports updated when it kept its place,
    // moved alone when it did not. Returns the element stored before; an absent key inserts.
    std::optional<T> update(const T& element) {
        const T updated = element;
        const auto index = indexWith(updated.key());
        if (!index) {
            if (contains(updated))
                detail::serrayStop("an element of a known key is missing");
            insert(updated);
            return std::nullopt;
        }
        T before = std::exchange(array_[static_cast<std::size_t>(*index)], updated);
        stableSortBy(array_, sortBlock_.sortBlock());
        const auto now = indexWith(updated.key());
        if (!now)
            detail::serrayStop("an updated element is missing");
        if (*now == *index)
            report(&Observer::updated, *index, updated);
        else
            report(&Observer::moved, *index, *now, updated);
        return before;
    }

    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        std::vector<T> copy(std::ranges::begin(elements), std::ranges::end(elements));
        array_.clear();
        keys_.clear();
        fill(copy);
        report(&Observer::replacedContent);
    }

    void removeAll() {
        array_.clear();
        keys_.clear();
        report(&Observer::removedAll);
    }

    // The stored element of the argument's key.
    std::optional<T> remove(const T& element) {
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        return removeAt(*index);
    }

    std::optional<T> removeWith(const Key& key) {
        const auto index = indexWith(key);
        if (!index)
            return std::nullopt;
        return removeAt(*index);
    }

private:
    template <std::ranges::input_range S>
    void fill(const S& elements) {
        std::vector<T> sorted(std::ranges::begin(elements), std::ranges::end(elements));
        stableSortBy(sorted, sortBlock_.sortBlock());
        for (T& e : sorted) {
            if (keys_.insert(e.key()).second)
                array_.push_back(std::move(e));
        }
    }

    std::optional<T> removeAt(std::int64_t index) {
        if (index >= count())
            return std::nullopt;
        T removed = std::move(array_[static_cast<std::size_t>(index)]);
        array_.erase(array_.begin() + index);
        keys_.erase(removed.key());
        report(&Observer::removed, index, removed);
        return removed;
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        const auto keepAlive = this->shared_from_this();
        observers.notify(kind, *this, args...);
    }

    std::vector<T> array_;
    std::unordered_set<Key, KeyHash<Key>, KeyEqual<Key>> keys_;
    SortBlock sortBlock_;
};

} // namespace tz
