#pragma once

#include <cstddef>
#include <string>

namespace floxwyn::testing {

// How often `part` stands in `text`, overlapping runs counted.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace floxwyn::testing
