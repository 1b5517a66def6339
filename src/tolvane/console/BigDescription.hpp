#pragma once
// A titled list of name and value pairs, rendered as console lines: the title when there is one,
// then "name: value" for each pair, in order.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tz {

struct BigDescription {
    std::optional<std::string> title;
    std::vector<std::pair<std::string, std::string>> values;

    BigDescription(std::optional<std::string> title = std::nullopt,
                   std::vector<std::pair<std::string, std::string>> values = {})
        : title(std::move(title))
        , values(std::move(values)) {}

    // Appends the pair only when there is a value.
    void append(std::string name, std::optional<std::string> value);
    void append(std::string name, std::string value);
    void append(std::string name, const char* value) {
        append(std::move(name), std::string(value));
    }

    std::vector<std::string> lines() const;
    // The lines joined with line feeds, none at the end.
    std::string desc() const;
};

} // namespace tz
