/*
 * Carries out file system work on paths: status, listing, copying, moving, removing, walking a
 * tree and finding the user's standard folders. FileManager's methods mostly strip trailing
 * slashes and pass the path to the free helpers above them, which throw FileError with the errno
 * of the failed call. Removal works through open folder descriptors instead of paths, copying
 * recurses over paths, and DirectoryEnumerator keeps a stack of folder listings that nextObject()
 * advances by one entry. The standard folders come from environment variables first, then for some
 * of them from user-dirs.dirs, then from defaults below the home folder.
 */
#include "platform/foundation/FileManager.hpp"

#include "platform/foundation/FileHandle.hpp"
#include "platform/log/Logger.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// The sum is a double: for present-day times it resolves about a quarter of a microsecond, so the
// last nanosecond digits are lost.
Date dateOf(const struct statx_timestamp& t) {
    return Date::fromTimeIntervalSince1970(static_cast<double>(t.tv_sec) +
                                           static_cast<double>(t.tv_nsec) / 1e9);
}

FileType typeOf(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return FileType::regular;
    case S_IFDIR:
        return FileType::directory;
    case S_IFLNK:
        return FileType::symbolicLink;
    case S_IFCHR:
        return FileType::characterSpecial;
    case S_IFBLK:
        return FileType::blockSpecial;
    case S_IFSOCK:
        return FileType::socket;
    case S_IFIFO:
        return FileType::fifo;
    default:
        return FileType::unknown;
    }
}

struct Status {
    struct statx st {};
    // Not every file system records a birth time; the mask returned by statx() tells whether the
    // field was filled in.
    bool hasBirthTime() const { return (st.stx_mask & STATX_BTIME) != 0; }
};

// Any failure gives nothing, not just a missing item, and leaves errno set for statOrThrow().
// Without followLinks a link is described itself; with it, a link whose target is gone counts as
// missing.
std::optional<Status> statItem(const std::string& path, bool followLinks) {
    Status status;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &status.st) != 0)
        return std::nullopt;
    return status;
}

// Nothing that can change errno may come between the statx() call and the throw.
Status statOrThrow(const std::string& path, bool followLinks, const char* operation) {
    auto status = statItem(path, followLinks);
    if (!status)
        throwFileError(path, operation);
    return *status;
}

bool isDir(const Status& s) {
    return S_ISDIR(s.st.stx_mode);
}

// "/a//" becomes "/a", while "/" and an empty path stay as they are. A slash left at the end would
// make system calls follow a link in the last place, and would leave lastComponent() and
// openParent() with an empty name.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    // "archive.tar.gz" gives "gz"; ".profile", "name." and "name" have no extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return name.substr(dot + 1);
}

std::vector<std::string> listNames(const std::string& path) {
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> dir(::opendir(path.c_str()));
    if (!dir)
        throwFileError(path, "read the folder");
    std::vector<std::string> names;
    // readdir() answers null both at the end and on an error, and only errno tells them apart. It
    // is cleared before each call, since the work on the names in between may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    if (errno != 0)
        throwFileError(path, "read the folder");
    // The system gives no fixed order. Sorting compares bytes, so "Z" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// The root already ends in a slash, so "/" and "tmp" give "/tmp" and not "//tmp".
std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

// Copies content, then the times of the status the caller took beforehand. Every way out closes
// both descriptors, and errno is saved first where a close comes before the throw. A copy that
// fails midway stays at the destination.
void copyFile(const std::string& from, const std::string& to, const Status& status) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throwFileError(from, "open the file");
    // O_EXCL makes the open fail when something has appeared at the destination since copyTree()
    // looked, instead of writing over it.
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st.stx_mode & 07777);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        throw FileError(saved, to, "create the file");
    }
    std::array<char, 65536> buffer{};
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int saved = errno;
            ::close(in), ::close(out);
            throw FileError(saved, from, "read the file");
        }
        // One write may take only part of the buffer; the rest follows from where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                const int saved = errno;
                ::close(in), ::close(out);
                throw FileError(saved, to, "write the file");
            }
            done += w;
        }
    }
    // Set after the last write, because each write moves the modification time to now.
    const struct timespec times[2] = {{status.st.stx_atime.tv_sec, status.st.stx_atime.tv_nsec},
                                      {status.st.stx_mtime.tv_sec, status.st.stx_mtime.tv_nsec}};
    ::futimens(out, times);
    ::close(in);
    // Some file systems report a failed write only at close, so the answer counts for the file
    // being written; the one being read is closed without a check.
    if (::close(out) != 0)
        throwFileError(to, "write the file");
}

