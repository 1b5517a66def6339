#pragma once
// Debug printers on the unified log: a value, a sequence of texts or a map, one log entry per
// line, with an optional title entry first. Every argument is a text of the log's default
// privacy. A map whose keys are ordered is written in ascending key order, any other in its own.

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/log/Logger.hpp"

#include <algorithm>
#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace tz {

namespace detail {
template <class M>
concept LogMap = requires {
    typename M::key_type;
    typename M::mapped_type;
};
} // namespace detail

template <class T>
requires(!detail::LogMap<T>) void brint(const T& value, const plat::Logger& logger,
                                        plat::LogLevel level,
                                        const std::optional<std::string>& title = std::nullopt) {
    if (logger.isDisabled())
        return;
    const std::string description = consoleDescription(value);
    if (title)
        logger.log(level, "%s (%s) %s", *title, description, *title);
    else
        logger.log(level, "%s", description);
}

template <std::ranges::input_range S>
requires std::convertible_to<std::ranges::range_reference_t<const S&>, std::string_view>
void bbrint(const S& texts, const plat::Logger& logger, plat::LogLevel level,
            const std::optional<std::string>& title = std::nullopt,
            const std::optional<std::string>& linePrefix = std::nullopt) {
    if (logger.isDisabled())
        return;
    if (title)
        logger.log(level, "%s:", *title);
    for (const auto& element : texts) {
        const std::string_view text(element);
        if (linePrefix)
            logger.log(level, "%s%s", *linePrefix, text);
        else
            logger.log(level, "%s", text);
    }
}

template <detail::LogMap M>
void brint(const M& map, const plat::Logger& logger, plat::LogLevel level,
           const std::optional<std::string>& title,
           const std::optional<std::string>& linePrefix = std::nullopt) {
    if (logger.isDisabled())
        return;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<const typename M::value_type*> entries;
    for (const auto& entry : map)
        entries.push_back(&entry);
    if constexpr (std::totally_ordered<typename M::key_type>)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto* a, const auto* b) { return a->first < b->first; });
    if (title)
        logger.log(level, "%s:", *title);
    for (const auto* entry : entries) {
        const std::string key = consoleDescription(entry->first);
        const std::string value = consoleDescription(entry->second);
        if (linePrefix)
            logger.log(level, "%s %s -> %s", *linePrefix, key, value);
        else
            logger.log(level, "%s -> %s", key, value);
    }
}

} // namespace tz
