// The room of a folder's file system beside Mesa's shader cache: what Mesa's cache still needs
// there, by Mesa's own variables and the file system it lies on.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/ShaderCacheRoom.hpp"

namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

// The whole index in 4 KiB pages and 1 MiB for the programs, as the start-up check asks.
constexpr std::uint64_t shaderCacheRoom = 2308 * 1024;

std::optional<dev_t> deviceOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_dev;
}

class ShaderCacheRoom : public ::testing::Test {
protected:
    void SetUp() override {
        if (::sysconf(_SC_PAGESIZE) != 4096) {
            GTEST_SKIP() << "the figures are those of 4 KiB pages";
        }
    }

    // A cache folder of the writer's that is not made yet.
    fs::path folder() const { return scratch.path() / "cache" / "floxwyn" / "com.floxwyn.Test"; }

    ScratchFolder scratch;
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment disable{"MESA_SHADER_CACHE_DISABLE", std::nullopt};
    ScopedEnvironment olderDisable{"MESA_GLSL_CACHE_DISABLE", std::nullopt};
    ScopedEnvironment mesaFolder{"MESA_SHADER_CACHE_DIR", std::nullopt};
    ScopedEnvironment olderMesaFolder{"MESA_GLSL_CACHE_DIR", std::nullopt};
};

// Mesa's cache is counted unless Mesa's own reading of the variables turns it off: the newer
// name decides when set, and only Mesa's words for true turn it off.
TEST_F(ShaderCacheRoom, MesasCacheCountsUnlessItsVariablesTurnItOff) {
    struct Row {
        std::optional<std::string> disable;
        std::optional<std::string> olderDisable;
        std::uint64_t shaderCacheBytes;
    };
    const Row rows[] = {
        {std::nullopt, std::nullopt, shaderCacheRoom},
        {"true", std::nullopt, 0},
        {"1", std::nullopt, 0},
        {"YES", std::nullopt, 0},
        {"y", std::nullopt, 0},
        {"false", std::nullopt, shaderCacheRoom},
        {"0", std::nullopt, shaderCacheRoom},
        {"", std::nullopt, shaderCacheRoom},
        {std::nullopt, "true", 0},
        {"false", "true", shaderCacheRoom},
    };
    for (const Row& row : rows) {
        const std::string what = "MESA_SHADER_CACHE_DISABLE=" + row.disable.value_or("(unset)") +
                                 " MESA_GLSL_CACHE_DISABLE=" + row.olderDisable.value_or("(unset)");
        const ScopedEnvironment newer{"MESA_SHADER_CACHE_DISABLE", row.disable};
        const ScopedEnvironment older{"MESA_GLSL_CACHE_DISABLE", row.olderDisable};
        const auto room = plat::gpu::folderRoom(folder().string());
        ASSERT_TRUE(room.has_value()) << what;
        EXPECT_EQ(room->shaderCacheBytes, row.shaderCacheBytes) << what;
    }
    EXPECT_FALSE(fs::exists(folder())) << "nothing is made";
}

// The folder's own file system, through its nearest existing parent, as an unprivileged writer
// counts its room.
TEST_F(ShaderCacheRoom, TheRoomIsThatOfTheNearestExistingParent) {
    const auto room = plat::gpu::folderRoom(folder().string());
    ASSERT_TRUE(room.has_value());
    struct statvfs status {};
    ASSERT_EQ(::statvfs(scratch.path().c_str(), &status), 0);
    EXPECT_EQ(room->blockBytes, status.f_frsize);
    EXPECT_GT(room->freeBytes, 0u);
    EXPECT_EQ(room->freeBytes % room->blockBytes, 0u);
    EXPECT_LE(room->freeBytes, static_cast<std::uint64_t>(status.f_bfree) * status.f_frsize);

    // Below a file no folder can be made: nothing to examine.
    std::ofstream(scratch.path() / "file") << "x";
    EXPECT_FALSE(plat::gpu::folderRoom((scratch.path() / "file" / "below").string()));
}

// Mesa's folder is its variable's, else the caches folder's: on another file system than the
// writer's it takes none of the writer's room.
TEST_F(ShaderCacheRoom, MesasCacheOnAnotherFileSystemTakesNoneOfTheRoom) {
    const fs::path elsewhere = "/dev/shm";
    if (!fs::is_directory(elsewhere) || deviceOf(elsewhere) == deviceOf(scratch.path())) {
        GTEST_SKIP() << elsewhere << " is no other file system here";
    }
    {
        const ScopedEnvironment own{"MESA_SHADER_CACHE_DIR", (elsewhere / "floxwyn-x").string()};
        EXPECT_EQ(plat::gpu::folderRoom(folder().string())->shaderCacheBytes, 0u);
    }
    {
        const ScopedEnvironment older{"MESA_GLSL_CACHE_DIR", (elsewhere / "floxwyn-x").string()};
        EXPECT_EQ(plat::gpu::folderRoom(folder().string())->shaderCacheBytes, 0u);
    }
    {
        const ScopedEnvironment caches{"XDG_CACHE_HOME", elsewhere.string()};
        EXPECT_EQ(plat::gpu::folderRoom(folder().string())->shaderCacheBytes, 0u);
    }
    // A folder of one's own on the writer's file system counts.
    const ScopedEnvironment own{"MESA_SHADER_CACHE_DIR", (scratch.path() / "shaders").string()};
    const ScopedEnvironment caches{"XDG_CACHE_HOME", elsewhere.string()};
    EXPECT_EQ(plat::gpu::folderRoom(folder().string())->shaderCacheBytes, shaderCacheRoom);
}

} // namespace