// Recreates one item and, for a folder, calls itself for each entry. Links are copied as links,
// never followed, and an existing destination is refused at every level, so folders are not
// merged. FIFOs, sockets and devices end the copy with ENOTSUP; what was copied up to then stays.
void copyTree(const std::string& from, const std::string& to) {
    const Status status = statOrThrow(from, false, "copy the item");
    if (statItem(to, false))
        throw FileError(EEXIST, to, "copy to the item");
    switch (status.st.stx_mode & S_IFMT) {
    case S_IFLNK: {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            throwFileError(from, "read the link");
        // readlink() writes no terminating zero and returns the length, so the string is cut to
        // it. The target is copied as text: a relative one is resolved from the link's new place.
        target.resize(static_cast<std::size_t>(n));
        if (::symlink(target.c_str(), to.c_str()) != 0)
            throwFileError(to, "create the link");
        return;
    }
    case S_IFDIR: {
        // Made with 0700 first, so that entries can be created inside even when the source folder
        // is read-only; the real permissions follow once the entries are in.
        if (::mkdir(to.c_str(), 0700) != 0)
            throwFileError(to, "create the folder");
        for (const auto& name : listNames(from))
            copyTree(join(from, name), join(to, name));
        ::chmod(to.c_str(), status.st.stx_mode & 07777);
        // Each entry created inside changes the folder's modification time, so the times come
        // last.
        const struct timespec times[2] = {
            {status.st.stx_atime.tv_sec, status.st.stx_atime.tv_nsec},
            {status.st.stx_mtime.tv_sec, status.st.stx_mtime.tv_nsec}};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
        return;
    }
    case S_IFREG:
        copyFile(from, to, status);
        return;
    default:
        throw FileError(ENOTSUP, from, "copy the item");
    }
}

