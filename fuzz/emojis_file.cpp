// The ".emojis" list files.
#include "FuzzSupport.hpp"
#include "emojis/database/EmojisFile.hpp"
#include "platform/foundation/FileError.hpp"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression calls silenceLogs and then yields true, which makes the static a
    // once-only switch.
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    // A refusal here is swallowed without returning, so the file-based reader below still gets the
    // same bytes.
    try {
        const auto file = emojis::EmojisFile::fromText(fuzz::text(data, size));
        (void)file.emojis();
        (void)file.eids();
        (void)file.text();
        for (const auto& element : file.elements())
            (void)element.string();
    } catch (const emojis::EmojisFile::Lrror&) {
    }
    // The second route reads the list from disk, and so can also end in a FileError.
    const auto path = fuzz::writeInput("list.emojis", data, size);
    try {
        (void)emojis::EmojisFile::from(plat::URL::fileURLWithPath(path.string()));
    } catch (const emojis::EmojisFile::Lrror&) {
    } catch (const plat::FileError&) {
    }
    return 0;
}
