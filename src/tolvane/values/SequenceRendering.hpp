#pragma once
// Sequences as lines of text for logs and the console: an optional title line stating the
// count ("Colours (count=2):"), then one line per element, numbered from 0 ("0: red") or not,
// with an optional terminator, or made whole by a format closure. tzPrind writes the lines,
// joined by line feeds, to standard output with one final line feed.

#include "tolvane/values/DictionaryConcept.hpp"
#include "tolvane/values/TextForm.hpp"

#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace tz {

template <class S>
concept RenderableSequence = std::ranges::input_range<S> && !Dictionary<S>;

// "<title> (count=<n>):"
std::string renderTitleLine(const std::string& title, std::size_t count);
// The lines joined with line feeds, printed with one final line feed.
void printLines(const std::vector<std::string>& lines);

template <RenderableSequence S, class Format>
std::vector<std::string> tzRender(const S& sequence, const std::optional<std::string>& title,
                                  Format&& formatClosure) {
    std::vector<std::string> lines;
    std::vector<std::ranges::range_value_t<S>> elements(std::ranges::begin(sequence),
                                                        std::ranges::end(sequence));
    if (title)
        lines.push_back(renderTitleLine(*title, elements.size()));
    std::int64_t position = 0;
    for (const auto& e : elements)
        lines.push_back(formatClosure(position++, e));
    return lines;
}

template <RenderableSequence S>
std::vector<std::string> tzRender(const S& sequence, const std::optional<std::string>& title,
                                  bool showLineNumbers,
                                  const std::optional<std::string>& terminator) {
    return tzRender(sequence, title, [&](std::int64_t position, const auto& e) {
        std::string line = showLineNumbers ? std::to_string(position) + ": " : std::string();
        line += textForm(e);
        if (terminator)
            line += *terminator;
        return line;
    });
}

template <RenderableSequence S>
std::vector<std::string> tzRender(const S& sequence, const std::optional<std::string>& title) {
    return tzRender(sequence, title, true, std::nullopt);
}

template <RenderableSequence S>
std::vector<std::string> tzRender(const S& sequence) {
    return tzRender(sequence, std::nullopt, true, std::nullopt);
}

template <RenderableSequence S>
void tzPrind(const S& sequence) {
    printLines(tzRender(sequence));
}

template <RenderableSequence S>
void tzPrind(const S& sequence, const std::optional<std::string>& title) {
    printLines(tzRender(sequence, title));
}

template <RenderableSequence S>
void tzPrind(const S& sequence, const std::optional<std::string>& title, bool showLineNumbers) {
    printLines(tzRender(sequence, title, showLineNumbers, std::nullopt));
}

template <RenderableSequence S, class Format>
requires(!std::same_as<std::remove_cvref_t<Format>, bool>) void tzPrind(
    const S& sequence, const std::optional<std::string>& title, Format&& formatClosure) {
    printLines(tzRender(sequence, title, std::forward<Format>(formatClosure)));
}

template <RenderableSequence S>
void tzPrind_plain(const S& sequence, const std::optional<std::string>& title) {
    printLines(tzRender(sequence, title, false, std::nullopt));
}

template <RenderableSequence S>
void tzPrind(const S& sequence, const std::optional<std::string>& title, bool showLineNumbers,
             const std::optional<std::string>& terminator) {
    printLines(tzRender(sequence, title, showLineNumbers, terminator));
}

} // namespace tz
