/*
 * Makes the texture arrays of a brand's emoji, keeps each finished bundle in memory and, with the
 * disk cache on, keeps its slice files and list file for the next start. The constructor settles
 * the folder and its version; a request then goes through textureBundle to _textureBundle, which
 * tries readFromCache and otherwise has MetalHelper draw the pictures. Slices are drawn into
 * temporaries that commitCacheFiles renames, with the list written last, so a list stands only for
 * a finished set. A cache that cannot be written is turned off through flag_useDiskCache_ and
 * textures are still made. A user-defaults flag is up during each cache read; one left standing
 * empties the cache.
 */
#include "emojis/rendering/MetalManager.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/MetalHelper.hpp"
#include "emojis/rendering/TextureCacheFiles.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/MappedFile.hpp"
#include "platform/foundation/SHA512.hpp"
#include "platform/foundation/XXH3.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/RemovedAtResourceStop.hpp"
#include "tolvane/coding/TolvaneStopwatch2.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <unistd.h>
#include <unordered_set>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("MetalManager");
    return log;
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The name has to be a single component below the caches folder: "emojis" passes, while "a/b",
// ".." and an empty name are refused. The empty test comes first because front() on an empty
// string is undefined. A zero character would cut the path short where the system reads it as a C
// string.
bool isRefusedSubdirectory(const std::string& name) {
    return name.empty() || name == "." || name == ".." || name.front() == '/' ||
           name.find('/') != std::string::npos || name.find('\0') != std::string::npos;
}

// The list with every repeat after its first place dropped; each repeat is logged.
std::vector<EmojiIdentifier> withoutRepeats(const std::vector<EmojiIdentifier>& eids) {
    std::vector<EmojiIdentifier> kept;
    kept.reserve(eids.size());
    std::unordered_set<EmojiIdentifier> seen;
    for (const auto& eid : eids) {
        // insert reports false for an identifier already seen, so a, b, a becomes a, b. The order
        // of the rest is kept, which matters because an identifier's place in the list is its
        // slice position.
        if (seen.insert(eid).second)
            kept.push_back(eid);
        else
            logger().error(
                "The configured identifiers list %{public}s more than once; it keeps its "
                "first place.",
                eid.description());
    }
    return kept;
}

// The stored text is compared whole, so a change in any part empties the cache. The digest makes a
// list with one identifier exchanged for another differ although the count stays the same; its
// first 16 hex digits carry 64 bits of the hash. cacheFormat is the part to raise when the layout
// of the files changes.
std::string versionText(const MetalManager::EmojisConfiguration& configuration) {
    const std::string digest =
        plat::hexString(plat::sha512(TextureCacheFiles::listLine(configuration.eids)));
    return "Floxwyn-V" + std::to_string(configuration.assetsVersions) + "-Count" +
           std::to_string(configuration.eids.size()) + "-Apple" + configuration.appleFontVersion +
           "-Eids" + digest.substr(0, 16) + "-Format" + std::to_string(MetalManager::cacheFormat);
}

// The only reads of the two text files, so that a limit on them goes in one place each.
std::string readVersionFile(const plat::URL& url) {
    return plat::readString(url, TextureCacheFiles::maximumVersionFileSize);
}
std::string readListFile(const plat::URL& url) {
    return std::string(plat::readData(url, TextureCacheFiles::maximumListFileSize).asStringView());
}

// A temporary whose writer has ended; one of a living process (this one too) is in use.
bool isStaleTemporary(std::string_view name) {
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it has
    // ended: EPERM comes from a living process of another user, whose file must stay. If the
    // number has since gone to an unrelated process, the file is kept until that one ends too.
    const auto owner = TextureCacheFiles::temporaryOwner(name);
    return owner && *owner != ::getpid() && ::kill(*owner, 0) != 0 && errno == ESRCH;
}

// Written under the temporary name, flushed, then renamed over the target.
void writeThroughTemporary(const plat::URL& target, const plat::URL& temporary,
                           std::string_view text) {
    // Writing no bytes first creates the file, or empties one left there, so that no end of an
    // older, longer text remains behind the new one.
    plat::writeData(plat::Data(), temporary, false);
    auto handle = plat::FileHandle::forWritingTo(temporary);
    handle->write(text);
    // Flushed before the rename: otherwise a power cut could leave the target name on a file whose
    // contents never reached the disk.
    handle->synchronize();
    handle->close();
    // The rename replaces the target in one step, so a reader finds the old text or the new, not
    // half of one. It throws filesystem_error rather than FileError, which is why the callers
    // catch std::exception; they also remove the temporary, which a failure leaves behind.
    std::filesystem::rename(temporary.path(), target.path());
}

