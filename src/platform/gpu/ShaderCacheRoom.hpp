#pragma once
// Mesa's on-disk shader cache on a full disk. Mesa keeps the index of its cache in a sparse file
// that it writes through a shared mapping, so a page of it that the file system cannot allocate
// ends the process by SIGBUS instead of failing a write. Before EGL is opened, a cache folder
// whose file system lacks the room turns Mesa's disk cache off for the run, with one line.

namespace plat::gpu {

// Sets MESA_SHADER_CACHE_DISABLE=true, with one error line, when the file system of Mesa's
// cache folder has too little room for the cache. The folder is Mesa's own choice:
// $MESA_SHADER_CACHE_DIR (or the older MESA_GLSL_CACHE_DIR), else $XDG_CACHE_HOME, else the
// account's ~/.cache, each with "mesa_shader_cache" below it. A MESA_SHADER_CACHE_DISABLE or
// MESA_GLSL_CACHE_DISABLE already set, whatever its value, is the user's and decides; a folder
// that cannot be examined is left to Mesa. GpuWorker::start calls it before the GPU thread
// starts.
void turnShaderCacheOffWithoutRoom();

} // namespace plat::gpu
