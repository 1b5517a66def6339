#pragma once
// The bitmap-emoji fonts that tools/make_sbix_font.py writes into the build tree, and a
// fontconfig configuration that installs a chosen few of them for one test.

#include "platform/foundation/ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef FLOXWYN_TEST_FONTS_DIR
#error "FLOXWYN_TEST_FONTS_DIR must name the folder of the generated test fonts"
#endif

namespace floxwyn::testing {

// The generator's fonts: "fixture.ttf" (family "Apple Color Emoji", strikes 20, 40, 64),
// "collection.ttc" (faces "Floxwyn Zero" and the fixture), "every-emoji.ttf" and the damaged
// variants.
inline std::filesystem::path testFont(const std::string& name) {
    return std::filesystem::path(FLOXWYN_TEST_FONTS_DIR) / name;
}

// The generator's colour of a glyph's bitmap in a strike.
struct GlyphColour {
    std::uint8_t red, green, blue;
    friend bool operator==(const GlyphColour&, const GlyphColour&) = default;
};
inline GlyphColour glyphColour(int ppem, std::int64_t glyphNumber) {
    return {static_cast<std::uint8_t>((ppem * 2) & 0xFF),
            static_cast<std::uint8_t>(glyphNumber & 0xFF), 0x55};
}

// While alive, fontconfig sees only the given generated fonts (FONTCONFIG_FILE).
class InstalledTestFonts {
public:
    explicit InstalledTestFonts(const std::vector<std::string>& fonts)
        : environment_("FONTCONFIG_FILE", (scratch_.path() / "fonts.conf").string()) {
        std::filesystem::create_directories(scratch_.path() / "fonts");
        for (const auto& font : fonts)
            std::filesystem::copy_file(testFont(font), scratch_.path() / "fonts" / font);
        scratch_.write("fonts.conf",
                       "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                       "<fontconfig>\n  <dir>" +
                           (scratch_.path() / "fonts").string() + "</dir>\n  <cachedir>" +
                           (scratch_.path() / "cache").string() + "</cachedir>\n</fontconfig>\n");
    }
    std::filesystem::path folder() const { return scratch_.path() / "fonts"; }

private:
    plat::testing::ScratchFolder scratch_;
    plat::testing::ScopedEnvironment environment_;
};

} // namespace floxwyn::testing
