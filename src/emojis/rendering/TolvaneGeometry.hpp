#pragma once
// Perspective geometry for the 3-D canvases.

namespace emojis {

class TolvaneGeometry final {
public:
    TolvaneGeometry() = delete;

    // The height a field of view (degrees) spans at a distance: 2 × distance × tan(fov / 2).
    static float height(float withFov, float inDistance);
};

} // namespace emojis
