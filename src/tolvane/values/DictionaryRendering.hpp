#pragma once
// Console aids: brint prints a value with a prefix or a wrapping mark, texts under a title, or a
// dictionary as "key -> value" lines; tzRender renders a dictionary into lines under a title line
// that states the entry count ("Ages (count=2):"); tzPrind prints such a rendering. Every print
// writes its text and one line feed to standard output.

#include "tolvane/values/DictionaryExtensions.hpp"
#include "tolvane/values/SequenceExtensions.hpp"
#include "tolvane/values/SequenceRendering.hpp"
#include "tolvane/values/TextForm.hpp"

#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace tz {

namespace detail {
template <class K>
concept OrderedKey = requires(const K& a, const K& b) {
    { AscendingOrder{}(a, b) } -> std::convertible_to<bool>;
};

// The keys in key order when they are ordered, else in the map's own order.
template <Dictionary D>
std::vector<typename D::key_type> listingKeys(const D& dictionary) {
    if constexpr (OrderedKey<typename D::key_type>) {
        return sortedKeys(dictionary);
    } else {
        std::vector<typename D::key_type> keys;
        for (const auto& entry : dictionary)
            keys.push_back(entry.first);
        return keys;
    }
}
} // namespace detail

// prefix(description), or the description alone.
template <class T>
requires(
    !std::ranges::input_range<T> ||
    std::is_convertible_v<const T&, std::string_view>) void brint(const T& value,
                                                                  const std::optional<std::string>&
                                                                      prefix = std::nullopt) {
    printLine(prefix ? *prefix + "(" + textForm(value) + ")" : textForm(value));
}

// w(description)w, or the description alone.
template <class T>
void brintW(const T& value, const std::optional<std::string>& w) {
    printLine(w ? *w + "(" + textForm(value) + ")" + *w : textForm(value));
}

// title:, then each text on its own line after the line prefix.
template <StringSequence S>
requires(!std::is_convertible_v<const S&, std::string_view>) void brint(
    const S& texts, const std::optional<std::string>& title,
    const std::optional<std::string>& linePrefix = std::nullopt) {
    if (title)
        printLine(*title + ":");
    for (const auto& text : texts)
        printLine(linePrefix.value_or("") + std::string(std::string_view(text)));
}

// title:, then "key -> value" per entry after the line prefix; by key when keys are ordered.
template <Dictionary D>
void brint(const D& dictionary, const std::optional<std::string>& title,
           const std::optional<std::string>& linePrefix = std::nullopt) {
    if (title)
        printLine(*title + ":");
    for (const auto& key : detail::listingKeys(dictionary))
        printLine(linePrefix.value_or("") + textForm(key) + " -> " +
                  textForm(dictionary.find(key)->second));
}

// The title line, then "n: key: value" in ascending key order.
template <Dictionary D>
std::vector<std::string> tzRender(const D& dictionary, const std::optional<std::string>& title) {
    std::vector<std::string> lines;
    if (title)
        lines.push_back(renderTitleLine(*title, dictionary.size()));
    std::int64_t n = 0;
    for (const auto& key : sortedKeys(dictionary))
        lines.push_back(std::to_string(n++) + ": " + textForm(key) + ": " +
                        textForm(dictionary.find(key)->second));
    return lines;
}

// The title line, then formatClosure(n, key, value) per entry in the map's own order.
template <Dictionary D, class Format>
std::vector<std::string> tzRender(const D& dictionary, const std::optional<std::string>& title,
                                  Format&& formatClosure) {
    std::vector<std::string> lines;
    if (title)
        lines.push_back(renderTitleLine(*title, dictionary.size()));
    std::int64_t n = 0;
    for (const auto& [key, value] : dictionary)
        lines.push_back(formatClosure(n++, key, value));
    return lines;
}

// The title line, then "[n: ]key: value[terminator]" per entry in the map's own order.
template <Dictionary D>
std::vector<std::string> tzRender(const D& dictionary, const std::optional<std::string>& title,
                                  bool showLineNumbers,
                                  const std::optional<std::string>& terminator) {
    return tzRender(dictionary, title, [&](std::int64_t n, const auto& key, const auto& value) {
        std::string line = showLineNumbers ? std::to_string(n) + ": " : std::string();
        line += textForm(key) + ": " + textForm(value);
        if (terminator)
            line += *terminator;
        return line;
    });
}

// Prints the lines of tzRender(title) as one text.
template <Dictionary D>
void tzPrind(const D& dictionary, const std::optional<std::string>& title) {
    printLines(tzRender(dictionary, title));
}

} // namespace tz
