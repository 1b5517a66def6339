#pragma once
// A live array view of a Kerray: the base's elements that pass an optional filter, in the
// base's order or sorted by an optional named sort block, reporting its own changes with its
// own positions. Without filter and sort block it holds nothing and reads the base.
//
// The view changes only when its base reports; its own mutations forward to the base. It finds
// the elements it holds with the element type's ==, which must hold between two versions of an
// element (equality by key does). A report that reached it out of order, or one it cannot
// apply (an element it must hold is missing), makes it rebuild from the base and report
// replacedContent once instead.
//
// A base that holds one key more than once (its unchecked insertions allow it) gives the view
// several equal elements: a removal or update of one of them is placed by its base position
// while the view follows the base's order, and rebuilds the view while it is sorted.
//
// Sorting is stable (tz::stableSortBy): elements the sort block ranks level keep the base's
// relative order when the content is rebuilt.

#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/Kerray.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/KeyedLookups.hpp"
#include "tolvane/observable/NamedSortBlock.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/values/ArrayExtensions.hpp"
#include "tolvane/values/ArrayMoves.hpp"
#include "tolvane/values/StableSort.hpp"
#include "tolvane/values/TextForm.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace tz {

// Declared for clients; no operation of the view raises it.
class OptionallyFilteredOptionallySortedArray_BasedOnKerrayErrors final : public Error {
public:
    enum class Case { elementAlreadyPresent, indexOutOfBounds };

    static OptionallyFilteredOptionallySortedArray_BasedOnKerrayErrors
    elementAlreadyPresent(std::string text) {
        return {Case::elementAlreadyPresent, std::move(text)};
    }
    static OptionallyFilteredOptionallySortedArray_BasedOnKerrayErrors
    indexOutOfBounds(std::string text) {
        return {Case::indexOutOfBounds, std::move(text)};
    }

    Case kind() const { return kind_; }
    const std::string& text() const { return text_; }
    std::string textualForm() const override;
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    OptionallyFilteredOptionallySortedArray_BasedOnKerrayErrors(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Case kind_;
    std::string text_;
};

namespace detail {
[[noreturn]] void filteredSortedArrayStop(const char* message);

// Where elements inserted one after the other at `sequential` positions (each counted in the
// array as the earlier insertions left it) stand in the final array of finalCount elements,
// ascending. Returns the final position of each insertion, in insertion order.
std::vector<std::int64_t> finalPositionsOfInsertions(const std::vector<std::int64_t>& sequential,
                                                     std::int64_t finalCount);
} // namespace detail

template <EquatableKeyedElement T>
class OptionallyFilteredOptionallySortedArray_BasedOnKerray;

template <EquatableKeyedElement T>
class OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using View = OptionallyFilteredOptionallySortedArray_BasedOnKerray<T>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    static std::shared_ptr<OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver>
    make(std::shared_ptr<const void> owner) {
        return std::make_shared<OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver>(
            PrivateTag{}, std::move(owner));
    }
    OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver(PrivateTag,
                                                                  std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    // The new sort block's code; nothing when the sort block was removed.
    std::function<void(View&, const std::optional<std::string>&)> sortingChanged;
    std::function<void(View&)> filterChanged;
    std::function<void(View&)> replacedContent;
    std::function<void(View&)> removedAll;
    std::function<void(View&, std::int64_t, const T&)> inserted;
    std::function<void(View&, std::int64_t, const Elements&)> insertedMultipleContinuous;
    std::function<void(View&, const Positions&, const Elements&)> insertedMultipleDistributed;
    std::function<void(View&, std::int64_t, const T&)> removed;
    std::function<void(View&, const Positions&, const Elements&)> removedMultiple;
    std::function<void(View&, std::int64_t, const T&)> updated;
    std::function<void(View&, std::int64_t, std::int64_t, const T&)> moved;
    std::function<void(View&, const Positions&, std::int64_t, const Elements&)> movedMultiple;
};

template <EquatableKeyedElement T>
class OptionallyFilteredOptionallySortedArray_BasedOnKerray final
    : public std::enable_shared_from_this<
          OptionallyFilteredOptionallySortedArray_BasedOnKerray<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };
    using View = OptionallyFilteredOptionallySortedArray_BasedOnKerray;

