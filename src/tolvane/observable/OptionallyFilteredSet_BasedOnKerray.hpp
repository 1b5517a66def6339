/*
 * Keeps a hash set in step with a base array by listening to the base's change reports. The
 * factory fills the set from the base and then subscribes; from there each base report goes
 * through a weak handler to a private method, which wraps its work in follow. That step asks the
 * shared change counter whether to skip the change, apply it or rebuild from the base. Applied
 * changes alter the set first and notify the view's own observers afterwards, so a closure reading
 * the view sees the new state.
 */
#pragma once
// A live, unordered view of a Kerray: the set of the base's elements that pass an optional
// filter. It ignores positions and does not follow moves; members are hashed and compared as
// the element type says (by key unless it brings its own std::hash). An updated member is
// stored in its new version, so iterating the view agrees with the base.
//
// Like the array view, it rebuilds and reports replacedContent once when a base report reached
// it out of order, or when it cannot apply one.

#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/Kerray.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tz {

// Declared ahead because the observer names the view in its closure types. The default arguments
// stand here, since a later definition may not repeat them.
template <HashableKeyedElement T, class Hash = ElementHash<T>, class Equal = ElementEqual<T>>
class OptionallyFilteredSet_BasedOnKerray;

template <HashableKeyedElement T, class Hash = ElementHash<T>, class Equal = ElementEqual<T>>
class OptionallyFilteredSet_BasedOnKerrayObserver final {
    // The constructor has to be public for make_shared, but only code inside the class can name
    // this tag, so make is the way in. The explicit constructor stops a bare {} from standing in
    // for it.
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using View = OptionallyFilteredSet_BasedOnKerray<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;

    static std::shared_ptr<OptionallyFilteredSet_BasedOnKerrayObserver>
    make(std::shared_ptr<const void> owner) {
        return std::make_shared<OptionallyFilteredSet_BasedOnKerrayObserver>(PrivateTag{},
                                                                             std::move(owner));
    }
    OptionallyFilteredSet_BasedOnKerrayObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    // Weak, so an observer does not prolong its owner's life.
    std::weak_ptr<const void> owner;
    std::function<void(View&)> filterChanged;
    std::function<void(View&)> replacedContent;
    std::function<void(View&)> removedAll;
    // Also reported when an update makes a base element pass the filter for the first time.
    std::function<void(View&, const T&)> inserted;
    // The set may be empty: a base batch of which nothing passes is still reported.
    std::function<void(View&, const Set&)> insertedMultiple;
    // After a base removal this carries the member as the view stored it; after an update that
    // fails the filter it carries the new version.
    std::function<void(View&, const T&)> removed;
    std::function<void(View&, const Set&)> removedMultiple;
    std::function<void(View&, const T&)> updated;
    std::function<void(View&, const Set&)> updatedMultiple;
};

template <HashableKeyedElement T, class Hash, class Equal>
class OptionallyFilteredSet_BasedOnKerray final
    : public std::enable_shared_from_this<OptionallyFilteredSet_BasedOnKerray<T, Hash, Equal>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };
    using View = OptionallyFilteredSet_BasedOnKerray;

public:
    using Element = T;
    using Base = Kerray<T>;
    using Observer = OptionallyFilteredSet_BasedOnKerrayObserver<T, Hash, Equal>;
    using Set = std::unordered_set<T, Hash, Equal>;
    using FilterBlock = std::function<bool(const T&)>; // empty: every element belongs
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    WeaklyOwnedObjectsSphere<Observer> observers;

    // Filled and subscribed to the base; reports nothing.
    static std::shared_ptr<View> make(std::shared_ptr<Base> base, FilterBlock filterBlock) {
        auto view = std::make_shared<View>(PrivateTag{}, std::move(base), std::move(filterBlock));
        // Cannot move into the constructor: shared_from_this works only once make_shared has
        // handed over ownership.
        view->subscribe();
        return view;
    }

    OptionallyFilteredSet_BasedOnKerray(PrivateTag, std::shared_ptr<Base> base,
                                        FilterBlock filterBlock)
        : baseKerray_(std::move(base))
        , filterBlock_(std::move(filterBlock)) {
        applyFilterBlock();
    }

    const std::shared_ptr<Base>& baseKerray() const { return baseKerray_; }

    const FilterBlock& filterBlock() const { return filterBlock_; }
    // Any write but none over none re-filters and reports filterChanged.
    void setFilterBlock(FilterBlock filterBlock) {
        // Read before the move below. Two closures cannot be compared, so only the none-over-none
        // case counts as unchanged.
        const bool unchanged = !filterBlock_ && !filterBlock;
        filterBlock_ = std::move(filterBlock);
        if (unchanged)
            return;
        applyFilterBlock();
        report(&Observer::filterChanged);
    }

    bool isEmpty() const { return inSet_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(inSet_.size()); }
    bool contains(const T& element) const { return inSet_.contains(element); }

    // The members as they were when iteration began, in the set's own order.
    SnapshotIterator<T> begin() const {
        // Copies every member, so the base or the filter may change inside the loop without
        // invalidating the iteration.
        return SnapshotIterator<T>(std::vector<T>(inSet_.begin(), inSet_.end()));
    }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "FilterSet(in " + plat::describe(count()) + " of total " +
               plat::describe(baseKerray_->count()) + ")";
    }

