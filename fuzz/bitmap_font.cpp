// The bitmap-font files.
#include "FuzzSupport.hpp"
#include "emojis/rendering/BitmapFont.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const plat::Data bytes(data, size);
    if (auto font = emojis::BitmapFont::from(bytes, true)) {
        (void)font->maxWidth();
        (void)font->minWidth();
        (void)font->hasLettersAtoZinLowercase();
        (void)font->description();
        (void)(*font)[U'A'];
        (void)font->jsonRepresentation();
    }
    // A font file's header alone, as the font manager reads it at start-up. Its letters are
    // loaded later by setupFontData, which stops the program on a damaged file by design (the
    // fonts are the bundle's own); the manager checks them with from() first.
    const auto path = fuzz::writeInput("font.json", data, size);
    if (auto font = emojis::BitmapFont::fromContentsOf(plat::URL::fileURLWithPath(path.string())))
        (void)font->description();
    return 0;
}
