/*
 * Indexes the JSON files of a folder by lower-cased name and loads a grid on request. The
 * constructor fills a set and two maps in step; name() finds the file through one of them, and
 * nameForced() turns a missing result into a fatal stop. Since no grid is kept, a changed file
 * shows at the next request, whereas a file added later needs a new manager.
 */
#include "emojis/rendering/ArtworkManager.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/MatrixExtensions.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include <iostream>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("ArtworkManager");
    return instance;
}

} // namespace

ArtworkManager::ArtworkManager(const plat::URL& baseDir)
    : baseDir_(baseDir) {
    const auto& fm = *tz::Fm();
    // Probed first so that an unlistable folder stops the program here; the loop below would treat
    // a null iterator as an empty folder.
    if (!fm.enumerator(baseDir.path()))
        plat::fatalError("Cannot list the artworks folder " + baseDir.path());
    auto files = tz::urlIteratorForFiles(fm, baseDir, std::nullopt, false, {"json"});
    while (auto url = files ? files->next() : std::nullopt) {
        const std::string name = url->deletingPathExtension().lastPathComponent();
        const std::string lowercased = plat::unicode::lowercased(name);
        // "Heart.json" and "heart.json" share the key "heart". The second is skipped before any
        // container is touched, so the set and both maps describe the same files.
        const auto kept = lowercased2Name_.find(lowercased);
        if (kept != lowercased2Name_.end()) {
            logger().error(
                "☢️ Artwork file %{public}s is left out: its name differs from %{public}s "
                "only in letter case",
                url->path(), lowercased2File_.at(lowercased).path());
            continue;
        }
        availableArtworkNames_.insert(name);
        lowercased2Name_.emplace(lowercased, name);
        lowercased2File_.emplace(lowercased, *url);
    }
}

std::optional<tz::Matrix<bool>> ArtworkManager::name(std::string_view name) const {
    const auto file = lowercased2File_.find(plat::unicode::lowercased(name));
    if (file == lowercased2File_.end())
        return std::nullopt;
    plat::Data data;
    try {
        // The limit is 4 << 20, or 4194304 bytes.
        data = plat::readData(file->second, maximumArtworkFileSize);
    } catch (const std::exception& error) {
        std::cout << "Can't get data from = " << file->second.path() << std::endl;
        logger().error("☢️ Artwork %{public}s cannot be read: %{public}s", file->second.path(),
                       error.what());
        return std::nullopt;
    }
    auto grid = matrixFromJsonData<bool>(data);
    if (!grid)
        logger().error("☢️ Artwork %{public}s is not a stored grid", file->second.path());
    return grid;
}

tz::Matrix<bool> ArtworkManager::nameForced(std::string_view name) const {
    // The parameter hides the method of the same name, hence this->. The call is virtual, so an
    // override of name() takes effect here too.
    auto grid = this->name(name);
    if (!grid)
        plat::fatalError("Cannot find artwork named " + std::string(name));
    return std::move(*grid);
}

} // namespace emojis