private:
    // The emptiness test comes first because calling an empty std::function throws.
    bool passes(const T& element) const { return !filterBlock_ || filterBlock_(element); }

    // Rebuilds from scratch and reports nothing; callers choose which report follows.
    void applyFilterBlock() {
        inSet_.clear();
        for (const T& e : baseKerray_->array()) {
            if (passes(e))
                inSet_.insert(e);
        }
        // The set now reflects everything the base has counted so far, so reports still on their
        // way for those changes must not be applied again.
        followed_.matchAll(baseKerray_->changeCount());
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        // A closure may drop the last outside reference to the view; this holds it until every
        // observer has been notified.
        const auto keepAlive = this->shared_from_this();
        observers.notify(kind, *this, args...);
    }

    // Stores the new version of a member.
    void replaceMember(const T& element) {
        // Inserting into an unordered_set leaves an equal element in place. With key 7 stored as
        // "a", inserting key 7 as "b" alone would keep "a". The argument must not refer into
        // inSet_, since the erase would destroy it.
        inSet_.erase(element);
        inSet_.insert(element);
    }

    void subscribe() {
        // The closures stored in the base capture this weak pointer; a strong one would form a
        // cycle, as the view owns the base.
        const std::weak_ptr<View> weak = this->weak_from_this();
        baseKerray_->observers.createNew(this->shared_from_this(), [weak](KerrayObserver<T>& o) {
            o.replacedContent = handler(weak, &View::onReplacedContent);
            o.removedAll = handler(weak, &View::onRemovedAll);
            o.inserted = handler(weak, &View::onInserted);
            o.insertedMultipleContinuous = handler(weak, &View::onInsertedMultipleContinuous);
            o.insertedMultipleDistributed = handler(weak, &View::onInsertedMultipleDistributed);
            o.removed = handler(weak, &View::onRemoved);
            o.removedMultiple = handler(weak, &View::onRemovedMultiple);
            o.updated = handler(weak, &View::onUpdated);
            o.updatedMultiple = handler(weak, &View::onUpdatedMultiple);
            // Moves change nothing here, but they are numbered like every change.
            o.moved = handler(weak, &View::onMoved);
            o.movedMultiple = handler(weak, &View::onMovedMultiple);
        });
    }

    template <class... Params>
    static auto handler(std::weak_ptr<View> weak, void (View::*on)(Params...)) {
        // Drops the base argument and forwards the rest. The lock keeps the view alive during the
        // call, and a view already gone is passed over.
        return [weak, on](Base&, const std::remove_cvref_t<Params>&... args) {
            if (const auto view = weak.lock())
                ((*view).*on)(args...);
        };
    }

    // The apply closure returns true once it has dealt with the change. It may return false only
    // before altering the set or reporting, because the rebuild and its replacedContent then stand
    // for the whole change.
    template <class Apply>
    void follow(Apply&& apply) {
        switch (followed_.receive(baseKerray_->changeBeingReported())) {
        case FollowedChanges::Verdict::skip:
            return;
        case FollowedChanges::Verdict::apply:
            if (apply())
                return;
            break;
        case FollowedChanges::Verdict::resync:
            break;
        }
        applyFilterBlock();
        report(&Observer::replacedContent);
    }

    void onReplacedContent() {
        follow([&] {
            applyFilterBlock();
            report(&Observer::replacedContent);
            // True ends the step here; false would rebuild and report a second time.
            return true;
        });
    }

    void onRemovedAll() {
        follow([&] {
            applyFilterBlock();
            report(&Observer::removedAll);
            return true;
        });
    }

    void onInserted(std::int64_t, const T& element) {
        follow([&] {
            // An element that fails is passed over silently, yet its change still counts as
            // followed.
            if (passes(element)) {
                inSet_.insert(element);
                report(&Observer::inserted, element);
            }
            return true;
        });
    }

    void insertMultiple(const Elements& elements) {
        // A set of its own, so the report names just this batch's passing elements, with equal
        // ones merged.
        Set entering;
        for (const T& e : elements) {
            if (passes(e))
                entering.insert(e);
        }
        inSet_.insert(entering.begin(), entering.end());
        report(&Observer::insertedMultiple, entering);
    }

    void onInsertedMultipleContinuous(std::int64_t, const Elements& elements) {
        follow([&] {
            insertMultiple(elements);
            return true;
        });
    }

    void onInsertedMultipleDistributed(const Positions&, const Elements& elements) {
        follow([&] {
            insertMultiple(elements);
            return true;
        });
    }

    void onRemoved(std::int64_t, const T& element) {
        follow([&] {
            // Membership decides, not the filter: an element that was filtered out is not found
            // and causes no report.
            const auto found = inSet_.find(element);
            if (found != inSet_.end()) {
                // Copied because the erase destroys the stored element, which is the version to
                // report.
                const T member = *found;
                inSet_.erase(found);
                report(&Observer::removed, member);
            }
            return true;
        });
    }

    void onRemovedMultiple(const Positions&, const Elements& elements) {
        follow([&] {
            Set removed;
            for (const T& e : elements) {
                const auto found = inSet_.find(e);
                if (found == inSet_.end())
                    continue;
                // Copied before the erase for the same reason. An equal element later in the batch
                // finds nothing and is skipped.
                removed.insert(*found);
                inSet_.erase(found);
            }
            report(&Observer::removedMultiple, removed);
            return true;
        });
    }

    // The filter judges the new version. With a filter of "above 10", 12 to 15 reports updated, 12
    // to 5 removed, 5 to 12 inserted, and 5 to 6 nothing.
    void onUpdated(std::int64_t, const T& element) {
        follow([&] {
            const bool held = inSet_.contains(element);
            if (!filterBlock_) {
                // Without a filter every base element should be a member, so a missing one means
                // the view has lost step and must rebuild. With a filter, absence is normal.
                if (!held)
                    return false;
                replaceMember(element);
                report(&Observer::updated, element);
            } else if (!passes(element)) {
                if (inSet_.erase(element) > 0)
                    report(&Observer::removed, element);
            } else if (held) {
                replaceMember(element);
                report(&Observer::updated, element);
            } else {
                inSet_.insert(element);
                report(&Observer::inserted, element);
            }
            return true;
        });
    }

    // Leaving, staying and entering are told apart against the members before the batch, and
    // reported in that order.
    void onUpdatedMultiple(const Positions&, const Elements& elements) {
        follow([&] {
            if (!filterBlock_) {
                Set updated;
                for (const T& e : elements) {
                    // The whole batch is checked before anything is replaced, so giving up here
                    // leaves the set untouched.
                    if (!inSet_.contains(e))
                        return false;
                    updated.insert(e);
                }
                for (const T& e : updated)
                    replaceMember(e);
                report(&Observer::updatedMultiple, updated);
                return true;
            }
            Set entering;
            Set staying;
            Set leaving;
            // Only sorts, changing nothing yet. With members 1 and 2 and a batch where 1 now fails
            // while 2 and 3 pass, 1 leaves, 2 stays and 3 enters.
            for (const T& e : elements) {
                const bool held = inSet_.contains(e);
                if (passes(e))
                    (held ? staying : entering).insert(e);
                else if (held)
                    leaving.insert(e);
            }
            for (const T& e : leaving)
                inSet_.erase(e);
            // Each report follows its own step, so in that example observers see counts of 1, 1
            // and 2. All three go out even when their set is empty.
            report(&Observer::removedMultiple, leaving);
            for (const T& e : staying)
                replaceMember(e);
            report(&Observer::updatedMultiple, staying);
            inSet_.insert(entering.begin(), entering.end());
            report(&Observer::insertedMultiple, entering);
            return true;
        });
    }

    void onMoved(std::int64_t, std::int64_t, const T&) {
        // Running the empty step records the move as received; otherwise the next report would
        // seem to follow a gap and force a rebuild.
        follow([] { return true; });
    }

    void onMovedMultiple(const Positions&, std::int64_t, const Elements&) {
        follow([] { return true; });
    }

    std::shared_ptr<Base> baseKerray_;
    // Holds the stored versions of the passing elements, at most one per group of equal ones.
    Set inSet_;
    FilterBlock filterBlock_;
    // Brought level by each rebuild and consulted once for each base report.
    FollowedChanges followed_;
};

} // namespace tz
