/*
 * Stores booleans as single bits while keeping the element count and the number of true elements
 * up to date. Public access by position is checked against the count and then goes through
 * valueAtIndex and setValue, which check only that the word exists. Every growing operation ends
 * in append, and single removals end in removeLast. Both rely on unused bits being 0, because
 * setValue adjusts the cardinality from the bit it finds.
 */
#include "tolvane/values/BitArray.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {
namespace {

constexpr std::int64_t intSize = 64;

// The shift is done on an unsigned value so that bit 63, the sign bit of the stored word, is
// handled like the others.
std::uint64_t mask(std::int64_t index) {
    return std::uint64_t{1} << (index % intSize);
}

[[noreturn]] void outOfRange(std::int64_t index) {
    fatal("Index out of range (" + std::to_string(index) + ")");
}

} // namespace

BitArray::BitArray(std::initializer_list<bool> values) {
    for (bool value : values)
        append(value);
}

BitArray::BitArray(std::int64_t count, bool repeatedValue) {
    if (count < 0)
        fatal("Can't construct BitArray with count < 0");
    // The extra word holds the remainder: 130 elements need 130 / 64 + 1 = 3 words. A multiple of
    // 64 leaves it as a spare word of zeros.
    bits_.assign(static_cast<std::size_t>(count / intSize + 1),
                 repeatedValue ? ~std::int64_t{0} : 0);
    if (!repeatedValue) {
        count_ = count;
        return;
    }
    // Full words of ones, then the rest appended into the last word.
    bits_.back() = 0;
    // For 130 elements this starts at 128, so the two appends below fill bits 0 and 1 of the last
    // word.
    count_ = count - count % intSize;
    for (std::int64_t i = 0; i < count % intSize; ++i)
        append(true);
    // The appends counted only the remainder, so the total is set here, after them.
    cardinality_ = count;
}

BitArray BitArray::fromIntRepresentation(const std::vector<std::int64_t>& intRepresentation) {
    BitArray array;
    array.bits_.reserve(intRepresentation.size() / intSize + 1);
    for (std::int64_t value : intRepresentation)
        array.append(value != 0);
    return array;
}

std::optional<bool> BitArray::first() const {
    if (count_ == 0)
        return std::nullopt;
    return valueAtIndex(0);
}

std::optional<bool> BitArray::last() const {
    if (count_ == 0)
        return std::nullopt;
    return valueAtIndex(count_ - 1);
}

// An index past the last element but inside an allocated word passes this check, so callers must
// compare with count_ themselves.
bool BitArray::valueAtIndex(std::int64_t index) const {
    const auto word = static_cast<std::size_t>(index / intSize);
    plat::precondition(index >= 0 && word < bits_.size(), "Index out of range");
    return (static_cast<std::uint64_t>(bits_[word]) & mask(index)) != 0;
}

// The old bit decides whether the cardinality changes, so writing the same value twice counts
// once. Writing at count_ is allowed as long as its word exists, which append uses.
void BitArray::setValue(bool value, std::int64_t index) {
    const auto word = static_cast<std::size_t>(index / intSize);
    plat::precondition(index >= 0 && word < bits_.size(), "Index out of range");
    auto bits = static_cast<std::uint64_t>(bits_[word]);
    const bool old = (bits & mask(index)) != 0;
    if (!old && value)
        ++cardinality_;
    else if (old && !value)
        --cardinality_;
    bits = value ? bits | mask(index) : bits & ~mask(index);
    bits_[word] = static_cast<std::int64_t>(bits);
}

void BitArray::checkIndex(std::int64_t index, std::int64_t lessThan) const {
    if (index < 0 || index >= lessThan)
        outOfRange(index);
}

bool BitArray::get(std::int64_t index) const {
    checkIndex(index);
    return valueAtIndex(index);
}

void BitArray::set(std::int64_t index, bool value) {
    checkIndex(index);
    setValue(value, index);
}

BitArray BitArray::slice(std::int64_t lower, std::int64_t upper) const {
    plat::precondition(0 <= lower && lower <= upper && upper <= count_, "Range out of bounds");
    BitArray part;
    for (std::int64_t i = lower; i < upper; ++i)
        part.append(valueAtIndex(i));
    return part;
}

void BitArray::replaceSlice(std::int64_t lower, std::int64_t upper, const BitArray& replacement) {
    plat::precondition(0 <= lower && lower <= upper && upper <= count_, "Range out of bounds");
    plat::precondition(replacement.count() == upper - lower,
                       "A slice must be replaced by as many elements");
    for (std::int64_t i = lower; i < upper; ++i)
        set(i, replacement.valueAtIndex(i - lower));
}