// The catch blocks that call this rely on it not coming back, as they have no textures to go on
// with. Anything that must outlive the process, such as the crash flag, has to be put right before
// the call.
[[noreturn]] void texturesNotMade(const Brand& brand, const std::exception& error) {
    plat::resourceStop("the device cannot make the textures of " + brand.description() + " (" +
                       error.what() + ")");
}

// A piece of a mapped slice file on its way to the GPU: its pages go back once it is uploaded,
// after its digest was taken.
struct UploadedPiece {
    UploadedPiece(std::shared_ptr<const plat::MappedFile> file_, std::size_t offset_,
                  std::size_t length_)
        : file(std::move(file_))
        , offset(offset_)
        , length(length_) {}
    // Each destruction gives the range back, so a copy would release pages that the other one
    // still has to upload.
    UploadedPiece(const UploadedPiece&) = delete;
    UploadedPiece& operator=(const UploadedPiece&) = delete;
    ~UploadedPiece() { file->release(offset, length); }
    // Keeps the mapping alive for the piece's bytes even when readCacheFiles has returned before
    // the GPU thread reaches the piece.
    std::shared_ptr<const plat::MappedFile> file;
    std::size_t offset;
    std::size_t length;
};

// Serves as a test for presence: no value means that the file is not there, cannot be examined or
// is something other than a regular file, such as a folder of that name.
std::optional<std::int64_t> fileSize(const plat::URL& url) {
    try {
        const auto attributes = tz::Fm()->attributesOfItem(url.path());
        if (attributes.type != plat::FileType::regular)
            return std::nullopt;
        return attributes.size;
    } catch (const plat::FileError&) {
        return std::nullopt;
    }
}

} // namespace

// The library is the caller's, else the device's default, else one from makeLibrary; only when
// that throws too does the program stop. The device is checked first because each later step goes
// through it.
MetalManager::Config::Config(std::shared_ptr<plat::MTLDevice> device_,
                             std::shared_ptr<plat::MTLLibrary> metalLibrary)
    : device(std::move(device_))
    , library(std::move(metalLibrary)) {
    plat::precondition(device != nullptr, "MetalManager.Config without a device");
    if (!library)
        library = device->makeDefaultLibrary();
    if (!library) {
        try {
            library = device->makeLibrary(std::string_view());
        } catch (const plat::MTLLibraryError& error) {
            plat::fatalError(std::string("MetalManager: no shader library: ") + error.what());
        }
    }
    // A fragment passes only when its depth is strictly less than the stored one, which it then
    // replaces; at equal depths the one drawn first stays.
    plat::MTLDepthStencilDescriptor descriptor;
    descriptor.depthCompareFunction = plat::MTLCompareFunction::less;
    descriptor.isDepthWriteEnabled = true;
    depthStencilState = device->makeDepthStencilState(descriptor);
    if (!depthStencilState)
        plat::fatalError("MetalManager: the device makes no depth-stencil state");
}

MetalManager::MetalManager(std::shared_ptr<plat::MTLDevice> device,
                           std::shared_ptr<plat::MTLLibrary> metalLibrary,
                           EmojisConfiguration emojisConfiguration,
                           std::unordered_map<Brand, AnyAssetSource> brand2source,
                           bool useDiskCache, const std::string& cachesSubDir)
    : config_(std::move(device), std::move(metalLibrary))
    , brand2source_(std::move(brand2source))
    , flag_useDiskCache_(useDiskCache)
    , emojisConfiguration_(std::move(emojisConfiguration)) {
    // Done before the version text is made and before any build, so that the count in the version,
    // the slice positions and the list file all speak of the same list.
    emojisConfiguration_.eids = withoutRepeats(emojisConfiguration_.eids);
    if (isRefusedSubdirectory(cachesSubDir)) {
        logger().error("The cache subfolder name %{public}s is refused; the disk cache is off.",
                       inQuotes(cachesSubDir));
        // Also keeps _removeCachedTextureDataFiles out, which crashCheck may call even with the
        // cache off: cacheDirUrl_ is here the caches folder itself, whose contents are not this
        // class's to sweep.
        cacheDirUsable_ = false;
        flag_useDiskCache_ = false;
        cacheDirUrl_ = tz::Pascription(tz::Pascription::Base::Kind::caches).vendUrl(false);
    } else {
        // With the cache on, a folder that cannot be made is the cache's one line, naming that
        // cause rather than the listing that fails after it.
        cacheDirUrl_ = tz::Pascription(tz::Pascription::Base::Kind::caches, cachesSubDir)
                           .vendUrl(!flag_useDiskCache_);
        if (flag_useDiskCache_) {
            try {
                tz::Fm()->createDirectory(cacheDirUrl_, true);
            } catch (const plat::FileError& error) {
                cacheDirUsable_ = false;
                turnCacheOff("The cache folder " + cacheDirUrl_.path() + " cannot be made (" +
                             error.what() + ")");
            }
        }
    }
    neededVersionString_ = versionText(emojisConfiguration_);
    // Tested again because making the folder may just have turned the cache off.
    if (flag_useDiskCache_) {
        removeStaleTemporaries();
        _ensureCacheVersion(neededVersionString_);
    }
}

