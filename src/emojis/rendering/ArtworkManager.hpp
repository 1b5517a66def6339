#pragma once
// The catalogue of artworks: small pictures stored as Bool grids ("X" true, "_" false, a space
// empty), one ".json" file each lying directly in one folder (any letter case of the
// extension); the name is the file name without its last extension. Construction only lists
// the folder; each request reads and parses the listed file again and returns a new grid.
//
// Names are looked up without regard to letter case. Of two files whose names differ only in
// case, the first listed is kept and the other left out with an error line. A folder that
// cannot be listed stops the program.
//
// Built and used on one thread (the main thread).

#include "platform/foundation/URL.hpp"
#include "tolvane/values/Matrix.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace emojis {

class ArtworkManager {
public:
    // An artwork file is under a kilobyte; one beyond this is refused as damaged.
    static constexpr std::uint64_t maximumArtworkFileSize = std::uint64_t{4} << 20;

    explicit ArtworkManager(const plat::URL& baseDir);
    virtual ~ArtworkManager() = default;

    const std::set<std::string>& availableArtworkNames() const { return availableArtworkNames_; }
    const std::map<std::string, std::string>& lowercased2Name() const { return lowercased2Name_; }
    const plat::URL& baseDir() const { return baseDir_; }

    // subscript(name:): nothing, silently, for a name not in the catalogue; nothing after a
    // line on standard output ("Can't get data from = " + path) when the file cannot be read,
    // or after an error line when it holds no stored grid.
    virtual std::optional<tz::Matrix<bool>> name(std::string_view name) const;
    // Stops with "Cannot find artwork named " + the name as given when name() gives nothing.
    virtual tz::Matrix<bool> nameForced(std::string_view name) const;

private:
    std::set<std::string> availableArtworkNames_;
    std::map<std::string, std::string> lowercased2Name_;
    plat::URL baseDir_;
    // The listed file of each lower-cased name.
    std::map<std::string, plat::URL> lowercased2File_;
};

} // namespace emojis
