#pragma once
// The one texture manager of the process: it builds every brand's texture bundle on the first
// request for it, from the brand's image source or from the disk cache, and keeps it for the
// life of the process; it also carries the GPU objects every canvas shares. Main thread only:
// a build blocks its caller until the textures are uploaded.
//
// The disk cache (a folder below the user's caches folder):
// - Its version text names the assets version, the number of configured identifiers, the
//   emoji font's version, a digest of the configured list and the form of the files; another
//   text, or none, empties the folder's own files (TextureCacheFiles) at the manager's
//   creation. Other files and subfolders stay, and so do the temporaries of writers that still
//   run. The version file is written only when it differs, so a read-only cache is read.
// - A build from a source writes the slice files and then the list file (with the XXH3 digest
//   of every slice file), each under a temporary name renamed when complete, so a list file
//   stands only for complete slices. Temporaries of processes that have ended are removed at
//   the manager's creation.
// - A read checks the list file and the slice files' sizes, uploads the mapped slice files as
//   they are, piece by piece, taking their digests as it goes and giving each piece's pages back
//   once uploaded. Anything amiss (or a read error) is a damaged entry: logged, the brand's
//   files removed and the brand built from its source in the same request. A want of memory or
//   descriptors (ENOMEM, EMFILE, ENFILE, EAGAIN) is no damage: logged, the files left as they
//   are and the brand built without writing them. No bundle is ever filled in part.
// - A device that cannot make the textures, or an allocation that fails while reading or
//   drawing (an image short of memory for its decoding or its drawing), ends the program with
//   one line and status 1; the cache stays as it was, and no image that was not drawn is ever a
//   slice.
// - The flag "CrashedOnCacheAccess" of the standard user defaults is set around every read;
//   a build that finds it set (a run that died while reading) empties the cache first, also
//   with the cache off.
// - Before a build writes a brand's files, the folder's file system must take them and still
//   leave Mesa's shader cache its room there (whose index a full disk answers with SIGBUS);
//   otherwise the brand is built without writing, and the cache is off for the process.
// - A program that ends for want of memory during a build (plat::resourceStop) removes the
//   build's temporaries as it ends.
// - A file that cannot be written ends the cache for that brand (built all the same); a folder
//   that cannot be made or listed, an own file that cannot be removed, a version that cannot be
//   written, or a refused subfolder name turn the cache off for the process.

#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/rendering/MtlEmojiBrandTextureBundle.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLLibrary.hpp"
#include "platform/gpu/MTLRenderPipelineState.hpp"
#include "platform/gpu/ShaderCacheRoom.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace emojis {

class MetalManager final {
public:
    static constexpr std::string_view crashFlagKey = "CrashedOnCacheAccess";
    // The form of the cache's files, part of the version text: another one empties the cache.
    static constexpr int cacheFormat = 2;

    struct EmojisConfiguration {
        std::int64_t assetsVersions = 0;
        std::string appleFontVersion;
        // The identifiers of every bundle built by brand; a repeat keeps its first place.
        std::vector<EmojiIdentifier> eids;
    };

    struct Config {
        // The given library, else the device's default one, else an empty library.
        Config(std::shared_ptr<plat::MTLDevice> device,
               std::shared_ptr<plat::MTLLibrary> metalLibrary);
        std::shared_ptr<plat::MTLDevice> device;
        std::shared_ptr<plat::MTLLibrary> library;
        // Depth less-than, depth writes on.
        std::shared_ptr<plat::MTLDepthStencilState> depthStencilState;
    };

    using Bundle = std::shared_ptr<const MtlEmojiBrandTextureBundle>;

    MetalManager(std::shared_ptr<plat::MTLDevice> device,
                 std::shared_ptr<plat::MTLLibrary> metalLibrary,
                 EmojisConfiguration emojisConfiguration,
                 std::unordered_map<Brand, AnyAssetSource> brand2source, bool useDiskCache,
                 const std::string& cachesSubDir);
    MetalManager(const MetalManager&) = delete;
    MetalManager& operator=(const MetalManager&) = delete;