plat::URL MetalManager::_cacheUrlProvider_txt(const std::string& cacheKey) const {
    return cacheDirUrl_.appendingPathComponent(TextureCacheFiles::listFileName(cacheKey));
}

plat::URL MetalManager::_cacheUrlProvider_bin(const std::string& cacheKey,
                                              std::int64_t index) const {
    return cacheDirUrl_.appendingPathComponent(TextureCacheFiles::sliceFileName(cacheKey, index));
}

// The process id in the name keeps two processes that build the same brand from writing into one
// file. The temporary lies in the same folder as its target, so the rename stays within one file
// system.
plat::URL MetalManager::temporaryUrl(const plat::URL& url) const {
    return cacheDirUrl_.appendingPathComponent(
        TextureCacheFiles::temporaryName(url.lastPathComponent(), ::getpid()));
}

// Nothing here turns the flag on again, so reading stops for the rest of the run as well as
// writing; bundles already in memory are not touched. A build under way goes by its own copy of
// the answer, the local cached in _textureBundle, which has to be lowered separately.
void MetalManager::turnCacheOff(const std::string& why) {
    logger().error("%{public}s; the disk cache is off.", why);
    flag_useDiskCache_ = false;
}

// Takes an error code so that it does not throw: it runs inside catch blocks, where an exception
// would skip the turnCacheOff that follows. A file that is not there is no error.
void MetalManager::removeQuietly(const plat::URL& url) {
    std::error_code error;
    std::filesystem::remove(url.path(), error);
}

// The old files go before the new version is written. If the process ends in between, the version
// on disk is still absent or different, and the next start removes the files again.
void MetalManager::_ensureCacheVersion(const std::string& neededVersionString) {
    logger().debug("Cache dir url: %s", cacheDirUrl_.path());
    const plat::URL versionUrl =
        cacheDirUrl_.appendingPathComponent(TextureCacheFiles::versionFileName);
    std::optional<std::string> stored;
    try {
        stored = readVersionFile(versionUrl);
    } catch (const plat::FileError& error) {
        // No version file is the ordinary case of a first start and is not logged as an error. Any
        // other failure is, and it too leaves stored empty, so the files are removed as though
        // there were no version.
        if (error.code() != ENOENT)
            logger().error("🍤 The cache version is unusable: %{public}s", error.what());
    }
    // Without a version nothing vouches for the files: they go like stale ones.
    if (!stored) {
        logger().info("No cache version found.");
        // Without a complete removal the new version is not written, since it would vouch for the
        // old files still lying there.
        if (!_removeCachedTextureDataFiles())
            return;
    } else if (*stored == neededVersionString) {
        // Not written again: a cache that is read-only is read all the same.
        logger().info("Cache version %s equals needed version!", inQuotes(*stored));
        return;
    } else {
        logger().info("Cleaaring cached texture data files, because currentVersion != "
                      "neededVersion (%s != %s)",
                      inQuotes(*stored), inQuotes(neededVersionString));
        if (!_removeCachedTextureDataFiles())
            return;
    }
    const plat::URL temporary = temporaryUrl(versionUrl);
    try {
        writeThroughTemporary(versionUrl, temporary, neededVersionString);
    } catch (const std::exception& error) {
        removeQuietly(temporary);
        turnCacheOff("The cache version cannot be written to " + versionUrl.path() + ": " +
                     error.what());
    }
}

// Answers true only when the folder could be listed and no removal failed; the callers write a
// version on that answer alone. Temporaries of living processes may remain and do not count as a
// failure.
bool MetalManager::_removeCachedTextureDataFiles() {
    logger().info("Cleaaring cached texture data files");
    if (!cacheDirUsable_)
        return false;
    std::vector<plat::URL> items;
    try {
        items = tz::Fm()->contentsOfDirectory(cacheDirUrl_);
    } catch (const plat::FileError& error) {
        turnCacheOff("The cache folder " + cacheDirUrl_.path() + " cannot be listed (" +
                     error.what() + ")");
        return false;
    }
    bool removedAll = true;
    for (const auto& item : items) {
        const std::string name = item.lastPathComponent();
        // Only names the cache gives its own files are touched; folders and strangers' files stay.
        if (item.hasDirectoryPath() || !TextureCacheFiles::isOwnName(name))
            continue;
        // Another process may be writing it right now.
        if (TextureCacheFiles::temporaryOwner(name) && !isStaleTemporary(name))
            continue;
        try {
            tz::Fm()->removeItem(item);
        } catch (const plat::FileError& error) {
            // Another process may have removed the file since the listing, which is the result
            // wanted here.
            if (error.code() == ENOENT)
                continue;
            // The loop goes on after a failure, so that as many of the old files as possible are
            // gone even though the cache is now off.
            turnCacheOff("The cache file " + item.path() + " cannot be removed (" + error.what() +
                         ")");
            removedAll = false;
        }
    }
    return removedAll;
}

