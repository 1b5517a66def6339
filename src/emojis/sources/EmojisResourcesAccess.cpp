/*
 * Resolves the catalogue folder through the module's bundle, checks on disk that it is a directory
 * and keeps the URL for later calls.
 */
#include "emojis/sources/EmojisResourcesAccess.hpp"

#include "emojis/database/EmojisResources.hpp"
#include "platform/runtime/Fatal.hpp"

#include <filesystem>

namespace emojis {

const plat::URL& EmojisResourcesAccess::jsonsDir() {
    static const plat::URL dir = [] {
        const auto bundle = emojisModuleBundle();
        const auto url = bundle->url("jsons");
        // With an error code, a failed lookup counts as "not a directory" instead of throwing.
        std::error_code error;
        if (!url || !std::filesystem::is_directory(url->path(), error))
            plat::fatalError("The emoji resource bundle has no \"jsons\" folder");
        return *url;
    }();
    return dir;
}

} // namespace emojis
