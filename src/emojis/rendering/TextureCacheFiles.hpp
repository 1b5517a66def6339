#pragma once
// The file names and the list-file text of the texture disk cache.
//
// The folder holds "cache_version.txt", and per cache key "s" + key + "_textures.txt" (the
// list file) and "s" + key + "_texture" + i + ".bin" (the slice file of texture i, i in
// decimal without leading zeros). Each is first written under its temporary name, the name +
// ".tmp-" + the writer's process id, and renamed when complete. These names are the cache's
// own: emptying removes them and nothing else.
//
// The list file is UTF-8 text of two lines joined by one line feed, no line end after the
// second: the identifiers in slice order, then the missing ones; identifiers separated by one
// space, each written as the characters of its scalar values (a value that is no Unicode scalar
// as U+1F41E); an empty list is an empty line.

#include "emojis/database/EmojiIdentifier.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace emojis {

class TextureCacheFiles final {
public:
    TextureCacheFiles() = delete;

    static constexpr std::string_view versionFileName = "cache_version.txt";
    // Far above what the cache writes (a version of some fifty bytes, a list of some ten
    // kilobytes per thousand emoji): a larger file is no file of ours.
    static constexpr std::uint64_t maximumVersionFileSize = 4096;
    static constexpr std::uint64_t maximumListFileSize = std::uint64_t{4} << 20;
    static std::string listFileName(std::string_view cacheKey);
    static std::string sliceFileName(std::string_view cacheKey, std::int64_t index);
    static std::string temporaryName(std::string_view name, pid_t pid);

    // Whether the name is one of the cache's own, temporaries included.
    static bool isOwnName(std::string_view name);
    // The writer's process id of an own temporary name; nothing for any other name.
    static std::optional<pid_t> temporaryOwner(std::string_view name);
    // Keys become part of file names: one holding "/" or NUL could name a file elsewhere.
    static bool isUsableCacheKey(std::string_view cacheKey);

    // One line of identifiers.
    static std::string listLine(const std::vector<EmojiIdentifier>& eids);
    static std::string listFileText(const std::vector<EmojiIdentifier>& eids,
                                    const std::vector<EmojiIdentifier>& missing);

    struct ListFile {
        std::vector<EmojiIdentifier> eids;
        std::vector<EmojiIdentifier> missing;
    };
    struct Parsed {
        std::optional<ListFile> list;
        std::string fault; // why there is no list
    };
    // Checks the form as well: UTF-8, at most two lines, no empty identifier, no identifier
    // twice in a line, every missing identifier among the listed ones.
    static Parsed parseListFile(std::string_view text);
};

} // namespace emojis