public:
    using Element = T;
    using Key = KeyTypeOf<T>;
    using Base = Kerray<T>;
    using Observer = OptionallyFilteredOptionallySortedArray_BasedOnKerrayObserver<T>;
    using FilterBlock = std::function<bool(const T&)>; // empty: every element belongs
    using SortBlock = NamedSortBlock<T>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    WeaklyOwnedObjectsSphere<Observer> observers;

    // Filled and subscribed to the base; reports nothing.
    static std::shared_ptr<View> make(std::shared_ptr<Base> base, FilterBlock filterBlock,
                                      std::optional<SortBlock> sortBlock) {
        auto view = std::make_shared<View>(PrivateTag{}, std::move(base), std::move(filterBlock),
                                           std::move(sortBlock));
        view->subscribe();
        return view;
    }

    OptionallyFilteredOptionallySortedArray_BasedOnKerray(PrivateTag, std::shared_ptr<Base> base,
                                                          FilterBlock filterBlock,
                                                          std::optional<SortBlock> sortBlock)
        : baseKerray_(std::move(base))
        , sortBlock_(std::move(sortBlock))
        , filterBlock_(std::move(filterBlock)) {
        applyFilterAndSort();
    }

    const std::shared_ptr<Base>& baseKerray() const { return baseKerray_; }

    const std::optional<SortBlock>& sortBlock() const { return sortBlock_; }
    // An equal sort block (same code and extras) is stored and re-sorts nothing.
    void setSortBlock(std::optional<SortBlock> sortBlock) {
        const bool unchanged =
            (!sortBlock_ && !sortBlock) || (sortBlock_ && sortBlock && *sortBlock_ == *sortBlock);
        sortBlock_ = std::move(sortBlock);
        if (unchanged)
            return;
        applyFilterAndSort();
        const std::optional<std::string> code =
            sortBlock_ ? std::optional<std::string>(sortBlock_->code()) : std::nullopt;
        report(&Observer::sortingChanged, code);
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

    // Queries ----------------------------------------------------------------------------------

    bool isEmpty() const { return count() == 0; }
    std::int64_t count() const {
        return content_ ? static_cast<std::int64_t>(content_->size()) : baseKerray_->count();
    }

    // Pass-through: by key, as the base; otherwise by the element type's ==.
    bool contains(const T& element) const {
        if (!content_)
            return baseKerray_->contains(element);
        return std::find(content_->begin(), content_->end(), element) != content_->end();
    }

    bool containsElementWithKey(const Key& key) const {
        if (!content_)
            return baseKerray_->containsWith(key);
        return firstIndexForKey(*content_, key).has_value();
    }

    std::optional<std::int64_t> indexOf(const T& element) const {
        if (!content_)
            return baseKerray_->indexOf(element);
        if (!containsElementWithKey(element.key()))
            return std::nullopt;
        printLine("👎👎👎👎 very expensive!");
        return firstIndexForKey(*content_, element.key());
    }

    // Nothing at count or beyond; a negative position stops the program.
    std::optional<T> operator[](std::int64_t index) const {
        if (index < 0)
            detail::filteredSortedArrayStop("negative index");
        if (index >= count())
            return std::nullopt;
        return at(index);
    }

    // The element at a position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        if (!content_)
            return baseKerray_->at(index);
        if (index < 0 || index >= count())
            detail::filteredSortedArrayStop("index out of bounds");
        return (*content_)[static_cast<std::size_t>(index)];
    }

    // Reads the view in its current mode at every step.
    LiveIterator<View, T> begin() const { return LiveIterator<View, T>(this); }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        const auto& elements = content_ ? *content_ : baseKerray_->array();
        return "OptionallyFilteredOptionallySortedArray_BasedOnKerray(sortBlock:" +
               (sortBlock_ ? sortBlock_->code() : std::string("n/a")) +
               ", count: " + plat::describe(count()) +
               ", elements: " + listedElements(elements, elements.size(), 10) + ")";
    }

    // Mutations, forwarded to the base ----------------------------------------------------------

    // Only while the view shows the base's own order.
    void insertAtIndex(const T& element, std::int64_t atIndex) {
        requireNaturalOrder();
        baseKerray_->insert(element, atIndex);
    }
    void moveFrom(std::int64_t from, std::int64_t to) {
        requireNaturalOrder();
        if (from != to)
            baseKerray_->move(from, to);
    }
    void moveFrom(Positions from, std::int64_t to) {
        requireNaturalOrder();
        baseKerray_->move(std::move(from), to);
    }

    std::optional<T> update(const T& element) { return baseKerray_->update(element); }
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) { baseKerray_->replaceContent(elements); }
    void removeAll() { baseKerray_->removeAll(); }
    std::optional<T> remove(const T& element) { return baseKerray_->remove(element); }
    std::optional<T> removeElementWithKey(const Key& key) {
        return baseKerray_->removeElementWithKey(key);
    }

