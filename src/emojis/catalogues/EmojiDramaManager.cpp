/*
 * Loads the drama catalogue once, when it is constructed from a folder, and answers lookups from
 * that list afterwards. The constructor takes the files from dramaFiles, reads and decodes them
 * one by one and appends the results to all_, so file order becomes catalogue order. Both lookups
 * scan all_ from front to back, and the forced lookup goes through the single-code one.
 */
#include "emojis/catalogues/EmojiDramaManager.hpp"

#include "emojis/database/EmojisLog.hpp"

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "tolvane/coding/FeskCodable.hpp"
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/text/SubstringHelpers.hpp"

#include <algorithm>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger logger = emojisLogger("EmojiDramaManager");
    return logger;
}

std::vector<plat::URL> dramaFiles(const plat::URL& folder) {
    // The first listing is discarded: it serves to raise a FileError, which is logged here before
    // the iterator is asked for the files.
    const auto fm = plat::FileManager::defaultManager();
    try {
        (void)fm->contentsOfDirectory(folder.path());
    } catch (const plat::FileError& error) {
        logger().error("☢️ Cannot list the dramas folder %{public}s: %{public}s", folder.path(),
                       error.localizedDescription());
        return {};
    }
    auto files = tz::urlIteratorForFiles(*fm, folder, std::nullopt, false, {"json"});
    return files ? files->all() : std::vector<plat::URL>{};
}

} // namespace

EmojiDramaManager::EmojiDramaManager(const plat::URL& baseUrl) {
    for (const plat::URL& file : dramaFiles(baseUrl)) {
        // Reading and decoding have separate handlers inside the loop, so one bad file costs only
        // itself and the log tells which of the two steps failed.
        plat::Data data;
        try {
            data = tz::detail::readWholeFile(file, maximumDramaFileSize);
        } catch (const std::exception& error) {
            logger().error("Could not load data from: %{public}s", file.path());
            logger().error("☢️ Drama file %{public}s skipped: %{public}s", file.path(),
                           error.what());
            continue;
        }
        try {
            all_.push_back(tz::feskDecode<EmojiDrama>(data, tz::FeskDecodableStyle::default_));
        } catch (const std::exception& error) {
            logger().error("Could not parse contents of %{public}s", file.absoluteString());
            logger().error("☢️ Drama file %{public}s skipped: %{public}s", file.path(),
                           tz::localizedDescription(error));
        }
    }
    // Also reached when every file was skipped, not just when the folder held none.
    if (all_.empty())
        all_.push_back(signatureDrama());
}

std::optional<EmojiDrama> EmojiDramaManager::operator[](const EmojiDramaCode& code) const {
    for (const EmojiDrama& drama : all_)
        if (drama.code == code)
            return drama;
    return std::nullopt;
}

std::vector<EmojiDrama> EmojiDramaManager::operator[](const std::vector<std::string>& codes) const {
    std::vector<EmojiDrama> dramas;
    // The catalogue is the outer loop, so with dramas a, b and codes {b, b, a} the result is a, b.
    for (const EmojiDrama& drama : all_)
        if (std::find(codes.begin(), codes.end(), drama.code.rawValue) != codes.end())
            dramas.push_back(drama);
    return dramas;
}

EmojiDrama EmojiDramaManager::forced(const EmojiDramaCode& code, std::source_location where) const {
    // The lookup is virtual, so an override of it applies here too.
    return tz::forced((*this)[code],
                      [&code] { return "Cannot find drama with code " + tz::q(code.rawValue); },
                      where);
}

bool EmojiDramaManager::isDisabled(const EmojiDramaCode&) const {
    return false;
}

} // namespace emojis
