#pragma once
// An asynchronous sequence: next() gives an awaitable of the next element, or of nothing at the
// end; awaiting it may throw, which ends the iteration with that failure.

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace plat {

template <class S>
concept AsyncSequence = requires(S& sequence) {
    sequence.next();
};

template <AsyncSequence S>
using AsyncSequenceElement = typename std::remove_cvref_t<
    decltype(std::declval<decltype(std::declval<S&>().next())&>().await_resume())>::value_type;

} // namespace plat