// Names in an open folder, sorted. Takes the descriptor.
std::vector<std::string> listNamesAt(int fd, const std::string& path) {
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    // On success the stream owns the descriptor and closedir() closes it; on failure it still
    // belongs to this function, which closes it before throwing.
    std::unique_ptr<DIR, Closer> dir(::fdopendir(fd));
    if (!dir) {
        const int saved = errno;
        ::close(fd);
        throw FileError(saved, path, "read the folder");
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    if (errno != 0)
        throwFileError(path, "read the folder");
    std::sort(names.begin(), names.end());
    return names;
}

// Closes a descriptor when the scope ends, also when an exception leaves it. Copying is ruled out
// because two owners would close the same number twice, and the second close could hit a file
// opened meanwhile. A negative number is accepted and left alone.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A folder entered by name, never through a link: nothing when the entry is not (or no longer)
// a real folder.
std::optional<int> openFolderAt(int parentFd, const std::string& name, const std::string& path) {
    // O_NOFOLLOW and O_DIRECTORY let the open itself decide whether this is a real folder, leaving
    // no moment between a check and its use. A link or a plain file gives ENOTDIR or ELOOP and so
    // nothing; other errors throw.
    const int fd =
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    if (errno == ENOTDIR || errno == ELOOP)
        return std::nullopt;
    throwFileError(path, "read the folder");
}

void removeEntriesAt(int folderFd, const std::string& path);

// Removes the entry with everything below it. The walk holds descriptors, so a folder that is
// swapped for a link meanwhile loses the link, and nothing outside is touched.
void removeAt(int parentFd, const std::string& name, const std::string& path) {
    struct stat st {};
    // A link is looked at itself, so one that points to a folder is unlinked below and its target
    // is not entered.
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        throwFileError(path, "remove the item");
    if (S_ISDIR(st.st_mode)) {
        if (const auto fd = openFolderAt(parentFd, name, path)) {
            // Closes the descriptor it is given. The entries have to go first, as AT_REMOVEDIR
            // takes only an empty folder.
            removeEntriesAt(*fd, path);
            if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
                throwFileError(path, "remove the folder");
            return;
        }
    }
    // Also reached when the entry was a folder at the status call but no longer when it was
    // opened; it is then removed as a plain entry.
    if (::unlinkat(parentFd, name.c_str(), 0) != 0)
        throwFileError(path, "remove the item");
}

// Takes the descriptor.
void removeEntriesAt(int folderFd, const std::string& path) {
    // listNamesAt() closes folderFd once the names are read, so a duplicate stays open to remove
    // them through. The names are complete before the first removal, so deleting does not disturb
    // the listing. Each level of the tree keeps one such descriptor open during the walk.
    Descriptor folder(::dup(folderFd));
    if (folder.get() < 0) {
        const int saved = errno;
        ::close(folderFd);
        throw FileError(saved, path, "read the folder");
    }
    for (const auto& name : listNamesAt(folderFd, path))
        removeAt(folder.get(), name, join(path, name));
}

// The folder holding the item, opened (following links: the caller named that path), and the
// item's name in it.
std::pair<int, std::string> openParent(const std::string& path, const char* operation) {
    const auto slash = path.rfind('/');
    // "/a/b" splits into "/a" and "b", "/b" into "/" and "b", and a bare "b" into "." and "b". The
    // caller must have stripped trailing slashes.
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The root leaves an empty name, so it can be neither removed nor emptied; "." and ".." name
    // no entry that could be removed from its parent.
    if (name.empty() || name == "." || name == "..")
        throw FileError(EINVAL, path, operation);
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwFileError(path, operation);
    // The caller owns the descriptor; both callers wrap it in a Descriptor at once.
    return {fd, name};
}

void removeTree(const std::string& path) {
    const auto [parentFd, name] = openParent(path, "remove the item");
    Descriptor parent(parentFd);
    removeAt(parent.get(), name, path);
}

std::string environment(const char* name) {
    // An unset variable and an empty one give the same empty text.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string xdgDirectory(const char* variable, const std::string& home, const char* fallback) {
    const std::string value = environment(variable);
    if (!value.empty() && value[0] == '/')
        return withoutTrailingSlashes(value);
    return join(home, fallback);
}

// A value of user-dirs.dirs: "$HOME/rest" or an absolute path, shell-quoted.
std::optional<std::string> userDirsValue(std::string_view raw, const std::string& home) {
    // Resolves the value in two steps: the leading $HOME becomes the marker byte \x01, and the
    // marker becomes the home folder at the end. An escaped "\$HOME/x" therefore stays literal
    // text and is refused as a relative path. With home "/home/me", "$HOME/Docs" in quotes turns
    // into \x01 and "/Docs", then "/home/me/Docs".
    std::string value;
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A backslash is dropped and the character after it is taken as it stands, even a
            // dollar sign or a quote.
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            else if (raw[i] == '$' && std::string_view(raw).substr(i).starts_with("$HOME") &&
                     i == 0) {
                value += '\x01'; // marks the home folder, resolved below
                // Four here and one from the loop pass the five characters of "$HOME".
                i += 4;
                continue;
            }
            value += raw[i];
        }
    } else {
        value = std::string(raw);
        if (value.starts_with("$HOME"))
            value = '\x01' + value.substr(5);
    }
    if (value.starts_with('\x01')) {
        const std::string rest = value.substr(1);
        // "$HOMEx" is another variable to a shell, so it gives nothing; "$HOME" alone is the home
        // folder itself.
        if (!rest.empty() && rest[0] != '/')
            return std::nullopt;
        return withoutTrailingSlashes(home + rest);
    }
    if (value.starts_with('/'))
        return withoutTrailingSlashes(value);
    return std::nullopt;
}

