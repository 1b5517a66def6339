#pragma once
// The file names and the list-file text of the texture disk cache.
//
// The folder holds "cache_version.txt", and per cache key "s" + key + "_textures.txt" (the
// list file) and "s" + key + "_texture" + i + ".bin" (the slice file of texture i, i in
// decimal without leading zeros). Each is first written under its temporary name, the name +
// ".tmp-" + the writer's process id, and renamed when complete. These names are the cache's
// own: emptying removes them and nothing else.
//
// The list file is ASCII text of three lines joined by line feeds, no line end after the last:
// the identifiers in slice order, the missing ones, and the digests of the slice files in file
// order. Within a line the entries are separated by one space; an empty list is an empty line.
// An identifier is written as its values in lower-case hexadecimal without leading zeros,
// joined by "-" (any value: a space, a line feed or a value that is no scalar keeps its place),
// the identifier without values as "-". A digest is the XXH3 64-bit hash of the whole slice
// file, 16 lower-case hexadecimal digits.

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
                                    const std::vector<EmojiIdentifier>& missing,
                                    const std::vector<std::uint64_t>& digests);

    struct ListFile {
        std::vector<EmojiIdentifier> eids;
        std::vector<EmojiIdentifier> missing;
        std::vector<std::uint64_t> digests;
    };
    struct Parsed {
        std::optional<ListFile> list;
        std::string fault; // why there is no list
    };
    // Checks the form as well: three lines, every entry as written, no identifier twice in a
    // line, every missing identifier among the listed ones. How many digests the slice files
    // need is for the reader to check.
    static Parsed parseListFile(std::string_view text);
};

} // namespace emojis
