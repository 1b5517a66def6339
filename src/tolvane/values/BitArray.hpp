#pragma once
// A growable array of booleans packed one per bit in 64-bit words, with a running count of its
// true elements. Element i is bit i % 64 of word i / 64; bits past the end are always 0.
//
// Positions are checked: outside 0..<count (0...count for insert) the program stops with
// "Index out of range (<position>)". Words are added as appends need them and only
// removeAll gives them back; equality and hashing look at the elements, not the words.

#include "tolvane/system/Fatal.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace tz {

class BitArray {
public:
    BitArray() = default;
    BitArray(std::initializer_list<bool> values);
    // Each element of the sequence appended in order.
    template <std::ranges::input_range R>
    requires std::convertible_to < std::ranges::range_value_t<R>,
    bool > explicit BitArray(const R& values) {
        for (const auto& value : values)
            append(static_cast<bool>(value));
    }
    // count elements of the value; a negative count stops the program.
    BitArray(std::int64_t count, bool repeatedValue);
    // One element per integer: whether it is not 0.
    static BitArray fromIntRepresentation(const std::vector<std::int64_t>& intRepresentation);

    std::int64_t count() const { return count_; }
    std::int64_t cardinality() const { return cardinality_; }
    bool isEmpty() const { return count_ == 0; }
    std::optional<bool> first() const;
    std::optional<bool> last() const;
    // The packed storage, to look at.
    const std::vector<std::int64_t>& words() const { return bits_; }

    // A writable element: assignment goes through the checked setter.
    class Reference {
    public:
        operator bool() const { return array_->get(index_); }
        Reference& operator=(bool value) {
            array_->set(index_, value);
            return *this;
        }
        Reference& operator=(const Reference& other) { return *this = static_cast<bool>(other); }

    private:
        friend class BitArray;
        Reference(BitArray* array, std::int64_t index)
            : array_(array)
            , index_(index) {}
        BitArray* array_;
        std::int64_t index_;
    };

    bool operator[](std::int64_t index) const { return get(index); }
    Reference operator[](std::int64_t index) {
        checkIndex(index);
        return Reference(this, index);
    }
    bool get(std::int64_t index) const;
    void set(std::int64_t index, bool value);

    // The elements lower..<upper; the bounds must lie in 0...count.
    BitArray slice(std::int64_t lower, std::int64_t upper) const;
    // Writes the replacement into lower..<upper element by element; same length required.
    void replaceSlice(std::int64_t lower, std::int64_t upper, const BitArray& replacement);
    void swapAt(std::int64_t i, std::int64_t j);
    // Moves the elements that satisfy the predicate to the end (not keeping their order) and
    // returns the position of the first of them.
    std::int64_t partition(const std::function<bool(bool)>& belongsInSecondPartition);

    void append(bool value);
    void insert(bool value, std::int64_t atIndex);
    // Nothing, and no change, when empty.
    std::optional<bool> removeLast();
    bool removeAtIndex(std::int64_t index);
    void removeAll(bool keepCapacity = false);

    // Forward positions 0 ..< count.
    std::int64_t startIndex() const { return 0; }
    std::int64_t endIndex() const { return count_; }
    std::int64_t index(std::int64_t i, std::int64_t offsetBy) const;
    std::int64_t distance(std::int64_t from, std::int64_t to) const;

    // A position-by-position iterator over a copy: later changes do not reach it.
    class Iterator;
    Iterator makeIterator() const;
    std::int64_t underestimatedCount() const { return count_; }

    class const_iterator {
    public:
        using value_type = bool;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        bool operator*() const { return array_->valueAtIndex(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++index_;
            return old;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class BitArray;
        const_iterator(const BitArray* array, std::int64_t index)
            : array_(array)
            , index_(index) {}
        const BitArray* array_ = nullptr;
        std::int64_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    // "[true, false, true]"
    std::string description() const;

    friend bool operator==(const BitArray& a, const BitArray& b);

private:
    bool valueAtIndex(std::int64_t index) const;
    void setValue(bool value, std::int64_t index);
    void checkIndex(std::int64_t index) const { checkIndex(index, count_); }
    void checkIndex(std::int64_t index, std::int64_t lessThan) const;

    std::int64_t count_ = 0;
    std::int64_t cardinality_ = 0;
    std::vector<std::int64_t> bits_;
};

class BitArray::Iterator {
public:
    std::optional<bool> next();
    std::int64_t underestimatedCount() const { return snapshot_.count_ - position_; }

private:
    friend class BitArray;
    explicit Iterator(BitArray snapshot)
        : snapshot_(std::move(snapshot)) {}
    BitArray snapshot_;
    std::int64_t position_ = 0;
};
} // namespace tz

template <>

struct std::hash<tz::BitArray> {
    std::size_t operator()(const tz::BitArray& array) const noexcept;
};
