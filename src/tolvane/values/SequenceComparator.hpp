/*
 * Copies two sequences into hash sets and derives the set results from those copies, so order and
 * repeats are lost and later changes to the sources have no effect. The accessors return
 * references into the object, so the comparator must outlive them.
 */
#pragma once
// Two sequences compared as sets: the elements only on the left, only on the right, on both
// sides and on either side, each computed on first read and kept (the sides never change).
// Not locked: one thread at a time.

#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_set>
#include <utility>

namespace tz {

template <class T>
class SequenceComparator final {
public:
    using Set = std::unordered_set<T>;

    template <std::ranges::input_range S>
    static std::shared_ptr<SequenceComparator>
    make(const S& leftSequence, std::optional<std::string> nameLeft, const S& rightSequence,
         std::optional<std::string> nameRight) {
        return std::make_shared<SequenceComparator>(leftSequence, std::move(nameLeft),
                                                    rightSequence, std::move(nameRight));
    }

    // Both sequences share the type S, and its begin and end must have the same type because the
    // set constructor takes a single iterator type.
    template <std::ranges::input_range S>
    SequenceComparator(const S& leftSequence, std::optional<std::string> nameLeft,
                       const S& rightSequence, std::optional<std::string> nameRight)
        : left_(std::ranges::begin(leftSequence), std::ranges::end(leftSequence))
        , right_(std::ranges::begin(rightSequence), std::ranges::end(rightSequence))
        , nameLeft_(std::move(nameLeft))
        , nameRight_(std::move(nameRight)) {}

    const Set& left() const { return left_; }
    const Set& right() const { return right_; }
    const std::optional<std::string>& nameLeft() const { return nameLeft_; }
    const std::optional<std::string>& nameRight() const { return nameRight_; }

    // Not const, because the first call fills the optional. An engaged but empty set means
    // computed with no elements, so it is not computed again.
    const Set& onlyLeft() {
        if (!onlyLeft_)
            onlyLeft_ = without(left_, right_);
        return *onlyLeft_;
    }
    const Set& onlyRight() {
        if (!onlyRight_)
            onlyRight_ = without(right_, left_);
        return *onlyRight_;
    }
    // Left 1, 2, 3 and right 2, 3, 4 give 2, 3; the copies come from the left side.
    const Set& intersection() {
        if (!intersection_) {
            Set both;
            for (const T& e : left_) {
                if (right_.contains(e))
                    both.insert(e);
            }
            // Stored only when complete, so an exception during the loop leaves the member unset
            // and the next call starts over.
            intersection_ = std::move(both);
        }
        return *intersection_;
    }
    const Set& unionSet() {
        if (!union_) {
            Set either = right_;
            // Insert skips elements already present, so for equal elements the right side's copy
            // stays.
            either.insert(left_.begin(), left_.end());
            union_ = std::move(either);
        }
        return *union_;
    }

private:
    static Set without(const Set& from, const Set& other) {
        Set out;
        for (const T& e : from) {
            if (!other.contains(e))
                out.insert(e);
        }
        return out;
    }

    // The cached sets below are never refreshed, so these two must not change after construction.
    Set left_;
    Set right_;
    std::optional<std::string> nameLeft_;
    std::optional<std::string> nameRight_;
    std::optional<Set> onlyLeft_;
    std::optional<Set> onlyRight_;
    std::optional<Set> intersection_;
    std::optional<Set> union_;
};

} // namespace tz
