#include "tolvane/console/BigDescription.hpp"

namespace tz {

std::vector<std::string> BigDescription::lines() const {
    std::vector<std::string> result;
    result.reserve(values.size() + (title ? 1 : 0));
    if (title)
        result.push_back(*title);
    for (const auto& [name, value] : values)
        result.push_back(name + ": " + value);
    return result;
}

} // namespace tz
