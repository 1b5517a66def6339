#pragma once
// Sequences that do not run dry: the elements of an array round and round from a start index,
// random picks from an array (one draw per step), and one value forever. Each is an input range
// (use std::views::take to stop) and also offers makeIterator() with next().

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/ArrayExtensions.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

namespace detail {
// An input iterator over a generator whose next() gives the following element or nothing.
template <class Generator>
class GeneratorIterator {
public:
    using value_type = std::remove_cvref_t<decltype(*std::declval<Generator&>().next())>;
    using difference_type = std::ptrdiff_t;

    GeneratorIterator() = default;
    explicit GeneratorIterator(Generator generator)
        : generator_(std::move(generator))
        , current_(generator_->next()) {}

    const value_type& operator*() const { return *current_; }
    GeneratorIterator& operator++() {
        current_ = generator_->next();
        return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const GeneratorIterator& it, std::default_sentinel_t) {
        return !it.current_.has_value();
    }

private:
    std::optional<Generator> generator_;
    std::optional<value_type> current_;
};
} // namespace detail

template <class T>
struct InfiniteIterator {
    std::vector<T> elements;
    std::int64_t currentIndex = 0;

    // Never absent.
    std::optional<T> next() {
        T element = elements[static_cast<std::size_t>(currentIndex)];
        ++currentIndex;
        if (currentIndex >= static_cast<std::int64_t>(elements.size()))
            currentIndex = 0;
        return element;
    }
};

template <class T>
struct InfiniteSequence {
    std::vector<T> elements;
    std::int64_t startIndex = 0;

    InfiniteSequence(std::vector<T> elements_, std::int64_t startIndex_)
        : elements(std::move(elements_))
        , startIndex(startIndex_) {}

    // Needs 0 <= startIndex < count of elements.
    InfiniteIterator<T> makeIterator() const {
        precondition(startIndex >= 0 && startIndex < static_cast<std::int64_t>(elements.size()),
                     "InfiniteSequence needs a start index inside its elements");
        return InfiniteIterator<T>{elements, startIndex};
    }

    auto begin() const { return detail::GeneratorIterator<InfiniteIterator<T>>(makeIterator()); }
    std::default_sentinel_t end() const { return {}; }
};

template <class T>
struct RandomIterator {
    std::vector<T> elements;
    std::optional<T> next() const { return randomElement(elements); }
};

template <class T>
struct RandomSequence {
    std::vector<T> elements;

    explicit RandomSequence(std::vector<T> elements_)
        : elements(std::move(elements_)) {}

    // Empty for no elements, else endless.
    RandomIterator<T> makeIterator() const { return RandomIterator<T>{elements}; }

    auto begin() const { return detail::GeneratorIterator<RandomIterator<T>>(makeIterator()); }
    std::default_sentinel_t end() const { return {}; }
};

template <class T>
struct ConstantIterator {
    T element;
    std::optional<T> next() const { return element; }
};

template <class T>
struct ConstantSequence {
    T element;

    explicit ConstantSequence(T element_)
        : element(std::move(element_)) {}

    ConstantIterator<T> makeIterator() const { return ConstantIterator<T>{element}; }

    auto begin() const { return detail::GeneratorIterator<ConstantIterator<T>>(makeIterator()); }
    std::default_sentinel_t end() const { return {}; }
};

} // namespace tz
