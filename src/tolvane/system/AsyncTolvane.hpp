#pragma once
// Helpers for asynchronous code: optionals through asynchronous transforms, asynchronous
// sequences gathered into arrays, and an array filtered by a predicate run on every element at
// once in a task group (the accepted elements in the order their predicates finished).

#include "platform/tasks/AsyncSequence.hpp"
#include "platform/tasks/TaskGroup.hpp"
#include "platform/tasks/Tasks.hpp"

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tz {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The optional types: their element is the wrapped type, asOptional a copy.
template <class O>
concept OptionalConvertible = IsOptional<std::remove_cvref_t<O>>::value;

template <class T>
std::optional<T> wrapped(const std::optional<T>& value) {
    return value;
}

template <class T>
std::optional<T> asOptional(const std::optional<T>& value) {
    return value;
}

// The transform's result, present; empty without calling it when the optional is.
template <class T, class F,
          class U = decltype(std::declval<std::invoke_result_t<F&, T>&>().await_resume())>
plat::Async<std::optional<U>> map_async(std::optional<T> value, F transform) {
    if (!value)
        co_return std::nullopt;
    auto op = transform(*value);
    co_return std::optional<U>(co_await op);
}

// The transform's optional result as it stands; empty without calling it.
template <class T, class F,
          class OU = decltype(std::declval<std::invoke_result_t<F&, T>&>().await_resume())>
requires OptionalConvertible<OU> plat::Async<OU> compactMap_async(std::optional<T> value,
                                                                  F transform) {
    if (!value)
        co_return OU();
    auto op = transform(*value);
    co_return co_await op;
}

// Every element to the end, in order; a failure of the iteration is passed on.
template <plat::AsyncSequence S>
plat::Async<std::vector<plat::AsyncSequenceElement<S>>> collect(S& sequence) {
    std::vector<plat::AsyncSequenceElement<S>> result;
    for (;;) {
        auto step = sequence.next();
        auto element = co_await step;
        if (!element)
            break;
        result.push_back(std::move(*element));
    }
    co_return result;
}

// The present values of a sequence of optionals, in order.
template <plat::AsyncSequence S>
requires OptionalConvertible<plat::AsyncSequenceElement<S>>
    plat::Async<std::vector<typename plat::AsyncSequenceElement<S>::value_type>>
    compactAndCollect(S& sequence) {
    std::vector<typename plat::AsyncSequenceElement<S>::value_type> result;
    for (;;) {
        auto step = sequence.next();
        auto element = co_await step;
        if (!element)
            break;
        if (*element)
            result.push_back(std::move(**element));
    }
    co_return result;
}

// filterClosure: T -> Async<bool>, called from several threads at once.
template <class T, class F>
plat::Async<std::vector<T>> asyncfilter(std::vector<T> array, F filterClosure) {
    auto op = plat::withThrowingTaskGroup<std::optional<T>>(
        [array = std::move(array), filterClosure = std::move(filterClosure)](
            plat::ThrowingTaskGroup<std::optional<T>>& group) -> plat::Async<std::vector<T>> {
            for (const T& element : array)
                group.addTask([element, filterClosure]() -> plat::Async<std::optional<T>> {
                    auto test = filterClosure(element);
                    const bool accepted = co_await test;
                    co_return accepted ? std::optional<T>(element) : std::nullopt;
                });
            auto gathered = compactAndCollect(group);
            co_return co_await gathered;
        });
    co_return co_await op;
}

} // namespace tz
