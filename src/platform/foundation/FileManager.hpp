#pragma once
// The file manager: items on disk by path or file URL. Failures throw plat::FileError with the
// POSIX error number. Directory listings come sorted by name so that walks are repeatable.
// The user's standard folders follow the XDG base-directory variables and user-dirs.dirs; the
// caches folder is the program's own, $XDG_CACHE_HOME/floxwyn (else ~/.cache/floxwyn).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Date.hpp"

namespace plat {

enum class FileType {
    regular,
    directory,
    symbolicLink,
    characterSpecial,
    blockSpecial,
    socket,
    fifo,
    unknown
};

// Of the item itself: a symbolic link is described, not followed.
struct FileAttributes {
    std::int64_t size = 0;
    FileType type = FileType::unknown;
    Date modificationDate;
    // The birth time where the file system records one, else the modification date.
    Date creationDate;
    int posixPermissions = 0;
    std::uint32_t ownerAccountID = 0;
    friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

// What a walk may ask of an item; every field is filled.
struct URLResourceValues {
    bool isDirectory = false; // a real folder, not a link to one
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    bool isHidden = false;  // the name starts with "."
    bool isPackage = false; // a folder shown as one item (a bundle)
    std::int64_t fileSize = 0;
    Date contentModificationDate;
    Date creationDate;
    std::string name;
    std::string canonicalPath; // symbolic links resolved
};

struct DirectoryEnumerationOptions {
    bool skipsHiddenFiles = false;
    bool skipsSubdirectoryDescendants = false;
    bool skipsPackageDescendants = false;
    bool includesDirectoriesPostOrder = false;
};

// Told of a folder that cannot be read; returns whether the walk goes on.
using DirectoryErrorHandler = std::function<bool(const URL&, const FileError&)>;

// A deep, pre-order walk: a folder comes before its contents (and, with
// includesDirectoriesPostOrder, once more after them). Links are yielded, never followed.
class DirectoryEnumerator final {
public:
    DirectoryEnumerator(URL root, DirectoryEnumerationOptions options,
                        DirectoryErrorHandler errorHandler);
    std::optional<URL> nextObject();
    // The path of the last item relative to the root.
    const std::string& relativePath() const { return relativePath_; }
    // Do not descend into the folder last returned.
    void skipDescendants();
    // 1 for the root's children.
    std::size_t level() const { return level_; }
    bool isEnumeratingDirectoryPostOrder() const { return postOrder_; }

private:
    struct Frame {
        std::string path;     // without a trailing "/"
        std::string relative; // "" for the root
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    bool open(const std::string& path, const std::string& relative);

    URL root_;
    DirectoryEnumerationOptions options_;
    DirectoryErrorHandler errorHandler_;
    std::vector<Frame> stack_;
    std::optional<std::pair<std::string, std::string>> pendingDirectory_; // path, relative
    std::string relativePath_;
    std::size_t level_ = 0;
    bool postOrder_ = false;
    bool stopped_ = false;
};

// Walks relative path strings, hidden items and package contents included.
class PathEnumerator final {
public:
    explicit PathEnumerator(std::shared_ptr<DirectoryEnumerator> walk)
        : walk_(std::move(walk)) {}
    std::optional<std::string> nextObject();
    void skipDescendants() { walk_->skipDescendants(); }

private:
    std::shared_ptr<DirectoryEnumerator> walk_;
};

enum class SearchPathDirectory {
    cachesDirectory,
    applicationSupportDirectory,
    documentDirectory,
    desktopDirectory,
    downloadsDirectory,
    picturesDirectory,
    libraryDirectory,
};

enum class SearchPathDomainMask {
    userDomainMask,
    localDomainMask,
    systemDomainMask,
    allDomainsMask
};

class FileManager final {
public:
    static std::shared_ptr<FileManager> defaultManager();

    // Both follow symbolic links: a broken link does not exist.
    bool fileExists(const std::string& path) const;
    bool fileExists(const std::string& path, bool* isDirectory) const;
    bool isReadableFile(const std::string& path) const;
    bool isWritableFile(const std::string& path) const;

    // With intermediates an existing folder is no error; without, it is (EEXIST). Each folder
    // made gets the permissions (less the umask); folders that exist keep theirs.
    void createDirectory(const URL& url, bool withIntermediateDirectories,
                         int posixPermissions = 0777) const;
    void createDirectory(const std::string& path, bool withIntermediateDirectories,
                         int posixPermissions = 0777) const;
    // A folder is removed with everything below it; a link is removed, not its target. The walk
    // goes by descriptors and never through a link, even one swapped in for a folder meanwhile.
    void removeItem(const URL& url) const;
    void removeItem(const std::string& path) const;
    // Removes every child of the folder, in name order, as removeItem does; the first failure
    // throws and leaves the rest. A link in place of the folder is refused (ENOTDIR).
    void removeContentsOfDirectory(const URL& url) const;
    // Moves the replacement into the original's place in one step (both in one file system): the
    // original, when there is one, is a file, a link or an empty folder, else the move fails.
    void replaceItemAt(const URL& originalItem, const URL& withItemAt) const;
    // Fail when the destination exists, as copying and moving never replace an item.
    void moveItem(const URL& from, const URL& to) const;
    void moveItem(const std::string& from, const std::string& to) const;
    void copyItem(const URL& from, const URL& to) const;
    void copyItem(const std::string& from, const std::string& to) const;

    // Direct children, hidden ones included, sorted by name; folders as directory URLs.
    std::vector<URL> contentsOfDirectory(const URL& url) const;
    std::vector<std::string> contentsOfDirectory(const std::string& path) const;
    std::shared_ptr<DirectoryEnumerator> enumerator(const URL& url,
                                                    DirectoryEnumerationOptions options = {},
                                                    DirectoryErrorHandler errorHandler = {}) const;
    // nullptr when the path is not a folder that can be read.
    std::shared_ptr<PathEnumerator> enumerator(const std::string& path) const;

    FileAttributes attributesOfItem(const std::string& path) const;
    void setModificationDate(const std::string& path, Date date) const;
    void setPosixPermissions(const std::string& path, int permissions) const;
    URLResourceValues resourceValues(const URL& url) const;
    // Linux keeps no such mark; checks that the item exists.
    void setExcludedFromBackup(const URL& url, bool excluded) const;

    // $HOME, else the password database.
    URL homeDirectoryForCurrentUser() const;
    std::string homeDirectoryPath() const;
    // $TMPDIR, else /tmp.
    URL temporaryDirectory() const;
    std::string currentDirectoryPath() const;
    bool changeCurrentDirectoryPath(const std::string& path) const;

    // The user's folders of a kind as directory URLs; empty for domains other than the user's.
    std::vector<URL> urls(SearchPathDirectory directory, SearchPathDomainMask domain) const;
    // The same as paths; "~" stands for the home folder unless expandTilde.
    std::vector<std::string> searchPathForDirectories(SearchPathDirectory directory,
                                                      SearchPathDomainMask domain,
                                                      bool expandTilde) const;
    // $XDG_CONFIG_HOME, else ~/.config: where preferences live.
    std::string configurationDirectoryPath() const;
    // The folder an application group shares: <application support>/GroupContainers/<id>/.
    // Nothing for an identifier that cannot be a folder name (empty, ".", "..", with "/" or NUL).
    std::optional<URL> containerURL(const std::string& forSecurityApplicationGroupIdentifier) const;

private:
    std::string userDirectoryPath(SearchPathDirectory directory) const;
};

// Folders whose contents count as one item (bundles).
bool isPackageExtension(const std::string& extension);

} // namespace plat
