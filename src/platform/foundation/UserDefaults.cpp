/*
 * Keeps preferences as one property list file per domain, with the values held in memory. A lookup
 * goes through the object's own domain, then the global domain, then the registered defaults,
 * which live in memory only. UserDefaults objects of the same domain share one DefaultsStore, so a
 * change through one is seen by the others at once. Each change writes the whole domain under the
 * store's mutex, by way of a temporary file and a rename. A file that cannot be read blocks
 * writing, and a damaged one is moved aside first. synchronize() retries failed writes and takes
 * in files changed from outside.
 */
#include "platform/foundation/UserDefaults.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace fs = std::filesystem;

namespace {

const Logger& defaultsLog() {
    static const Logger logger("floxwyn.platform", "UserDefaults");
    return logger;
}

// Tells whether the file at a path is still the one last read or written. A file renamed into
// place shows by its inode, an edit in place by its size or modification time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Nothing when there is no file, or it cannot be looked at (the error number in `error`).
std::optional<FileStamp> stampOf(const fs::path& path, int* error = nullptr) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                         info.st_mtim.tv_nsec};
}

// The writer's process of "<file>.tmp-<pid>-<n>", the name save() writes under.
std::optional<pid_t> temporaryOwner(const std::string& name, const std::string& file) {
    // For the file "a.plist", the name "a.plist.tmp-123-4" gives 123, while "a.plist.tmp-123" has
    // no second number and gives nothing.
    const std::string mark = file + ".tmp-";
    if (!name.starts_with(mark))
        return std::nullopt;
    const std::string rest = name.substr(mark.size());
    const auto dash = rest.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Nine digits at most: every pid fits, and so does stol.
    if (dash == std::string::npos || dash > 9 || !digits(std::string_view(rest).substr(0, dash)) ||
        !digits(std::string_view(rest).substr(dash + 1)))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// An empty HOME counts as unset; the user database is asked next, and "/" is the last resort.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// The form has no colon or slash, so it can go into a file name. It takes 16 characters, which fit
// the buffer with their terminator.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

// The result points into the text passed in, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A whole number text or a decimal real text, with an optional sign; nothing else.
std::optional<double> numberInText(std::string_view text, std::optional<std::int64_t>* integer) {
    text = trimmed(text);
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    const char* end = text.data() + text.size();
    std::int64_t whole = 0;
    // The number must reach the end of the text. "12" is read here; "12.5" stops at the point and
    // is read as a real below; "12abc" fails both times. A whole number too large for 64 bits is
    // also left to the real form.
    if (auto [ptr, ec] = std::from_chars(text.data(), end, whole);
        ec == std::errc() && ptr == end) {
        // The exact integer is handed out as well, because a double is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        if (integer)
            *integer = whole;
        return static_cast<double>(whole);
    }
    double real = 0;
    if (auto [ptr, ec] = std::from_chars(text.data(), end, real); ec == std::errc() && ptr == end)
        return real;
    return std::nullopt;
}

// Guards registration(). Being a local static, it is built at first use, whatever the order in
// which other statics start.
std::mutex& registrationMutex() {
    static std::mutex mutex;
    return mutex;
}

// The registered defaults, shared by all UserDefaults objects of the process and never saved. Use
// them only with registrationMutex() held.
PropertyListValue::Dictionary& registration() {
    static PropertyListValue::Dictionary values;
    return values;
}

} // namespace

namespace detail {

// The values of one domain and its file. Every member is used under mutex.
class DefaultsStore {
public:
    // The parameter has been moved from by the time the path is built, hence this->name; this
    // needs name to be declared before path. The load runs without the mutex, as no other thread
    // can know the store yet.
    explicit DefaultsStore(std::string name)
        : name(std::move(name))
        , path(fs::path(UserDefaults::preferencesDirectory()) / (this->name + ".plist")) {
        load(false);
    }

