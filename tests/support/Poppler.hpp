#pragma once
// The poppler tools on a PDF file: document information, text and pages as PNG.

#include <array>
#include <cstdio>
#include <string>

namespace test_support {

// Standard output of the command; empty when it cannot be run.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// The value of one "Key:   value" line of pdfinfo, or empty.
inline std::string pdfInfoValue(const std::string& info, const std::string& key) {
    const std::string prefix = key + ":";
    std::size_t at = 0;
    while (at < info.size()) {
        const std::size_t end = info.find('\n', at);
        const std::string line = info.substr(at, end == std::string::npos ? end : end - at);
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t value = line.find_first_not_of(' ', prefix.size());
            return value == std::string::npos ? "" : line.substr(value);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return "";
}

} // namespace test_support
