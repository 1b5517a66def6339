// The texture disk cache's files: the version file as it is read (UTF-8 text compared whole)
// and the list files. Slice files are raw pixels checked by size and digest.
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
    // The form is canonical: a list that was read is written back as the same text.
    if (emojis::TextureCacheFiles::listFileText(parsed.list->eids, parsed.list->missing,
                                                parsed.list->digests) != fuzz::text(data, size))
        std::abort();
    return 0;
}
