/*
 * Keeps a vector of a hash set's members in step with that set by applying each reported change to
 * it. make fills the vector and then subscribes; from then on a base report enters through a
 * weakly bound handler, goes through follow, which checks its change number, and ends in an edit
 * of content_ and a report to the view's own observers. The edit comes before the report, so an
 * observer that reads the view finds the new state. Both setters work on the same content_ and
 * report in the same way.
 */
#pragma once
// A live array view of an ObservableSet: the members that pass an optional filter, always
// sorted by a named sort block, reporting its own changes with its own positions. It changes
// only when the base reports or when its filter or sort block is replaced.
//
// Elements are found in the content by the set's equality (the key, for keyed elements):
// insertion positions by binary search with the sort block, the position of a given element by
// a linear scan. A base batch update is followed as single updates, in the batch's order.
//
// A base report that reached the view out of order, or one it cannot apply, makes it rebuild
// from the base and report replacedContent once instead.

#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/NamedSortBlock.hpp"
#include "tolvane/observable/ObservableSet.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/values/ArrayExtensions.hpp"
#include "tolvane/values/StableSort.hpp"
#include "tolvane/values/TextForm.hpp"

#include "platform/runtime/TextForms.hpp"

#include <algorithm>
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

// Declared for clients; no operation of the view raises it.
class OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetErrors final : public Error {
public:
    // errorCode returns the enumerator's value, 0 or 1, so reordering the cases changes the codes.
    enum class Case { elementAlreadyPresent, indexOutOfBounds };

    static OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetErrors
    elementAlreadyPresent(std::string text) {
        return {Case::elementAlreadyPresent, std::move(text)};
    }
    static OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetErrors
    indexOutOfBounds(std::string text) {
        return {Case::indexOutOfBounds, std::move(text)};
    }

    Case kind() const { return kind_; }
    const std::string& text() const { return text_; }
    std::string textualForm() const override {
        return std::string(kind_ == Case::elementAlreadyPresent ? "elementAlreadyPresent"
                                                                : "indexOutOfBounds") +
               "(" + quotedText(text_) + ")";
    }
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetErrors(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Case kind_;
    std::string text_;
};

namespace detail {
[[noreturn]] void sortedSetViewStop(const std::string& message);
} // namespace detail

// Declared ahead because the observer's closures take the view by reference. The default template
// arguments stand here and may not be repeated at the definition.
template <HashableKeyedElement T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet;

template <HashableKeyedElement T, class Hash = SetHash<T>, class Equal = SetEqual<T>>
class OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver final {
    // The constructor has to be public for make_shared; the private tag, whose explicit
    // constructor rules out a plain {}, leaves make as the way in.
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using View = OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet<T, Hash, Equal>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    static std::shared_ptr<OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver>
    make(std::shared_ptr<const void> owner) {
        return std::make_shared<OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver>(
            PrivateTag{}, std::move(owner));
    }
    OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver(
        PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    // Weak, so a stored observer does not keep its owner alive.
    std::weak_ptr<const void> owner;
    std::function<void(View&, const std::string&)> sortingChanged; // the new block's code
    std::function<void(View&)> filterChanged;
    std::function<void(View&)> replacedContent;
    std::function<void(View&)> removedAll;
    std::function<void(View&, std::int64_t, const T&)> inserted;
    // Each position as it was when its element went in, in list order.
    std::function<void(View&, const Positions&, const Elements&)> insertedMultiple;
    // The position is the one before the removal. The element is the one the base reported or,
    // after an update that no longer passes the filter, the new version.
    std::function<void(View&, std::int64_t, const T&)> removed;
    // Ascending positions before the change, with their elements.
    std::function<void(View&, const Positions&, const Elements&)> removedMultiple;
    std::function<void(View&, std::int64_t, const T&)> updated;
    // From and to: the second position is counted with the element already taken out, which is
    // also where it stands afterwards. updated follows with that second position.
    std::function<void(View&, std::int64_t, std::int64_t, const T&)> moved;
};

template <HashableKeyedElement T, class Hash, class Equal>
class OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet final
    : public std::enable_shared_from_this<
          OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet<T, Hash, Equal>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };
    using View = OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet;

public:
    using Element = T;
    using Base = ObservableSet<T, Hash, Equal>;
    using Observer =
        OptionallyFilteredAlwaysSortedArray_BasedOnObservableSetObserver<T, Hash, Equal>;
    using FilterBlock = std::function<bool(const T&)>; // empty: every element passes
    using SortBlock = NamedSortBlock<T>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;
    using Set = typename Base::Set;

