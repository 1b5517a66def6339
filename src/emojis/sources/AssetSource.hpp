#pragma once
// The interface of every emoji image source, its error, copypersist, and AnyAssetSource, the
// one value through which the rest of the system holds any source.
//
// Rules every source follows: for an identifier it lacks, hasImage is false and image, cgImage
// and pngData give none (nullptr, nullopt), never a failure. url of a source stored as
// individual files never throws: it names where the file is or would be, without looking at
// the disk; every other source throws assetsNotStoredAsIndividualFiles for any identifier. No
// operation scales an image. The tables handed out by reference (eids, eids_set,
// excessFilenames) live as long as the source; a source that finds them lazily keeps them.
// Sources are immutable after creation, so any thread may ask them.

#include "emojis/database/EmojiIdentifier.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/runtime/Data.hpp"

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace emojis {

class AssetSourceError final : public std::exception {
public:
    enum class Case { sourceFileNotFound, sourceHasNoPngData, assetsNotStoredAsIndividualFiles };

    static AssetSourceError sourceFileNotFound(plat::URL url);
    static AssetSourceError sourceHasNoPngData(EmojiIdentifier eid);
    static AssetSourceError assetsNotStoredAsIndividualFiles();

    Case kind() const noexcept { return kind_; }
    // The payload of sourceFileNotFound and of sourceHasNoPngData.
    const std::optional<plat::URL>& url() const noexcept { return url_; }
    const std::optional<EmojiIdentifier>& eid() const noexcept { return eid_; }
    // The case and its payload, for logs ("sourceHasNoPngData(EID[1F600])").
    const char* what() const noexcept override { return what_.c_str(); }

private:
    AssetSourceError(Case kind, std::optional<plat::URL> url, std::optional<EmojiIdentifier> eid,
                     std::string what);
    Case kind_;
    std::optional<plat::URL> url_;
    std::optional<EmojiIdentifier> eid_;
    std::string what_;
};

class AssetSource {
public:
    virtual ~AssetSource() = default;

    virtual std::string info() const = 0;
    virtual std::string code() const = 0;
    virtual bool isStoredAsIndividualFiles() const = 0;
    virtual const std::vector<EmojiIdentifier>& eids() const = 0;
    virtual const std::unordered_set<EmojiIdentifier>& eids_set() const = 0;
    virtual std::int64_t count() const = 0;
    virtual const std::vector<std::string>& excessFilenames() const = 0;
    virtual bool hasImage(const EmojiIdentifier& eid) const = 0;
    virtual plat::NSImageRef image(const EmojiIdentifier& eid) const = 0;
    virtual plat::CGImageRef cgImage(const EmojiIdentifier& eid) const = 0;
    // Throws AssetSourceError (see the header comment).
    virtual plat::URL url(const EmojiIdentifier& eid) const = 0;
    virtual std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const = 0;
};

// Writes the identifier's image as <filename>.png into the folder. A source stored as files
// copies its file and never replaces an existing target (the copy's FileError); any other
// source writes its PNG bytes, replacing a target, or throws sourceHasNoPngData. Errors of
// url, the copy and the write pass through unchanged; nothing is logged.
void copypersist(const AssetSource& source, const EmojiIdentifier& eid,
                 const plat::URL& intoDirectory);

// Holds one source behind a shared pointer to an immutable object: copies share its tables,
// and every call goes straight to the source. info and code are read once, when wrapping.
class AnyAssetSource final : public AssetSource {
public:
    // Wraps a copy of the value source. An AnyAssetSource given by value is copied, not
    // wrapped again; to wrap one, hand it in through a pointer.
    template <std::derived_from<AssetSource> S>
    requires(!std::same_as<S, AnyAssetSource>) explicit AnyAssetSource(S source)
        : AnyAssetSource(
              std::shared_ptr<const AssetSource>(std::make_shared<const S>(std::move(source)))) {}
    // Wraps the shared object itself (a source that is a class instance, or a wrapper).
    // A null pointer stops the program.
    explicit AnyAssetSource(std::shared_ptr<const AssetSource> source);

    std::string info() const override { return info_; }
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return source_->isStoredAsIndividualFiles(); }
    const std::vector<EmojiIdentifier>& eids() const override { return source_->eids(); }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override {
        return source_->eids_set();
    }
    std::int64_t count() const override { return source_->count(); }
    const std::vector<std::string>& excessFilenames() const override {
        return source_->excessFilenames();
    }
    bool hasImage(const EmojiIdentifier& eid) const override { return source_->hasImage(eid); }
    plat::NSImageRef image(const EmojiIdentifier& eid) const override {
        return source_->image(eid);
    }
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override {
        return source_->cgImage(eid);
    }
    plat::URL url(const EmojiIdentifier& eid) const override { return source_->url(eid); }
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override {
        return source_->pngData(eid);
    }

    // "AnyAssetSource(" count " eids, " info ")".
    std::string description() const;

    const std::shared_ptr<const AssetSource>& wrapped() const { return source_; }

private:
    std::shared_ptr<const AssetSource> source_;
    std::string info_;
    std::string code_;
};

} // namespace emojis
