#pragma once
// An ordered array of keyed elements with a key count beside it, which reports every change,
// with its positions, to its observers after the change.
//
// The operations that test keys keep one element per key. Those that do not (the
// ...WithoutContainsCheck forms, creation and replaceContent from a sequence, batch insertions
// with the test off) may store one key several times; the key then stays known until its last
// element is removed.
//
// Every report is numbered (changeCount) before its observers are called, and
// changeBeingReported tells a handler which change it is hearing of, so that a view can notice
// a change that reached it out of order.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/observable/ChangeSequence.hpp"
#include "tolvane/observable/CollectionIterators.hpp"
#include "tolvane/observable/ElementDescriptions.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/ArrayExtensions.hpp"
#include "tolvane/values/ArrayMoves.hpp"

#include <algorithm>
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

class KerrayLrror final : public Error {
public:
    enum class Case { elementAlreadyPresent, elementsAlreadyPresent };

    static KerrayLrror elementAlreadyPresent(std::string text) {
        return KerrayLrror(Case::elementAlreadyPresent, 1, std::move(text));
    }
    // The number of refused elements and their text forms joined by ",".
    static KerrayLrror elementsAlreadyPresent(std::int64_t count, std::string texts) {
        return KerrayLrror(Case::elementsAlreadyPresent, count, std::move(texts));
    }

    Case kind() const { return kind_; }
    std::int64_t count() const { return count_; }
    const std::string& text() const { return text_; }

    std::string typeName() const override { return "Lrror"; }
    std::string textualForm() const override;
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    KerrayLrror(Case kind, std::int64_t count, std::string text)
        : kind_(kind)
        , count_(count)
        , text_(std::move(text)) {}

    Case kind_;
    std::int64_t count_;
    std::string text_;
};

namespace detail {
// The stops of the keyed array, with their messages.
[[noreturn]] void kerrayStop(const std::string& message);
std::string kerrayIndexOutOfBounds(const char* which, std::int64_t index);
} // namespace detail

template <KeyedElement T>
class Kerray;

template <KeyedElement T>
class KerrayObserver final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Base = Kerray<T>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    static std::shared_ptr<KerrayObserver> make(std::shared_ptr<const void> owner) {
        return std::make_shared<KerrayObserver>(PrivateTag{}, std::move(owner));
    }
    KerrayObserver(PrivateTag, std::shared_ptr<const void> owner)
        : owner(std::move(owner)) {}

    std::weak_ptr<const void> owner;
    std::function<void(Base&)> replacedContent;
    std::function<void(Base&)> removedAll;
    std::function<void(Base&, std::int64_t, const T&)> inserted;
    std::function<void(Base&, std::int64_t, const Elements&)> insertedMultipleContinuous;
    std::function<void(Base&, const Positions&, const Elements&)> insertedMultipleDistributed;
    std::function<void(Base&, std::int64_t, const T&)> removed;
    std::function<void(Base&, const Positions&, const Elements&)> removedMultiple;
    std::function<void(Base&, std::int64_t, const T&)> updated;
    std::function<void(Base&, const Positions&, const Elements&)> updatedMultiple;
    std::function<void(Base&, std::int64_t, std::int64_t, const T&)> moved;
    std::function<void(Base&, const Positions&, std::int64_t, const Elements&)> movedMultiple;
};

