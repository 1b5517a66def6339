#pragma once
// The generated bitmap-emoji fonts as the emoji font reader sees them.

#include "emojis/sources/AppleColorEmojiFontBridge.hpp"
#include "emojis/sources/AppleEmojiFontParsers.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/log/Logger.hpp"
#include "support/TestFonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace emojis::testing {

using floxwyn::testing::glyphColour;
using floxwyn::testing::GlyphColour;
using floxwyn::testing::InstalledTestFonts;
using floxwyn::testing::testFont;

inline plat::URL fontURL(const std::string& name) {
    return plat::URL::fileURLWithPath(testFont(name).string(), false);
}

// Face faceIndex of a generated font, as the platform lists it.
inline plat::CTFontDescriptor faceOf(const std::string& name, std::size_t faceIndex = 0) {
    const auto faces = plat::CTFontManagerCreateFontDescriptorsFromURL(fontURL(name));
    if (faceIndex >= faces.size()) {
        ADD_FAILURE() << name << " has no face " << faceIndex;
        return plat::CTFontDescriptor::forFace(fontURL(name), 0, "", "");
    }
    return faces[faceIndex];
}

inline std::optional<AppleColorEmojis> tablesOf(const std::string& name) {
    return AppleEmojiFontParsers::process(faceOf(name));
}

inline AppleColorEmojiFontBridge bridgeOf(const std::string& name) {
    auto bridge = AppleColorEmojiFontBridge::make(faceOf(name));
    if (!bridge) {
        ADD_FAILURE() << "no bridge over " << name;
        std::abort();
    }
    return std::move(*bridge);
}

// The glyph names of the main fixture in glyph order, as the generator writes them.
inline const std::vector<std::string>& fixtureGlyphNames() {
    static const std::vector<std::string> names = {
        ".notdef",     "space",         "u1F600",
        "uni1F600",    "u1F44B.3",      "u1F44B.1.2",
        "u1F44B.0",    "u1F3C3.4.W",    "u1F9D1_u1F91D_u1F9D1.25",
        "u1F46A.MWGB", "u1F1FA_u1F1F8", "u1F1F8_u1F1ED",
        "u1F3C2",      "u1F3C2.1",      "u1F469_u1F91D_u1F468.11",
        "hiddenglyph", "silhouette.ML", "u1F468.1.L",
        "u1F46A.MBG",  "u1F44B.L",      "u1F4ZZ",
        "uni",         "U1F600",        "1.u1F44B",
        "u1F600..1",   "u2764",         "u1F34E",
        "u1F9E1",
    };
    return names;
}

inline std::int64_t fixtureGlyph(const std::string& name) {
    const auto& names = fixtureGlyphNames();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        ADD_FAILURE() << "no glyph " << name;
    return it - names.begin();
}

// The colour of the top-left pixel of PNG bytes; none when they do not decode.
inline std::optional<GlyphColour> colourOf(const plat::Data& png) {
    const auto source = plat::CGImageSource::createWithData(png);
    const auto image = source ? source->createImageAtIndex(0) : nullptr;
    if (!image)
        return std::nullopt;
    const auto p = image->pixel(0, 0);
    return GlyphColour{p[0], p[1], p[2]};
}

// The messages a capture saw in one category at one level.
inline std::vector<std::string> linesOf(const plat::LogCapture& capture,
                                        const std::string& category, plat::LogLevel level,
                                        bool revealed = true) {
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries())
        if (entry.category == category && entry.level == level)
            lines.push_back(revealed ? entry.revealedMessage : entry.message);
    return lines;
}

inline EmojiIdentifier eid(std::initializer_list<std::uint32_t> values) {
    return EmojiIdentifier(std::vector<std::uint32_t>(values));
}

} // namespace emojis::testing