    const Config& config() const { return config_; }
    const std::unordered_map<Brand, AnyAssetSource>& brand2source() const { return brand2source_; }
    const std::unordered_map<Brand, Bundle>& textureBundleCache() const {
        return textureBundleCache_;
    }
    // False also after the cache was turned off for the process.
    bool flag_useDiskCache() const { return flag_useDiskCache_; }
    const EmojisConfiguration& emojisConfiguration() const { return emojisConfiguration_; }
    const plat::URL& cacheDirUrl() const { return cacheDirUrl_; }
    // The version text the cache must hold.
    const std::string& neededVersionString() const { return neededVersionString_; }

    // The bundle stored under the brand, else one built from the source by the list rule
    // (true: the configured identifiers; false: the source's own, sorted) and stored.
    Bundle textureBundle(const AnyAssetSource& source, const Brand& brand,
                         bool regularTruthEmojisBundle);
    // The brand's bundle from its source in brand2source, by the configured identifiers. For a
    // brand without a source: an error log and the bundle of the map's first brand by name,
    // kept under the asked brand too.
    Bundle textureBundle(const Brand& brand);

    plat::URL _cacheUrlProvider_txt(const std::string& cacheKey) const;
    plat::URL _cacheUrlProvider_bin(const std::string& cacheKey, std::int64_t index) const;
    void _ensureCacheVersion(const std::string& neededVersionString);
    // False (and the cache off) when the folder cannot be listed or an own file not removed.
    bool _removeCachedTextureDataFiles();
    Bundle _textureBundle(const AnyAssetSource& source, const Brand& brand,
                          bool regularTruthEmojisBundle);
    // Where the room of the cache folder's file system is looked up (plat::gpu::folderRoom);
    // tests give rooms of their own.
    using RoomLookup = std::function<std::optional<plat::gpu::FolderRoom>(const std::string&)>;
    void _setRoomLookup(RoomLookup lookup) { roomLookup_ = std::move(lookup); }

private:
    void crashCheck();
    void turnCacheOff(const std::string& why);
    void removeStaleTemporaries();
    // The bundle from the cache files, or nothing: when they are damaged (logged, the brand's
    // files removed), or when the system cannot read them now (logged, the files kept;
    // unreadable is set).
    Bundle readFromCache(const Brand& brand, const std::vector<EmojiIdentifier>& expected,
                         bool regularTruthEmojisBundle, bool& unreadable);
    // Gives nothing after logging why.
    using Refusal = std::function<Bundle(const std::string& reason)>;
    Bundle readCacheFiles(const Brand& brand, const std::vector<EmojiIdentifier>& expected,
                          bool regularTruthEmojisBundle, const Refusal& damaged,
                          const Refusal& notNow);
    // Renames the temporaries of a complete build into place; false (logged) when that fails.
    bool commitCacheFiles(const std::string& key, const std::vector<std::uint64_t>& digests,
                          const std::vector<EmojiIdentifier>& eids,
                          const std::vector<EmojiIdentifier>& missing);
    // Whether the folder's file system takes the brand's files and leaves Mesa's shader cache
    // its room; otherwise the cache is off, with one line.
    bool hasRoomFor(const std::string& key, const std::vector<EmojiIdentifier>& eids);
    void removeBrandFiles(const std::string& key, bool temporariesOnly);
    void removeQuietly(const plat::URL& url);
    plat::URL temporaryUrl(const plat::URL& url) const;

    Config config_;
    std::unordered_map<Brand, AnyAssetSource> brand2source_;
    std::unordered_map<Brand, Bundle> textureBundleCache_;
    bool flag_useDiskCache_;
    EmojisConfiguration emojisConfiguration_;
    plat::URL cacheDirUrl_ = plat::URL::fileURLWithPath("/", true);
    bool cacheDirUsable_ = true;
    std::string neededVersionString_;
    RoomLookup roomLookup_ = plat::gpu::folderRoom;
};

} // namespace emojis