void MetalManager::removeStaleTemporaries() {
    std::vector<plat::URL> items;
    try {
        items = tz::Fm()->contentsOfDirectory(cacheDirUrl_);
    } catch (const plat::FileError&) {
        return; // the version check reports the folder
    }
    for (const auto& item : items) {
        if (item.hasDirectoryPath() || !isStaleTemporary(item.lastPathComponent()))
            continue;
        // A file that cannot be removed is passed over. remove also answers false when the file
        // has already gone, so of two processes starting together only the one that removed it
        // logs the line.
        std::error_code error;
        if (std::filesystem::remove(item.path(), error))
            logger().info("Removed %{public}s, left unfinished by a process that has ended.",
                          item.lastPathComponent());
    }
}

// With temporariesOnly, just the unfinished files of this process go and a committed set stays;
// without it, the list and the slices go as well. Slices are matched by pattern, not by the
// present count, so files left from a longer list are found too. Temporaries of other processes
// are kept in both cases.
void MetalManager::removeBrandFiles(const std::string& key, bool temporariesOnly) {
    std::vector<plat::URL> items;
    try {
        items = tz::Fm()->contentsOfDirectory(cacheDirUrl_);
    } catch (const plat::FileError&) {
        return;
    }
    const std::string listName = TextureCacheFiles::listFileName(key);
    // Spells out the form of the names from sliceFileName a second time, so the two have to change
    // together. For the key "apple" it takes "sapple_texture12.bin" but not
    // "sapple_texture_old.bin".
    const std::string slicePrefix = "s" + key + "_texture";
    const auto isBrandFile = [&](std::string_view name) {
        if (name == listName)
            return true;
        if (!name.starts_with(slicePrefix) || !name.ends_with(".bin"))
            return false;
        // The 4 is the length of ".bin". The prefix ends in "_texture", which cannot overlap that
        // ending, so a name that passed both tests is long enough and the subtraction does not
        // wrap below zero.
        const auto digits = name.substr(slicePrefix.size(), name.size() - slicePrefix.size() - 4);
        return !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
    };
    // Asked with an empty name, temporaryName gives just what it adds for this process; cutting
    // that off a temporary leaves the target's name for isBrandFile to judge.
    const std::string ownSuffix = TextureCacheFiles::temporaryName("", ::getpid());
    // The list file first, so that no list stands for slices being removed.
    std::stable_partition(items.begin(), items.end(), [&](const plat::URL& item) {
        return item.lastPathComponent() == listName;
    });
    for (const auto& item : items) {
        const std::string name = item.lastPathComponent();
        if (item.hasDirectoryPath())
            continue;
        const bool ownTemporary =
            name.ends_with(ownSuffix) &&
            isBrandFile(std::string_view(name).substr(0, name.size() - ownSuffix.size()));
        if (ownTemporary || (!temporariesOnly && isBrandFile(name)))
            removeQuietly(item);
    }
}

// readFromCache raises the flag and lowers it on its ordinary ways out, so one found here was left
// by a read that ended in a crash or an unexpected exception. A flag that was never set counts as
// no crash.
void MetalManager::crashCheck() {
    if (tz::TolvaneUserDefaults::boolForKey(crashFlagKey) != true)
        return;
    logger().info("Crash on last cache read, emptying cache dir");
    // Lowered once it has been acted on: crashCheck runs again for each brand built, and a flag
    // still up would throw away the files the earlier brands of this run have just written.
    tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
    if (_removeCachedTextureDataFiles() && flag_useDiskCache_) {
        // The files written from now on belong to this version.
        const plat::URL versionUrl =
            cacheDirUrl_.appendingPathComponent(TextureCacheFiles::versionFileName);
        const plat::URL temporary = temporaryUrl(versionUrl);
        try {
            writeThroughTemporary(versionUrl, temporary, neededVersionString_);
        } catch (const std::exception& error) {
            removeQuietly(temporary);
            turnCacheOff("The cache version cannot be written to " + versionUrl.path() + ": " +
                         error.what());
        }
    }
}