std::optional<std::string> userDirsEntry(const std::string& configDir, const std::string& key,
                                         const std::string& home) {
    // A file of a few lines; anything that is no such file is read as no file, the folder's
    // default then standing.
    constexpr std::uint64_t maximumSize = std::uint64_t{1} << 20;
    std::string text;
    try {
        text =
            readString(URL::fileURLWithPath(join(configDir, "user-dirs.dirs"), false), maximumSize);
    } catch (const FileError& error) {
        static const Logger log("floxwyn.platform", "FileManager");
        // A missing file is the ordinary case and is not logged. Other errors are, and the text
        // stays empty, so the loop below finds nothing.
        if (error.code() != ENOENT)
            log.error("%{public}s The folder's default is used.", error.what());
    }
    std::istringstream file(text);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(file, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const auto equals = line.find('=', start);
        // The key must touch the equals sign, as in a shell: "KEY =" does not match "KEY".
        if (equals == std::string::npos || line.substr(start, equals - start) != key)
            continue;
        std::string raw = line.substr(equals + 1);
        // Blanks and the carriage return of a CRLF line would otherwise hide the closing quote
        // from userDirsValue().
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r'))
            raw.pop_back();
        // A later assignment that cannot be resolved leaves the earlier good one in force.
        if (auto value = userDirsValue(raw, home))
            found = value; // the last assignment wins, as in a shell
    }
    return found;
}

} // namespace

// Expects the extension without its dot, and compares case: "app" is a package, "App" is not.
bool isPackageExtension(const std::string& extension) {
    static const std::array<std::string_view, 9> packages{
        "app", "appex", "bundle", "framework", "kext", "plugin", "saver", "xpc", "qlgenerator"};
    return std::find(packages.begin(), packages.end(), extension) != packages.end();
}

// --- DirectoryEnumerator

DirectoryEnumerator::DirectoryEnumerator(URL root, DirectoryEnumerationOptions options,
                                         DirectoryErrorHandler errorHandler)
    : root_(std::move(root))
    , options_(options)
    , errorHandler_(std::move(errorHandler)) {
    // The root is read here already, so the error handler may be called before the first
    // nextObject(). When it answers false the walk is over and nextObject() gives nothing.
    if (!open(withoutTrailingSlashes(root_.path()), ""))
        stopped_ = true;
}

// Reads the whole folder at once and puts it on the stack. The result tells whether the walk goes
// on: without a handler an unreadable folder is passed over, with one the handler decides. No
// frame is pushed on an error, so such a folder is not reported again in post-order.
bool DirectoryEnumerator::open(const std::string& path, const std::string& relative) {
    try {
        stack_.push_back(Frame{path, relative, listNames(path), 0});
        return true;
    } catch (const FileError& error) {
        if (!errorHandler_)
            return true;
        return errorHandler_(URL::fileURLWithPath(path, true), error);
    }
}

// Works because nextObject() puts off entering a folder until the following call. It must come
// right after the call that returned the folder; later the folder has already been opened.
void DirectoryEnumerator::skipDescendants() {
    pendingDirectory_.reset();
}

