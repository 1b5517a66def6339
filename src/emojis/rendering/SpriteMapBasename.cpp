/*
 * Builds the text forms of a basename; the writer appends a plane number and extension to value()
 * for its file names.
 */
#include "emojis/rendering/SpriteMapBasename.hpp"

namespace emojis {

std::string SpriteMapBasename::value() const {
    return "Mo" + brand_.name() + "_" + std::to_string(tileHeidth_);
}

std::string SpriteMapBasename::description() const {
    return "SpriteMapBasename(brand: " + brand_.description() +
           ", tileHeidth: " + std::to_string(tileHeidth_) + ")";
}

} // namespace emojis
