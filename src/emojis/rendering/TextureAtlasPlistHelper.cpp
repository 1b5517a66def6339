/*
 * Converts atlas descriptions to property-list bytes and back. Writing builds the tree from the
 * subimages outwards and serialises it at the end; reading walks from the root inwards through
 * small typed lookups. Reading is all or nothing: one unusable subimage makes its image fail, and
 * that makes the whole parse fail. The two directions share their key names only as literals, so a
 * key changed on one side must be changed on the other.
 */
#include "emojis/rendering/TextureAtlasPlistHelper.hpp"

#include "platform/foundation/PropertyList.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/system/Fatal.hpp"

namespace emojis {

namespace {

using Value = plat::PropertyListValue;
using Dictionary = Value::Dictionary;

// The pointer leads into the dictionary and is valid only as long as the parsed tree. Null stands
// for an absent key, so callers need no second lookup.
const Value* entry(const Dictionary& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

// An absent key and a value of another type both come out as null, which lets the callers treat
// them as one failure.
const std::string* stringEntry(const Dictionary& dictionary, std::string_view key) {
    const Value* value = entry(dictionary, key);
    return value ? value->string() : nullptr;
}

// The optional keeps a stored false apart from a missing entry. The callers must test whether it
// holds a value, not the flag itself, or each false would refuse its subimage.
std::optional<bool> booleanEntry(const Dictionary& dictionary, std::string_view key) {
    const Value* value = entry(dictionary, key);
    return value ? value->booleanValue() : std::nullopt;
}

std::optional<TextureAtlasSubimageDesc> subimage(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d)
        return std::nullopt;
    const std::string* name = stringEntry(*d, "name");
    const auto opaque = booleanEntry(*d, "isFullyOpaque");
    const auto rotated = booleanEntry(*d, "textureRotated");
    const std::string* offset = stringEntry(*d, "spriteOffset");
    const std::string* sourceSize = stringEntry(*d, "spriteSourceSize");
    const std::string* rect = stringEntry(*d, "textureRect");
    // All six entries are required, and they are tested together before any is dereferenced below.
    if (!name || !opaque || !rotated || !offset || !sourceSize || !rect)
        return std::nullopt;
    // The initialisers follow the order in which the struct declares its fields, so reordering
    // those fields would silently mix up values of like type, such as the two flags. The empty
    // braces stand for the aliases.
    return TextureAtlasSubimageDesc{*name,
                                    {},
                                    tz::PointFromString(*offset),
                                    tz::SizeFromString(*sourceSize),
                                    tz::RectFromString(*rect),
                                    *opaque,
                                    *rotated};
}

std::optional<TextureAtlasImageDesc> image(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d)
        return std::nullopt;
    const std::string* path = stringEntry(*d, "path");
    const std::string* size = stringEntry(*d, "size");
    const Value* subimages = entry(*d, "subimages");
    // An empty array of subimages passes and gives an image without any, whereas a missing array
    // refuses the image.
    if (!path || !size || !subimages || !subimages->array())
        return std::nullopt;
    TextureAtlasImageDesc result{*path, tz::SizeFromString(*size), {}};
    for (const Value& element : *subimages->array()) {
        auto sub = subimage(element);
        if (!sub)
            return std::nullopt;
        result.subimages.push_back(std::move(*sub));
    }
    return result;
}

} // namespace

std::string TextureAtlasSubimageDesc::description() const {
    return "TextureAtlasSubimageDesc(name=" + name +
           ", textureRect=" + tz::StringFromRect(textureRect) + ")";
}

std::string TextureAtlasImageDesc::description() const {
    return "TextureAtlasImageDesc(path=" + path + ", size=" + tz::StringFromSize(size) +
           ", subimages.count=" + std::to_string(subimages.size()) + ")";
}

// The order of images and subimages is kept, since both go into arrays. Aliases held by a
// description are not written, so one that has them does not compare equal after a round trip.
plat::Data TextureAtlasPlistHelper::plistData(const std::vector<TextureAtlasImageDesc>& images) {
    Value::Array imageArray;
    for (const auto& image : images) {
        Value::Array subimageArray;
        for (const auto& sub : image.subimages)
            subimageArray.emplace_back(Dictionary{
                {"name", sub.name},
                {"isFullyOpaque", sub.isFullyOpaque},
                {"textureRotated", sub.textureRotated},
                {"spriteOffset", tz::StringFromPoint(sub.spriteOffset)},
                {"spriteSourceSize", tz::StringFromSize(sub.spriteSourceSize)},
                {"textureRect", tz::StringFromRect(sub.textureRect)},
                {"aliases", Value::Array{}},
            });
        imageArray.emplace_back(Dictionary{
            {"path", image.path},
            {"size", tz::StringFromSize(image.size)},
            {"subimages", std::move(subimageArray)},
        });
    }
    const Value root(Dictionary{
        {"version", 1},
        {"format", "APPL"},
        {"images", std::move(imageArray)},
    });
    // The tree is made here from plain strings, numbers, flags and containers, so a failure counts
    // as a programming error and not as a result for the caller. The catch ends the program, which
    // is why no return follows it.
    try {
        return plat::PropertyListSerialization::data(root, plat::PropertyListFormat::binary);
    } catch (const std::exception& error) {
        tz::fatal(std::string("Unexpectedly raised an error in Emojis/TextureAtlasPlistHelper: ") +
                  error.what());
    }
}

std::optional<std::vector<TextureAtlasImageDesc>>
TextureAtlasPlistHelper::parsePlist(const plat::Data& data) {
    Value root;
    try {
        root = plat::PropertyListSerialization::propertyList(data);
    } catch (const plat::PropertyListSerialization::Error&) {
        // Bytes that cannot be read are an ordinary outcome here, unlike a failure when writing.
        // Only the reader's own error type is turned into an empty result; other exceptions pass
        // on to the caller.
        return std::nullopt;
    }
    const Dictionary* top = root.dictionary();
    if (!top)
        return std::nullopt;
    const Value* images = entry(*top, "images");
    if (!images || !images->array())
        return std::nullopt;
    // An empty array of images gives an empty vector, which differs from the empty optional of a
    // failed parse.
    std::vector<TextureAtlasImageDesc> result;
    for (const Value& element : *images->array()) {
        auto desc = image(element);
        if (!desc)
            return std::nullopt;
        result.push_back(std::move(*desc));
    }
    return result;
}

} // namespace emojis
