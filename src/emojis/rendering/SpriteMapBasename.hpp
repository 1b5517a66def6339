#pragma once
// The naming scheme of a sprite-map set: planes B.0.png, B.1.png ... with B = "Mo" + brand
// name + "_" + tile height (MoApple_160).

#include "emojis/database/Brand.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace emojis {

class SpriteMapBasename {
public:
    SpriteMapBasename(Brand brand, std::int64_t tileHeidth)
        : brand_(std::move(brand))
        , tileHeidth_(tileHeidth) {}

    const Brand& brand() const { return brand_; }
    std::int64_t tileHeidth() const { return tileHeidth_; }
    std::string value() const;
    // "SpriteMapBasename(brand: Brand(Apple), tileHeidth: 160)".
    std::string description() const;

    // The end of plane 0's file name.
    static constexpr std::string_view SuffixFirstPlane = ".0.png";
    // Plane 0 of a set: group 1 is the brand name, group 2 the tile height.
    static constexpr std::string_view RegEx = R"(Mo(.*)_([0-9]*)\.0\.png)";

    friend bool operator==(const SpriteMapBasename&, const SpriteMapBasename&) = default;

private:
    Brand brand_;
    std::int64_t tileHeidth_;
};

} // namespace emojis
