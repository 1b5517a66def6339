#pragma once
// What a drill compares to tell that a folder's files were left as they were.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <tuple>

namespace floxwyn::testing {

// The folder's files by name, with their inode, size and modification time.
inline std::map<std::string, std::tuple<ino_t, off_t, std::int64_t>>
filesAsStored(const std::filesystem::path& folder) {
    std::map<std::string, std::tuple<ino_t, off_t, std::int64_t>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        struct stat status {};
        if (::stat(entry.path().c_str(), &status) == 0)
            files[entry.path().filename().string()] = {
                status.st_ino, status.st_size,
                std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
    }
    return files;
}

} // namespace floxwyn::testing