    // Reads the file; a damaged file leaves the values as they are unless asked to clear.
    void load(bool keepValuesOnDamage) {
        int statError = 0;
        // Taken before the read: if the file changes in between, the old stamp no longer matches
        // and the next synchronize() reads it again.
        stamp = stampOf(path, &statError);
        unreadable = false;
        // No file means an empty domain, so the values are cleared even when the caller asked to
        // keep them on damage. ENOTDIR says that a parent in the path is not a folder, so there
        // can be no file either.
        if (!stamp && (statError == ENOENT || statError == ENOTDIR)) {
            values.clear();
            return;
        }
        const auto readAsEmpty = [&] {
            if (!keepValuesOnDamage)
                values.clear();
        };
        Data bytes;
        try {
            // A file that is there but cannot be examined, for example for lack of permission,
            // takes the same way as one that fails to read.
            if (!stamp)
                throw FileError(statError, path.string(), "read");
            bytes =
                readData(URL::fileURLWithPath(path.string(), false), UserDefaults::maximumFileSize);
        } catch (const FileError& error) {
            // EFBIG is the one read error handled as damage, so the file may be renamed and
            // replaced. The others set unreadable, which stops writing and removing.
            if (error.code() != EFBIG) {
                // A folder, a FIFO, a device, no permission, a failing disk: nothing there is
                // ours to replace.
                defaultsLog().error("The defaults file cannot be read: %{public}s The defaults "
                                    "are used, and nothing is written over what is there.",
                                    error.what());
                unreadable = true;
                // A new failed read lets the next refused write be logged once more.
                refusalLogged = false;
                readAsEmpty();
                return;
            }
            defaultsLog().error("The defaults file %{public}s is damaged (%{public}s); it is read "
                                "as empty and kept aside before the next write.",
                                path.string(), error.what());
            damaged = true;
            readAsEmpty();
            return;
        }
        try {
            PropertyListValue root = PropertyListSerialization::propertyList(bytes);
            // A property list may also have an array or a text at its top. Throwing the parser's
            // own error sends that case through the same handling as unparsable bytes.
            if (!root.isDictionary())
                throw PropertyListSerialization::Error("The property list is not a dictionary.");
            // The values are replaced only after the parse has succeeded, so a failure leaves the
            // old ones there to keep.
            values = std::move(*root.dictionary());
            damaged = false;
        } catch (const PropertyListSerialization::Error& error) {
            defaultsLog().error("The defaults file %{public}s is damaged (%{public}s); it is read "
                                "as empty and kept aside before the next write.",
                                path.string(), error.what());
            damaged = true;
            readAsEmpty();
        }
    }

    // Renames the file to "<file>.damaged-<UTC date and time>" (a number added when that name is
    // taken); the new name, or nothing when the file is missing or stays (logged).
    std::optional<std::string> moveFileAside() {
        std::error_code error;
        // symlink_status looks at the link itself, as rename() does, so a link to a missing target
        // still counts as present.
        if (!fs::exists(fs::symlink_status(path, error)))
            return std::nullopt;
        const std::string base = path.string() + ".damaged-" + utcStamp();
        std::string target = base;
        // rename() would silently replace an existing target, so a free name is sought first: the
        // base, then "-1", "-2" and so on.
        for (int n = 1; fs::exists(fs::symlink_status(target, error)); ++n)
            target = base + "-" + std::to_string(n);
        if (::rename(path.c_str(), target.c_str()) != 0) {
            // Read at once, since later calls may change errno.
            const int code = errno;
            failure("move aside", code,
                    "The defaults file %{public}s could not be moved aside "
                    "(%{public}s); it is left as it is.",
                    path.string(), std::strerror(code));
            return std::nullopt;
        }
        // An empty stamp is also what stampOf() gives for a missing file, so synchronize() does
        // not take the move for a change from outside.
        stamp.reset();
        return target;
    }

