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

    BigDescription(std::optional<std::string> title,
                   std::vector<std::pair<std::string, std::string>> values)
        : title(std::move(title))
        , values(std::move(values)) {}

    std::vector<std::string> lines() const;
};

} // namespace tz
