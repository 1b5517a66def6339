#pragma once
// The current case of an enumeration behind a concurrent queue: reads run synchronously and in
// parallel, changes run as asynchronous barrier blocks, so a thread sees its own change on its
// next read. A change from a state that is not allowed stops the program on the queue's thread.
//
// A case is described by tzCaseName(E) when one is found by argument-dependent lookup,
// otherwise by its raw value.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/Error.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace tz {

template <class E>
concept Int32Enumeration =
    std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, std::int32_t>;

template <Int32Enumeration E>
std::string describeCase(E value) {
    if constexpr (requires {
                      { tzCaseName(value) } -> std::convertible_to<std::string>;
                  })
        return tzCaseName(value);
    else
        return std::to_string(static_cast<std::int32_t>(value));
}

template <Int32Enumeration E>
std::string describeCases(const std::vector<E>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", ." : ".") + describeCase(values[i]);
    return out + "]";
}

template <Int32Enumeration E>
class AtomicState final {
public:
    explicit AtomicState(E initial)
        : dqLock_(plat::DispatchQueue::make("queue_for_dqLock", plat::QualityOfService::unspecified,
                                            plat::DispatchQueue::Attributes::concurrent))
        , value_(std::make_shared<std::int32_t>(static_cast<std::int32_t>(initial))) {}
    AtomicState(const AtomicState&) = delete;
    AtomicState& operator=(const AtomicState&) = delete;

    E value() const {
        return dqLock_->sync([this] { return static_cast<E>(*value_); });
    }
    bool is(E state) const {
        return dqLock_->sync([this, state] { return *value_ == static_cast<std::int32_t>(state); });
    }

    // Moves to `to` when the state is `from`; otherwise nothing happens.
    void progressStateIfFromIs(E ifFromIs, E to) {
        dqLock_->asyncBarrier([cell = value_, ifFromIs, to] {
            if (*cell == static_cast<std::int32_t>(ifFromIs))
                *cell = static_cast<std::int32_t>(to);
        });
    }
    void progressStateFrom(E from, E to) { progressStateFrom(std::vector<E>{from}, to); }
    // Moves to `to`; a state outside `from` stops the program.
    void progressStateFrom(std::vector<E> from, E to) {
        dqLock_->asyncBarrier([cell = value_, from = std::move(from), to] {
            const E current = static_cast<E>(*cell);
            if (std::find(from.begin(), from.end(), current) == from.end())
                plat::fatalError("Error: 📮📮📮 failed to progress state from " + describeCases(from) +
                                 " to ." + describeCase(to) + ". Current state ." +
                                 describeCase(current));
            *cell = static_cast<std::int32_t>(to);
        });
    }

    // The state when it is one of the list; otherwise the program stops.
    E assertState(const std::vector<E>& allowed) const {
        const E current = value();
        if (std::find(allowed.begin(), allowed.end(), current) == allowed.end())
            plat::fatalError("Error: 📮📮📮 State is ." + describeCase(current) + ". Asserting " +
                             describeCases(allowed) + ".");
        return current;
    }

    std::string description() const {
        return "AtomiState<" + simpleTypeName(typeid(E)) + ">(." + describeCase(value()) + ")";
    }

private:
    std::shared_ptr<plat::DispatchQueue> dqLock_;
    // Shared with pending barrier blocks, which may outlive a state dropped right after a change.
    std::shared_ptr<std::int32_t> value_;
};

} // namespace tz