    // True means that the path may now be written: nothing was damaged, the damaged file is gone,
    // or it has been renamed. On false the caller must stop, or the damaged content would be lost.
    bool moveDamagedFileAside() {
        if (!damaged)
            return true;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error))) {
            damaged = false;
            return true;
        }
        const auto target = moveFileAside();
        if (!target)
            return false;
        damaged = false;
        defaultsLog().notice("Moved the damaged defaults file to %{public}s.", *target);
        return true;
    }

    // While the file cannot be read, nothing replaces or removes it.
    bool refuseWhileUnreadable() {
        if (!unreadable)
            return false;
        // Logged once for each failed read, as load() clears the flag; otherwise every change of a
        // value would repeat the message.
        if (!refusalLogged)
            defaultsLog().error("The defaults of %{public}s are not written: %{public}s cannot "
                                "be read, and is left as it is.",
                                name, path.string());
        refusalLogged = true;
        return true;
    }

    // Writes the values to a temporary file next to the domain's file, then renames it over.
    bool save() {
        // Set before anything can fail, so each early return leaves it set and synchronize() tries
        // again. Only the end of a complete write clears it.
        writeFailed = true;
        if (refuseWhileUnreadable())
            return false;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error) {
            failure("create the folder", error.value(),
                    "Could not create the preferences folder %{public}s: %{public}s",
                    path.parent_path().string(), error.message());
            return false;
        }
        // Must come before the rename below, which would replace the damaged file and leave
        // nothing to recover.
        if (!moveDamagedFileAside())
            return false;
        // Done once in the life of a store, at its first write to get this far, so later writes do
        // not walk the folder again.
        if (!staleTemporariesRemoved) {
            staleTemporariesRemoved = true;
            removeStaleTemporaries();
        }
        Data bytes;
        try {
            // XML 1.0 cannot hold some control characters; such a domain is written in the
            // binary form, which every property-list reader takes too.
            const PropertyListValue root(values);
            const bool xml = PropertyListSerialization::xmlCanHold(root);
            if (!xml && !writtenAsBinary)
                defaultsLog().notice("The defaults of %{public}s hold a text with a character "
                                     "that an XML property list cannot hold (a control "
                                     "character, U+FFFE or U+FFFF); %{public}s is written as a "
                                     "binary property list.",
                                     name, path.string());
            bytes = PropertyListSerialization::data(root, xml ? PropertyListFormat::xml
                                                              : PropertyListFormat::binary);
            writtenAsBinary = !xml;
        } catch (const PropertyListSerialization::Error& e) {
            // There is no error number here, so the encoder's message becomes part of the cause
            // and a different encoding error is still logged.
            failure(std::string("encode: ") + e.what(), 0,
                    "Could not write the defaults of %{public}s: %{public}s", name, e.what());
            return false;
        }
        // One counter for all stores of the process; together with the process number it keeps
        // concurrent writers from choosing the same name.
        static std::atomic<unsigned> counter{0};
        const std::string temporary = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter.fetch_add(1));
        // O_EXCL fails on an existing name instead of writing into that file or following a link.
        // Mode 0600 lets only the owner read the preferences, and O_CLOEXEC keeps the descriptor
        // out of programs started meanwhile.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int code = errno;
            failure("create the temporary", code, "Could not write %{public}s: %{public}s",
                    temporary, std::strerror(code));
            return false;
        }
        std::size_t written = 0;
        bool ok = true;
        while (written < bytes.size()) {
            // write() may take less than it is offered. If 4096 of 10000 bytes are taken, the next
            // round offers the remaining 5904. An interrupted call is repeated and is no failure.
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        // The content must reach the disk before the rename, or a power loss could leave the final
        // name on an empty or partial file.
        if (ok && ::fsync(fd) != 0)
            ok = false;
        // Saved before close(), which may overwrite the error of the failed write or flush.
        const int savedErrno = errno;
        if (::close(fd) != 0)
            ok = false;
        // The rename replaces the file in one step, so a reader finds either the old content or
        // the new. After a failed write it is not tried, and the old file stays.
        if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
            const int code = ok ? errno : savedErrno;
            failure(ok ? "rename" : "write", code,
                    "Could not write the defaults file %{public}s: %{public}s", path.string(),
                    std::strerror(code));
            ::unlink(temporary.c_str());
            return false;
        }
        // Records the store's own write, so that synchronize() does not read it back as a change
        // from outside.
        stamp = stampOf(path);
        writeFailed = false;
        loggedFailure.reset();
        return true;
    }

    // A failing write is retried at every change and synchronisation: each cause is logged
    // once, until a write succeeds again.
    template <class... Args>
    void failure(std::string step, int code, std::string_view format, const Args&... args) {
        // Step and error number together form the cause, such as "write:28" for a full disk on
        // Linux. The same cause in a row stays silent, and a different one is logged.
        std::string cause = std::move(step) + ":" + std::to_string(code);
        if (cause == loggedFailure)
            return;
        loggedFailure = std::move(cause);
        defaultsLog().error(format, args...);
    }

    // Temporaries of writers killed before their rename: never read, so only removed, and only
    // those whose process has ended (a live one may be about to rename its file).
    void removeStaleTemporaries() const {
        const std::string file = path.filename().string();
        // Stepped with an error code: a folder changing under the walk ends it, never the write.
        std::error_code error;
        for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end;
             it.increment(error)) {
            const auto& entry = *it;
            const std::string entryName = entry.path().filename().string();
            const auto owner = temporaryOwner(entryName, file);
            // Names carrying this process's own number are left alone, since their writer is still
            // running.
            if (!owner || *owner == ::getpid())
                continue;
            // Signal 0 delivers nothing and only tests whether the process exists. Any error but
            // ESRCH, such as EPERM for another user's process, leaves open that it is alive, so
            // the file stays.
            if (::kill(*owner, 0) == 0 || errno != ESRCH)
                continue;
            std::error_code removeError;
            if (entry.is_regular_file(removeError) && fs::remove(entry.path(), removeError))
                defaultsLog().info("Removed %{public}s, left unfinished by a process that has "
                                   "ended.",
                                   entryName);
        }
    }

    bool removeFile() {
        writeFailed = false;
        if (refuseWhileUnreadable())
            return false;
        // A damaged file is renamed and not deleted, so its content can still be recovered. The
        // remove below then finds nothing, which std::filesystem does not treat as an error.
        if (!moveDamagedFileAside())
            return false;
        std::error_code error;
        fs::remove(path, error);
        stamp.reset();
        if (!error)
            loggedFailure.reset();
        return !error;
    }

    // Locked by the UserDefaults methods before they use the store. The store's own methods must
    // not lock it, as one thread cannot lock a std::mutex twice.
    std::mutex mutex;
    const std::string name;
    const fs::path path;
    PropertyListValue::Dictionary values;
    // The file as last read or written by this store; empty when there was none or it could not be
    // examined.
    std::optional<FileStamp> stamp;
    // The file holds something that is not a usable property list, and must be moved aside before
    // the path is written.
    bool damaged = false;
    // Reading failed for a reason other than damage. While set, save() and removeFile() leave the
    // path alone.
    bool unreadable = false;
    bool refusalLogged = false;
    // The values in memory may be newer than the file, so synchronize() must save them and not
    // reload.
    bool writeFailed = false;
    bool staleTemporariesRemoved = false;
    bool writtenAsBinary = false; // logged once until the file is XML again
    std::optional<std::string> loggedFailure;
};

} // namespace detail

