#pragma once
// A live set view of an ObservableSet: with a filter, the members that pass it; without one,
// the base set itself. It changes only when the base reports; its insertions go to the base.
//
// A base removal takes out the member equal to the reported element whether or not that
// element passes the filter (the stored member may pass where the caller's copy fails), and
// is reported only when a member left. An updated member is stored in its new version, so
// iterating the view agrees with the base. A base batch update is followed as single updates,
// in the batch's order.
//
// A base report that reached the view out of order, or one it cannot apply, makes it rebuild
// from the base and report replacedContent once instead.

#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ObservableSet.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"

#include "platform/runtime/TextForms.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tz {

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class OptionallyFilteredSet_BasedOnObservableSet;

template <class T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class OptionallyFilteredSet_BasedOnObservableSetObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using View = OptionallyFilteredSet_BasedOnObservableSet<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using Elements = std::vector<T>;

    static std::shared_ptr<OptionallyFilteredSet_BasedOnObservableSetObserver>
    make(std::shared_ptr<const void> owner) {
        return std::make_shared<OptionallyFilteredSet_BasedOnObservableSetObserver>(
            PrivateTag{}, std::move(owner));
    }
    OptionallyFilteredSet_BasedOnObservableSetObserver(PrivateTag,
                                                       std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(View&)> filterChanged;
    std::function<void(View&)> replacedContent;
    std::function<void(View&)> removedAll;
    std::function<void(View&, const T&)> inserted;
    std::function<void(View&, const Elements&)> insertedMultiple;
    std::function<void(View&, const T&)> updated;
    std::function<void(View&, const T&)> removed;
    std::function<void(View&, const Set&)> removedMultiple;
};

template <class T, class Hash, class Equal>
class OptionallyFilteredSet_BasedOnObservableSet final
    : public std::enable_shared_from_this<
          OptionallyFilteredSet_BasedOnObservableSet<T, Hash, Equal>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };
    using View = OptionallyFilteredSet_BasedOnObservableSet;

public:
    using Element = T;
    using Base = ObservableSet<T, Hash, Equal>;
    using Observer = OptionallyFilteredSet_BasedOnObservableSetObserver<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using Elements = std::vector<T>;
    using FilterBlock = std::function<bool(const T&)>; // empty: no filtering

    WeaklyOwnedObjectsSphere<Observer> observers;

    // Filled and subscribed to the base; reports nothing.
    static std::shared_ptr<View> make(std::shared_ptr<Base> observableSet,
                                      FilterBlock filterBlock) {
        auto view =
            std::make_shared<View>(PrivateTag{}, std::move(observableSet), std::move(filterBlock));
        view->subscribe();
        return view;
    }

    OptionallyFilteredSet_BasedOnObservableSet(PrivateTag, std::shared_ptr<Base> observableSet,
                                               FilterBlock filterBlock)
        : baseSet_(std::move(observableSet))
        , filterBlock_(std::move(filterBlock)) {
        applyFilter();
    }

    const std::shared_ptr<Base>& baseSet() const { return baseSet_; }
    // Nothing while no filter is set.
    const std::optional<Set>& inElements() const { return inElements_; }

    const FilterBlock& filterBlock() const { return filterBlock_; }
    // Every write re-filters and reports filterChanged, none over none too.
    void setFilterBlock(FilterBlock filterBlock) {
        filterBlock_ = std::move(filterBlock);
        applyFilter();
        report(&Observer::filterChanged);
    }

    bool isEmpty() const { return inElements_ ? inElements_->empty() : baseSet_->isEmpty(); }
    std::int64_t count() const {
        return inElements_ ? static_cast<std::int64_t>(inElements_->size()) : baseSet_->count();
    }

    // The stored member equal to the element.
    std::optional<T> operator[](const T& element) const {
        if (!inElements_)
            return (*baseSet_)[element];
        const auto found = inElements_->find(element);
        if (found == inElements_->end())
            return std::nullopt;
        return *found;
    }

    // Into the base, passing the filter or not; the base's Lrror reaches the caller.
    void insert(const T& element) { baseSet_->insert(element); }
    // One by one; the first refused element ends the walk with its error.
    void insert(const Elements& elements) {
        const Elements copy = elements;
        for (const T& e : copy)
            baseSet_->insert(e);
    }

    // The members as they were when iteration began.
    SnapshotIterator<T> begin() const {
        if (!inElements_)
            return baseSet_->begin();
        return SnapshotIterator<T>(Elements(inElements_->begin(), inElements_->end()));
    }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        if (!inElements_)
            return "OptionallyFilteredSet_BasedOnObservableSet(NO FILTER, total count " +
                   plat::describe(baseSet_->count()) + ")";
        return "OptionallyFilteredSet_BasedOnObservableSet(in count " + plat::describe(count()) +
               ", total count " + plat::describe(baseSet_->count()) + ")";
    }