    WeaklyOwnedObjectsSphere<Observer> observers;

    // Filled and subscribed to the base; reports nothing.
    static std::shared_ptr<View> make(std::shared_ptr<Base> baseSet, FilterBlock filterBlock,
                                      SortBlock sortBlock) {
        auto view = std::make_shared<View>(PrivateTag{}, std::move(baseSet), std::move(filterBlock),
                                           std::move(sortBlock));
        // Cannot move into the constructor: weak_from_this and shared_from_this work only once
        // make_shared has finished.
        view->subscribe();
        return view;
    }

    OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet(PrivateTag,
                                                             std::shared_ptr<Base> baseSet,
                                                             FilterBlock filterBlock,
                                                             SortBlock sortBlock)
        : baseSet_(std::move(baseSet))
        , sortBlock_(std::move(sortBlock))
        , filterBlock_(std::move(filterBlock)) {
        // Reads the base at once, so baseSet must not be null.
        applyFilterAndSort();
    }

    const std::shared_ptr<Base>& baseSet() const { return baseSet_; }

    const SortBlock& sortBlock() const { return sortBlock_; }
    // An equal sort block (same code and extras) is stored and re-sorts nothing.
    void setSortBlock(SortBlock sortBlock) {
        // Compared before the old block is overwritten. Equal names must mean the same ordering,
        // since later binary searches use the new function on content sorted by the old one.
        const bool unchanged = sortBlock_ == sortBlock;
        sortBlock_ = std::move(sortBlock);
        if (unchanged)
            return;
        // Sorts the present content without reading the base; elements the new block ranks alike
        // keep their current relative order.
        stableSortBy(content_, sortBlock_.sortBlock());
        report(&Observer::sortingChanged, sortBlock_.code());
    }

    const FilterBlock& filterBlock() const { return filterBlock_; }
    // Filters are never compared: any write but none over none rebuilds.
    void setFilterBlock(FilterBlock filterBlock) {
        const bool unchanged = !filterBlock_ && !filterBlock;
        filterBlock_ = std::move(filterBlock);
        if (unchanged)
            return;
        applyFilterAndSort();
        report(&Observer::filterChanged);
    }

    bool isEmpty() const { return content_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(content_.size()); }

    // The element at a position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        // The negative test has to come before the cast, which would turn -1 into a huge unsigned
        // position.
        if (index < 0 || index >= count())
            detail::sortedSetViewStop("Index " + plat::describe(index) + " out of range for " +
                                      plat::describe(count()) + " elements");
        // The reference points into content_, so it holds only until the next change of the view.
        return content_[static_cast<std::size_t>(index)];
    }
    const T& operator[](std::int64_t index) const { return at(index); }

    // Reads the current content at every step, and keeps the view alive.
    LiveIterator<View, T> begin() const {
        return LiveIterator<View, T>(this, this->shared_from_this());
    }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "OptionallyFilteredAlwaysSortedArray_BasedOnObservableSet(sortBlock:" +
               sortBlock_.code() + ", count: " + plat::describe(count()) +
               ", elements: " + listedElements(content_, content_.size(), 5) + ")";
    }