namespace {

using detail::DefaultsStore;

// Gives the one live store of a domain, so that all its users share the same values and mutex. The
// map holds weak pointers: a store ends with its last user, and the next request reads the file
// afresh.
std::shared_ptr<DefaultsStore> storeFor(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<DefaultsStore>> stores;
    // Held while the store is built and its file read; otherwise two threads could each make a
    // store for the same name and overwrite each other's changes.
    std::lock_guard lock(mutex);
    auto& slot = stores[name];
    if (auto existing = slot.lock())
        return existing;
    auto store = std::make_shared<DefaultsStore>(name);
    slot = store;
    return store;
}

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read or changed only with standardMutex() held.
std::shared_ptr<UserDefaults>& standardSlot() {
    static std::shared_ptr<UserDefaults> standard;
    return standard;
}

// The bundle identifier comes first, then the name of the running program, then a fixed name. The
// first two are used only if they can serve as a file name.
std::string standardDomainName() {
    if (auto bundle = Bundle::main()) {
        if (auto identifier = bundle->bundleIdentifier();
            identifier && UserDefaults::isValidDomainName(*identifier))
            return *identifier;
    }
    std::string process = program_invocation_short_name ? program_invocation_short_name : "";
    return UserDefaults::isValidDomainName(process) ? process : std::string("floxwyn");
}

} // namespace

// The name becomes "<name>.plist" in the preferences folder. A slash could lead out of that
// folder, and a NUL would cut the path short in system calls.
bool UserDefaults::isValidDomainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string UserDefaults::preferencesDirectory() {
    std::string config;
    // The XDG rules say that a relative path is to be ignored. "/cfg" gives
    // "/cfg/floxwyn/preferences".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = homeDirectory() + "/.config";
    return config + "/floxwyn/preferences";
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::lock_guard lock(standardMutex());
    auto& slot = standardSlot();
    if (!slot)
        slot = std::make_shared<UserDefaults>(standardDomainName());
    return slot;
}

// Holders of the old object keep it; the next standard() makes a new one and works out the domain
// name again.
void UserDefaults::resetStandardForTesting() {
    std::lock_guard lock(standardMutex());
    standardSlot().reset();
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view suiteName) {
    // An unusable name gives a null pointer here, where the constructor would stop the program.
    // The global domain is refused too, although the constructor accepts it.
    if (!isValidDomainName(suiteName) || suiteName == NSGlobalDomain) {
        defaultsLog().error("Refused the defaults domain name \"%{public}s\".",
                            std::string(suiteName));
        return nullptr;
    }
    return std::make_shared<UserDefaults>(suiteName);
}

