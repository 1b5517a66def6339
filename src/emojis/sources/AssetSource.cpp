/*
 * Holds the shared parts of the emoji image sources: the making of their errors, the writing of
 * one image into a folder, and the wrapper that passes any source around as one value. copypersist
 * asks the source how it stores its images and then either copies a file or writes PNG bytes.
 */
#include "emojis/sources/AssetSource.hpp"

#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/URLTolvane.hpp"

namespace emojis {

AssetSourceError::AssetSourceError(Case kind, std::optional<plat::URL> url,
                                   std::optional<EmojiIdentifier> eid, std::string what)
    : kind_(kind)
    , url_(std::move(url))
    , eid_(std::move(eid))
    , what_(std::move(what)) {}

AssetSourceError AssetSourceError::sourceFileNotFound(plat::URL url) {
    // The text is built before url is moved into the error; afterwards the path could no longer be
    // relied on.
    std::string what = "sourceFileNotFound(" + url.path() + ")";
    return AssetSourceError(Case::sourceFileNotFound, std::move(url), std::nullopt,
                            std::move(what));
}

AssetSourceError AssetSourceError::sourceHasNoPngData(EmojiIdentifier eid) {
    std::string what = "sourceHasNoPngData(" + eid.description() + ")";
    return AssetSourceError(Case::sourceHasNoPngData, std::nullopt, std::move(eid),
                            std::move(what));
}

AssetSourceError AssetSourceError::assetsNotStoredAsIndividualFiles() {
    return AssetSourceError(Case::assetsNotStoredAsIndividualFiles, std::nullopt, std::nullopt,
                            "assetsNotStoredAsIndividualFiles");
}

void copypersist(const AssetSource& source, const EmojiIdentifier& eid,
                 const plat::URL& intoDirectory) {
    // The name comes from the identifier, so a copied file may be called differently from the one
    // in the source.
    const plat::URL target = tz::appendingPathComponents(intoDirectory, {eid.filename() + ".png"});
    if (source.isStoredAsIndividualFiles()) {
        tz::Fm()->copyItem(source.url(eid), target);
        return;
    }
    const auto data = source.pngData(eid);
    // Tested before anything is written, so a missing image leaves an existing target as it was.
    if (!data)
        throw AssetSourceError::sourceHasNoPngData(eid);
    plat::writeData(*data, target, false);
}

AnyAssetSource::AnyAssetSource(std::shared_ptr<const AssetSource> source)
    : source_(std::move(source)) {
    // Has to come before the info and code calls, which dereference the pointer. It tests the
    // member, since the parameter has been moved from.
    tz::precondition(source_ != nullptr, "AnyAssetSource of no source");
    info_ = source_->info();
    code_ = source_->code();
}

std::string AnyAssetSource::description() const {
    // The count is asked of the source at each call, while info_ is the text stored at wrapping.
    return "AnyAssetSource(" + std::to_string(count()) + " eids, " + info_ + ")";
}

} // namespace emojis
