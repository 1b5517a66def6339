#pragma once
// Plain console lines: crint joins the items' descriptions with single blanks; with a text and
// an error it prints "📮 <text>: <the error's properDescription>"; Conso::warning prints
// "☢️ Warning: <text>".

#include "tolvane/console/ConsolePrint.hpp"

#include <concepts>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tz {

namespace detail {
std::string joinedItems(const std::vector<std::string>& items);
void printErrorLine(std::string_view text, const std::exception& error);
} // namespace detail

template <class... Items>
requires(!(std::derived_from<std::remove_cvref_t<Items>, std::exception> ||
           ...)) void crint(const Items&... items) {
    printLine(detail::joinedItems({consoleDescription(items)...}));
}

inline void crint(std::string_view text, const std::exception& error) {
    detail::printErrorLine(text, error);
}

struct Conso {
    Conso() = delete;

    template <class... Items>
    requires(!(std::derived_from<std::remove_cvref_t<Items>, std::exception> ||
               ...)) static void crint(const Items&... items) {
        tz::crint(items...);
    }
    // The items of one list.
    template <class T>
    static void crintList(const std::vector<T>& items) {
        std::vector<std::string> texts;
        texts.reserve(items.size());
        for (const auto& item : items)
            texts.push_back(consoleDescription(item));
        printLine(detail::joinedItems(texts));
    }
    static void crint(std::string_view text, const std::exception& error) {
        detail::printErrorLine(text, error);
    }
    static void warning(std::string_view text);
};

} // namespace tz