// The memory is keyed by brand alone. The source and regularTruthEmojisBundle matter only to the
// first call for a brand; later calls get that first bundle whatever they pass.
MetalManager::Bundle MetalManager::textureBundle(const AnyAssetSource& source, const Brand& brand,
                                                 bool regularTruthEmojisBundle) {
    if (const auto stored = textureBundleCache_.find(brand); stored != textureBundleCache_.end())
        return stored->second;
    auto bundle = _textureBundle(source, brand, regularTruthEmojisBundle);
    // Stored only after the build has come back, so a build that throws leaves no entry and the
    // next request tries again.
    textureBundleCache_.emplace(brand, bundle);
    return bundle;
}

MetalManager::Bundle MetalManager::textureBundle(const Brand& brand) {
    if (const auto stored = textureBundleCache_.find(brand); stored != textureBundleCache_.end())
        return stored->second;
    if (const auto source = brand2source_.find(brand); source != brand2source_.end())
        return textureBundle(source->second, brand, true);
    if (brand2source_.empty())
        plat::fatalError("MetalManager: no image source for " + brand.description() +
                         ", nor for any other brand");
    const Brand first = std::min_element(brand2source_.begin(), brand2source_.end(),
                                         [](const auto& a, const auto& b) {
                                             return a.first.name() < b.first.name();
                                         })
                            ->first;
    logger().error("No image source for %{public}s; it gets the textures of %{public}s.",
                   brand.description(), first.description());
    // This goes no deeper than one more call, since first was taken from brand2source_ and is
    // found there.
    auto bundle = textureBundle(first);
    // Stored under the asked brand as well, so the error is logged once and both brands share one
    // set of textures. The bundle itself still carries the brand it was built for.
    textureBundleCache_.emplace(brand, bundle);
    return bundle;
}

