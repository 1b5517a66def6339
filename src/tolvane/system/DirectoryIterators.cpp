/*
 * Wraps the platform's folder enumerator in pull functions that a UrlIterator calls for one item
 * at a time. makeEnumerator sets the depth and error printing of a walk; the iterator factories
 * then capture the enumerator and their filter in a lambda that loops until an item passes or the
 * walk runs out. The enumerator holds the position, so an iterator gives a single pass. A missing
 * enumerator comes back as a null iterator or an empty optional, which callers can tell from an
 * empty folder.
 */
#include "tolvane/system/DirectoryIterators.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/TolvaneCoding.hpp"

#include <set>

namespace tz {

std::optional<plat::URL> UrlIterator::next() {
    // After the first empty answer pull_ is not called again, so a pull function need not cope
    // with calls past its end.
    if (ended_)
        return std::nullopt;
    auto url = pull_();
    if (!url)
        ended_ = true;
    return url;
}

// Takes what next has not yet given out, so a second call returns an empty list.
std::vector<plat::URL> UrlIterator::all() {
    std::vector<plat::URL> urls;
    while (auto url = next())
        urls.push_back(*url);
    return urls;
}

namespace {

std::shared_ptr<plat::DirectoryEnumerator> makeEnumerator(const plat::FileManager& fm,
                                                          const plat::URL& url, bool recursive,
                                                          std::string prefix = "Error: ") {
    plat::DirectoryEnumerationOptions options;
    options.skipsSubdirectoryDescendants = !recursive;
    options.skipsPackageDescendants = !recursive;
    return fm.enumerator(url, options,
                         [prefix = std::move(prefix)](const plat::URL&, const plat::FileError& e) {
                             // Returning true after the line is printed tells the enumerator to go
                             // on; false would end the whole walk at one unreadable folder.
                             detail::printLine(prefix + localizedDescription(e));
                             return true;
                         });
}

// The list is lower-cased once here and allowedFile lower-cases each extension, so "JPG" in the
// list matches photo.jpg.
std::set<std::string> lowercasedSet(const std::vector<std::string>& list) {
    std::set<std::string> set;
    for (const auto& item : list)
        set.insert(plat::unicode::lowercased(item));
    return set;
}

bool allowedFile(const plat::FileManager& fm, const plat::URL& url,
                 const std::set<std::string>& allowed) {
    // Folders are dropped before the extension is looked at, so a folder named a.txt is not taken
    // for a file when txt is allowed.
    if (tzIsDirectory(fm, url))
        return false;
    return allowed.empty() || allowed.contains(plat::unicode::lowercased(url.pathExtension()));
}

std::shared_ptr<UrlIterator> filesIterator(const plat::FileManager& fm, const plat::URL& url,
                                           bool recursive,
                                           const std::vector<std::string>& allowedExtensions,
                                           std::optional<int> limit) {
    auto walk = makeEnumerator(fm, url, recursive);
    if (!walk)
        return nullptr;
    auto allowed = lowercasedSet(allowedExtensions);
    // The iterator keeps its own copy of the (stateless) manager.
    plat::FileManager manager = fm;
    return std::make_shared<UrlIterator>([walk, allowed = std::move(allowed), manager,
                                          remaining = limit]() mutable -> std::optional<plat::URL> {
        // Tested before pulling, so a limit of 0 takes nothing from the enumerator. The count
        // lives in the lambda, which is why it is mutable: with a limit of 2, two yielded files
        // bring it to 0 and the third call ends the walk. Folders and refused extensions do not
        // count.
        if (remaining && *remaining <= 0)
            return std::nullopt;
        while (auto item = walk->nextObject()) {
            if (!allowedFile(manager, *item, allowed))
                continue;
            if (remaining)
                --*remaining;
            return item;
        }
        return std::nullopt;
    });
}

} // namespace

std::shared_ptr<UrlIterator> urlIteratorForDirsIn(const plat::FileManager& fm, const plat::URL& url,
                                                  bool recursive) {
    auto walk = makeEnumerator(fm, url, recursive);
    if (!walk)
        return nullptr;
    // The iterator keeps its own copy of the (stateless) manager.
    plat::FileManager manager = fm;
    return std::make_shared<UrlIterator>([walk, manager]() -> std::optional<plat::URL> {
        // Files are passed over within the call, so one next may take many entries from the
        // enumerator.
        while (auto item = walk->nextObject())
            if (tzIsDirectory(manager, *item))
                return item;
        return std::nullopt;
    });
}

void forEachDirIn(const plat::FileManager& fm, const plat::URL& url, bool recursive,
                  const std::function<void(const plat::URL&)>& onDir) {
    auto dirs = urlIteratorForDirsIn(fm, url, recursive);
    // A folder without an enumerator is treated like one without sub-folders: onDir is not called.
    if (!dirs)
        return;
    while (auto dir = dirs->next())
        onDir(*dir);
}

std::optional<std::vector<std::string>> filenamesIn(const plat::FileManager& fm,
                                                    const plat::URL& url) {
    auto walk = makeEnumerator(fm, url, false);
    if (!walk)
        return std::nullopt;
    std::vector<std::string> names;
    while (auto item = walk->nextObject())
        names.push_back(item->lastPathComponent());
    return names;
}

std::shared_ptr<UrlIterator>
urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                    const std::optional<std::vector<std::string>>&, bool recursive,
                    const std::vector<std::string>& allowedExtensions) {
    return filesIterator(fm, url, recursive, allowedExtensions, std::nullopt);
}

std::shared_ptr<UrlIterator>
urlIteratorWithLimitForFilesIn(const plat::FileManager& fm, const plat::URL& url, bool recursive,
                               const std::vector<std::string>& allowedExtensions,
                               std::optional<int> limit) {
    return filesIterator(fm, url, recursive, allowedExtensions, limit);
}

std::shared_ptr<UrlIterator>
urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                    std::function<bool(const plat::URL&)> recurseInto,
                    std::function<bool(const std::string&)> includeFilename) {
    auto walk = makeEnumerator(fm, url, true, "📮📮📮 TzFm Error: ");
    if (!walk)
        return nullptr;
    // The iterator keeps its own copy of the (stateless) manager.
    plat::FileManager manager = fm;
    return std::make_shared<UrlIterator>(
        [walk, manager, recurseInto = std::move(recurseInto),
         includeFilename = std::move(includeFilename)]() -> std::optional<plat::URL> {
            while (auto item = walk->nextObject()) {
                plat::URLResourceValues values;
                try {
                    values = manager.resourceValues(*item);
                } catch (const plat::FileError&) {
                    continue; // gone or unreadable since it was listed
                }
                if (values.isDirectory) {
                    // skipDescendants acts on the item last returned by nextObject, so it must
                    // come before the next pull. An empty recurseInto lets the walk enter every
                    // folder; the folder itself is not yielded either way.
                    if (recurseInto && !recurseInto(*item))
                        walk->skipDescendants();
                    continue;
                }
                // An empty includeFilename accepts every name; the overload without a name filter
                // relies on this by passing nullptr.
                if (!includeFilename || includeFilename(item->lastPathComponent()))
                    return item;
            }
            return std::nullopt;
        });
}

std::shared_ptr<UrlIterator>
urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                    std::function<bool(const plat::URL&)> recurseInto) {
    return urlIteratorForFiles(fm, url, std::move(recurseInto), nullptr);
}

} // namespace tz
