#pragma once
// Scratch folders and grid pictures for the rendering tests.

#include "platform/foundation/URL.hpp"
#include "tolvane/values/Matrix.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace rendering_test {

// A fresh folder named after the running test, inside the build tree, removed with the object.
// A death test's child runs the test again in a process of its own and never gets to the
// destructor; it uses the same folder, which the parent removes.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        path_ = std::filesystem::path(FLOXWYN_TEST_SCRATCH_DIR) / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    plat::URL url() const { return plat::URL::fileURLWithPath(path_.string(), true); }
    plat::URL url(std::string_view name) const {
        return plat::URL::fileURLWithPath(file(name), false);
    }
    // Writes the text, making folders on the way.
    void write(std::string_view name, std::string_view text) const {
        const auto target = path_ / name;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// "X" true, "_" false, " " empty; every row as wide as the first.
inline tz::Matrix<bool> gridFromRows(const std::vector<std::string>& rows) {
    const auto width = rows.empty() ? 0 : static_cast<std::int64_t>(rows.front().size());
    tz::Matrix<bool> grid(width, static_cast<std::int64_t>(rows.size()), std::nullopt);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != ' ')
                grid.set({std::int64_t(x), std::int64_t(y)}, rows[y][x] == 'X');
    return grid;
}

inline std::vector<std::string> rowsOf(const tz::Matrix<bool>& grid) {
    std::vector<std::string> rows;
    for (std::int64_t y = 0; y < grid.size().height; ++y) {
        std::string row;
        for (std::int64_t x = 0; x < grid.size().width; ++x) {
            const auto& cell = grid.get({x, y});
            row += cell ? (*cell ? 'X' : '_') : ' ';
        }
        rows.push_back(row);
    }
    return rows;
}

// Cells of an integer grid, row by row, "." for an empty cell.
inline std::vector<std::string> rowsOf(const tz::Matrix<int>& grid) {
    std::vector<std::string> rows;
    for (std::int64_t y = 0; y < grid.size().height; ++y) {
        std::string row;
        for (std::int64_t x = 0; x < grid.size().width; ++x) {
            const auto& cell = grid.get({x, y});
            row += cell ? std::to_string(*cell) : ".";
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace rendering_test