UserDefaults::UserDefaults(std::string_view suiteName)
    : name_(suiteName) {
    if (!isValidDomainName(suiteName))
        fatalError("Invalid defaults domain name: " + std::string(suiteName));
    store_ = storeFor(name_);
    // For the global domain itself global_ stays empty, so lookups and synchronize() do not visit
    // the same store twice.
    if (name_ != NSGlobalDomain)
        global_ = storeFor(std::string(NSGlobalDomain));
}

UserDefaults::~UserDefaults() = default;

std::optional<std::string> UserDefaults::keepFileAside() {
    std::lock_guard lock(store_->mutex);
    if (store_->unreadable)
        return std::nullopt;
    // The values in memory are untouched, so the next change writes them all to a new file.
    auto target = store_->moveFileAside();
    if (target)
        store_->damaged = false;
    return target;
}

std::optional<PropertyListValue> UserDefaults::object(std::string_view forKey) const {
    // The object's own domain wins over the global one. The locks are taken one after the other,
    // never together, and the value is copied out before its lock is released.
    for (const auto& store : {store_, global_}) {
        if (!store)
            continue;
        std::lock_guard lock(store->mutex);
        if (auto it = store->values.find(forKey); it != store->values.end())
            return it->second;
    }
    // Registered values come last, so they show only while no stored value has the key.
    std::lock_guard lock(registrationMutex());
    if (auto it = registration().find(forKey); it != registration().end())
        return it->second;
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value)
        return false;
    if (auto b = value->boolValue())
        return *b;
    // Text counts as true when it is "yes" or "true" in any case, or a number other than zero: "
    // YES " and "0.5" are true, "no" and "0" are false.
    if (const std::string* text = value->string()) {
        const std::string lower = asciiLowercased(trimmed(*text));
        if (lower == "yes" || lower == "true")
            return true;
        if (auto number = numberInText(*text, nullptr))
            return *number != 0;
    }
    return false;
}

std::int64_t UserDefaults::integerForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value)
        return 0;
    if (auto i = value->int64Value())
        return *i;
    if (const std::string* text = value->string()) {
        std::optional<std::int64_t> whole;
        // "12" gives the exact whole number. "12.7" has none and goes through the same conversion
        // as a stored real.
        if (auto number = numberInText(*text, &whole))
            return whole ? *whole : *PropertyListValue(*number).int64Value();
    }
    return 0;
}

double UserDefaults::doubleForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value)
        return 0;
    if (auto d = value->doubleValue())
        return *d;
    if (const std::string* text = value->string())
        return numberInText(*text, nullptr).value_or(0.0);
    return 0;
}

float UserDefaults::floatForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value)
        return 0;
    if (auto f = value->floatValue())
        return *f;
    // The text is parsed straight to a float, as going through a double could round twice. A
    // number beyond the range of a float, such as "1e39", gives 0.
    if (const std::string* text = value->string()) {
        std::string_view t = trimmed(*text);
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        float f = 0;
        const char* end = t.data() + t.size();
        if (auto [ptr, ec] = std::from_chars(t.data(), end, f); ec == std::errc() && ptr == end)
            return f;
    }
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value)
        return std::nullopt;
    if (const std::string* text = value->string())
        return *text;
    return value->numberText();
}

std::optional<UserDefaults::Array> UserDefaults::arrayForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (value && value->array())
        return *value->array();
    return std::nullopt;
}

std::optional<UserDefaults::Dictionary>
UserDefaults::dictionaryForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (value && value->dictionary())
        return *value->dictionary();
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (value && value->data())
        return *value->data();
    return std::nullopt;
}

std::optional<std::vector<std::string>>
UserDefaults::stringArrayForKey(std::string_view forKey) const {
    const auto array = arrayForKey(forKey);
    if (!array)
        return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(array->size());
    for (const auto& item : *array) {
        // One item that is not text makes the whole result nullopt, so a caller never gets a list
        // with items silently dropped.
        if (!item.string())
            return std::nullopt;
        texts.push_back(*item.string());
    }
    return texts;
}

