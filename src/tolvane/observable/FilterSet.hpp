#pragma once
// A set whose optional filter divides it into two parts: the elements that pass
// (inElements; all of them without a filter) and the rest (outElements). Every change is
// reported both as a change of the whole set and as a change of each part it touches, to each
// observer in turn; replacing the filter re-divides everything and is reported once.
//
// The set holds an element once: an element equal to one in either part is refused, and an
// update moves an element between the parts as its filter result says. Observers get the value
// itself, after the change, as a const reference; a copy shares the observers registered
// before it was made. Changing the value while its observers are being told stops the program;
// destroying it then (its holder, say) lets the change finish on a copy, which the later
// observers are given.

#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/ExclusiveAccess.hpp"
#include "tolvane/observable/SetElements.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"

#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"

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

struct FilterSetErrorTag;
using FilterSetLrror = PresenceLrror<FilterSetErrorTag>;

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class FilterSet;

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class FilterSetObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = FilterSet<T, Hash, Equal>;
    using Closure = std::function<void(const Base&, const T&)>;

    static std::shared_ptr<FilterSetObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<FilterSetObserver>(PrivateTag{}, std::move(owner));
    }
    FilterSetObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(const Base&)> filterBlockChanged;
    std::function<void(const Base&)> replacedContent;
    std::function<void(const Base&)> removedAll;
    Closure inserted;
    Closure updated;
    Closure removed;
    Closure inSetInserted;
    Closure inSetUpdated;
    Closure inSetRemoved;
    Closure outSetInserted;
    Closure outSetUpdated;
    Closure outSetRemoved;
};

template <class T, class Hash, class Equal>
class FilterSet {
    // First, so that an assignment checks it before any other field changes.
    detail::ExclusiveAccess access_{"a FilterSet"};

public:
    using Element = T;
    using Lrror = FilterSetLrror;
    using Observer = FilterSetObserver<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using FilterBlock = std::function<bool(const T&)>; // empty: every element passes

    FilterSet() = default;
    // Divided by the filter; equal elements collapse, the first staying.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    FilterSet(const S& elements, FilterBlock filterBlock)
        : filterBlock_(std::move(filterBlock)) {
        for (const auto& e : elements) {
            const T element(e);
            if (!contains(element))
                partFor(element).insert(element);
        }
    }
    FilterSet(const FilterSet&) = default;
    FilterSet(FilterSet&&) = default;
    FilterSet& operator=(const FilterSet&) = default;
    FilterSet& operator=(FilterSet&&) = default;
    ~FilterSet() { access_.bequeath(*this); }

    WeaklyOwnedObjectsSphere<Observer> observers;

    const Set& inElements() const { return inElements_; }
    const Set& outElements() const { return outElements_; }

    const FilterBlock& filterBlock() const { return filterBlock_; }
    // Re-divides the content, also for the same filter, and reports filterBlockChanged.
    void setFilterBlock(FilterBlock filterBlock) {
        const detail::ExclusiveAccess::Scope changing(access_);
        filterBlock_ = std::move(filterBlock);
        Set formerIn = std::move(inElements_);
        Set formerOut = std::move(outElements_);
        inElements_.clear();
        outElements_.clear();
        for (Set* former : {&formerIn, &formerOut}) {
            while (!former->empty()) {
                auto node = former->extract(former->begin());
                partFor(node.value()).insert(std::move(node));
            }
        }
        report(&Observer::filterBlockChanged);
    }

    bool isEmpty() const { return inElements_.empty() && outElements_.empty(); }
    std::int64_t count() const {
        return static_cast<std::int64_t>(inElements_.size() + outElements_.size());
    }

    // The stored member equal to the element, from either part.
    std::optional<T> operator[](const T& element) const {
        for (const Set* part : {&inElements_, &outElements_}) {
            const auto found = part->find(element);
            if (found != part->end())
                return *found;
        }
        return std::nullopt;
    }