void BitArray::swapAt(std::int64_t i, std::int64_t j) {
    checkIndex(i);
    checkIndex(j);
    if (i == j)
        return;
    const bool a = valueAtIndex(i);
    setValue(valueAtIndex(j), i);
    setValue(a, j);
}

// From here on, elements before pivot fail the predicate and those from pivot up to i satisfy it.
// With a predicate that returns its argument, [true, false, true, false] swaps 0 with 1, then 1
// with 3, and returns 2.
std::int64_t BitArray::partition(const std::function<bool(bool)>& belongsInSecondPartition) {
    std::int64_t pivot = 0;
    while (pivot < count_ && !belongsInSecondPartition(get(pivot)))
        ++pivot;
    if (pivot == count_)
        return pivot;
    for (std::int64_t i = pivot + 1; i < count_; ++i) {
        if (!belongsInSecondPartition(get(i))) {
            swapAt(pivot, i);
            ++pivot;
        }
    }
    return pivot;
}

// A word left over from earlier removals is reused. The count rises only after the bit is written.
void BitArray::append(bool value) {
    if (static_cast<std::size_t>(count_ / intSize) >= bits_.size())
        bits_.push_back(0);
    setValue(value, count_);
    count_ = plat::checkedAdd(count_, std::int64_t{1});
}

void BitArray::insert(bool value, std::int64_t atIndex) {
    checkIndex(atIndex, count_ + 1);
    append(value);
    // The append only makes room. Shifting runs from the end downwards so that each element is
    // read before it is overwritten.
    for (std::int64_t i = count_ - 2; i >= atIndex; --i)
        setValue(valueAtIndex(i), i + 1);
    setValue(value, atIndex);
}

std::optional<bool> BitArray::removeLast() {
    if (count_ == 0)
        return std::nullopt;
    const bool value = valueAtIndex(count_ - 1);
    // Clearing the bit before shrinking lowers the cardinality for a true element and leaves a 0
    // for the next append.
    setValue(false, count_ - 1);
    --count_;
    return value;
}

bool BitArray::removeAtIndex(std::int64_t index) {
    checkIndex(index);
    const bool value = valueAtIndex(index);
    // Shifting runs upwards here, the reverse of insert. The last element is then present twice,
    // and removeLast drops the extra copy along with its share of the cardinality.
    for (std::int64_t i = index + 1; i < count_; ++i)
        setValue(valueAtIndex(i), i - 1);
    removeLast();
    return value;
}

void BitArray::removeAll(bool keepCapacity) {
    bits_.clear();
    if (!keepCapacity)
        bits_.shrink_to_fit();
    count_ = 0;
    cardinality_ = 0;
}

std::int64_t BitArray::index(std::int64_t i, std::int64_t offsetBy) const {
    plat::precondition(offsetBy >= 0,
                       "Only BidirectionalCollections can be advanced by a negative amount");
    return plat::checkedAdd(i, offsetBy);
}

std::int64_t BitArray::distance(std::int64_t from, std::int64_t to) const {
    plat::precondition(from <= to, "Only BidirectionalCollections can have end come before start");
    return to - from;
}

BitArray::Iterator BitArray::makeIterator() const {
    // The iterator takes its argument by value, so this copies the whole array.
    return Iterator(*this);
}

std::optional<bool> BitArray::Iterator::next() {
    if (position_ >= snapshot_.count_)
        return std::nullopt;
    return snapshot_.valueAtIndex(position_++);
}

std::string BitArray::description() const {
    std::string out = "[";
    for (std::int64_t i = 0; i < count_; ++i) {
        if (i > 0)
            out += ", ";
        out += valueAtIndex(i) ? "true" : "false";
    }
    return out + "]";
}

bool operator==(const BitArray& a, const BitArray& b) {
    // Unequal cardinalities settle the result without reading elements. Words are not compared,
    // since equal arrays may hold different numbers of spare words.
    if (a.count_ != b.count_ || a.cardinality_ != b.cardinality_)
        return false;
    for (std::int64_t i = 0; i < a.count_; ++i)
        if (a.valueAtIndex(i) != b.valueAtIndex(i))
            return false;
    return true;
}

} // namespace tz

std::size_t std::hash<tz::BitArray>::operator()(const tz::BitArray& array) const noexcept {
    // Hashing the count and then the elements in order gives equal arrays equal hashes, whatever
    // spare words they hold.
    std::size_t seed = std::hash<std::int64_t>{}(array.count());
    for (bool value : array)
        seed = seed * 1099511628211u ^ (value ? 0x9e3779b97f4a7c15u : 0x7f4a7c159e3779b9u);
    return seed;
}