std::optional<URL> UserDefaults::urlForKey(std::string_view forKey) const {
    const auto value = object(forKey);
    if (!value || !value->string() || value->string()->empty())
        return std::nullopt;
    const std::string& text = *value->string();
    if (text.front() != '/' && text.front() != '~') {
        if (auto url = URL::fromString(text); url && url->scheme())
            return url;
    }
    // Only "~" alone or before a slash stands for the home folder: with the home "/h", "~/x" gives
    // "/h/x". "~name/x" is passed on as it is.
    if (text.front() == '~' && (text.size() == 1 || text[1] == '/'))
        return URL::fileURLWithPath(homeDirectory() + text.substr(1));
    return URL::fileURLWithPath(text);
}

void UserDefaults::set(const PropertyListValue& value, std::string_view forKey) {
    std::lock_guard lock(store_->mutex);
    // The value changes in memory first and stays there even if the write fails; save() then
    // leaves writeFailed set for synchronize().
    store_->values.insert_or_assign(std::string(forKey), value);
    store_->save();
}

void UserDefaults::set(const std::vector<std::string>& value, std::string_view forKey) {
    Array array(value.begin(), value.end());
    set(PropertyListValue(std::move(array)), forKey);
}

// Stored as plain text, which urlForKey() parses again.
void UserDefaults::set(const URL& value, std::string_view forKey) {
    set(PropertyListValue(value.absoluteString()), forKey);
}

// nullopt removes the key, so a value of the global domain or a registered one can show through
// again.
void UserDefaults::set(const std::optional<PropertyListValue>& value, std::string_view forKey) {
    if (value)
        set(*value, forKey);
    else
        removeObject(forKey);
}

void UserDefaults::removeObject(std::string_view forKey) {
    std::lock_guard lock(store_->mutex);
    // A key that this domain does not hold causes no write. Values in the global domain or among
    // the registered defaults are not touched.
    if (auto it = store_->values.find(forKey); it != store_->values.end()) {
        store_->values.erase(it);
        store_->save();
    }
}

// A copy of this domain's own values, without the global or registered ones that object() would
// also find.
UserDefaults::Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(store_->mutex);
    return store_->values;
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(registrationMutex());
    // A key registered again takes the new value; keys absent from the new dictionary keep theirs.
    for (const auto& [key, value] : defaults)
        registration().insert_or_assign(key, value);
}

UserDefaults::Dictionary UserDefaults::registrationDomain() {
    std::lock_guard lock(registrationMutex());
    return registration();
}

std::optional<UserDefaults::Dictionary>
UserDefaults::persistentDomain(std::string_view forName) const {
    if (!isValidDomainName(forName))
        return std::nullopt;
    auto store = storeFor(std::string(forName));
    std::lock_guard lock(store->mutex);
    // An empty domain and one without a file are both reported as nullopt.
    if (store->values.empty())
        return std::nullopt;
    return store->values;
}

void UserDefaults::setPersistentDomain(const Dictionary& domain, std::string_view forName) {
    if (!isValidDomainName(forName)) {
        defaultsLog().error("Refused the defaults domain name \"%{public}s\".",
                            std::string(forName));
        return;
    }
    auto store = storeFor(std::string(forName));
    std::lock_guard lock(store->mutex);
    // Replaces the whole domain and does not merge: keys missing from the new dictionary are gone.
    // Other objects of that domain share the store and see this at once.
    store->values = domain;
    store->save();
}

void UserDefaults::removePersistentDomain(std::string_view forName) {
    if (!isValidDomainName(forName))
        return;
    auto store = storeFor(std::string(forName));
    std::lock_guard lock(store->mutex);
    store->values.clear();
    store->removeFile();
}

bool UserDefaults::synchronize() {
    bool ok = true;
    // Both stores are handled even if the first fails, and the result is true only if no retried
    // write failed.
    for (const auto& store : {store_, global_}) {
        if (!store)
            continue;
        std::lock_guard lock(store->mutex);
        // A file that could not be read may have been mended since.
        if (store->unreadable && stampOf(store->path) != store->stamp)
            store->load(true);
        // Unsaved changes come before a changed file, because a reload would drop them. save()
        // stands first in the condition so that it runs even when ok is already false. Otherwise a
        // differing stamp means a change from outside: a removed file empties the values, and a
        // damaged one leaves them as they are.
        if (store->writeFailed)
            ok = store->save() && ok;
        else if (stampOf(store->path) != store->stamp)
            store->load(true);
    }
    return ok;
}

} // namespace plat
