#pragma once
// Test support: the time stamps of the CSV logs, "yyyy-MM-dd HH:mm:ss.SSS" in ASCII digits.

#include <optional>
#include <string_view>

namespace floxwyn_test {

// The text after a leading stamp; nothing when the text does not start with one.
inline std::optional<std::string_view> afterStamp(std::string_view text) {
    constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() < shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i])
            return std::nullopt;
    }
    return text.substr(shape.size());
}

} // namespace floxwyn_test
