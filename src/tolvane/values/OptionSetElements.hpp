#pragma once
// The single-bit options contained in an option set, lowest bit first.
//
// An option set is a type with a fixed-width integer `rawValue` that can be made from a raw
// value, or an enumeration used as a bit set. The returned sequence keeps one shared state, so
// it can be walked once: a second walk yields only what the first one left.

#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>

namespace tz {

template <class T>
concept OptionSetType = (std::is_enum_v<T> && std::integral<std::underlying_type_t<T>>) ||
                        requires(const T& value) {
    { value.rawValue } -> std::convertible_to<std::uint64_t>;
    T{decltype(value.rawValue){}};
};

namespace detail {
template <class T, bool = std::is_enum_v<T>>
struct OptionSetRaw {
    using type = std::underlying_type_t<T>;
};
template <class T>
struct OptionSetRaw<T, false> {
    using type = std::remove_cvref_t<decltype(std::declval<T>().rawValue)>;
};
} // namespace detail

template <OptionSetType T>
class OptionSetSequence {
public:
    using Raw = typename detail::OptionSetRaw<T>::type;
    using Bits = std::make_unsigned_t<Raw>;

    struct State {
        Bits remaining;
        Bits mask = 1;
    };

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(std::shared_ptr<State> state)
            : state_(std::move(state)) {
            advance();
        }
        const T& operator*() const { return *current_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.current_; }

    private:
        void advance() {
            current_.reset();
            while (state_->remaining != 0) {
                const Bits mask = state_->mask;
                state_->mask = static_cast<Bits>(mask << 1); // wraps after the highest bit
                if (state_->remaining & mask) {
                    state_->remaining = static_cast<Bits>(state_->remaining & ~mask);
                    current_ = make(static_cast<Raw>(mask));
                    return;
                }
            }
        }
        static T make(Raw raw) {
            if constexpr (std::is_enum_v<T>)
                return static_cast<T>(raw);
            else
                return T{raw};
        }
        std::shared_ptr<State> state_;
        std::optional<T> current_;
    };

    explicit OptionSetSequence(Raw raw)
        : state_(std::make_shared<State>(State{static_cast<Bits>(raw)})) {}
    iterator begin() const { return iterator(state_); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::shared_ptr<State> state_;
};

template <OptionSetType T>
OptionSetSequence<T> elements(const T& set) {
    if constexpr (std::is_enum_v<T>)
        return OptionSetSequence<T>(static_cast<std::underlying_type_t<T>>(set));
    else
        return OptionSetSequence<T>(set.rawValue);
}

} // namespace tz
