#pragma once
// The universal placeholder: what the CPU renderer paints for an emoji the chosen type has no
// image for, a white stop sign (a bar in a ring in a rounded frame) on a transparent square of
// the type's pixel height. One image per height and retina hint, drawn once and kept for the
// life of the process.

#include "emojis/database/Emoji.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSImage.hpp"

#include <map>
#include <string>

namespace emojis {

// White.
const plat::NSColorRef& UniversalPlaceholderColor();

// Emoji.universalPlaceholderImage(for:retinaHint:): the emoji plays no part; the retina hint
// changes the cache key ("160-" or "160-@2x"), not the picture.
plat::NSImageRef universalPlaceholderImage(const Emoji& emoji, const EmojiType& forType,
                                           bool retinaHint);
// The emoji's picture in the type from the current image cacher, else the placeholder.
plat::NSImageRef imageOrUnniversalPlaceholderImage(const Emoji& emoji, const EmojiType& forType,
                                                   bool retinaHint);
// The keys cached so far, in key order.
std::map<std::string, plat::NSImageRef> universalPlaceholderImages();

} // namespace emojis