// Gives a folder before its entries. For a root holding folder "a" with file "x", and a file "b",
// the results are a, a/x, b; with post-order they are a, a/x, a again, b. Each call sets the
// relative path, level and post-order mark that belong to the URL it returns.
std::optional<URL> DirectoryEnumerator::nextObject() {
    while (!stopped_) {
        if (pendingDirectory_) {
            // Copied before the reset, which destroys the stored pair.
            const auto [path, relative] = *pendingDirectory_;
            pendingDirectory_.reset();
            if (!open(path, relative)) {
                stopped_ = true;
                break;
            }
        }
        if (stack_.empty())
            break;
        Frame& top = stack_.back();
        if (top.next >= top.names.size()) {
            // Moved out before the pop, which destroys the frame that top refers to.
            const Frame done = std::move(top);
            stack_.pop_back();
            // The root has an empty relative path and is not returned. A folder whose contents
            // were skipped never had a frame, so it is not reported a second time.
            if (options_.includesDirectoriesPostOrder && !done.relative.empty()) {
                relativePath_ = done.relative;
                // After the pop the stack is as high as when the folder was first returned, so
                // both reports carry the same level: 1 for an entry of the root.
                level_ = stack_.size();
                postOrder_ = true;
                return URL::fileURLWithPath(done.path, true);
            }
            continue;
        }
        const std::string name = top.names[top.next++];
        // A hidden folder is dropped before it can become pending, so its contents are left out
        // too.
        if (options_.skipsHiddenFiles && name.starts_with('.'))
            continue;
        const std::string full = join(top.path.empty() ? "/" : top.path, name);
        const std::string relative = top.relative.empty() ? name : top.relative + "/" + name;
        // Links are not followed: one that points to a folder is returned but not entered, which
        // keeps a link to a parent folder from making the walk endless.
        const auto status = statItem(full, false);
        if (!status)
            continue; // gone since the folder was read
        relativePath_ = relative;
        level_ = stack_.size();
        postOrder_ = false;
        const bool directory = isDir(*status);
        if (directory && !options_.skipsSubdirectoryDescendants &&
            !(options_.skipsPackageDescendants && isPackageExtension(extensionOf(name))))
            pendingDirectory_ = {full, relative};
        return URL::fileURLWithPath(full, directory);
    }
    return std::nullopt;
}

// Advances the walk and returns the relative path it has just set, leaving the URL aside.
std::optional<std::string> PathEnumerator::nextObject() {
    if (!walk_->nextObject())
        return std::nullopt;
    return walk_->relativePath();
}

// --- FileManager

std::shared_ptr<FileManager> FileManager::defaultManager() {
    // A local static is made once even when several threads arrive together.
    static const std::shared_ptr<FileManager> manager(new FileManager());
    return manager;
}

bool FileManager::fileExists(const std::string& path) const {
    // Follows links, so a link whose target is gone does not exist here, though attributesOfItem()
    // can still describe it.
    return statItem(path, true).has_value();
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
    const auto status = statItem(path, true);
    // A caller may pass null for the flag. For a missing item it is set to false, not left as it
    // was.
    if (isDirectory)
        *isDirectory = status && isDir(*status);
    return status.has_value();
}

bool FileManager::isReadableFile(const std::string& path) const {
    // access() judges by the real user of the process, and the answer may be outdated by the time
    // the file is opened; the open has to handle its own failure.
    return ::access(path.c_str(), R_OK) == 0;
}

bool FileManager::isWritableFile(const std::string& path) const {
    return ::access(path.c_str(), W_OK) == 0;
}

void FileManager::createDirectory(const URL& url, bool withIntermediateDirectories,
                                  int posixPermissions) const {
    createDirectory(url.path(), withIntermediateDirectories, posixPermissions);
}

void FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories,
                                  int posixPermissions) const {
    const std::string target = withoutTrailingSlashes(path);
    const auto mode = static_cast<mode_t>(posixPermissions & 07777);
    if (!withIntermediateDirectories) {
        // In this mode a folder that already exists is an error, while the branch below accepts
        // it.
        if (::mkdir(target.c_str(), mode) != 0)
            throwFileError(target, "create the folder");
        return;
    }
    std::size_t position = 0;
    // Makes each prefix in turn: "/a/b/c" gives "/a", "/a/b" and "/a/b/c". The search starts at
    // index 1, so the leading slash yields no empty prefix, and the last round, with position at
    // npos, takes the whole path. The mode applies to every folder made here, less the umask, so
    // it must let the owner write and enter.
    while (position != std::string::npos) {
        position = target.find('/', position + 1);
        const std::string prefix = target.substr(0, position);
        if (prefix.empty())
            continue;
        // Creating first and asking afterwards means that a folder made by another process in the
        // meantime does no harm.
        if (::mkdir(prefix.c_str(), mode) == 0)
            continue;
        const int saved = errno;
        const auto status = statItem(prefix, true);
        // Links are followed, so a link to a folder serves as a step of the path. Anything else in
        // the way is reported as ENOTDIR, with the prefix at fault as the path.
        if (saved == EEXIST && status && isDir(*status))
            continue;
        throw FileError(saved == EEXIST ? ENOTDIR : saved, prefix, "create the folder");
    }
}

