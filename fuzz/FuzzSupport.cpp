/*
 * Gives a fuzz process one folder of its own for input files. The folder lives in a function-local
 * static, so a later input written under the same name replaces the earlier one. A failed folder
 * creation or write aborts, so a reader is not run on missing or partial input.
 */
#include "FuzzSupport.hpp"

#include "platform/log/Logger.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and afterwards holds the real path.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "floxwyn-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

const std::filesystem::path& scratchFolder() {
    static const Scratch scratch;
    return scratch.folder;
}

std::filesystem::path writeInput(std::string_view name, const std::uint8_t* data,
                                 std::size_t size) {
    const std::filesystem::path path = scratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also catches bytes that could not be written
    // at the end.
    out.close();
    if (!out)
        std::abort();
    return path;
}

void silenceLogs() {
    plat::setLogMinimumLevel(plat::LogLevel::fault);
}

} // namespace fuzz
