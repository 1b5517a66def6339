/*
 * Copies, removes and mirrors files on top of a few shared helpers. The throwing and the quiet
 * copy functions both reach copyOverwriting, which either copies plainly or goes through
 * copyReplacing; they differ in whether a failure is thrown or handed to a callback. The mirror
 * walks the source tree and calls copyReplacing directly, with a removal step of its own. The copy
 * functions catch platform exceptions, print the localized reason and put it into the text of a
 * TolvaneFileManagerError. No state is kept between calls.
 */
#include "tolvane/system/FileManagerCopying.hpp"

#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/LoggerTolvane.hpp"
#include "tolvane/console/QLogging.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include <cstdio>

namespace tz {

using plat::FileManager;
using plat::URL;

std::string TolvaneFileManagerError::textualForm() const {
    // Indexed by the numeric value of Case, so the order must match the enum exactly. A case added
    // there without a name here would read the wrong entry or run past the end. For example,
    // fileNotFound has the value 2 and picks the third name.
    static constexpr const char* names[] = {"couldNotCreateDirectory", "fileAlreadyExists",
                                            "fileNotFound", "failedToCopy", "errorDeletingPath"};
    return std::string(names[static_cast<int>(case_)]) + "(" + quotedText(message_) + ")";
}

namespace {

std::string failedToCopyText(const URL& from, const URL& to, const std::string& reason) {
    return "Failed to copy '" + from.absoluteString() + "' to '" + to.absoluteString() +
           "':" + reason;
}

// Calling an empty std::function throws bad_function_call, so the test lets a caller pass no
// callback at all.
void report(const FileErrorCallback& onError, const TolvaneFileManagerError& error) {
    if (onError)
        onError(error);
}

// Looks at the item's own type, so a link to a folder answers false, unlike tzIsDirectory, which
// follows the link. An item whose attributes cannot be read also answers false.
bool isRealFolder(const FileManager& fm, const std::string& path) {
    try {
        return fm.attributesOfItem(path).type == plat::FileType::directory;
    } catch (const std::exception&) {
        return false;
    }
}

// A successful attribute read is the whole test. A link whose target is gone therefore still
// counts as present, where fileExists would say no.
bool itemExistsItself(const FileManager& fm, const std::string& path) {
    try {
        fm.attributesOfItem(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Called from catch blocks that rethrow afterwards, so a failed removal must not escape and take
// the place of the error that caused the cleanup.
void discard(const FileManager& fm, const URL& url) {
    try {
        fm.removeItem(url);
    } catch (const std::exception&) {
        // Never made, or already gone.
    }
}

// Copies to a hidden name beside the destination, then moves the copy over it. Only where a
// move cannot replace the old item (a folder, or a folder for a file) is the old item removed
// first, with removeInTheWay, and only once the copy exists.
void copyReplacing(const FileManager& fm, const URL& from, const URL& to,
                   const std::function<void(const URL&)>& removeInTheWay) {
    char suffix[24];
    // Sixteen hex digits and the terminator need 17 bytes of the 24. The padding keeps the length
    // fixed: 255 becomes 00000000000000ff. The cast makes the argument match %llx on platforms
    // where uint64_t is another type.
    std::snprintf(
        suffix, sizeof suffix, "%016llx",
        static_cast<unsigned long long>(plat::nextWord<std::uint64_t>(plat::systemRandom())));
    // Staying in the destination's own folder lets the later step be a move within one folder.
    // With the number above, /a/b.txt gets the temporary /a/.b.txt.tzcopy-00000000000000ff.
    const URL temporary = to.deletingLastPathComponent().appendingPathComponent(
        "." + to.lastPathComponent() + ".tzcopy-" + suffix, false);
    try {
        fm.copyItem(from, temporary);
    } catch (...) {
        // A failed copy may have left part of a folder behind. The bare throw keeps the original
        // exception type, so the caller still gets the real reason.
        discard(fm, temporary);
        throw;
    }
    try {
        // Both sides are tested because either one being a folder rules out a plain move: a folder
        // over a file needs the removal as much as a file over a folder. A file over a file skips
        // it, so the old file stays until the move.
        if (itemExistsItself(fm, to.path()) &&
            (isRealFolder(fm, to.path()) || isRealFolder(fm, temporary.path())))
            removeInTheWay(to);
        fm.replaceItemAt(to, temporary);
    } catch (...) {
        discard(fm, temporary);
        throw;
    }
}

// The plain branch makes no test for an existing destination; whatever copyItem throws goes
// straight to the caller.
void copyOverwriting(const FileManager& fm, const URL& from, const URL& to, bool overwrite) {
    if (overwrite)
        copyReplacing(fm, from, to, [&fm](const URL& url) { removeIfExists(fm, url); });
    else
        fm.copyItem(from, to);
}

// The first folder below the target, on the way to relativePath, that is a symbolic link.
std::optional<std::string> linkOnTheWay(const FileManager& fm, const URL& target,
                                        const std::string& relativePath) {
    // The target itself is never tested, only the folders below it, so a target reached through a
    // link is accepted.
    std::string path = target.path();
    std::size_t start = 0;
    while (true) {
        // Only parts followed by a slash are tested. With target /t and relativePath a/b/c.txt the
        // loop looks at /t/a and /t/a/b, then finds no slash and returns nothing; c.txt itself is
        // left unexamined.
        const auto slash = relativePath.find('/', start);
        if (slash == std::string::npos)
            return std::nullopt;
        path += "/" + relativePath.substr(start, slash - start);
        start = slash + 1;
        try {
            if (fm.attributesOfItem(path).type == plat::FileType::symbolicLink)
                return path;
        } catch (const std::exception&) {
            return std::nullopt; // missing: the copy fails by itself
        }
    }
}

} // namespace

void removeIfExists(const FileManager& fm, const URL& url) {
    if (!fm.fileExists(url.path()))
        return;
    try {
        fm.removeItem(url);
    } catch (const std::exception& error) {
        // The same opening serves two texts: the log gets the fuller properDescription, the thrown
        // error the localized one.
        const std::string start = "Error deleting '" + url.absoluteString() + "'" + ": ";
        error_print(fileManagerLogger(), start + properDescription(error));
        throw TolvaneFileManagerError::errorDeletingPath(start + localizedDescription(error));
    }
}

void removeItem_silent(const FileManager& fm, const URL& url) {
    try {
        // No existence test comes first, so anything removeItem throws is logged, whatever the
        // cause.
        fm.removeItem(url);
    } catch (const std::exception& error) {
        error_print(fileManagerLogger(), "Error deleting '" + url.absoluteString() + "'" + ": " +
                                             properDescription(error));
    }
}

void removeAndRecreateDir(const FileManager& fm, const URL& url) {
    try {
        fm.removeItem(url);
    } catch (const std::exception&) {
        // A missing item is no error; the creation below reports what matters.
    }
    fm.createDirectory(url, true);
}

void removeContentsRecursively(const FileManager& fm, const URL& dir) {
    try {
        fm.removeContentsOfDirectory(dir);
    } catch (const std::exception& error) {
        printLine("Could not clear temp folder: " + textualForm(error));
    }
}

void removeRecursively(const FileManager& fm, const URL& dir) {
    // This call catches its own failures, so the folder's removal is tried even when emptying it
    // stopped early. One call can thus print two lines.
    removeContentsRecursively(fm, dir);
    try {
        fm.removeItem(dir);
    } catch (const std::exception& error) {
        printLine("❌ Error: Could not clear temp folder: " + textualForm(error));
    }
}

void copyIfExists(const FileManager& fm, const URL& from, const URL& to, bool overwrite) {
    if (!fm.fileExists(from.path())) {
        printLine("❌ Error: File Not Found: " + from.path());
        throw TolvaneFileManagerError::fileNotFound("Source file not found: '" +
                                                    from.absoluteString() + "'.");
    }
    try {
        // Must come before the copy, which makes no parent folders: for /x/y/z.txt this creates
        // /x/y.
        fm.createDirectory(to.deletingLastPathComponent(), true);
    } catch (const std::exception& error) {
        const std::string reason = localizedDescription(error);
        printLine("❌ Error: " + reason);
        throw TolvaneFileManagerError::couldNotCreateDirectory("Error Creating Directory " +
                                                               to.absoluteString() + ":" + reason);
    }
    try {
        // An errorDeletingPath thrown by removeIfExists while overwriting is caught below as well,
        // so callers see it as failedToCopy.
        copyOverwriting(fm, from, to, overwrite);
    } catch (const std::exception& error) {
        const std::string reason = localizedDescription(error);
        printLine("❌ Error: " + reason);
        throw TolvaneFileManagerError::failedToCopy(failedToCopyText(from, to, reason));
    }
}

void copyIfExists(const FileManager& fm, const URL& from, const URL& into) {
    // Copying /a/n.txt into /b gives the destination /b/n.txt.
    copyIfExists(fm, from, into.appendingPathComponent(from.lastPathComponent(), false), false);
}

void copyIfExists_silent(const FileManager& fm, const URL& from, const URL& to, bool overwrite,
                         const FileErrorCallback& onError) {
    if (!fm.fileExists(from.path())) {
        printLine("❌ File Not Found: " + from.path());
        report(onError, TolvaneFileManagerError::fileNotFound("Source file not found: '" +
                                                              from.absoluteString() + "'."));
        return;
    }
    const URL folder = to.deletingLastPathComponent();
    try {
        fm.createDirectory(folder, true);
    } catch (const std::exception& error) {
        const std::string reason = localizedDescription(error);
        printLine("❌ Error: " + reason);
        // There is no return here, so onError can run twice in one call: first with
        // couldNotCreateDirectory, then with failedToCopy. A callback must not assume a single
        // report.
        report(onError, TolvaneFileManagerError::couldNotCreateDirectory(
                            "Error Creating Directory " + folder.absoluteString() + ":" + reason));
    }
    try {
        copyOverwriting(fm, from, to, overwrite);
    } catch (const std::exception& error) {
        const std::string reason = localizedDescription(error);
        printLine("❌ Error: " + reason);
        report(onError, TolvaneFileManagerError::failedToCopy(failedToCopyText(from, to, reason)));
    }
}

void copyIfExists_silent(const FileManager& fm, const URL& from, const URL& into,
                         const FileErrorCallback& onError) {
    copyIfExists_silent(fm, from, into.appendingPathComponent(from.lastPathComponent(), false),
                        false, onError);
}

void copy_silent(const FileManager& fm, const URL& from, const URL& to, bool overwrite,
                 const FileErrorCallback& onError) {
    try {
        copyOverwriting(fm, from, to, overwrite);
    } catch (const std::exception& error) {
        const std::string reason = localizedDescription(error);
        printLine("❌ Error: " + reason);
        report(onError, TolvaneFileManagerError::failedToCopy(failedToCopyText(from, to, reason)));
    }
}

void sync(const FileManager& fm, const URL& from, const URL& to, bool recursive,
          const std::optional<std::set<std::string>>& includedExtensions, bool overwrite) {
    if (!recursive)
        fatal("sync(from:to:recursive:includedExtensions:overwrite:) mirrors recursively only");
    // Both sides of the later comparison are lowercased, so JPG in the set matches photo.jpg. A
    // missing set and an empty one both leave this empty, which switches the filter off.
    std::set<std::string> extensions;
    if (includedExtensions)
        for (const auto& extension : *includedExtensions)
            extensions.insert(plat::unicode::lowercased(extension));
    const auto walk = fm.enumerator(from.path());
    // An unreadable source is only logged and the function returns normally, so the caller cannot
    // tell it from a finished mirror.
    if (!walk) {
        fileManagerLogger().error("📮📮📮 Error: Could not get enumerator(atPath:%s)", from.path());
        return;
    }
    // Needs no existence test, since copyReplacing calls it only for an item it has just found.
    // Throwing stops copyReplacing before the move.
    const auto removeInTheWay = [&fm](const URL& url) {
        try {
            fm.removeItem(url);
        } catch (const std::exception& error) {
            qlog::red("Error deleting '" + url.path() + "':" + textualForm(error));
            throw TolvaneFileManagerError::errorDeletingPath("Error deleting '" + url.path() + "'" +
                                                             ": " + localizedDescription(error));
        }
    };
    while (const auto relative = walk->nextObject()) {
        const URL source = URL::fileURLWithPath(from.path() + "/" + *relative, false);
        if (tzIsDirectory(fm, source))
            continue;
        if (!extensions.empty() &&
            !extensions.contains(plat::unicode::lowercased(source.pathExtension())))
            continue;
        const URL destination = URL::fileURLWithPath(to.path() + "/" + *relative, false);
        // Checked before the existence test, because that test and the copy would both pass
        // through a linked folder. The throw ends the whole mirror; files copied earlier stay in
        // place.
        if (const auto link = linkOnTheWay(fm, to, *relative))
            throw TolvaneFileManagerError::failedToCopy(failedToCopyText(
                source, destination, "The folder \u201C" + *link + "\u201D is a symbolic link."));
        if (fm.fileExists(destination.path())) {
            if (!overwrite)
                continue;
            // Exceptions from this copy and the plain one below are not caught or reworded, so the
            // first failure ends the walk and reaches the caller as it is.
            copyReplacing(fm, source, destination, removeInTheWay);
        } else {
            fm.copyItem(source, destination);
        }
    }
}

} // namespace tz
