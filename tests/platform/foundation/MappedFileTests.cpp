#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.hpp"
#include "platform/foundation/MappedFile.hpp"

namespace {

namespace fs = std::filesystem;
using plat::testing::ScratchFolder;

plat::URL urlOf(const fs::path& path) {
    return plat::URL::fileURLWithPath(path.string(), false);
}

TEST(MappedFileTest, TheBytesOfTheFileOutliveItsName) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "slices.bin";
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 253);
    std::ofstream(file, std::ios::binary) << bytes;
    const auto mapped = plat::MappedFile::map(urlOf(file));
    fs::remove(file);
    ASSERT_EQ(mapped->size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->bytes().data()), mapped->size()),
              bytes);

    std::ofstream(scratch.path() / "empty");
    EXPECT_TRUE(plat::MappedFile::map(urlOf(scratch.path() / "empty"))->bytes().empty());
}

// Resident file pages of this process (RssFile of /proc/self/status), in KiB.
long residentFileKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssFile:"))
            return std::stol(line.substr(8));
    return -1;
}

// Released bytes stop being this process's memory and read back as the file; pages that the
// range only touches stay.
TEST(MappedFileTest, ReleasedPagesLeaveTheProcessAndReadBackAsTheFile) {
    ScratchFolder scratch;
    const auto file = scratch.path() / "slices.bin";
    constexpr std::size_t size = (std::size_t{32} << 20) + 1000;
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31) % 251);
    std::ofstream(file, std::ios::binary) << bytes;
    const auto mapped = plat::MappedFile::map(urlOf(file));
    const auto sum = [&](std::size_t from, std::size_t to) {
        unsigned long total = 0;
        for (std::size_t i = from; i < to; i += 512)
            total += mapped->bytes()[i];
        return total;
    };
    const long before = residentFileKilobytes();
    ASSERT_GE(before, 0);
    const auto whole = sum(0, size);
    const long read = residentFileKilobytes();
    EXPECT_GT(read - before, 30 * 1024);
    // Half a page in, to the end: every whole page of it goes, the last (partial) one too.
    mapped->release(2048, size - 2048);
    EXPECT_LT(residentFileKilobytes() - before, 1024) << read - before;
    EXPECT_EQ(sum(0, size), whole);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->bytes().data()), size), bytes);
    // Ranges past the end, empty or within one page change nothing.
    mapped->release(size, 10);
    mapped->release(100, 0);
    mapped->release(5, 100);
    EXPECT_EQ(mapped->bytes()[5], static_cast<std::uint8_t>(bytes[5]));
}

TEST(MappedFileTest, OnlyRegularFilesAreMapped) {
    ScratchFolder scratch;
    // A pipe nobody writes to would block a plain open.
    const auto pipe = scratch.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(scratch.path() / "folder");
    const std::pair<fs::path, int> cases[] = {
        {scratch.path() / "missing", ENOENT},
        {pipe, ENODEV},
        {scratch.path() / "folder", ENODEV},
    };
    for (const auto& [path, code] : cases) {
        try {
            plat::MappedFile::map(urlOf(path));
            ADD_FAILURE() << path << ": mapped";
        } catch (const plat::FileError& error) {
            EXPECT_EQ(error.code(), code) << path;
            EXPECT_EQ(error.path(), path.string());
        }
    }
}

} // namespace