private:
    // Calling an empty std::function throws, hence the test first.
    bool passes(const T& element) const { return !filterBlock_ || filterBlock_(element); }

    void applyFilterAndSort() {
        // Built aside and moved in at the end, so a filter or sort block that throws leaves the
        // old content in place.
        Elements content;
        for (const T& e : baseSet_->elements()) {
            if (passes(e))
                content.push_back(e);
        }
        // Ties keep the order in which the hash set was walked, so a rebuild may arrange them
        // differently from a series of single insertions.
        stableSortBy(content, sortBlock_.sortBlock());
        content_ = std::move(content);
        // The content now reflects every change the base has numbered so far; follow relies on
        // this mark to judge reports that arrive later.
        followed_.matchAll(baseSet_->changeCount());
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        // A closure may drop the last outside reference to the view while the observers are still
        // being walked.
        const auto keepAlive = this->shared_from_this();
        observers.notify(kind, *this, args...);
    }

    // Correct only while content_ is sorted by sortBlock_. With a strict block a new element goes
    // before its ties, with a reversed one behind them.
    std::int64_t insertionIndexOf(const T& element) const {
        return insertionIndex(content_, sortBlock_, element);
    }

    // The first position whose element is equal to the element.
    std::optional<std::int64_t> positionOf(const T& element) const {
        // No binary search here: equality may look at the key alone, and an updated version may
        // rank elsewhere than the stored one, so the ordering could lead to the wrong place.
        const Equal same;
        for (std::size_t i = 0; i < content_.size(); ++i) {
            if (same(content_[i], element))
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }

    void subscribe() {
        // The view owns the base and the base holds these closures; a strong reference in them
        // would close a cycle and neither would be freed.
        const std::weak_ptr<View> weak = this->weak_from_this();
        baseSet_->observers.createNew(this->shared_from_this(), [weak](typename Base::Observer& o) {
            o.replacedContent = handler(weak, &View::onReplacedContent);
            // The base reports one replacement in two passes; the view follows the first, and the
            // base skips an empty closure.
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
        // The parameter list comes from the member function: onInserted gives a closure taking the
        // base and an element, onRemovedAll one taking the base alone. The base argument goes
        // unused because baseSet_ is the same object.
        return [weak, on](Base&, const std::remove_cvref_t<Params>&... args) {
            if (const auto view = weak.lock())
                ((*view).*on)(args...);
        };
    }

    // apply returns true when the change is dealt with, even if nothing in the view had to change,
    // and false to ask for a rebuild. Say an observer called earlier answers change 7 with change
    // 8: the view hears of 8 first, and a rebuild at that moment reads a base that already holds
    // both.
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
        applyFilterAndSort();
        report(&Observer::replacedContent);
    }

    void onReplacedContent() {
        follow([&] {
            applyFilterAndSort();
            report(&Observer::replacedContent);
            return true;
        });
    }

    void onRemovedAll() {
        // Rebuilds from the base instead of assuming that it is empty.
        follow([&] {
            applyFilterAndSort();
            report(&Observer::removedAll);
            return true;
        });
    }

    void onInserted(const T& element) {
        follow([&] {
            // A filtered-out element counts as followed; false would cause a needless rebuild and
            // report.
            if (!passes(element))
                return true;
            const std::int64_t i = insertionIndexOf(element);
            content_.insert(content_.begin() + i, element);
            report(&Observer::inserted, i, element);
            return true;
        });
    }

    void onInsertedMultiple(const Elements& elements) {
        follow([&] {
            Elements kept;
            for (const T& e : elements) {
                if (passes(e))
                    kept.push_back(e);
            }
            // Without a filter an empty batch is still passed on, as the base reports those too;
            // with one, a batch that leaves nothing is dropped silently.
            if (filterBlock_ && kept.empty())
                return true;
            Positions positions;
            // Each search sees the elements inserted before it. With 10, 40 in the view and a
            // batch of 30, 20, both go in at 1, so the report carries positions 1, 1 and replaying
            // them in order gives 10, 20, 30, 40.
            for (const T& e : kept) {
                const std::int64_t i = insertionIndexOf(e);
                content_.insert(content_.begin() + i, e);
                positions.push_back(i);
            }
            report(&Observer::insertedMultiple, positions, kept);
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
            // A false ends the loop, since the rebuild in follow covers the remaining elements;
            // single updates already reported stay reported, and replacedContent comes after them.
            for (const T& e : elements) {
                const auto stored = baseSet_->elements().find(e);
                if (stored != baseSet_->elements().end() && !updateOne(*stored))
                    return false;
            }
            return true;
        });
    }

    // With a filter, an update can also appear as a removal, when the new version fails, as an
    // insertion, when it passes and was not shown, or as nothing, when it fails and was not shown.
    // Otherwise the element is updated in place or moved.
    bool updateOne(const T& element) {
        if (filterBlock_) {
            if (!filterBlock_(element)) {
                // Tests whether a position was found, not its value, so position 0 counts.
                if (const auto i = positionOf(element)) {
                    content_.erase(content_.begin() + *i);
                    report(&Observer::removed, *i, element);
                }
                return true;
            }
            if (!positionOf(element)) {
                const std::int64_t i = insertionIndexOf(element);
                content_.insert(content_.begin() + i, element);
                report(&Observer::inserted, i, element);
                return true;
            }
        }
        const auto found = positionOf(element);
        // Reached only without a filter, when the view lacks a member it should hold; false makes
        // follow rebuild.
        if (!found)
            return false;
        const std::int64_t i = *found;
        // If the new version may stay at its position, it is overwritten there and no move is
        // reported.
        if (canElement(content_, element, i, sortBlock_.sortBlock())) {
            content_[static_cast<std::size_t>(i)] = element;
            report(&Observer::updated, i, element);
            return true;
        }
        // The old version goes first so that j is counted without it. In 10, 20, 30, 40, when 20
        // becomes 35, i is 1, the search in 10, 30, 40 gives j = 2, and the result is 10, 30, 35,
        // 40.
        content_.erase(content_.begin() + i);
        const std::int64_t j = insertionIndexOf(element);
        content_.insert(content_.begin() + j, element);
        const auto keepAlive = this->shared_from_this();
        // One walk for both closures, so each observer hears moved and then updated before the
        // next observer hears either. Each closure is copied before its call, so it may be
        // replaced while it runs.
        observers.forEachLive([&](Observer& observer) {
            if (const auto moved = observer.moved)
                moved(*this, i, j, element);
            if (const auto updated = observer.updated)
                updated(*this, j, element);
        });
        return true;
    }

    void onRemoved(const T& element) {
        follow([&] {
            const auto i = positionOf(element);
            // A member the filter kept out was never shown, so there is nothing to report.
            if (!i)
                return true;
            content_.erase(content_.begin() + *i);
            report(&Observer::removed, *i, element);
            return true;
        });
    }

    void onRemovedMultiple(const Set& elements) {
        follow([&] {
            // All positions are taken before anything is erased, so they refer to the content
            // before the change. The set's order is arbitrary, hence the sort below.
            Positions indexes;
            for (const T& e : elements) {
                if (const auto i = positionOf(e))
                    indexes.push_back(*i);
            }
            std::sort(indexes.begin(), indexes.end());
            Elements removed; // highest position first, then turned round
            // Erasing from the top leaves lower positions valid. With a, b, c, d, e and positions
            // 1 and 3, starting at 1 would shift d to 2, and position 3 would then take e.
            for (auto k = indexes.rbegin(); k != indexes.rend(); ++k) {
                printLine("remove at index " + plat::describe(*k));
                // Moved out before the erase, so observers get the versions the view held.
                removed.push_back(std::move(content_[static_cast<std::size_t>(*k)]));
                content_.erase(content_.begin() + *k);
                printLine("its " + elementText(removed.back()));
            }
            // Brings the elements back into line with the ascending indexes, pair by pair.
            std::reverse(removed.begin(), removed.end());
            printLine("remove = " + plat::describe(indexes));
            printLine("elements = " + listText(removed));
            // Sent even when no given element was in the view, with both lists empty.
            report(&Observer::removedMultiple, indexes, removed);
            return true;
        });
    }

    std::shared_ptr<Base> baseSet_;
    // Distinct under Equal and sorted by sortBlock_; each edit relies on that order to find the
    // next position.
    Elements content_;
    SortBlock sortBlock_;
    FilterBlock filterBlock_;
    FollowedChanges followed_;
};

} // namespace tz
