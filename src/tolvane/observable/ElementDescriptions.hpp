#pragma once
// The text forms that the observable collections put into errors and descriptions. An element
// type without a text form of its own shows as "<not CustomStringConvertible>".

#include "tolvane/values/TextForm.hpp"

#include <cstddef>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace tz {

template <class T>
concept CustomStringConvertible = detail::HasDescription<T> || detail::PlatformDescribable<T>;

inline constexpr const char* notCustomStringConvertible = "<not CustomStringConvertible>";

template <class T>
std::string elementText(const T& element) {
    if constexpr (CustomStringConvertible<T>)
        return textForm(element);
    else
        return notCustomStringConvertible;
}

// "<none>", "<not CustomStringConvertible>", or the text forms of the first `limit` elements
// joined by ", " (followed by ", ..." when there are more).
template <std::ranges::input_range R>
std::string listedElements(const R& elements, std::size_t count, std::size_t limit) {
    using T = std::ranges::range_value_t<R>;
    if (count == 0)
        return "<none>";
    if constexpr (!CustomStringConvertible<T>) {
        return notCustomStringConvertible;
    } else {
        std::string out;
        std::size_t listed = 0;
        for (const auto& e : elements) {
            if (listed == limit)
                break;
            if (listed > 0)
                out += ", ";
            out += textForm(e);
            ++listed;
        }
        if (count > limit)
            out += ", ...";
        return out;
    }
}

// The platform's text form of a list: "[a, b]", texts quoted and escaped (["a", "b"]).
template <std::ranges::input_range R>
std::string listText(const R& elements) {
    using T = std::ranges::range_value_t<R>;
    std::string out = "[";
    bool first = true;
    for (const auto& e : elements) {
        if (!first)
            out += ", ";
        first = false;
        if constexpr (std::is_convertible_v<const T&, std::string_view>)
            out += plat::debugDescribe(std::string_view(e));
        else
            out += elementText(e);
    }
    return out + "]";
}

} // namespace tz
