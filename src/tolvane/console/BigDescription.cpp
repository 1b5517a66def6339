/*
 * Turns an optional title and an ordered list of pairs into lines and joins them into one text.
 * New pairs go to the end and names are not checked for duplicates, so a repeated name gives a
 * second line.
 */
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

void BigDescription::append(std::string name, std::optional<std::string> value) {
    if (value)
        values.emplace_back(std::move(name), std::move(*value));
}

void BigDescription::append(std::string name, std::string value) {
    values.emplace_back(std::move(name), std::move(value));
}

std::string BigDescription::desc() const {
    // With neither title nor pairs there are no lines, and the text is empty.
    const auto all = lines();
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += all[i];
    }
    return text;
}

} // namespace tz