private:
    bool passes(const T& element) const { return filterBlock_(element); }

    void applyFilter() {
        if (filterBlock_) {
            Set in;
            for (const T& e : baseSet_->elements()) {
                if (passes(e))
                    in.insert(e);
            }
            inElements_ = std::move(in);
        } else {
            inElements_.reset();
        }
        followed_.matchAll(baseSet_->changeCount());
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        const auto keepAlive = this->shared_from_this();
        observers.notify(kind, *this, args...);
    }

    // Stores the new version of a member.
    void replaceMember(const T& element) {
        inElements_->erase(element);
        inElements_->insert(element);
    }

    void subscribe() {
        const std::weak_ptr<View> weak = this->weak_from_this();
        baseSet_->observers.createNew(this->shared_from_this(), [weak](typename Base::Observer& o) {
            o.replacedContent = handler(weak, &View::onReplacedContent);
            o.replacedContentOldContent = nullptr;
            o.removedAll = handler(weak, &View::onRemovedAll);
            o.inserted = handler(weak, &View::onInserted);
            o.insertedMultiple = handler(weak, &View::onInsertedMultiple);
            o.updated = handler(weak, &View::onUpdated);
            o.updatedMultiple = handler(weak, &View::onUpdatedMultiple);
            o.removed = handler(weak, &View::onRemoved);
            o.removedMultiple = handler(weak, &View::onRemovedMultiple);
        });
    }

    // A closure that keeps the view alive while it runs, and never longer.
    template <class... Params>
    static auto handler(std::weak_ptr<View> weak, void (View::*on)(Params...)) {
        return [weak, on](Base&, const std::remove_cvref_t<Params>&... args) {
            if (const auto view = weak.lock())
                ((*view).*on)(args...);
        };
    }

    template <class Apply>
    void follow(Apply&& apply) {
        switch (followed_.receive(baseSet_->changeBeingReported())) {
        case FollowedChanges::Verdict::skip:
            return;
        case FollowedChanges::Verdict::apply:
            if (apply())
                return;
            break;
        case FollowedChanges::Verdict::resync:
            break;
        }
        applyFilter();
        report(&Observer::replacedContent);
    }

    void onReplacedContent() {
        follow([&] {
            applyFilter();
            report(&Observer::replacedContent);
            return true;
        });
    }

    void onRemovedAll() {
        follow([&] {
            if (inElements_)
                inElements_->clear();
            report(&Observer::removedAll);
            return true;
        });
    }

    void onInserted(const T& element) {
        follow([&] {
            if (inElements_) {
                if (!passes(element))
                    return true;
                inElements_->insert(element);
            }
            report(&Observer::inserted, element);
            return true;
        });
    }

    void onInsertedMultiple(const Elements& elements) {
        follow([&] {
            if (!inElements_) {
                report(&Observer::insertedMultiple, elements);
                return true;
            }
            Elements kept;
            for (const T& e : elements) {
                if (passes(e))
                    kept.push_back(e);
            }
            if (kept.empty())
                return true;
            inElements_->insert(kept.begin(), kept.end());
            report(&Observer::insertedMultiple, kept);
            return true;
        });
    }

    void onUpdated(const T& element) {
        follow([&] { return updateOne(element); });
    }

    // The batch's elements as the base now stores them: a change nested between the batch's
    // insertions and its report may have taken one out (and the view has heard of it).
    void onUpdatedMultiple(const Set& elements) {
        follow([&] {
            for (const T& e : elements) {
                const auto stored = baseSet_->elements().find(e);
                if (stored != baseSet_->elements().end() && !updateOne(*stored))
                    return false;
            }
            return true;
        });
    }

    bool updateOne(const T& element) {
        if (!inElements_) {
            report(&Observer::updated, element);
            return true;
        }
        const bool held = inElements_->contains(element);
        if (passes(element)) {
            if (held) {
                replaceMember(element);
                report(&Observer::updated, element);
            } else {
                inElements_->insert(element);
                report(&Observer::inserted, element);
            }
        } else if (held) {
            inElements_->erase(element);
            report(&Observer::removed, element);
        }
        return true;
    }

    void onRemoved(const T& element) {
        follow([&] {
            if (inElements_ && inElements_->erase(element) == 0)
                return true;
            report(&Observer::removed, element);
            return true;
        });
    }

    void onRemovedMultiple(const Set& elements) {
        follow([&] {
            if (!inElements_) {
                report(&Observer::removedMultiple, elements);
                return true;
            }
            Set removed;
            for (const T& e : elements) {
                auto node = inElements_->extract(e);
                if (!node.empty())
                    removed.insert(std::move(node));
            }
            report(&Observer::removedMultiple, removed);
            return true;
        });
    }

    std::shared_ptr<Base> baseSet_;
    std::optional<Set> inElements_;
    FilterBlock filterBlock_;
    FollowedChanges followed_;
};

} // namespace tz
