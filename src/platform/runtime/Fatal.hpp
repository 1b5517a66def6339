#pragma once

#include <cstddef>
// Stops of the program: a programming error or an impossible state ends the process with a
// message on standard error. Death tests match the message text.

#include <concepts>
#include <exception>
#include <limits>
#include <source_location>
#include <string_view>

namespace plat {

// Writes "<file>:<line>: Fatal error: <message>" to standard error, then aborts.
[[noreturn]] void fatalError(std::string_view message,
                             std::source_location where = std::source_location::current());

// Writes "<file>:<line>: Precondition failed: <message>" to standard error, then aborts.
[[noreturn]] void preconditionFailure(std::string_view message,
                                      std::source_location where = std::source_location::current());

// Ends the process with status 1 after one line, "<program>: <message><detail>; the program
// ends", on standard error: for a want of resources (memory, a device that cannot hold what is
// asked), which is no programming error, so there is no abort and no core dump. Other threads
// are not waited for, nor are destructors run; one that comes here meanwhile waits for the end
// without a line of its own.
[[noreturn]] void resourceStop(std::string_view message, std::string_view detail = {}) noexcept;

// A function the stops below run before their own line, to write what a log sink still holds
// (standard error's count of folded repeats). It must neither allocate nor wait for a lock it
// may not get: memory may be what is short, and the stopping thread may hold that lock.
using StopFlush = void (*)() noexcept;
void setStopFlush(StopFlush flush) noexcept;

// Whether an errno value tells of a want of the system's resources, not of a fault of what was
// asked: ENOMEM, EAGAIN, EMFILE or ENFILE (a thread that cannot be started, say).
bool isResourceErrorCode(int code) noexcept;

// Whether a mapping of `bytes` still fits in the process's address space (its limit, as
// `prlimit --as` sets it, counts reservations too): for libraries that do not check their
// allocations, a look before they start.
bool addressSpaceHasRoomFor(std::size_t bytes) noexcept;

// Whether the exception tells of a want of the system's resources: a failed allocation, or a
// system error whose code is one of those.
bool isResourceExhaustion(const std::exception& error) noexcept;

// Ends the process by resourceStop for such an exception: "out of memory in <where>" for a
// failed allocation, else "out of resources (<its text>) in <where>".
[[noreturn]] void resourceExhaustionStop(const std::exception& error,
                                         std::string_view where) noexcept;

// From now on such an exception that nothing catches, on any thread, ends the process by
// resourceExhaustionStop; any other uncaught exception ends it as before.
void stopCleanlyWhenOutOfMemory();

inline void precondition(bool condition, std::string_view message = {},
                         std::source_location where = std::source_location::current()) {
    if (!condition) [[unlikely]]
        preconditionFailure(message, where);
}

// Integer arithmetic that stops on overflow instead of wrapping or being undefined.
template <std::integral T>
T checkedAdd(T a, T b, std::source_location where = std::source_location::current()) {
    T result;
    if (__builtin_add_overflow(a, b, &result)) [[unlikely]]
        fatalError("arithmetic overflow in addition", where);
    return result;
}

template <std::integral T>
T checkedSubtract(T a, T b, std::source_location where = std::source_location::current()) {
    T result;
    if (__builtin_sub_overflow(a, b, &result)) [[unlikely]]
        fatalError("arithmetic overflow in subtraction", where);
    return result;
}

template <std::integral T>
T checkedMultiply(T a, T b, std::source_location where = std::source_location::current()) {
    T result;
    if (__builtin_mul_overflow(a, b, &result)) [[unlikely]]
        fatalError("arithmetic overflow in multiplication", where);
    return result;
}

template <std::integral T>
T checkedNegate(T a, std::source_location where = std::source_location::current()) {
    return checkedSubtract(T{0}, a, where);
}

// Division and remainder stop on a zero divisor and on the one overflowing quotient.
template <std::integral T>
T checkedDivide(T a, T b, std::source_location where = std::source_location::current()) {
    if (b == 0) [[unlikely]]
        fatalError("division by zero", where);
    if constexpr (std::signed_integral<T>) {
        if (b == T(-1) && a == std::numeric_limits<T>::min()) [[unlikely]]
            fatalError("arithmetic overflow in division", where);
    }
    return a / b;
}

template <std::integral T>
T checkedRemainder(T a, T b, std::source_location where = std::source_location::current()) {
    if (b == 0) [[unlikely]]
        fatalError("division by zero in remainder operation", where);
    if constexpr (std::signed_integral<T>) {
        if (b == T(-1) && a == std::numeric_limits<T>::min()) [[unlikely]]
            fatalError("arithmetic overflow in remainder operation", where);
    }
    return a % b;
}

} // namespace plat
