#pragma once
// An ordered set that reports its changes: distinct elements in the order its user chooses,
// with a hashed set of the same elements for membership. Elements are told apart by their own
// equality and hashing; no key is involved.
//
// Observers get the value itself, after the change, as a const reference. A copy of the value
// shares the observers registered before it was made and reports its own later changes to
// them. Changing the value while its observers are being told stops the program; destroying it
// then (its holder, say) lets the change finish on a copy, which the later observers are given.

#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/ExclusiveAccess.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/values/ArrayMoves.hpp"

#include "platform/runtime/TextForms.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tz {

// Any hashable type may be an element.
template <class T>
concept UrrayType = std::equality_comparable<T> && std::copy_constructible<T> &&
    requires(const T& e) {
    { std::hash<T>{}(e) } -> std::convertible_to<std::size_t>;
};

class OrderedSetErrors final : public Error {
public:
    enum class Case { elementAlreadyPresent };

    static OrderedSetErrors elementAlreadyPresent(std::string text) {
        return OrderedSetErrors(std::move(text));
    }

    Case kind() const { return Case::elementAlreadyPresent; }
    const std::string& text() const { return text_; }
    std::string textualForm() const override;

private:
    explicit OrderedSetErrors(std::string text)
        : text_(std::move(text)) {}

    std::string text_;
};

namespace detail {
[[noreturn]] void orderedSetStop(const std::string& message);
} // namespace detail

template <UrrayType T>
class Urray;

template <UrrayType T>
class UrrayObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = Urray<T>;

    static std::shared_ptr<UrrayObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<UrrayObserver>(PrivateTag{}, std::move(owner));
    }
    UrrayObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(const Base&)> replacedContent;
    std::function<void(const Base&)> removedAll;
    std::function<void(const Base&, std::int64_t, const T&)> inserted;
    std::function<void(const Base&, std::int64_t, const T&)> removed;
    std::function<void(const Base&, std::int64_t, const T&)> updated;
    std::function<void(const Base&, std::int64_t, std::int64_t, const T&)> moved;
};

template <UrrayType T>
class Urray {
    // First, so that an assignment checks it before any other field changes.
    detail::ExclusiveAccess access_{"an Urray"};

public:
    using Element = T;
    using Observer = UrrayObserver<T>;

    Urray() = default;
    // No check for repeated elements: those stay at each of their places.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    explicit Urray(const S& elements)
        : array_(std::ranges::begin(elements), std::ranges::end(elements)) {
        rebuildKeys();
    }
    Urray(const Urray&) = default;
    Urray(Urray&&) = default;
    Urray& operator=(const Urray&) = default;
    Urray& operator=(Urray&&) = default;
    ~Urray() { access_.bequeath(*this); }

    WeaklyOwnedObjectsSphere<Observer> observers;

    const std::vector<T>& array() const { return array_; }

    bool isEmpty() const { return array_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(array_.size()); }
    bool contains(const T& element) const { return keys_.contains(element); }

    // The first position holding an element equal to it.
    std::optional<std::int64_t> indexOf(const T& element) const {
        for (std::size_t i = 0; i < array_.size(); ++i) {
            if (array_[i] == element)
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }

    // Nothing at count or beyond; a negative index stops the program.
    std::optional<T> operator[](std::int64_t index) const {
        if (index < 0)
            detail::orderedSetStop("Index " + plat::describe(index) + " out of range");
        if (index >= count())
            return std::nullopt;
        return array_[static_cast<std::size_t>(index)];
    }

    // The element at a position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        if (index < 0 || index >= count())
            detail::orderedSetStop("Index " + plat::describe(index) + " out of range for " +
                                   plat::describe(count()) + " elements");
        return array_[static_cast<std::size_t>(index)];
    }

