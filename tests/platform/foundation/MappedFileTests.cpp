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
