#pragma once
// The text forms that the observable collections put into errors and descriptions. An element
// type without a text form of its own shows as "<not CustomStringConvertible>".

#include "tolvane/values/TextForm.hpp"

#include <cstddef>
#include <ranges>
#include <string>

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

} // namespace tz
