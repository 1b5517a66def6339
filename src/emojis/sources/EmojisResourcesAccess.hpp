#pragma once
// Where the emoji library's JSON catalogues are: the folder "jsons" of its resource bundle,
// with "bags", "dramas", "fonts", "artworks" and the master list "bases.json".

#include "platform/foundation/URL.hpp"

namespace emojis {

struct EmojisResourcesAccess {
    // Found once, on first use; a resource bundle without the folder stops the program with
    // "The emoji resource bundle has no \"jsons\" folder".
    static const plat::URL& jsonsDir();
};

} // namespace emojis