MetalManager::Bundle MetalManager::_textureBundle(const AnyAssetSource& source, const Brand& brand,
                                                  bool regularTruthEmojisBundle) {
    tz::TolvaneStopwatch2 stopwatch("setup texture for brand " + brand.name(), true);
    // Comes before cached is settled, because emptying the folder may turn the cache off.
    crashCheck();
    const std::string& key = brand.name();
    const bool keyUsable = TextureCacheFiles::isUsableCacheKey(key);
    if (flag_useDiskCache_ && !keyUsable)
        logger().error(
            "The brand name %{public}s cannot name cache files; its textures are not cached.",
            inQuotes(key));
    bool cached = flag_useDiskCache_ && keyUsable;

    std::vector<EmojiIdentifier> eids;
    if (regularTruthEmojisBundle) {
        eids = emojisConfiguration_.eids;
    } else {
        eids = source.eids();
        // Sorting makes the order independent of how the source lists its identifiers, so the list
        // in the cache can be compared at the next start. It is also what lets unique work, as
        // that drops only neighbours: b, a, b becomes a, b, b and then a, b.
        std::sort(eids.begin(), eids.end());
        eids.erase(std::unique(eids.begin(), eids.end()), eids.end());
    }
    const auto logTime = [&] {
        logger().info("🍤 %s took %f", inQuotes(brand.name()), stopwatch.stop());
    };

    if (cached && tz::fileExists(_cacheUrlProvider_txt(key))) {
        logger().info("🍤 Loading cached textures for %s", brand.name());
        bool unreadable = false;
        // No bundle with unreadable still false means that the files were damaged and have been
        // removed; cached then stays true and this build writes them anew.
        if (auto bundle = readFromCache(brand, eids, regularTruthEmojisBundle, unreadable)) {
            logTime();
            return bundle;
        }
        // The files may be sound: they stay for the next start, and this build writes none.
        if (unreadable)
            cached = false;
    }
    // Asked after the read, so the space of damaged files just removed already counts as free.
    if (cached && !hasRoomFor(key, eids))
        cached = false;
    if (cached)
        logger().info("🍤 Generating cached textures for %s", brand.name());
    // An end for want of memory skips every unwinding: the stop itself removes the partial
    // files, whose names are made now, while memory is there.
    std::optional<plat::RemovedAtResourceStop> partialFiles;
    if (cached) {
        std::vector<std::string> paths;
        // With 4,000 emoji the lengths are 1,875, 1,875 and 250, so three slice temporaries are
        // named here and the list's temporary makes a fourth path.
        const auto files = MetalHelper::chunkLengths(static_cast<std::int64_t>(eids.size())).size();
        for (std::size_t k = 0; k < files; ++k)
            paths.push_back(
                temporaryUrl(_cacheUrlProvider_bin(key, static_cast<std::int64_t>(k))).path());
        paths.push_back(temporaryUrl(_cacheUrlProvider_txt(key)).path());
        partialFiles.emplace(std::move(paths));
    }
    MetalHelper::PersistSlicedTo persist;
    if (cached)
        persist = [&](std::int64_t index) {
            return temporaryUrl(_cacheUrlProvider_bin(key, index));
        };
    MtlTexturesTuple built;
    try {
        // The source is asked first: one it has no picture of is an empty slice, not an error.
        // A picture file, which may be a user's of any size, is weighed by its header first;
        // the other sources' pictures are tiles or glyphs, not weighed.
        const bool files = source.isStoredAsIndividualFiles();
        built = MetalHelper::create2DTextureArray_cgImages(
            config_.device, MtlEmojiBrandTextureBundle::EmojiSize, false, persist,
            static_cast<std::int64_t>(eids.size()),
            [&](std::int64_t position) {
                // Called from several threads at once, so hasImage and cgImage have to bear that,
                // and eids must not change until the build has returned. A null image puts the
                // position among the missing.
                const auto& eid = eids[static_cast<std::size_t>(position)];
                return source.hasImage(eid) ? source.cgImage(eid) : nullptr;
            },
            [&](std::int64_t position) -> std::uint64_t {
                return files ? plat::imageDecodingBytes(
                                   source.url(eids[static_cast<std::size_t>(position)]))
                             : 0;
            });
    } catch (const MetalHelper::Lrror& error) {
        texturesNotMade(brand, error);
    }
    std::vector<EmojiIdentifier> missing;
    missing.reserve(built.missing.size());
    // The positions rise, so missing keeps the order of eids.
    for (const auto position : built.missing)
        missing.push_back(eids[static_cast<std::size_t>(position)]);
    if (!missing.empty() && !built.abandoned) {
        std::string first;
        for (std::size_t i = 0; i < std::min<std::size_t>(missing.size(), 5); ++i)
            first += (i > 0 ? ", " : "") + missing[i].desc();
        if (missing.size() > 5)
            first += ", ...";
        logger().error("🍤 %{public}s has no picture of %ld of its %ld emoji (%{public}s); they "
                       "are left empty.",
                       brand.name(), static_cast<long>(missing.size()),
                       static_cast<long>(eids.size()), first);
    }
    if (built.abandoned) {
        // The program ends: the cache keeps what it had, nothing of this build.
        logger().info("🍤 The textures of %s are not built: the program ends", brand.name());
        if (cached)
            removeBrandFiles(key, true);
    } else if (cached) {
        if (built.persistFailure) {
            // A full disk, a file-size limit or a folder made read-only fails every later
            // build alike: the run goes on without the cache, with this one line.
            removeBrandFiles(key, true);
            turnCacheOff("🍤 The texture cache of " + brand.name() + " is not written (" +
                         *built.persistFailure + ")");
        } else {
            // Has to come before the bundle is made below, which takes eids away by move.
            commitCacheFiles(key, built.sliceFileDigests, eids, missing);
        }
    }
    logTime();
    return std::make_shared<const MtlEmojiBrandTextureBundle>(
        std::move(built.textures), brand, std::move(eids),
        std::unordered_set<EmojiIdentifier>(missing.begin(), missing.end()));
}

// Answers false only after turning the cache off, so one brand without room ends the writing for
// later brands too.
bool MetalManager::hasRoomFor(const std::string& key, const std::vector<EmojiIdentifier>& eids) {
    // A block size of zero has to leave here as well, since onDisk divides by it.
    const auto room = roomLookup_(cacheDirUrl_.path());
    // A file system that cannot be examined is left to fail a write.
    if (!room || room->blockBytes == 0)
        return true;
    const std::uint64_t block = room->blockBytes;
    // Each file in whole blocks, and a block more for the file system's records of it.
    const auto onDisk = [block](std::uint64_t bytes) {
        // Rounds up to whole blocks and adds one: with blocks of 4,096 bytes, a file of 5,000
        // takes 8,192 + 4,096 = 12,288.
        return (bytes + block - 1) / block * block + block;
    };
    const auto bytesPerSlice = static_cast<std::uint64_t>(
        MtlEmojiBrandTextureBundle::EmojiHeidth * MtlEmojiBrandTextureBundle::EmojiHeidth * 4);
    const auto lengths = MetalHelper::chunkLengths(static_cast<std::int64_t>(eids.size()));
    // Summed file by file because each one is rounded by itself.
    std::uint64_t needed = 0;
    for (const auto length : lengths)
        needed += onDisk(static_cast<std::uint64_t>(length) * bytesPerSlice);
    // The list at its largest: every identifier listed as missing too, and the digests.
    needed += onDisk(2 * (TextureCacheFiles::listLine(eids).size() + 1) + 17 * lengths.size());
    // Exactly enough counts as room. Adding on the right avoids subtracting unsigned numbers,
    // which would wrap to a huge value when the shader cache needs more than is free.
    if (room->freeBytes >= needed + room->shaderCacheBytes)
        return true;
    std::string why = "the file system of " + cacheDirUrl_.path() + " has " +
                      std::to_string(room->freeBytes / 1024) + " KiB free, less than the " +
                      std::to_string(needed / 1024) + " KiB of its files";
    if (room->shaderCacheBytes > 0)
        why += " and the " + std::to_string(room->shaderCacheBytes / 1024) +
               " KiB Mesa's shader cache needs there";
    turnCacheOff("🍤 The texture cache of " + key + " is not written (" + why + ")");
    return false;
}

