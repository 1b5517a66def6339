#pragma once
// Helpers shared by the fuzz targets: readers that take a path get the input written to one
// file per process, in a scratch folder below the system's temporary folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The process's scratch folder, made on first use and emptied at exit.
const std::filesystem::path& scratchFolder();
// Writes the bytes to scratchFolder() / name and returns that path.
std::filesystem::path writeInput(std::string_view name, const std::uint8_t* data, std::size_t size);
// Sends the platform log to nowhere: the readers log every damaged input they meet.
void silenceLogs();
// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
