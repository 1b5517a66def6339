#pragma once
// The test saver's call log, read by the host tests.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace floxwyn::host::testing {

inline std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) {
            return i;
        }
    }
    return lines.size();
}

inline std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t n = 0;
    for (const auto& l : lines) {
        n += l == line ? 1 : 0;
    }
    return n;
}

} // namespace floxwyn::host::testing
