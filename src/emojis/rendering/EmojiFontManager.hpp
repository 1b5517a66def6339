#pragma once
// The catalogue of pixel fonts: the ".json" files lying directly in one folder (any letter case
// of the extension), in listing order, headers only; a font's letters are loaded into the
// catalogue on its first setup request and stay loaded. Lookups lower-case the code asked for
// and take the first font with that code.
//
// Construction stops the program when the folder cannot be listed or no font has the code
// "basefontbold". A file that cannot be read or whose header does not parse is left out with
// an error line, so one damaged file costs only its own font.
//
// codeSetup() gives nothing, after an error line naming the file, for a font whose letters do
// not load, so a caller can fall back to another font; codeForcedSetup() and loadFontData()
// stop with "FontData corrupted at " + the path instead.
//
// Built and used on one thread (the main thread); not safe for concurrent use.

#include "emojis/rendering/BitmapFont.hpp"
#include "platform/foundation/URL.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class EmojiFontManager {
public:
    explicit EmojiFontManager(const plat::URL& fontsBaseDir);
    virtual ~EmojiFontManager() = default;

    // Every font of the folder, in listing order.
    std::vector<BitmapFont> all;
    // The font "basefontbold" as it was at construction: header only, whatever loads later.
    BitmapFont defaultFont;

    // subscript(codeSetup:): the font with its letters loaded.
    virtual std::optional<BitmapFont> codeSetup(std::string_view code);
    // Stops with "Cannot find font with code " + the code in double quotes when there is none.
    virtual BitmapFont codeForcedSetup(std::string_view code);
    // subscript(code:): as stored; letters only when loaded before.
    virtual std::optional<BitmapFont> code(std::string_view code) const;
    virtual BitmapFont codeForced(std::string_view code) const;
    // Matches the font's code exactly; prints a warning when the catalogue has none.
    virtual void loadFontData(const BitmapFont& of);
    virtual void loadFontDataAll();

private:
    struct Catalogue {
        std::vector<BitmapFont> fonts;
        std::vector<std::string> skipped;
    };
    static Catalogue readCatalogue(const plat::URL& fontsBaseDir);
    EmojiFontManager(const plat::URL& fontsBaseDir, Catalogue catalogue);

    std::optional<std::size_t> indexOf(std::string_view code) const;
    [[noreturn]] static void stopWithoutFont(std::string_view code);
};

} // namespace emojis