void FileManager::removeItem(const URL& url) const {
    removeItem(url.path());
}
void FileManager::removeItem(const std::string& path) const {
    // With its slash left on, a link to a folder would be treated as the folder it points to.
    removeTree(withoutTrailingSlashes(path));
}

void FileManager::removeContentsOfDirectory(const URL& url) const {
    const std::string path = withoutTrailingSlashes(url.path());
    const auto [parentFd, name] = openParent(path, "read the folder");
    Descriptor parent(parentFd);
    // The folder itself stays, with its permissions. A link in its place is refused with ENOTDIR,
    // so the contents of its target are not removed. removeEntriesAt() closes this descriptor,
    // while the parent's is closed by its owner.
    const auto fd = openFolderAt(parent.get(), name, path);
    if (!fd)
        throw FileError(ENOTDIR, path, "read the folder");
    removeEntriesAt(*fd, path);
}

void FileManager::replaceItemAt(const URL& originalItem, const URL& withItemAt) const {
    const std::string original = withoutTrailingSlashes(originalItem.path());
    const std::string replacement = withoutTrailingSlashes(withItemAt.path());
    // The rename replaces the original in one step, and the replacement is gone from its old path.
    // Unlike moveItem(), there is no copy when the two lie on different file systems: that throws
    // with EXDEV.
    if (::rename(replacement.c_str(), original.c_str()) != 0)
        throwFileError(original, "replace the item");
}

void FileManager::moveItem(const URL& from, const URL& to) const {
    moveItem(from.path(), to.path());
}

void FileManager::moveItem(const std::string& fromPath, const std::string& toPath) const {
    const std::string from = withoutTrailingSlashes(fromPath);
    const std::string to = withoutTrailingSlashes(toPath);
    statOrThrow(from, false, "move the item");
    // rename() would silently replace an existing file, so the destination is checked first. Links
    // count as items of their own in both checks.
    if (statItem(to, false))
        throw FileError(EEXIST, to, "move to the item");
    if (::rename(from.c_str(), to.c_str()) == 0)
        return;
    // EXDEV means the two paths lie on different file systems, where an item can only be copied.
    // The source is removed after the copy is complete, so a failed copy leaves it untouched, with
    // a part possibly left at the destination.
    if (errno != EXDEV)
        throwFileError(from, "move the item");
    copyTree(from, to);
    removeTree(from);
}

void FileManager::copyItem(const URL& from, const URL& to) const {
    copyItem(from.path(), to.path());
}

void FileManager::copyItem(const std::string& from, const std::string& to) const {
    copyTree(withoutTrailingSlashes(from), withoutTrailingSlashes(to));
}

std::vector<URL> FileManager::contentsOfDirectory(const URL& url) const {
    const std::string folder = withoutTrailingSlashes(url.path());
    std::vector<URL> urls;
    for (const auto& name : listNames(folder)) {
        const std::string full = join(folder, name);
        const auto status = statItem(full, false);
        // A link to a folder gets a URL that is not a folder's. An entry that vanished since the
        // listing is still returned, whereas the enumerator drops it.
        urls.push_back(URL::fileURLWithPath(full, status && isDir(*status)));
    }
    return urls;
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) const {
    return listNames(withoutTrailingSlashes(path));
}

std::shared_ptr<DirectoryEnumerator>
FileManager::enumerator(const URL& url, DirectoryEnumerationOptions options,
                        DirectoryErrorHandler errorHandler) const {
    return std::make_shared<DirectoryEnumerator>(url, options, std::move(errorHandler));
}

std::shared_ptr<PathEnumerator> FileManager::enumerator(const std::string& path) const {
    const auto status = statItem(path, true);
    // Listing a folder needs read permission and reaching its entries needs execute permission.
    // Without both the caller gets null instead of an enumerator that yields nothing.
    if (!status || !isDir(*status) || ::access(path.c_str(), R_OK | X_OK) != 0)
        return nullptr;
    return std::make_shared<PathEnumerator>(
        enumerator(URL::fileURLWithPath(path, true), DirectoryEnumerationOptions{}, {}));
}