    // Every element of inElements, then every one of outElements, as they were when iteration
    // began.
    SnapshotIterator<T> begin() const {
        std::vector<T> all(inElements_.begin(), inElements_.end());
        all.insert(all.end(), outElements_.begin(), outElements_.end());
        return SnapshotIterator<T>(std::move(all));
    }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "FilterSet(in " + plat::describe(inElements_.size()) + ", out " +
               plat::describe(outElements_.size()) + ")";
    }

    // An element of inElements drawn from the system random source; nothing when it is empty.
    std::optional<T> randomInElement() const { return plat::randomElement(inElements_); }

    // Changes ----------------------------------------------------------------------------------

    // Throws Lrror::elementAlreadyPresent for an element equal to one held in either part.
    void insert(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        insertOne(element);
    }

    // One by one; the first refused element ends the walk with its error.
    void insert(const std::vector<T>& elements) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const std::vector<T> copy = elements;
        for (std::size_t i = 0; i < copy.size() && !changing.valueGone(); ++i)
            insertOne(copy[i]);
    }

    // Puts the element in place of the equal member, in the part the filter now chooses; a
    // non-member is inserted. Returns the member replaced.
    std::optional<T> update(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const T e = element;
        bool wasIn = true;
        auto old = inElements_.extract(e);
        if (old.empty()) {
            wasIn = false;
            old = outElements_.extract(e);
        }
        if (old.empty()) {
            insertOne(e);
            return std::nullopt;
        }
        const bool isIn = passes(e);
        (isIn ? inElements_ : outElements_).insert(e);
        if (wasIn && isIn)
            report(e, &Observer::inSetUpdated, &Observer::updated);
        else if (wasIn)
            report(e, &Observer::inSetRemoved, &Observer::outSetInserted, &Observer::updated);
        else if (isIn)
            report(e, &Observer::outSetRemoved, &Observer::inSetInserted, &Observer::updated);
        else
            report(e, &Observer::outSetUpdated, &Observer::updated);
        return std::move(old.value());
    }

    // Reports the caller's element; returns the member removed.
    std::optional<T> remove(const T& element) {
        const detail::ExclusiveAccess::Scope changing(access_);
        const T e = element;
        if (auto node = inElements_.extract(e); !node.empty()) {
            report(e, &Observer::inSetRemoved, &Observer::removed);
            return std::move(node.value());
        }
        if (auto node = outElements_.extract(e); !node.empty()) {
            report(e, &Observer::outSetRemoved, &Observer::removed);
            return std::move(node.value());
        }
        printLine("WARNING! Element to remove not present: " + elementText(e));
        return std::nullopt;
    }

    // Divided by the current filter; equal elements collapse, the first staying.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        const detail::ExclusiveAccess::Scope changing(access_);
        // Built aside: the elements may be this set's own.
        FilterSet divided(elements, filterBlock_);
        inElements_ = std::move(divided.inElements_);
        outElements_ = std::move(divided.outElements_);
        report(&Observer::replacedContent);
    }

    void removeAll() {
        const detail::ExclusiveAccess::Scope changing(access_);
        inElements_.clear();
        outElements_.clear();
        report(&Observer::removedAll);
    }

private:
    bool passes(const T& element) const { return !filterBlock_ || filterBlock_(element); }
    // The filter is called once.
    Set& partFor(const T& element) { return passes(element) ? inElements_ : outElements_; }
    bool contains(const T& element) const {
        return inElements_.contains(element) || outElements_.contains(element);
    }

    void insertOne(const T& element) {
        const T e = element;
        const bool in = passes(e);
        const Set& other = in ? outElements_ : inElements_;
        // The other part first: an element refused leaves both parts as they were.
        if (other.contains(e) || !(in ? inElements_ : outElements_).insert(e).second)
            throw Lrror::elementAlreadyPresent(elementText(e));
        if (in)
            report(e, &Observer::inSetInserted, &Observer::inserted);
        else
            report(e, &Observer::outSetInserted, &Observer::inserted);
    }

    // These touch nothing of the value once an observer has destroyed it.
    void report(std::function<void(const FilterSet&)> Observer::*kind) const {
        const detail::ExclusiveAccess::Scope* scope = access_.scope();
        const FilterSet* self = this;
        observers.forEachLive([&](Observer& observer) {
            if (const auto call = observer.*kind)
                call(scope ? scope->current(self) : *self);
        });
    }

    // Per observer, each of the closures in turn, before the next observer.
    template <class... Kinds>
    void report(const T& element, Kinds... kinds) const {
        const detail::ExclusiveAccess::Scope* scope = access_.scope();
        const FilterSet* self = this;
        const auto callIfSet = [&](const typename Observer::Closure& closure) {
            if (const auto call = closure)
                call(scope ? scope->current(self) : *self, element);
        };
        observers.forEachLive([&](Observer& observer) { (callIfSet(observer.*kinds), ...); });
    }

    Set inElements_;
    Set outElements_;
    FilterBlock filterBlock_;
};

} // namespace tz
