#include "platform/gpu/ShaderCacheRoom.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat::gpu {

namespace {

namespace fs = std::filesystem;

const Logger& gpuLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Mesa's index (22.3, the default multi-file cache): an 8-byte size counter and 65,536 keys of
// 20 bytes, made by ftruncate as a hole and written through the mapping, where a new key may
// land on any of its pages. The compiled shaders beside it are written with write(), whose
// ENOSPC Mesa survives, but they use up the same room before the index asks for its pages. So
// the cache needs the whole index in pages, 1.25 MiB, and room for the shaders: every saver in
// turn wrote 25 of them, 78 KB, under llvmpipe; 1 MiB leaves a hardware driver's larger ones
// room too.
constexpr std::uint64_t indexBytes = 8 + 65'536 * 20;
constexpr std::uint64_t shaderBytes = std::uint64_t{1} << 20;

// Mesa reads the older name only when the newer one is unset.
const char* mesaVariable(const char* name, const char* olderName) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : std::getenv(olderName);
}

// Mesa's cache folder; nothing where Mesa has no home folder to put it in. Mesa takes the
// account's home from its passwd entry, not from $HOME.
std::optional<fs::path> mesaCacheFolder() {
    fs::path base;
    if (const char* folder = mesaVariable("MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR")) {
        base = folder;
    } else if (const char* cacheHome = std::getenv("XDG_CACHE_HOME")) {
        base = cacheHome;
    } else {
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* result = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
            result == nullptr || result->pw_dir == nullptr) {
            return std::nullopt;
        }
        base = fs::path(result->pw_dir) / ".cache";
    }
    // Mesa makes no cache in a folder without a name.
    if (base.empty()) {
        return std::nullopt;
    }
    return base / "mesa_shader_cache";
}

// The file system of the folder, or of its nearest existing parent on a first start.
struct FileSystem {
    struct statvfs status;
    dev_t device;
};

std::optional<FileSystem> fileSystemOf(const fs::path& folder) {
    std::error_code error;
    fs::path at = fs::absolute(folder, error);
    if (error) {
        return std::nullopt;
    }
    for (;;) {
        FileSystem found{};
        struct stat item {};
        if (::statvfs(at.c_str(), &found.status) == 0 && ::stat(at.c_str(), &item) == 0) {
            found.device = item.st_dev;
            return found;
        }
        if (errno != ENOENT || at == at.parent_path()) {
            return std::nullopt;
        }
        at = at.parent_path();
    }
}

// What Mesa's cache needs free on its file system; nothing for one without a block size.
std::optional<std::uint64_t> neededRoom(const struct statvfs& status) {
    if (status.f_frsize == 0) {
        return std::nullopt;
    }
    const std::uint64_t page = std::max<std::uint64_t>(
        status.f_frsize, static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
    return (indexBytes + page - 1) / page * page + shaderBytes;
}

// As Mesa reads the variable: only these words turn its cache off.
bool turnsCacheOff(const char* value) {
    const std::string word = asciiLowercased(value);
    return word == "1" || word == "true" || word == "y" || word == "yes";
}

} // namespace

void turnShaderCacheOffWithoutRoom() {
    if (mesaVariable("MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE") != nullptr) {
        return;
    }
    const auto folder = mesaCacheFolder();
    if (!folder) {
        return;
    }
    const auto fileSystem = fileSystemOf(*folder);
    if (!fileSystem) {
        return;
    }
    const auto needed = neededRoom(fileSystem->status);
    if (!needed) {
        return;
    }
    const std::uint64_t block = fileSystem->status.f_frsize;
    // As an unprivileged writer counts them, whoever runs: root's reserve is no room to count on.
    const std::uint64_t freeBlocks = fileSystem->status.f_bavail;
    if (freeBlocks >= (*needed + block - 1) / block) {
        return;
    }
    if (::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) != 0) {
        return;
    }
    gpuLog().error("Mesa's shader cache is off for this run: the file system of %s has %llu KiB "
                   "free, less than the %llu KiB the cache needs (MESA_SHADER_CACHE_DIR can put "
                   "it elsewhere).",
                   folder->string(), static_cast<unsigned long long>(freeBlocks * block / 1024),
                   static_cast<unsigned long long>(*needed / 1024));
}

std::optional<FolderRoom> folderRoom(const std::string& folder) {
    const auto fileSystem = fileSystemOf(folder);
    if (!fileSystem) {
        return std::nullopt;
    }
    FolderRoom room;
    room.blockBytes = fileSystem->status.f_frsize;
    room.freeBytes = static_cast<std::uint64_t>(fileSystem->status.f_bavail) * room.blockBytes;
    const char* disable = mesaVariable("MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE");
    if (disable != nullptr && turnsCacheOff(disable)) {
        return room;
    }
    const auto mesaFolder = mesaCacheFolder();
    if (!mesaFolder) {
        return room;
    }
    const auto mesaFileSystem = fileSystemOf(*mesaFolder);
    if (!mesaFileSystem || mesaFileSystem->device != fileSystem->device) {
        return room;
    }
    room.shaderCacheBytes = neededRoom(mesaFileSystem->status).value_or(0);
    return room;
}

} // namespace plat::gpu