FileAttributes FileManager::attributesOfItem(const std::string& path) const {
    // Describes a link itself, not its target.
    const Status s = statOrThrow(path, false, "read the attributes of");
    FileAttributes attributes;
    attributes.size = static_cast<std::int64_t>(s.st.stx_size);
    attributes.type = typeOf(s.st.stx_mode);
    attributes.modificationDate = dateOf(s.st.stx_mtime);
    // Without a recorded birth time the modification date stands in, so the creation date is
    // filled either way.
    attributes.creationDate = s.hasBirthTime() ? dateOf(s.st.stx_btime) : dateOf(s.st.stx_mtime);
    attributes.posixPermissions = s.st.stx_mode & 07777;
    attributes.ownerAccountID = s.st.stx_uid;
    return attributes;
}

void FileManager::setModificationDate(const std::string& path, Date date) const {
    const double seconds = date.timeIntervalSince1970();
    double whole = 0;
    // modf() gives both parts the sign of the number, but a timespec needs nanoseconds from 0 up.
    // For -1.25 the parts are -1 and -0.25; the correction below turns them into -2 seconds and
    // 750000000 nanoseconds, the same moment.
    const double fraction = std::modf(seconds, &whole);
    // UTIME_OMIT leaves the access time as it is.
    struct timespec times[2] = {{0, UTIME_OMIT},
                                {static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)}};
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000L;
    }
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throwFileError(path, "set the modification date of");
}

void FileManager::setPosixPermissions(const std::string& path, int permissions) const {
    // chmod() follows links, so the permissions of the target change, unlike the date above, which
    // is set on the link itself.
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) != 0)
        throwFileError(path, "set the permissions of");
}

URLResourceValues FileManager::resourceValues(const URL& url) const {
    const std::string path = withoutTrailingSlashes(url.path());
    const Status s = statOrThrow(path, false, "read the properties of");
    URLResourceValues values;
    values.isDirectory = isDir(s);
    values.isRegularFile = S_ISREG(s.st.stx_mode);
    values.isSymbolicLink = S_ISLNK(s.st.stx_mode);
    values.name = lastComponent(path);
    values.isHidden = values.name.starts_with('.');
    // Only a folder can be a package; a plain file with such an extension is not.
    values.isPackage = values.isDirectory && isPackageExtension(extensionOf(values.name));
    values.fileSize = static_cast<std::int64_t>(s.st.stx_size);
    values.contentModificationDate = dateOf(s.st.stx_mtime);
    values.creationDate = s.hasBirthTime() ? dateOf(s.st.stx_btime) : dateOf(s.st.stx_mtime);
    char resolved[PATH_MAX];
    // Resolves the links, so for a link the canonical path names the target while the other values
    // describe the link. One whose target is missing therefore throws here, although its status
    // could be read.
    if (::realpath(path.c_str(), resolved) == nullptr)
        throwFileError(path, "resolve the path of");
    values.canonicalPath = resolved;
    return values;
}

void FileManager::setExcludedFromBackup(const URL& url, bool) const {
    statOrThrow(withoutTrailingSlashes(url.path()), false, "mark");
}

std::string FileManager::homeDirectoryPath() const {
    const std::string home = environment("HOME");
    if (!home.empty())
        return withoutTrailingSlashes(home);
    // getpwuid_r() puts its texts into this buffer and pw_dir points into it, so the buffer must
    // live until the path is copied. An unknown user gives a return value of 0 with a null result,
    // which is why both are checked.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir)
        return withoutTrailingSlashes(result->pw_dir);
    return "/";
}

URL FileManager::homeDirectoryForCurrentUser() const {
    return URL::fileURLWithPath(homeDirectoryPath(), true);
}

URL FileManager::temporaryDirectory() const {
    const std::string tmp = environment("TMPDIR");
    // A relative TMPDIR is ignored, as it would depend on the current folder.
    return URL::fileURLWithPath(!tmp.empty() && tmp[0] == '/' ? tmp : std::string("/tmp"), true);
}