template <KeyedElement T>
class Kerray final : public std::enable_shared_from_this<Kerray<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Element = T;
    using Key = KeyTypeOf<T>;
    using Lrror = KerrayLrror;
    using Observer = KerrayObserver<T>;
    using Positions = std::vector<std::int64_t>;
    using Elements = std::vector<T>;

    WeaklyOwnedObjectsSphere<Observer> observers;

    static std::shared_ptr<Kerray> make() { return std::make_shared<Kerray>(PrivateTag{}); }

    // Takes the elements as they come; repeated keys are kept.
    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    static std::shared_ptr<Kerray> make(const S& elements) {
        auto kerray = make();
        kerray->array_.assign(std::ranges::begin(elements), std::ranges::end(elements));
        kerray->rebuildKeys();
        return kerray;
    }

    explicit Kerray(PrivateTag) {}

    // Queries ----------------------------------------------------------------------------------

    const std::vector<T>& array() const { return array_; }
    bool isEmpty() const { return array_.empty(); }
    std::int64_t count() const { return static_cast<std::int64_t>(array_.size()); }

    bool contains(const T& element) const { return dictionary_.contains(element.key()); }
    bool containsWith(const Key& key) const { return dictionary_.contains(key); }
    // How many elements carry the key (more than one only after an unchecked insertion).
    std::int64_t countWith(const Key& key) const {
        const auto found = dictionary_.find(key);
        return found == dictionary_.end() ? 0 : found->second;
    }

    // The first position whose element has the element's key.
    std::optional<std::int64_t> indexOf(const T& element) const {
        return firstPositionOfKey(element.key());
    }

    // The element at a position from 0 to count - 1; any other stops the program.
    const T& at(std::int64_t index) const {
        if (index < 0 || index >= count())
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("index", index));
        return array_[static_cast<std::size_t>(index)];
    }
    const T& operator[](std::int64_t index) const { return at(index); }

    LiveIterator<Kerray, T> begin() const { return LiveIterator<Kerray, T>(this); }
    CollectionEnd end() const { return {}; }

    std::string description() const {
        return "OrderedSet(count: " + plat::describe(count()) +
               ", elements: " + (array_.empty() ? "<none>" : notCustomStringConvertible) + ")";
    }

    std::string description2() const requires CustomStringConvertible<T> {
        return "OrderedSet(count: " + plat::describe(count()) +
               ", elements: " + listedElements(array_, array_.size(), 5) + ")";
    }

    // The number of changes reported so far, and the number of the one being reported.
    std::uint64_t changeCount() const { return changes_.made(); }
    std::uint64_t changeBeingReported() const { return changes_.beingReported(); }

    // Single elements ---------------------------------------------------------------------------

    // Throws Lrror::elementAlreadyPresent for a key already present.
    void insert(const T& element, std::int64_t atIndex) {
        if (contains(element))
            throw Lrror::elementAlreadyPresent(elementText(element));
        insertWithoutContainsCheck(element, atIndex);
    }

    void insertWithoutContainsCheck(const T& element, std::int64_t atIndex) {
        checkInsertionIndex(atIndex);
        const T inserted = element;
        array_.insert(array_.begin() + atIndex, inserted);
        addKey(inserted.key());
        report(&Observer::inserted, atIndex, inserted);
    }

    void append(const T& element) { insert(element, count()); }
    void appendWithoutContainsCheck(const T& element) {
        insertWithoutContainsCheck(element, count());
    }

    // Puts the element in place of the first one with its key; nothing when the key is absent.
    std::optional<T> update(const T& element) {
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        const T updated = element;
        array_[static_cast<std::size_t>(*index)] = updated;
        report(&Observer::updated, *index, updated);
        return updated;
    }

    // Puts the element at the position. An element of another key takes the old key's place
    // in the key count too.
    T update(const T& element, std::int64_t atIndex) {
        if (atIndex < 0 || atIndex >= count())
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("index", atIndex));
        const T updated = element;
        T& stored = array_[static_cast<std::size_t>(atIndex)];
        if (!KeyEqual<Key>{}(stored.key(), updated.key())) {
            dropKey(stored.key());
            addKey(updated.key());
        }
        stored = updated;
        report(&Observer::updated, atIndex, updated);
        return updated;
    }

    // Nothing at a position of count or more; a negative one stops the program.
    std::optional<T> removeAtIndex(std::int64_t index) {
        if (index < 0)
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("index", index));
        if (index >= count())
            return std::nullopt;
        T removed = std::move(array_[static_cast<std::size_t>(index)]);
        array_.erase(array_.begin() + index);
        dropKey(removed.key());
        report(&Observer::removed, index, removed);
        return removed;
    }

    // Removes the first element with the element's key; returns the stored one.
    std::optional<T> remove(const T& element) {
        if (!contains(element))
            return std::nullopt;
        const auto index = indexOf(element);
        if (!index)
            return std::nullopt;
        return removeAtIndex(*index);
    }

    std::optional<T> removeElementWithKey(const Key& key) {
        if (!containsWith(key))
            return std::nullopt;
        const auto index = firstPositionOfKey(key);
        if (!index)
            return std::nullopt;
        return removeAtIndex(*index);
    }

    // The element ends at `to`. Either position outside the array stops the program.
    void move(std::int64_t from, std::int64_t to) {
        if (from < 0 || from >= count())
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("from index", from));
        if (to < 0 || to >= count())
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("to index", to));
        if (from == to)
            return;
        const T moved = moveToIndex(array_, from, to);
        report(&Observer::moved, from, to, moved);
    }

    // Whole content ----------------------------------------------------------------------------

    template <std::ranges::input_range S>
    requires std::convertible_to<std::ranges::range_reference_t<const S&>, T>
    void replaceContent(const S& elements) {
        std::vector<T> replacement(std::ranges::begin(elements), std::ranges::end(elements));
        array_ = std::move(replacement);
        rebuildKeys();
        report(&Observer::replacedContent);
    }

    void removeAll() {
        array_.clear();
        dictionary_.clear();
        report(&Observer::removedAll);
    }

    // Batches: one report per call -------------------------------------------------------------

    // Inserts the elements as one run at the position. With the test on, elements whose key
    // the Kerray held before the call are refused: the others are inserted and reported, then
    // Lrror::elementsAlreadyPresent is thrown.
    void insertMultiple(Elements elements, std::int64_t atIndex, bool testForExistingElements) {
        Elements refused;
        if (testForExistingElements)
            refused = takeOutPresent(elements);
        if (!elements.empty()) {
            checkInsertionIndex(atIndex);
            array_.insert(array_.begin() + atIndex, elements.begin(), elements.end());
            for (const T& e : elements)
                addKey(e.key());
            report(&Observer::insertedMultipleContinuous, atIndex, elements);
        }
        throwIfRefused(refused);
    }

    void appendMultiple(Elements elements) { insertMultiple(std::move(elements), count(), true); }

    // Inserts each element at its own position, counted in the array as the earlier insertions
    // of the call have left it. Lists of different lengths stop the program.
    void insertMultipleDistributed(Elements elements, Positions atIndexes,
                                   bool testForExistingElements) {
        if (elements.size() != atIndexes.size())
            detail::kerrayStop("insertMultipleDistributed: " + plat::describe(elements.size()) +
                               " elements but " + plat::describe(atIndexes.size()) + " positions");
        Elements refused;
        if (testForExistingElements) {
            Elements accepted;
            Positions acceptedPositions;
            for (std::size_t k = 0; k < elements.size(); ++k) {
                if (contains(elements[k])) {
                    refused.push_back(std::move(elements[k]));
                } else {
                    accepted.push_back(std::move(elements[k]));
                    acceptedPositions.push_back(atIndexes[k]);
                }
            }
            elements = std::move(accepted);
            atIndexes = std::move(acceptedPositions);
        }
        if (!elements.empty()) {
            for (std::size_t k = 0; k < elements.size(); ++k) {
                checkInsertionIndex(atIndexes[k]);
                array_.insert(array_.begin() + atIndexes[k], elements[k]);
                addKey(elements[k].key());
            }
            report(&Observer::insertedMultipleDistributed, atIndexes, elements);
        }
        throwIfRefused(refused);
    }

    // Updates each element whose key is present; reports on every call, also for none.
    Elements update(Elements elements) {
        Positions positions;
        Elements updated;
        for (T& element : elements) {
            const auto index = indexOf(element);
            if (!index)
                continue;
            array_[static_cast<std::size_t>(*index)] = element;
            positions.push_back(*index);
            updated.push_back(std::move(element));
        }
        report(&Observer::updatedMultiple, positions, updated);
        return updated;
    }

    // Moves the elements at the ascending, distinct positions so that they stand together
    // from `to` on, in their order. Reports the elements highest former position first.
    void move(Positions from, std::int64_t to) {
        const auto n = static_cast<std::int64_t>(from.size());
        if (to < 0 || to > count() - n)
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("to index", to));
        if (!hasAscendingOrder(from))
            detail::kerrayStop(plat::describe(from) + " not in ascending order!");
        checkSortedPositions(from);
        const Elements moved = moveToIndex(array_, from, to);
        report(&Observer::movedMultiple, from, to, moved);
    }

    // Removes the first element of each element's key; an absent key stops the program.
    template <std::ranges::input_range S>
    requires std::same_as<std::ranges::range_value_t<S>, T> Elements remove(const S& elements) {
        Positions positions;
        for (const T& element : elements) {
            const auto index = indexOf(element);
            if (!index)
                detail::kerrayStop("llll");
            positions.push_back(*index);
        }
        return removeAtIndexes(std::move(positions));
    }

    // Removes at the distinct positions, all naming the array as it was. Reports and returns
    // the positions and elements from the highest position down.
    Elements removeAtIndexes(Positions indexes) {
        std::sort(indexes.begin(), indexes.end());
        checkSortedPositions(indexes);
        Elements removed = tz::removeAtIndexes(array_, indexes);
        for (const T& e : removed)
            dropKey(e.key());
        std::reverse(indexes.begin(), indexes.end());
        report(&Observer::removedMultiple, indexes, removed);
        return removed;
    }

