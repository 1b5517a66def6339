#pragma once
// An unordered set of distinct elements that reports every change to its observers, after
// the change. Membership follows the element type's hashing and equality (SetElements.hpp):
// for keyed elements two versions of a key are one member, and an update stores the new one.
//
// With logDelegateCalls on, each change first writes a "🍌 " trace line to standard output;
// the two warnings (an update that found no old element, a removal of a non-member) are
// written whatever the switch says.
//
// Every change is numbered (changeCount) before its observers are called, and
// changeBeingReported tells a handler which change it is hearing of; replaceContent's two
// passes are one change. The views use this to notice a change that reached them out of order.

#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/SetElements.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"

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

struct ObservableSetErrorTag;
using ObservableSetLrror = PresenceLrror<ObservableSetErrorTag>;

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class ObservableSet;

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class ObservableSetObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = ObservableSet<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using Elements = std::vector<T>;

    static std::shared_ptr<ObservableSetObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<ObservableSetObserver>(PrivateTag{}, std::move(owner));
    }
    ObservableSetObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(Base&)> replacedContent;
    std::function<void(Base&, const Set&)> replacedContentOldContent; // the previous content
    std::function<void(Base&)> removedAll;
    std::function<void(Base&, const T&)> inserted;
    std::function<void(Base&, const Elements&)> insertedMultiple;
    std::function<void(Base&, const T&)> updated;
    std::function<void(Base&, const Set&)> updatedMultiple;
    std::function<void(Base&, const T&)> removed;
    std::function<void(Base&, const Set&)> removedMultiple;
};