private:
    void requireNaturalOrder() const {
        if (content_)
            detail::filteredSortedArrayStop("CurrentlyNotSortedInNaturalOrder");
    }

    bool passes(const T& element) const { return !filterBlock_ || filterBlock_(element); }
    const std::vector<T>& baseArray() const { return baseKerray_->array(); }

    // Brings the content in line with the base and the current settings.
    void applyFilterAndSort() {
        if (filterBlock_ || sortBlock_) {
            std::vector<T> content;
            if (filterBlock_) {
                for (const T& e : baseArray()) {
                    if (filterBlock_(e))
                        content.push_back(e);
                }
            } else {
                content = baseArray();
            }
            if (sortBlock_)
                stableSortBy(content, sortBlock_->sortBlock());
            content_ = std::move(content);
        } else {
            content_.reset();
        }
        followed_.matchAll(baseKerray_->changeCount());
    }

    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        const auto keepAlive = this->shared_from_this();
        observers.notify(kind, *this, args...);
    }

    // Following the base ------------------------------------------------------------------------

    void subscribe() {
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
            o.moved = handler(weak, &View::onMoved);
            o.movedMultiple = handler(weak, &View::onMovedMultiple);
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

    // Runs apply for the next change of the base; rebuilds for a change that came out of order
    // or that apply could not carry out.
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
        follow([&] {
            if (content_)
                content_->clear();
            report(&Observer::removedAll);
            return true;
        });
    }

    void onInserted(std::int64_t index, const T& element) {
        follow([&] {
            if (!content_) {
                report(&Observer::inserted, index, element);
                return true;
            }
            if (!passes(element))
                return true;
            std::int64_t position = 0;
            if (sortBlock_) {
                position = insertionIndex(*content_, *sortBlock_, element);
                content_->insert(content_->begin() + position, element);
            } else {
                const auto found = filteredRebuild({index});
                if (found.size() != 1)
                    return false;
                position = found.front();
            }
            report(&Observer::inserted, position, element);
            return true;
        });
    }

    void onInsertedMultipleContinuous(std::int64_t index, const Elements& elements) {
        follow([&] {
            if (!content_) {
                report(&Observer::insertedMultipleContinuous, index, elements);
                return true;
            }
            Positions basePositions;
            for (std::size_t k = 0; k < elements.size(); ++k)
                basePositions.push_back(index + static_cast<std::int64_t>(k));
            return insertBatch(elements, basePositions);
        });
    }

    void onInsertedMultipleDistributed(const Positions& positions, const Elements& elements) {
        follow([&] {
            if (!content_) {
                report(&Observer::insertedMultipleDistributed, positions, elements);
                return true;
            }
            return insertBatch(elements,
                               detail::finalPositionsOfInsertions(positions, baseKerray_->count()));
        });
    }

    // A batch that entered the base at the given final base positions.
    bool insertBatch(const Elements& elements, Positions basePositions) {
        Elements kept;
        for (const T& e : elements) {
            if (passes(e))
                kept.push_back(e);
        }
        if (kept.empty())
            return true;
        Positions positions;
        if (sortBlock_) {
            // One at a time at its sorted position: each position is the one at its own
            // insertion, as the base reports distributed insertions.
            stableSortBy(kept, sortBlock_->sortBlock());
            for (const T& e : kept) {
                const std::int64_t p = insertionIndex(*content_, *sortBlock_, e);
                content_->insert(content_->begin() + p, e);
                positions.push_back(p);
            }
        } else {
            // Reported in the view's order, so that the final positions are also the
            // positions of inserting one after the other.
            std::sort(basePositions.begin(), basePositions.end());
            positions = filteredRebuild(basePositions);
            if (positions.size() != kept.size())
                return false;
            kept.clear();
            for (const std::int64_t p : positions)
                kept.push_back((*content_)[static_cast<std::size_t>(p)]);
        }
        report(&Observer::insertedMultipleDistributed, positions, kept);
        return true;
    }

    void onRemoved(std::int64_t index, const T& element) {
        follow([&] {
            if (!content_) {
                report(&Observer::removed, index, element);
                return true;
            }
            if (!passes(element))
                return true;
            // Another element of the key left in the base: the view held two.
            const auto p = storedPosition(element, index, 1);
            if (!p)
                return false;
            content_->erase(content_->begin() + *p);
            report(&Observer::removed, *p, element);
            return true;
        });
    }

    void onRemovedMultiple(const Positions& positions, const Elements& elements) {
        follow([&] {
            if (!content_) {
                report(&Observer::removedMultiple, positions, elements);
                return true;
            }
            Elements leaving;
            Positions stored;
            for (const T& e : elements) {
                if (!passes(e))
                    continue;
                // The base positions name the base before the batch: equal elements rebuild.
                const auto p = storedPosition(e, std::nullopt, 1);
                if (!p)
                    return false;
                leaving.push_back(e);
                stored.push_back(*p);
            }
            if (leaving.empty())
                return true;
            Positions sorted = stored;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                return false;
            tz::removeAtIndexes(*content_, sorted);
            report(&Observer::removedMultiple, stored, leaving);
            return true;
        });
    }

    void onUpdated(std::int64_t index, const T& element) {
        follow([&] {
            if (!content_) {
                report(&Observer::updated, index, element);
                return true;
            }
            return updateOne(index, element);
        });
    }

    // The view has no batch update of its own: each element is handled as a single update.
    void onUpdatedMultiple(const Positions& positions, const Elements& elements) {
        follow([&] {
            for (std::size_t k = 0; k < elements.size(); ++k) {
                if (!content_)
                    report(&Observer::updated, positions[k], elements[k]);
                else if (!updateOne(positions[k], elements[k]))
                    return false;
            }
            return true;
        });
    }

    // The element at base position `index` is now `element`.
    bool updateOne(std::int64_t index, const T& element) {
        const auto found = locate(element, index, 2);
        if (found.ambiguous)
            return false;
        const auto p = found.position;
        if (!passes(element)) {
            if (p) {
                content_->erase(content_->begin() + *p);
                report(&Observer::removed, *p, element);
            }
            return true;
        }
        if (!p) {
            // Only a filter can have kept it out: it enters the view.
            if (!filterBlock_)
                return false;
            std::int64_t q = 0;
            if (sortBlock_) {
                q = insertionIndex(*content_, *sortBlock_, element);
            } else {
                const auto& base = baseArray();
                if (index > static_cast<std::int64_t>(base.size()))
                    return false;
                for (std::int64_t j = index - 1; j >= 0; --j) {
                    const T& before = base[static_cast<std::size_t>(j)];
                    if (!passes(before))
                        continue;
                    const auto s = storedPosition(before, j, 2);
                    if (!s)
                        return false;
                    q = *s + 1;
                    break;
                }
            }
            content_->insert(content_->begin() + q, element);
            report(&Observer::inserted, q, element);
            return true;
        }
        auto& content = *content_;
        if (!sortBlock_ || canElement(content, element, *p, sortBlock_->sortBlock())) {
            content[static_cast<std::size_t>(*p)] = element;
            report(&Observer::updated, *p, element);
            return true;
        }
        content.erase(content.begin() + *p);
        const std::int64_t q = insertionIndex(content, *sortBlock_, element);
        content.insert(content.begin() + q, element);
        const auto keepAlive = this->shared_from_this();
        const std::int64_t from = *p;
        observers.forEachLive([&](Observer& observer) {
            if (const auto moved = observer.moved)
                moved(*this, from, q, element);
            if (const auto updated = observer.updated)
                updated(*this, q, element);
        });
        return true;
    }

    void onMoved(std::int64_t from, std::int64_t to, const T& element) {
        follow([&] {
            if (!content_) {
                report(&Observer::moved, from, to, element);
                return true;
            }
            if (sortBlock_ || !passes(element))
                return true;
            const auto p = storedPosition(element, std::nullopt, 2);
            const auto& base = baseArray();
            if (!p || to > static_cast<std::int64_t>(base.size()))
                return false;
            // Its new place in the view: behind the passing elements now before it in the base.
            std::int64_t q = 0;
            for (std::int64_t j = 0; j < to; ++j) {
                if (passes(base[static_cast<std::size_t>(j)]))
                    ++q;
            }
            if (q >= count())
                return false;
            if (q != *p) {
                moveToIndex(*content_, *p, q);
                report(&Observer::moved, *p, q, element);
            }
            return true;
        });
    }

    // Sorted content does not follow the base's order; filtered content is rebuilt.
    void onMovedMultiple(const Positions& from, std::int64_t to, const Elements& elements) {
        follow([&] {
            if (!content_) {
                report(&Observer::movedMultiple, from, to, elements);
                return true;
            }
            if (sortBlock_)
                return true;
            applyFilterAndSort();
            report(&Observer::replacedContent);
            return true;
        });
    }

    struct Located {
        std::optional<std::int64_t> position; // nothing: the view holds no equal element
        bool ambiguous = false;               // several equal ones, and no way to tell them apart
    };

    // Where the view holds the element that the base holds at basePosition (counted in the base
    // as the change left it, which leaves the positions before it as they were). Unless the base
    // now holds `several` elements of its key, there is one equal element; of several, the base
    // position tells them apart while the view follows the base's order, and nothing does while
    // it is sorted or without a base position.
    Located locate(const T& element, std::optional<std::int64_t> basePosition,
                   std::int64_t several) const {
        const auto& content = *content_;
        const auto first = std::find(content.begin(), content.end(), element);
        if (first == content.end())
            return {};
        const auto position = static_cast<std::int64_t>(first - content.begin());
        if (baseKerray_->countWith(element.key()) < several ||
            std::find(first + 1, content.end(), element) == content.end())
            return {position};
        if (sortBlock_ || !basePosition)
            return {std::nullopt, true};
        const auto& base = baseArray();
        const auto end =
            std::min<std::size_t>(static_cast<std::size_t>(*basePosition), base.size());
        std::int64_t p = 0;
        for (std::size_t j = 0; j < end; ++j) {
            if (passes(base[j]))
                ++p;
        }
        if (p < static_cast<std::int64_t>(content.size()) &&
            content[static_cast<std::size_t>(p)] == element)
            return {p};
        return {std::nullopt, true};
    }

    // The element's position in the view; nothing when it holds none or cannot tell which.
    std::optional<std::int64_t> storedPosition(const T& element,
                                               std::optional<std::int64_t> basePosition,
                                               std::int64_t several) const {
        const auto found = locate(element, basePosition, several);
        return found.ambiguous ? std::nullopt : found.position;
    }

    // Rebuilds the filtered content from the base; returns the content positions of those of
    // the given ascending base positions whose elements pass.
    Positions filteredRebuild(const Positions& marked) {
        std::vector<T> content;
        Positions found;
        std::size_t k = 0;
        const auto& base = baseArray();
        for (std::size_t b = 0; b < base.size(); ++b) {
            const bool isMarked = k < marked.size() && marked[k] == static_cast<std::int64_t>(b);
            if (isMarked)
                ++k;
            if (!passes(base[b]))
                continue;
            if (isMarked)
                found.push_back(static_cast<std::int64_t>(content.size()));
            content.push_back(base[b]);
        }
        content_ = std::move(content);
        return found;
    }

    std::shared_ptr<Base> baseKerray_;
    // Absent in pass-through mode (no filter, no sort block).
    std::optional<std::vector<T>> content_;
    std::optional<SortBlock> sortBlock_;
    FilterBlock filterBlock_;
    FollowedChanges followed_;
};

} // namespace tz
