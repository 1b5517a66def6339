/*
 * Builds triangle lists in which shared vertices are repeated rather than indexed. Each face is
 * two triangles that meet along the diagonal from corner 0 to corner 2, so these two corners occur
 * twice and must agree in position and colour.
 */
#include "saver/metal/EmojiVerticesFactory.hpp"

#include <array>

#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

namespace {

constexpr std::array<std::uint16_t, 6> faceCorners{0, 1, 2, 2, 3, 0};

} // namespace

std::vector<EmojiTextureVertex> EmojiVerticesFactory::createPlaneVertices(float w, float h) {
    // Drawn once per corner before the list is built, so the two copies of a and of c match and
    // the colours show no seam along the diagonal.
    const MetalColor a = MetalColor::random();
    const MetalColor b = MetalColor::random();
    const MetalColor c = MetalColor::random();
    const MetalColor d = MetalColor::random();
    const float x0 = -w * 0.5f;
    const float x1 = -w * 0.5f + w;
    const float y0 = -h * 0.5f;
    const float y1 = -h * 0.5f + h;
    return {
        {x0, y1, 0, 0, 0, a}, {x0, y0, 0, 1, 0, b}, {x1, y0, 0, 2, 0, c},
        {x1, y0, 0, 2, 0, c}, {x1, y1, 0, 3, 0, d}, {x0, y1, 0, 0, 0, a},
    };
}

std::vector<EmojiTextureVertex>
EmojiVerticesFactory::createCubeVertices(const std::vector<MetalColor>& colors) {
    plat::precondition(colors.size() == 3, "createCubeVertices needs exactly three colours");
    struct Face {
        std::size_t color;
        std::array<std::array<float, 3>, 6> positions;
    };
    constexpr float h = 0.5f;
    const std::array<Face, 6> faces{{
        {0, {{{-h, h, h}, {-h, -h, h}, {h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}}},
        {1, {{{-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}}},
        {1, {{{h, h, h}, {h, -h, h}, {h, -h, -h}, {h, -h, -h}, {h, h, -h}, {h, h, h}}}},
        {0, {{{h, h, -h}, {h, -h, -h}, {-h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}}},
        {2, {{{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}}}},
        {2, {{{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}}},
    }};
    std::vector<EmojiTextureVertex> vertices;
    vertices.reserve(36);
    for (const Face& face : faces) {
        // Position i of a face must be the place of image corner faceCorners[i], seen from
        // outside: in the front face, position 4 is (0.5, 0.5, 0.5) and gets corner 3, top right.
        for (std::size_t i = 0; i < 6; ++i) {
            const auto& p = face.positions[i];
            vertices.push_back({p[0], p[1], p[2], faceCorners[i], 0, colors[face.color]});
        }
    }
    return vertices;
}

} // namespace floxwyn