std::string FileManager::currentDirectoryPath() const {
    // Given null and zero, getcwd() allocates a buffer that fits, which free() must release. The
    // path is empty when the folder cannot be determined, for instance after it was removed.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

bool FileManager::changeCurrentDirectoryPath(const std::string& path) const {
    // The current folder belongs to the whole process, so this changes what relative paths mean in
    // other threads too.
    return ::chdir(path.c_str()) == 0;
}

std::string FileManager::configurationDirectoryPath() const {
    return xdgDirectory("XDG_CONFIG_HOME", homeDirectoryPath(), ".config");
}

std::string FileManager::userDirectoryPath(SearchPathDirectory directory) const {
    const std::string home = homeDirectoryPath();
    // The environment comes before user-dirs.dirs, and that before the fallback. A relative value
    // in the environment is passed over. The file is read anew on each call, so an edit counts
    // from the next call on.
    auto userDir = [&](const char* key, const char* fallback) {
        const std::string fromEnvironment = environment(key);
        if (!fromEnvironment.empty() && fromEnvironment[0] == '/')
            return withoutTrailingSlashes(fromEnvironment);
        if (auto value = userDirsEntry(configurationDirectoryPath(), key, home))
            return *value;
        return join(home, fallback);
    };
    switch (directory) {
    case SearchPathDirectory::cachesDirectory:
        // The program's own folder, as preferences have theirs below the config folder.
        return join(xdgDirectory("XDG_CACHE_HOME", home, ".cache"), "floxwyn");
    // Both names lead to the same data folder.
    case SearchPathDirectory::applicationSupportDirectory:
    case SearchPathDirectory::libraryDirectory:
        return xdgDirectory("XDG_DATA_HOME", home, ".local/share");
    case SearchPathDirectory::documentDirectory:
        return userDir("XDG_DOCUMENTS_DIR", "Documents");
    case SearchPathDirectory::desktopDirectory:
        return userDir("XDG_DESKTOP_DIR", "Desktop");
    case SearchPathDirectory::downloadsDirectory:
        return userDir("XDG_DOWNLOAD_DIR", "Downloads");
    case SearchPathDirectory::picturesDirectory:
        return userDir("XDG_PICTURES_DIR", "Pictures");
    }
    return home;
}

std::vector<URL> FileManager::urls(SearchPathDirectory directory,
                                   SearchPathDomainMask domain) const {
    std::vector<URL> result;
    // The tilde is expanded here because a file URL needs a real path.
    for (const auto& path : searchPathForDirectories(directory, domain, true))
        result.push_back(URL::fileURLWithPath(path, true));
    return result;
}

std::vector<std::string> FileManager::searchPathForDirectories(SearchPathDirectory directory,
                                                               SearchPathDomainMask domain,
                                                               bool expandTilde) const {
    // Only the user's own folders are known here; another domain gives an empty list, not an
    // error.
    if (domain != SearchPathDomainMask::userDomainMask &&
        domain != SearchPathDomainMask::allDomainsMask)
        return {};
    std::string path = userDirectoryPath(directory);
    const std::string home = homeDirectoryPath();
    // The slash after home keeps a neighbour apart: with home "/home/me", "/home/me/Music" becomes
    // "~/Music", while "/home/me2/Music" stays as it is.
    if (!expandTilde && home != "/" && (path == home || path.starts_with(home + "/")))
        path = "~" + path.substr(home.size());
    return {path};
}

std::optional<URL> FileManager::containerURL(const std::string& identifier) const {
    // The identifier must be a single path component. With a slash or as ".." it could name a
    // folder outside GroupContainers, and a zero byte would cut the path short in the system
    // calls. The URL is only composed: the folder is neither made nor checked.
    if (identifier.empty() || identifier == "." || identifier == ".." ||
        identifier.find('/') != std::string::npos || identifier.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string support = userDirectoryPath(SearchPathDirectory::applicationSupportDirectory);
    return URL::fileURLWithPath(support + "/GroupContainers/" + identifier, true);
}

} // namespace plat
