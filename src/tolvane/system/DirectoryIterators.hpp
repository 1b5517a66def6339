#pragma once
// Lazy walks of a folder: each next() pulls entries from the platform's enumerator until one
// passes the filter. A recursive walk goes into every sub-folder, package and hidden folder; a
// direct walk lists only the children. Hidden items are always listed. An unreadable folder
// prints one line and the walk goes on.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz {

// A sequence of URLs pulled one at a time; once it has ended it stays at the end.
class UrlIterator final {
public:
    using Pull = std::function<std::optional<plat::URL>()>;
    explicit UrlIterator(Pull pull)
        : pull_(std::move(pull)) {}

    std::optional<plat::URL> next();
    // The rest of the walk.
    std::vector<plat::URL> all();

private:
    Pull pull_;
    bool ended_ = false;
};

// Nothing when the platform gives no enumerator for the folder.
std::shared_ptr<UrlIterator> urlIteratorForDirsIn(const plat::FileManager& fm, const plat::URL& url,
                                                  bool recursive);
void forEachDirIn(const plat::FileManager& fm, const plat::URL& url, bool recursive,
                  const std::function<void(const plat::URL&)>& onDir);
// The names of the direct children, folders included.
std::optional<std::vector<std::string>> filenamesIn(const plat::FileManager& fm,
                                                    const plat::URL& url);

// Items that are not folders (a link to a folder counts as a folder) whose extension, in any
// case, is allowed; an empty list allows every extension. The enumerator prefetches every
// resource value, so the keys are accepted for the callers' sake only.
std::shared_ptr<UrlIterator>
urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                    const std::optional<std::vector<std::string>>& includingPropertiesForKeys,
                    bool recursive, const std::vector<std::string>& allowedExtensions);
// The same, yielding at most limit files (none for 0 or below); no limit for nothing.
std::shared_ptr<UrlIterator>
urlIteratorWithLimitForFilesIn(const plat::FileManager& fm, const plat::URL& url, bool recursive,
                               const std::vector<std::string>& allowedExtensions,
                               std::optional<int> limit);

// A recursive walk that does not go into folders for which recurseInto answers false. The item's
// own folder flag decides: a link to a folder is yielded as a file and never followed.
std::shared_ptr<UrlIterator>
urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                    std::function<bool(const plat::URL&)> recurseInto,
                    std::function<bool(const std::string&)> includeFilename);
std::shared_ptr<UrlIterator> urlIteratorForFiles(const plat::FileManager& fm, const plat::URL& url,
                                                 std::function<bool(const plat::URL&)> recurseInto);

} // namespace tz
