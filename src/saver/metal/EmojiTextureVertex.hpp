#pragma once
// The vertex record of the sprite and cube shaders, 32 bytes: a position, the corner of the
// image the vertex belongs to (0 top left, 1 bottom left, 2 bottom right, 3 top right), two
// bytes of padding, and a colour.

#include <cstddef>
#include <cstdint>

#include "saver/metal/MetalColor.hpp"

namespace floxwyn {

struct EmojiTextureVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    std::uint16_t corner = 0;
    std::uint16_t padding = 0;
    MetalColor color;

    friend bool operator==(const EmojiTextureVertex&, const EmojiTextureVertex&) = default;
};

static_assert(sizeof(EmojiTextureVertex) == 32 && alignof(EmojiTextureVertex) == 4);
static_assert(offsetof(EmojiTextureVertex, corner) == 12);
static_assert(offsetof(EmojiTextureVertex, color) == 16);

} // namespace floxwyn
