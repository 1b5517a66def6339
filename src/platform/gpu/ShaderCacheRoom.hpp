#pragma once
// Mesa's on-disk shader cache on a full disk. Mesa keeps the index of its cache in a sparse file
// that it writes through a shared mapping, so a page of it that the file system cannot allocate
// ends the process by SIGBUS instead of failing a write. Before EGL is opened, a cache folder
// whose file system lacks the room turns Mesa's disk cache off for the run, with one line; large
// files written later on the same file system must leave that room too (folderRoom).

#include <cstdint>
#include <optional>
#include <string>

namespace plat::gpu {

// Sets MESA_SHADER_CACHE_DISABLE=true, with one error line, when the file system of Mesa's
// cache folder has too little room for the cache. The folder is Mesa's own choice:
// $MESA_SHADER_CACHE_DIR (or the older MESA_GLSL_CACHE_DIR), else $XDG_CACHE_HOME, else the
// account's ~/.cache, each with "mesa_shader_cache" below it. A MESA_SHADER_CACHE_DISABLE or
// MESA_GLSL_CACHE_DISABLE already set, whatever its value, is the user's and decides; a folder
// that cannot be examined is left to Mesa. GpuWorker::start calls it before the GPU thread
// starts.
void turnShaderCacheOffWithoutRoom();

// The room of a folder's file system, for a writer that must not take the pages Mesa's index
// still needs there.
struct FolderRoom {
    // As an unprivileged writer counts them (f_bavail), whoever runs.
    std::uint64_t freeBytes = 0;
    std::uint64_t blockBytes = 0;
    // The room the check above asks for Mesa's cache; 0 when Mesa's cache is off for the run
    // (MESA_SHADER_CACHE_DISABLE true, the user's or that check's) or lies on another file
    // system.
    std::uint64_t shaderCacheBytes = 0;
};

// The room of the folder's file system (of its nearest existing parent before it is made);
// nothing when it cannot be examined.
std::optional<FolderRoom> folderRoom(const std::string& folder);

} // namespace plat::gpu