    // The elements as they were when iteration began.
    SnapshotIterator<T> begin() const { return SnapshotIterator<T>(array_); }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "OrderedSet(count: " + plat::describe(count()) +
               ", elements: " + listedElements(array_, array_.size(), 5) + ")";
    }

    // Changes ----------------------------------------------------------------------------------

    // Throws OrderedSetErrors::elementAlreadyPresent for a member. A position outside
    // 0 ... count stops the program.
    void insert(const T& element, std::int64_t atIndex) {
        const detail::ExclusiveAccess::Scope changing(access_);
        insertOne(element, atIndex);
    }

    // At atIndex, atIndex + 1, ...; the first member among them ends the walk with its error,
    // the elements before it staying inserted.
    void insert(const std::vector<T>& elements, std::int64_t atIndex) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const std::vector<T> copy = elements;
        for (std::size_t i = 0; i < copy.size() && !changing.valueGone(); ++i)
            insertOne(copy[i], atIndex + static_cast<std::int64_t>(i));
    }

    void append(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        insertOne(element, count());
    }

    // Puts the element in place of the equal one; nothing when there is none.
    std::optional<T> update(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        const T updated = element;
        array_[static_cast<std::size_t>(*index)] = updated;
        // The set holds the new version, not the old one equal to it.
        auto node = keys_.extract(updated);
        node.key() = updated;
        keys_.insert(std::move(node));
        report(&Observer::updated, *index, updated);
        return updated;
    }

    // The element ends at `to`, counted before the move; either position outside the array
    // stops the program. A move to the same place is reported too.
    void move(std::int64_t from, std::int64_t to) {
        const detail::ExclusiveAccess::Scope changing(access_);
        if (from < 0 || from >= count())
            detail::orderedSetStop("from index " + plat::describe(from) + " out of bounds.");
        if (to < 0 || to >= count())
            detail::orderedSetStop("to index " + plat::describe(to) + " out of bounds.");
        const T moved = moveToIndex(array_, from, to);
        report(&Observer::moved, from, to, moved);
    }

    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        const detail::ExclusiveAccess::Scope changing(access_);
        std::vector<T> replacement(std::ranges::begin(elements), std::ranges::end(elements));
        array_ = std::move(replacement);
        rebuildKeys();
        report(&Observer::replacedContent);
    }

    void removeAll() {
        const detail::ExclusiveAccess::Scope changing(access_);
        array_.clear();
        keys_.clear();
        report(&Observer::removedAll);
    }

    // Returns the stored element, which may differ from the argument beyond equality.
    std::optional<T> remove(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        if (!keys_.contains(element))
            return std::nullopt;
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        return removeAt(*index);
    }

    // Nothing at count or beyond; a negative index stops the program.
    std::optional<T> removeElementAtIndex(std::int64_t index) {
        const detail::ExclusiveAccess::Scope changing(access_);
        if (index < 0)
            detail::orderedSetStop("Index " + plat::describe(index) + " out of range");
        if (index >= count())
            return std::nullopt;
        return removeAt(index);
    }

private:
    void insertOne(const T& element, std::int64_t atIndex) {
        if (keys_.contains(element))
            throw OrderedSetErrors::elementAlreadyPresent(elementText(element));
        if (atIndex < 0 || atIndex > count())
            detail::orderedSetStop("insertion index " + plat::describe(atIndex) +
                                   " out of bounds.");
        const T inserted = element;
        array_.insert(array_.begin() + atIndex, inserted);
        ++keys_[inserted];
        report(&Observer::inserted, atIndex, inserted);
    }

    std::optional<T> removeAt(std::int64_t index) {
        T removed = std::move(array_[static_cast<std::size_t>(index)]);
        array_.erase(array_.begin() + index);
        // A repeated element (from creation or replaceContent) stays known while it is listed.
        const auto key = keys_.find(removed);
        if (key != keys_.end() && --key->second == 0)
            keys_.erase(key);
        report(&Observer::removed, index, removed);
        return removed;
    }

    void rebuildKeys() {
        keys_.clear();
        for (const T& e : array_)
            ++keys_[e];
    }

    // Touches nothing of the value once an observer has destroyed it.
    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) const {
        const detail::ExclusiveAccess::Scope* scope = access_.scope();
        const Urray* self = this;
        observers.forEachLive([&](Observer& observer) {
            if (const Closure call = observer.*kind)
                call(scope ? scope->current(self) : *self, args...);
        });
    }

    std::vector<T> array_;
    // How many places of array_ hold each element.
    std::unordered_map<T, std::int64_t> keys_;
};

} // namespace tz
