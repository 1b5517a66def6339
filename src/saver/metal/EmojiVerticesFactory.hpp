#pragma once
// The vertex arrays of the emoji quad and the emoji cube.

#include <vector>

#include "saver/metal/EmojiTextureVertex.hpp"

namespace floxwyn {

class EmojiVerticesFactory final {
public:
    EmojiVerticesFactory() = delete;

    // The two counter-clockwise triangles (seen from +z) of a w × h rectangle centred on the
    // origin at z = 0, corners 0, 1, 2, 2, 3, 0, each corner with a colour of its own drawn by
    // MetalColor::random().
    static std::vector<EmojiTextureVertex> createPlaneVertices(float w, float h);
    // The 36 vertices of the unit cube centred on the origin, six faces of six vertices in the
    // order front, left, right, back, top, bottom; colours[0] for front and back, [1] for left
    // and right, [2] for top and bottom. Other than three colours stops the program.
    static std::vector<EmojiTextureVertex>
    createCubeVertices(const std::vector<MetalColor>& colors);
};

} // namespace floxwyn