private:
    template <class Closure, class... Args>
    void report(Closure Observer::*kind, const Args&... args) {
        const std::uint64_t number = changes_.numberNext();
        // A closure may let go of the last reference to this Kerray.
        const auto keepAlive = this->shared_from_this();
        observers.forEachLive([&](Observer& observer) {
            const Closure call = observer.*kind;
            if (!call)
                return;
            changes_.reporting(number);
            call(*this, args...);
        });
    }

    std::optional<std::int64_t> firstPositionOfKey(const Key& key) const {
        const KeyEqual<Key> same;
        for (std::size_t i = 0; i < array_.size(); ++i) {
            if (same(array_[i].key(), key))
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }

    void checkInsertionIndex(std::int64_t index) const {
        if (index < 0 || index > count())
            detail::kerrayStop(detail::kerrayIndexOutOfBounds("insertion index", index));
    }

    // Ascending positions, each inside the array and none given twice.
    void checkSortedPositions(const Positions& sorted) const {
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            if (sorted[k] < 0 || sorted[k] >= count())
                detail::kerrayStop(detail::kerrayIndexOutOfBounds("index", sorted[k]));
            if (k > 0 && sorted[k] == sorted[k - 1])
                detail::kerrayStop("index " + plat::describe(sorted[k]) + " given twice.");
        }
    }

    // Moves the elements whose key is present out of `elements`; returns them.
    Elements takeOutPresent(Elements& elements) const {
        Elements refused;
        Elements accepted;
        for (T& e : elements)
            (contains(e) ? refused : accepted).push_back(std::move(e));
        elements = std::move(accepted);
        return refused;
    }

    static void throwIfRefused(const Elements& refused) {
        if (refused.empty())
            return;
        std::string texts;
        for (std::size_t k = 0; k < refused.size(); ++k)
            texts += (k > 0 ? "," : "") + elementText(refused[k]);
        throw Lrror::elementsAlreadyPresent(static_cast<std::int64_t>(refused.size()), texts);
    }

    void addKey(const Key& key) { ++dictionary_[key]; }
    void dropKey(const Key& key) {
        const auto found = dictionary_.find(key);
        if (found != dictionary_.end() && --found->second == 0)
            dictionary_.erase(found);
    }
    void rebuildKeys() {
        dictionary_.clear();
        for (const T& e : array_)
            addKey(e.key());
    }

    std::vector<T> array_;
    // How many elements of array_ carry each key.
    std::unordered_map<Key, std::int64_t, KeyHash<Key>, KeyEqual<Key>> dictionary_;
    ReportedChanges changes_;
};

} // namespace tz
