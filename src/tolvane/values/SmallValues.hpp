#pragma once
// Small general-purpose values of the utility library: object addresses, building values in
// one expression, a text result, a pair, a reference box, raw-value texts and do-nothings.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/ObjectAssociation.hpp"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace tz {

// The address of an object, without keeping the object alive.
template <class T>
struct MemoryAddress {
    std::int64_t intValue = 0;

    explicit MemoryAddress(const T& object)
        : intValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&object))) {}
    explicit MemoryAddress(const std::shared_ptr<T>& object)
        : intValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(object.get()))) {}

    // Always 18 characters: "0x" and 16 lower-case hexadecimal digits.
    std::string description() const {
        return pointerText(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(intValue)));
    }

    friend bool operator==(const MemoryAddress&, const MemoryAddress&) = default;
};

// Values that can be made with no arguments and then configured.
template <class T>
concept Withable = std::default_initializable<T> && std::copy_constructible<T>;

// A new value, configured by configure.
template <Withable T, class F>
T initWith(F&& configure) {
    T value{};
    configure(value);
    return value;
}

// A configured copy; the value itself is unchanged.
template <Withable T, class F>
T with(const T& value, F&& configure) {
    T copy = value;
    configure(copy);
    return copy;
}

class TzStringResult {
public:
    static TzStringResult success(std::string text) {
        return TzStringResult(true, std::move(text));
    }
    static TzStringResult failure(std::string text) {
        return TzStringResult(false, std::move(text));
    }

    bool isSuccess() const { return success_; }
    std::optional<std::string> successString() const {
        return success_ ? std::optional<std::string>(text_) : std::nullopt;
    }
    std::optional<std::string> failureString() const {
        return success_ ? std::nullopt : std::optional<std::string>(text_);
    }

    friend bool operator==(const TzStringResult&, const TzStringResult&) = default;

private:
    TzStringResult(bool success, std::string text)
        : success_(success)
        , text_(std::move(text)) {}
    bool success_;
    std::string text_;
};

template <class T>
struct Pair {
    T a;
    T b;
    Pair(T a, T b)
        : a(std::move(a))
        , b(std::move(b)) {}
    friend bool operator==(const Pair&, const Pair&) = default;
};

// Lets a value live where only objects are accepted.
template <class T>
class SimpleStructWrapper final {
public:
    explicit SimpleStructWrapper(T value)
        : value_(std::move(value)) {}
    static std::shared_ptr<SimpleStructWrapper> make(T value) {
        return std::make_shared<SimpleStructWrapper>(std::move(value));
    }
    const T& value() const { return value_; }

private:
    const T value_;
};

struct HideVariable {
    std::int64_t value = 2912;
    void go() const {}
};

inline constexpr const char* TolvaneCommonBundleIdentifier = "org.floxwyn.TolvaneCommon";

template <class T>
void qignore(const T&) {}

// Types with a raw value: enumerations with an underlying integer, or types with a rawValue.
template <class T>
concept RawRepresentable = std::is_enum_v<T> || requires(const T& value) {
    value.rawValue;
};

namespace detail {
template <RawRepresentable T>
auto rawValueOf(const T& value) {
    if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(value);
    else
        return value.rawValue;
}
} // namespace detail

// The plain text of the raw value.
template <RawRepresentable T>
std::string tzRawDescribing(const T& value) {
    return plat::describe(detail::rawValueOf(value));
}

// The debugging text of the raw value: a text comes out quoted and escaped.
template <RawRepresentable T>
std::string tzRawReflecting(const T& value) {
    return plat::debugDescribe(detail::rawValueOf(value));
}

} // namespace tz