template <class T, class Hash, class Equal>
class ObservableSet final : public std::enable_shared_from_this<ObservableSet<T, Hash, Equal>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Element = T;
    using Lrror = ObservableSetLrror;
    using Observer = ObservableSetObserver<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using Elements = std::vector<T>;

    WeaklyOwnedObjectsSphere<Observer> observers;

    static std::shared_ptr<ObservableSet> make() {
        return std::make_shared<ObservableSet>(PrivateTag{});
    }
    // Repeated elements collapse; the first stays.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    static std::shared_ptr<ObservableSet> make(const S& elements) {
        auto set = make();
        for (const auto& e : elements)
            set->elements_.insert(T(e));
        return set;
    }
    explicit ObservableSet(PrivateTag) {}

    const Set& elements() const { return elements_; }

    bool logDelegateCalls() const { return logDelegateCalls_; }
    void setLogDelegateCalls(bool on) { logDelegateCalls_ = on; }

    bool isEmpty() const { return elements_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(elements_.size()); }

    // The stored member equal to the element.
    std::optional<T> operator[](const T& element) const {
        const auto found = elements_.find(element);
        if (found == elements_.end())
            return std::nullopt;
        return *found;
    }

    // The content as it was when iteration began, in the hash set's order.
    SnapshotIterator<T> begin() const {
        return SnapshotIterator<T>(Elements(elements_.begin(), elements_.end()));
    }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "ObservableSet(count=" + plat::describe(count()) + ")";
    }

    std::uint64_t changeCount() const { return changes_.made(); }
    std::uint64_t changeBeingReported() const { return changes_.beingReported(); }

    // Single elements ---------------------------------------------------------------------------

    // Throws Lrror::elementAlreadyPresent for a member; then nothing is written or reported.
    void insert(const T& element) {
        const T e = element;
        if (!elements_.insert(e).second)
            throw Lrror::elementAlreadyPresent(elementText(e));
        reportInserted(e);
    }

    // A non-member is inserted (and reported as inserted). Returns the member it replaced.
    std::optional<T> update(const T& element) {
        const T e = element;
        auto node = elements_.extract(e);
        if (node.empty()) {
            insertNew(e);
            return std::nullopt;
        }
        T old = std::exchange(node.value(), e);
        elements_.insert(std::move(node));
        trace("🍌 updated " + elementText(e));
        report(&Observer::updated, e);
        return old;
    }

    // Reports the caller's element; returns the member removed.
    std::optional<T> remove(const T& element) {
        const T e = element;
        auto node = elements_.extract(e);
        if (node.empty()) {
            warnNotPresent(e);
            return std::nullopt;
        }
        trace("🍌 remove " + elementText(e));
        report(&Observer::removed, e);
        return std::move(node.value());
    }

    // Batches: one report per call -------------------------------------------------------------

    // Adds the non-members, reports the added ones (also none), then throws
    // Lrror::elementsAlreadyPresent for the rest. An element given twice counts as present the
    // second time.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void insertMultiple(const S& elements) {
        const Elements given(std::ranges::begin(elements), std::ranges::end(elements));
        Elements added;
        Elements present;
        for (const T& e : given) {
            if (elements_.insert(e).second)
                added.push_back(e);
            else
                present.push_back(e);
        }
        trace("🍌 inserted " + listText(given));
        if (!present.empty())
            trace("🍌 alreadyExisting " + listText(present));
        report(&Observer::insertedMultiple, added);
        if (!present.empty()) {
            std::string texts;
            for (std::size_t k = 0; k < present.size(); ++k)
                texts += (k > 0 ? "," : "") + elementText(present[k]);
            throw Lrror::elementsAlreadyPresent(texts);
        }
    }

    // Non-members are inserted one by one (each reported as inserted); then the whole set of
    // given elements is reported as updated, each in its last given version. Returns the
    // replaced member or nothing, per given element.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
        std::vector<std::optional<T>> updateMultiple(const S& elements) {
        const Elements given(std::ranges::begin(elements), std::ranges::end(elements));
        std::vector<std::optional<T>> replaced;
        replaced.reserve(given.size());
        for (const T& e : given) {
            auto node = elements_.extract(e);
            if (node.empty()) {
                printLine("warning: could not find old element");
                insertNew(e);
                replaced.emplace_back(std::nullopt);
                trace("🍌 updated " + elementText(e));
                continue;
            }
            replaced.emplace_back(std::exchange(node.value(), e));
            elements_.insert(std::move(node));
        }
        Set all;
        for (auto it = given.rbegin(); it != given.rend(); ++it)
            all.insert(*it);
        report(&Observer::updatedMultiple, all);
        return replaced;
    }

    // Returns the members removed; reports them (also none).
    template <std::ranges::input_range S>
    requires std::same_as<std::ranges::range_value_t<S>, T> Set remove(const S& elements) {
        const Elements given(std::ranges::begin(elements), std::ranges::end(elements));
        Set removed;
        for (const T& e : given) {
            auto node = elements_.extract(e);
            if (node.empty()) {
                warnNotPresent(e);
                continue;
            }
            trace("🍌 remove " + elementText(e));
            removed.insert(std::move(node));
        }
        report(&Observer::removedMultiple, removed);
        return removed;
    }

    // Whole content ----------------------------------------------------------------------------

    // Every observer hears replacedContent before any hears replacedContentOldContent.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        Set replacement;
        for (const auto& e : elements)
            replacement.insert(T(e));
        const Set old = std::exchange(elements_, std::move(replacement));
        trace("🍌 replacedContent[OldContent]");
        const std::uint64_t number = changes_.numberNext();
        const auto keepAlive = this->shared_from_this();
        pass(number, &Observer::replacedContent);
        pass(number, &Observer::replacedContentOldContent, old);
    }

    void removeAll() {
        elements_.clear();
        trace("🍌 removedAll");
        report(&Observer::removedAll);
    }

private:
    void insertNew(const T& e) {
        elements_.insert(e);
        reportInserted(e);
    }

    void reportInserted(const T& e) {
        trace("🍌 inserted " + elementText(e));
        report(&Observer::inserted, e);
    }

    void trace(const std::string& line) const {
        if (logDelegateCalls_)
            printLine(line);
    }

    static void warnNotPresent(const T& e) {
        printLine("WARNING! Element to remove not present: " + elementText(e));
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        const std::uint64_t number = changes_.numberNext();
        // A closure may let go of the last reference to this set.
        const auto keepAlive = this->shared_from_this();
        pass(number, kind, args...);
    }

    template <class Closure, class... Args>
    void pass(std::uint64_t number, Closure Observer::*kind, const Args&... args) {
        observers.forEachLive([&](Observer& observer) {
            const Closure call = observer.*kind;
            if (!call)
                return;
            changes_.reporting(number);
            call(*this, args...);
        });
    }

    Set elements_;
    bool logDelegateCalls_ = false;
    ReportedChanges changes_;
};

} // namespace tz
