#pragma once
// The dynamic conversion behind the forced and checked casts: a value converts to a target type
// when it is of that type, when it is a std::any holding one, or when it is a shared pointer to
// an object whose dynamic type is (or derives from) the target's pointee.

#include "tolvane/system/Error.hpp"
#include "tolvane/values/TextForm.hpp"

#include "platform/runtime/TextForms.hpp"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace tz::detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <class Target, class Source>
std::optional<Target> dynamicCast(const Source& value) {
    if constexpr (std::is_same_v<Source, Target>) {
        return value;
    } else if constexpr (std::is_same_v<Source, std::any>) {
        if (const auto* held = std::any_cast<Target>(&value))
            return *held;
        return std::nullopt;
    } else if constexpr (IsSharedPtr<Source>::value && IsSharedPtr<Target>::value) {
        using From = typename IsSharedPtr<Source>::element;
        using To = typename IsSharedPtr<Target>::element;
        if constexpr (std::is_base_of_v<To, From>) {
            return value ? std::optional<Target>(Target(value)) : std::nullopt;
        } else if constexpr (std::is_polymorphic_v<From>) {
            if (auto cast = std::dynamic_pointer_cast<To>(value))
                return Target(std::move(cast));
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
}

// The unqualified name of a cast's target: the pointee for a shared pointer.
template <class Target>
std::string castTargetName() {
    if constexpr (IsSharedPtr<Target>::value)
        return simpleTypeName(typeid(typename IsSharedPtr<Target>::element));
    else
        return simpleTypeName(typeid(Target));
}

// The unqualified name of what a value holds at run time.
template <class Source>
std::string dynamicTypeName(const Source& value) {
    if constexpr (std::is_same_v<Source, std::any>) {
        return simpleTypeName(value.type());
    } else if constexpr (IsSharedPtr<Source>::value) {
        using From = typename IsSharedPtr<Source>::element;
        if constexpr (std::is_polymorphic_v<From>)
            if (value)
                return simpleTypeName(typeid(*value));
        return simpleTypeName(typeid(From));
    } else {
        return simpleTypeName(typeid(Source));
    }
}

// What printing a value inside an optional shows: texts quoted, objects by their own form,
// values that cannot describe themselves as their type in angle brackets.
template <class Source>
std::string debugForm(const Source& value) {
    if constexpr (std::is_convertible_v<const Source&, std::string_view>) {
        return plat::debugDescribe(std::string_view(value));
    } else if constexpr (std::is_same_v<Source, std::any>) {
        return "<" + simpleTypeName(value.type()) + ">";
    } else if constexpr (IsSharedPtr<Source>::value) {
        if (!value)
            return "nil";
        using Pointee = typename IsSharedPtr<Source>::element;
        if constexpr (HasDescription<Pointee> || PlatformDescribable<Pointee>)
            return textForm(*value);
        else
            return "<" + dynamicTypeName(value) + ">";
    } else {
        return textForm(value);
    }
}

// "Optional(<debug form>)", or "nil".
template <class Source>
std::string optionalDescription(const std::optional<Source>& value) {
    return value ? "Optional(" + debugForm(*value) + ")" : std::string("nil");
}

} // namespace tz::detail