// A process that ends midway leaves slices without a list. The next start does not read those,
// since _textureBundle looks for the list first, and a later commit renames over them.
bool MetalManager::commitCacheFiles(const std::string& key,
                                    const std::vector<std::uint64_t>& digests,
                                    const std::vector<EmojiIdentifier>& eids,
                                    const std::vector<EmojiIdentifier>& missing) {
    const plat::URL listUrl = _cacheUrlProvider_txt(key);
    const plat::URL listTemporary = temporaryUrl(listUrl);
    try {
        // An older list must not stand for the new slices while they are renamed.
        std::filesystem::remove(listUrl.path());
        for (std::size_t i = 0; i < digests.size(); ++i) {
            const plat::URL slices = _cacheUrlProvider_bin(key, static_cast<std::int64_t>(i));
            std::filesystem::rename(temporaryUrl(slices).path(), slices.path());
        }
        // Written last, as its presence is what declares the slices complete.
        writeThroughTemporary(listUrl, listTemporary,
                              TextureCacheFiles::listFileText(eids, missing, digests));
        return true;
    } catch (const std::exception& error) {
        // Slices already renamed go together with the temporaries, since some may be new and
        // others old.
        removeBrandFiles(key, false);
        turnCacheOff("🍤 The texture cache of " + key + " is not written (" + error.what() + ")");
        return false;
    }
}

MetalManager::Bundle MetalManager::readFromCache(const Brand& brand,
                                                 const std::vector<EmojiIdentifier>& expected,
                                                 bool regularTruthEmojisBundle, bool& unreadable) {
    const std::string& key = brand.name();
    // Raised before the first file is touched. A mapped file that another process shortens
    // meanwhile ends the program by a signal that no catch block sees; only this flag tells the
    // next start.
    tz::TolvaneUserDefaults::setBool(true, crashFlagKey);
    const auto damaged = [&](const std::string& reason) -> Bundle {
        logger().error(
            "🍤 The texture cache of %{public}s is damaged (%{public}s); it is built again.",
            brand.name(), reason);
        removeBrandFiles(key, false);
        tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
        return nullptr;
    };
    // The system short of memory or descriptors says nothing about the files.
    const auto notNow = [&](const std::string& reason) -> Bundle {
        logger().error("🍤 The texture cache of %{public}s cannot be read now (%{public}s); it is "
                       "left as it is, and the textures are built without it.",
                       brand.name(), reason);
        tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
        // Tells _textureBundle to build without writing, whereas after damaged it writes the files
        // again; both return null, so the result alone could not tell them apart.
        unreadable = true;
        return nullptr;
    };
    try {
        return readCacheFiles(brand, expected, regularTruthEmojisBundle, damaged, notNow);
    } catch (const std::exception& error) {
        // Memory or threads ran out: the program ends, the files are as good as they were.
        if (plat::isResourceExhaustion(error))
            tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
        // Any other exception goes on with the flag still up, so the next build empties the cache
        // instead of meeting the same files again.
        throw;
    }
}

