#pragma once
// Runs a block for a loop or queue; an exception escaping it stops the program with its text,
// as an uncaught exception would, but naming where it ran. A want of memory or threads ends it
// with one line and status 1 instead (resourceExhaustionStop): that is no programming error.

#include "platform/runtime/Fatal.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace plat::detail {

template <class F>
void invokeOrStop(std::string_view where, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& error) {
        if (isResourceExhaustion(error))
            resourceExhaustionStop(error, where);
        fatalError("uncaught exception in " + std::string(where) + ": " + error.what());
    } catch (...) {
        fatalError("uncaught exception in " + std::string(where));
    }
}

} // namespace plat::detail
