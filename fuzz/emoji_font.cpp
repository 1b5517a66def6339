// An emoji font file, read through the font layer into its head, name, maxp, post and sbix
// tables.
#include "FuzzSupport.hpp"
#include "emojis/sources/AppleEmojiFontParsers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const auto path = fuzz::writeInput(FUZZ_FONT_FILE_NAME, data, size);
    const auto descriptor =
        emojis::ctFontDescriptor::from(plat::URL::fileURLWithPath(path.string()));
    if (descriptor)
        (void)emojis::AppleEmojiFontParsers::process(*descriptor);
    return 0;
}
