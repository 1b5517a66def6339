#pragma once
// Texture atlases as property lists: sheets (images) holding named subimages at rectangles.
//
// Written in the binary form, read in any form the property-list reader detects: a top-level
// dictionary with "version" 1, "format" "APPL" (both ignored when reading) and "images", an
// array of {"path", "size", "subimages"}, each subimage {"name", "isFullyOpaque",
// "textureRotated", "spriteOffset", "spriteSourceSize", "textureRect", "aliases"}. Sizes,
// points and rectangles are stored in their brace text forms ({w, h}, {x, y}, {{x, y}, {w, h}})
// with the digits that read back the same doubles. "aliases" is always written empty and not
// read. Other keys are ignored.

#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace emojis {

struct TextureAtlasSubimageDesc {
    std::string name;
    std::vector<std::string> aliases;
    plat::CGPoint spriteOffset;
    plat::CGSize spriteSourceSize;
    plat::CGRect textureRect;
    bool isFullyOpaque = false;
    bool textureRotated = false;

    // "TextureAtlasSubimageDesc(name=1f600, textureRect={{0, 0}, {160, 160}})".
    std::string description() const;
    friend bool operator==(const TextureAtlasSubimageDesc&,
                           const TextureAtlasSubimageDesc&) = default;
};

struct TextureAtlasImageDesc {
    std::string path;
    plat::CGSize size;
    std::vector<TextureAtlasSubimageDesc> subimages;

    // "TextureAtlasImageDesc(path=MoApple_160.0.png, size={4000, 4000}, subimages.count=625)".
    std::string description() const;
    friend bool operator==(const TextureAtlasImageDesc&, const TextureAtlasImageDesc&) = default;
};

class TextureAtlasPlistHelper {
public:
    TextureAtlasPlistHelper() = delete;

    // The binary property list of the images; a failure to serialise stops the program.
    static plat::Data plistData(const std::vector<TextureAtlasImageDesc>& images);
    // Nothing for bytes that are no property list, a top level that is not a dictionary, and
    // a missing or mistyped required key anywhere.
    static std::optional<std::vector<TextureAtlasImageDesc>> parsePlist(const plat::Data& data);
};

} // namespace emojis