// The checks run from cheap to costly: the list, its identifiers, the number of digests, the file
// sizes, and only then the contents. All but the last refuse before a texture is made.
MetalManager::Bundle MetalManager::readCacheFiles(const Brand& brand,
                                                  const std::vector<EmojiIdentifier>& expected,
                                                  bool regularTruthEmojisBundle,
                                                  const Refusal& damaged, const Refusal& notNow) {
    const std::string& key = brand.name();
    std::string text;
    try {
        text = readListFile(_cacheUrlProvider_txt(key));
    } catch (const plat::FileError& error) {
        if (plat::isResourceErrorCode(error.code()))
            return notNow(std::string("the list file cannot be read: ") + error.what());
        return damaged(std::string("the list file cannot be read: ") + error.what());
    }
    auto parsed = TextureCacheFiles::parseListFile(text);
    if (!parsed.list)
        return damaged(parsed.fault);
    // The order counts too, because it decides which slice belongs to which emoji: a, b does not
    // match b, a.
    if (parsed.list->eids != expected)
        return damaged(regularTruthEmojisBundle ? "the list is not the configured identifiers"
                                                : "the list is not the source's identifiers");
    const auto bytesPerSlice = static_cast<std::int64_t>(
        MtlEmojiBrandTextureBundle::EmojiHeidth * MtlEmojiBrandTextureBundle::EmojiHeidth * 4);
    const auto lengths = MetalHelper::chunkLengths(static_cast<std::int64_t>(expected.size()));
    if (parsed.list->digests.size() != lengths.size())
        return damaged("the list holds " + std::to_string(parsed.list->digests.size()) +
                       " digests for " + std::to_string(lengths.size()) + " slice files");
    // Slice files are numbered from 0, so with three needed, index 3 is the first surplus one, a
    // sign of a set made for a longer list.
    if (fileSize(_cacheUrlProvider_bin(key, static_cast<std::int64_t>(lengths.size()))))
        return damaged("slice file " + std::to_string(lengths.size()) +
                       " is one more than the list needs");
    // Mapped, not copied: the pages of the system's file cache go to the GPU thread as they are.
    // The sizes are those of the open files, so nothing past their ends is read.
    std::vector<std::shared_ptr<const plat::MappedFile>> files;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::string name = "slice file " + std::to_string(k);
        try {
            files.push_back(
                plat::MappedFile::map(_cacheUrlProvider_bin(key, static_cast<std::int64_t>(k))));
        } catch (const plat::FileError& error) {
            if (error.code() == ENOENT)
                return damaged(name + " is missing");
            if (plat::isResourceErrorCode(error.code()))
                return notNow(name + " cannot be mapped: " + error.what());
            return damaged(name + " cannot be read: " + error.what());
        }
        // An exact match is required. In a shorter file the subspan taken below would reach past
        // the end of the mapping.
        const auto size = static_cast<std::int64_t>(files.back()->size());
        if (size != lengths[k] * bytesPerSlice)
            return damaged(name + " holds " + std::to_string(size) + " bytes, not " +
                           std::to_string(lengths[k] * bytesPerSlice));
    }

    // Each piece is hashed here, which brings its pages in, and then posted for upload; the GPU
    // thread gives the pages back as soon as it has them, so the files never sit in memory
    // beside the whole textures, and the digests are of the very bytes uploaded.
    std::vector<plat::XXH3Hasher> hashers(files.size());
    std::vector<std::uint64_t> digests(files.size());
    std::vector<std::shared_ptr<plat::MTLTexture>> textures;
    try {
        textures = MetalHelper::create2DTextureArray_borrowed(
            config_.device, MtlEmojiBrandTextureBundle::EmojiSize,
            static_cast<std::int64_t>(expected.size()),
            [&](std::int64_t index, std::int64_t first,
                std::int64_t count) -> std::optional<MetalHelper::BorrowedSlices> {
                const auto k = static_cast<std::size_t>(index);
                const auto offset = static_cast<std::size_t>(first * bytesPerSlice);
                const auto length = static_cast<std::size_t>(count * bytesPerSlice);
                const auto bytes = files[k]->bytes().subspan(offset, length);
                hashers[k].update(bytes);
                // Pieces come in order, so the one that reaches the end of the file completes its
                // hash. A file of 250 slices comes as 64, 64, 64 and 58, and the digest is taken
                // at 192 + 58 = 250.
                if (offset + length == files[k]->size())
                    digests[k] = hashers[k].digest();
                return MetalHelper::BorrowedSlices{
                    std::make_shared<const UploadedPiece>(files[k], offset, length), bytes};
            });
    } catch (const MetalHelper::Lrror& error) {
        if (error.kind() == MetalHelper::Lrror::Case::textureNotMade) {
            // The device failed, not the files, and the next call does not return, so this is the
            // last chance to lower the flag and keep the next start from emptying the cache.
            tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
            texturesNotMade(brand, error);
        }
        return damaged(error.what());
    }
    // The digests are complete only after the last piece, so the textures have already been made
    // here; on a mismatch they are dropped with the return and built again from the pictures.
    for (std::size_t k = 0; k < files.size(); ++k)
        if (digests[k] != parsed.list->digests[k])
            return damaged("slice file " + std::to_string(k) + " does not match its digest");
    tz::TolvaneUserDefaults::setBool(std::nullopt, crashFlagKey);
    // The missing identifiers come from the list, so a bundle read from the cache knows its empty
    // slices just as a freshly built one does.
    return std::make_shared<const MtlEmojiBrandTextureBundle>(
        std::move(textures), brand, std::move(parsed.list->eids),
        std::unordered_set<EmojiIdentifier>(parsed.list->missing.begin(),
                                            parsed.list->missing.end()));
}

} // namespace emojis
