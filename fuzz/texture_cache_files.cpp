// The texture disk cache's files: the version file as it is read (UTF-8 text compared whole)
// and the list files. Slice files are raw pixels checked by size only.
#include "FuzzSupport.hpp"
#include "emojis/rendering/TextureCacheFiles.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const auto version = fuzz::writeInput(emojis::TextureCacheFiles::versionFileName, data, size);
    try {
        (void)plat::readString(plat::URL::fileURLWithPath(version.string()),
                               emojis::TextureCacheFiles::maximumVersionFileSize);
    } catch (const plat::FileError&) {
    }
    const auto parsed = emojis::TextureCacheFiles::parseListFile(fuzz::text(data, size));
    if (!parsed.list) {
        if (parsed.fault.empty())
            std::abort();
        return 0;
    }
    // A list that was read is written back as a list that reads the same.
    const auto again = emojis::TextureCacheFiles::parseListFile(
        emojis::TextureCacheFiles::listFileText(parsed.list->eids, parsed.list->missing));
    if (!again.list || again.list->eids != parsed.list->eids ||
        again.list->missing != parsed.list->missing)
        std::abort();
    return 0;
}
