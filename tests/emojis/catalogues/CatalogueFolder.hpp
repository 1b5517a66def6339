/*
 * Gives a test a fresh directory to fill through write() and to hand to a manager by url(), along
 * with helpers that pick one category's error messages out of a log capture.
 */
#pragma once
// A temporary folder of catalogue files for one test, removed afterwards.

#include "platform/foundation/URL.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace catalogue_tests {

class CatalogueFolder {
public:
    CatalogueFolder() {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer, and path_ is taken
        // only afterwards.
        std::string pattern = ::testing::TempDir() + "catalogue-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~CatalogueFolder() {
        // The overload with an error code reports a failed removal there, keeping the destructor
        // from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory while the other object still uses it.
    CatalogueFolder(const CatalogueFolder&) = delete;
    CatalogueFolder& operator=(const CatalogueFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    plat::URL url() const { return plat::URL::fileURLWithPath(path_.string(), true); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        // Parents are created first, so a name such as "sub/deep.json" works.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before a manager reads them.
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

// The lines one category logged, at error level.
inline std::vector<std::string> errorLines(const plat::LogCapture& capture,
                                           const std::string& category) {
    std::vector<std::string> lines;
    for (const plat::LogEntry& entry : capture.entries())
        if (entry.category == category && entry.level == plat::LogLevel::error)
            lines.push_back(entry.message);
    return lines;
}

inline bool anyLineStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.starts_with(start))
            return true;
    return false;
}

} // namespace catalogue_tests
