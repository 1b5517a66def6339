#pragma once
// A success value or a failure, for operations whose error travels as a value (completion
// handlers). get() gives the value or throws the stored error.

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace plat {

template <class T, class E>
class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return storage_.index() == 1; }

    // The value, or throws a copy of the error (an exception_ptr is rethrown as its exception).
    const T& get() const {
        if (isFailure())
            throwError();
        return std::get<0>(storage_);
    }
    T& get() {
        if (isFailure())
            throwError();
        return std::get<0>(storage_);
    }
    // Precondition: isSuccess() / isFailure().
    const T& value() const { return std::get<0>(storage_); }
    const E& error() const { return std::get<1>(storage_); }

    template <class F>
    auto map(F&& transform) const -> Result<std::invoke_result_t<F, const T&>, E> {
        using U = std::invoke_result_t<F, const T&>;
        if (isSuccess())
            return Result<U, E>::success(std::forward<F>(transform)(value()));
        return Result<U, E>::failure(error());
    }

    template <class F>
    auto mapError(F&& transform) const -> Result<T, std::invoke_result_t<F, const E&>> {
        using G = std::invoke_result_t<F, const E&>;
        if (isFailure())
            return Result<T, G>::failure(std::forward<F>(transform)(error()));
        return Result<T, G>::success(value());
    }

    friend bool operator==(const Result& a, const Result& b) requires std::equality_comparable<T> &&
        std::equality_comparable<E> {
        return a.storage_ == b.storage_;
    }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& value)
        : storage_(index, std::forward<V>(value)) {}

    [[noreturn]] void throwError() const {
        if constexpr (std::is_same_v<E, std::exception_ptr>)
            std::rethrow_exception(error());
        else
            throw error();
    }

    std::variant<T, E> storage_;
};

} // namespace plat
