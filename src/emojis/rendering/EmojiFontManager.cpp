/*
 * Reads a folder of font files into a vector once, at construction, and answers later requests by
 * a linear search of that vector. The first read parses headers only. The setup methods then load
 * letters into the stored element and return a copy of it, so a copy handed out earlier does not
 * gain letters. Errors take two ways: a damaged file is logged and passed over, while a shortage
 * of memory or descriptors is thrown on to the caller.
 */
#include "emojis/rendering/EmojiFontManager.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include <iostream>
#include <system_error>

namespace emojis {

namespace {

// Compared with each stored code exactly as written here, without lower-casing either side.
constexpr const char* defaultFontCode = "basefontbold";

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("EmojiFontManager");
    return instance;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// Memory or descriptors running short say nothing of a font file: the error goes on as such a
// want, which ends the program with one line, instead of the file being skipped. Called in a
// handler of the error.
void rethrowWantOfResources(const std::exception& error) {
    // The bare throw passes on the error now being handled with its own type intact; outside a
    // handler it would end the program.
    if (plat::isResourceExhaustion(error))
        throw;
    // A file error with such a code is rethrown as a std::system_error carrying the same code and
    // text. For other errors the function simply returns, and the caller goes on to skip the file.
    if (const auto* file = dynamic_cast<const plat::FileError*>(&error);
        file != nullptr && plat::isResourceErrorCode(file->code()))
        throw std::system_error(file->code(), std::generic_category(), file->what());
}

BitmapFont defaultFontOf(const std::vector<BitmapFont>& fonts, const plat::URL& fontsBaseDir,
                         const std::vector<std::string>& skipped) {
    for (const BitmapFont& font : fonts)
        if (font.code() == defaultFontCode)
            return font;
    // The skipped names are part of the message, so a damaged default font can be told from an
    // absent one.
    plat::fatalError(std::string("No font with code \"") + defaultFontCode + "\" in " +
                     fontsBaseDir.path() + " (files skipped: " + joined(skipped) + ")");
}

} // namespace

EmojiFontManager::Catalogue EmojiFontManager::readCatalogue(const plat::URL& fontsBaseDir) {
    const auto& fm = *tz::Fm();
    // This enumerator serves only as a test. The loop below treats a null iterator as an empty
    // folder, so without this check an unlistable folder would look like one without fonts.
    if (!fm.enumerator(fontsBaseDir.path()))
        plat::fatalError("Cannot list the fonts folder " + fontsBaseDir.path());
    Catalogue catalogue;
    auto files = tz::urlIteratorForFiles(fm, fontsBaseDir, std::nullopt, false, {"json"});
    while (auto url = files ? files->next() : std::nullopt) {
        plat::Data data;
        try {
            data = plat::readData(*url, BitmapFont::maximumFileSize);
        } catch (const std::exception& error) {
            rethrowWantOfResources(error);
            logger().error("☢️ Font file %{public}s cannot be read (%{public}s); skipped",
                           url->path(), error.what());
            catalogue.skipped.push_back(url->lastPathComponent());
            continue;
        }
        // False asks for the header alone; codeSetup() parses the same file again with true to get
        // the letters.
        auto font = BitmapFont::from(data, false);
        if (!font) {
            logger().error("☢️ Font file %{public}s is not a font; skipped", url->path());
            catalogue.skipped.push_back(url->lastPathComponent());
            continue;
        }
        // Kept because codeSetup() needs the location to read the letters later.
        font->dataUrl = *url;
        catalogue.fonts.push_back(std::move(*font));
    }
    return catalogue;
}

// Delegating lets one read of the folder supply both members and the list of skipped files.
EmojiFontManager::EmojiFontManager(const plat::URL& fontsBaseDir)
    : EmojiFontManager(fontsBaseDir, readCatalogue(fontsBaseDir)) {}

// The fonts must be moved into "all" before defaultFontOf() searches it; the order of declaration
// in the class ensures this. Moving the fonts leaves the skipped names untouched.
EmojiFontManager::EmojiFontManager(const plat::URL& fontsBaseDir, Catalogue catalogue)
    : all(std::move(catalogue.fonts))
    , defaultFont(defaultFontOf(all, fontsBaseDir, catalogue.skipped)) {}

std::optional<std::size_t> EmojiFontManager::indexOf(std::string_view code) const {
    // Only the requested code is lower-cased: "BaseFontBold" finds "basefontbold", but a stored
    // code containing capitals would not be found.
    const std::string wanted = plat::unicode::lowercased(code);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].code() == wanted)
            return i;
    return std::nullopt;
}

void EmojiFontManager::stopWithoutFont(std::string_view code) {
    plat::fatalError("Cannot find font with code \"" + std::string(code) + "\"");
}

std::optional<BitmapFont> EmojiFontManager::codeSetup(std::string_view code) {
    const auto index = indexOf(code);
    if (!index)
        return std::nullopt;
    BitmapFont& font = all[*index];
    // Only a font that still lacks letters and has a file to read them from takes the tolerant
    // path below.
    if (font.fontLoaded() || !font.dataUrl) {
        font.setupFontData();
        return font;
    }
    // The load of setupFontData() without its stop: a damaged font choice must not end the
    // saver while the default font can stand in.
    std::optional<BitmapFont> parsed;
    try {
        parsed = BitmapFont::from(plat::readData(*font.dataUrl, BitmapFont::maximumFileSize), true);
    } catch (const std::exception& error) {
        rethrowWantOfResources(error);
        logger().error("☢️ Letters of font %{public}s do not load: %{public}s; no font",
                       font.code(), error.what());
        return std::nullopt;
    }
    if (!parsed) {
        logger().error("☢️ Letters of font %{public}s in %{public}s do not load; no font",
                       font.code(), font.dataUrl->path());
        return std::nullopt;
    }
    // Only the letters are taken over, so the stored header and file location stay as they were.
    // The assignment goes through the reference into the catalogue and must come before the copy
    // is returned.
    font.letters2Bitmaps = std::move(parsed->letters2Bitmaps);
    return font;
}

BitmapFont EmojiFontManager::codeForcedSetup(std::string_view code) {
    const auto index = indexOf(code);
    if (!index)
        stopWithoutFont(code);
    // Loading comes before the copy below, so the returned font carries its letters.
    all[*index].setupFontData();
    return all[*index];
}

std::optional<BitmapFont> EmojiFontManager::code(std::string_view code) const {
    const auto index = indexOf(code);
    if (!index)
        return std::nullopt;
    return all[*index];
}

BitmapFont EmojiFontManager::codeForced(std::string_view code) const {
    const auto index = indexOf(code);
    if (!index)
        stopWithoutFont(code);
    return all[*index];
}

// The argument only supplies the code and gains no letters itself; the caller has to look the font
// up again to get them.
void EmojiFontManager::loadFontData(const BitmapFont& of) {
    for (BitmapFont& font : all)
        if (font.code() == of.code()) {
            font.setupFontData();
            return;
        }
    std::cout << "Warning: loadFontData(of:" << of.code() << ") not found." << std::endl;
}

// One font whose letters are corrupted stops the program here, even if nobody asked for that font.
void EmojiFontManager::loadFontDataAll() {
    for (BitmapFont& font : all)
        font.setupFontData();
}

} // namespace emojis
