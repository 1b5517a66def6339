#pragma once
// A box that guards one value with a one-count semaphore: every read, write and
// read-modify-write happens under mutual exclusion. Compound updates go through modify();
// there is deliberately no unguarded read-then-write. The semaphore is not re-entrant: a
// closure given to modify() or withValue() must not use the same box.

#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/ErrorTypes.hpp"

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

namespace tz {

template <class T>
class TzAtomic final {
public:
    explicit TzAtomic(T value)
        : value_(std::move(value)) {}
    TzAtomic(const TzAtomic&) = delete;
    TzAtomic& operator=(const TzAtomic&) = delete;

    T get() const {
        Held held(semaphore_);
        return value_;
    }
    T value() const { return get(); }

    void set(T value) {
        Held held(semaphore_);
        value_ = std::move(value);
    }
    void setValue(T value) { set(std::move(value)); }

    // Runs the closure on the stored value while the box is held; an exception is passed on
    // after the box is let go.
    template <class F>
    requires std::invocable<F&, T&> std::invoke_result_t<F&, T&> modify(F&& body) {
        Held held(semaphore_);
        return body(value_);
    }

    // Runs the closure on a copy taken while the box is held, still holding it.
    template <class F>
    requires std::invocable<F&, const T&> std::invoke_result_t<F&, const T&> withValue(F&& body)
    const {
        Held held(semaphore_);
        const T copy = value_;
        return body(copy);
    }

    // Stores the new value and returns the old one.
    T swap(T value) {
        Held held(semaphore_);
        std::swap(value_, value);
        return value;
    }

    // Boolean boxes: whether the value changed.
    bool flipToTrue() requires std::same_as<T, bool> {
        return modify([](bool& v) { return v ? false : (v = true); });
    }
    bool flipToFalse() requires std::same_as<T, bool> {
        return modify([](bool& v) {
            if (!v)
                return false;
            v = false;
            return true;
        });
    }
    // Throws SimpleError with the message when the value is already the target.
    void flipToTrue(const std::string& message) requires std::same_as<T, bool> {
        flipTo(true, message);
    }
    void flipToFalse(const std::string& message) requires std::same_as<T, bool> {
        flipTo(false, message);
    }

    // Integer boxes: the new value; overflow stops the program.
    T increase() requires(std::integral<T> && !std::same_as<T, bool>) {
        return modify([](T& v) { return v = plat::checkedAdd<T>(v, T{1}); });
    }
    T decrease() requires(std::integral<T> && !std::same_as<T, bool>) {
        return modify([](T& v) { return v = plat::checkedSubtract<T>(v, T{1}); });
    }

private:
    struct Held {
        explicit Held(plat::DispatchSemaphore& s)
            : semaphore(s) {
            semaphore.wait();
        }
        ~Held() { semaphore.signal(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        plat::DispatchSemaphore& semaphore;
    };

    void flipTo(bool target, const std::string& message) {
        modify([&](bool& v) {
            if (v == target)
                throw SimpleError::error(message);
            v = target;
        });
    }

    mutable plat::DispatchSemaphore semaphore_{1};
    T value_;
};

} // namespace tz
