#pragma once
// Copying, removing and mirroring files with a source test, folder creation, an overwrite
// switch, quiet variants that report through a callback, and fixed failure texts.
//
// Nothing outside the items given is touched: a symbolic link inside a folder being emptied or
// removed is removed itself, never its target; the mirror never follows a link out of either
// tree. An overwriting copy goes to a temporary name beside the destination and is then moved
// over it, so a copy that fails leaves the old destination as it was.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "tolvane/system/Error.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tz {

// Each case carries the full message. It has the generic localized description of an error.
class TolvaneFileManagerError final : public Error {
public:
    enum class Case {
        couldNotCreateDirectory,
        fileAlreadyExists,
        fileNotFound,
        failedToCopy,
        errorDeletingPath
    };

    static TolvaneFileManagerError couldNotCreateDirectory(std::string message) {
        return {Case::couldNotCreateDirectory, std::move(message)};
    }
    static TolvaneFileManagerError fileAlreadyExists(std::string message) {
        return {Case::fileAlreadyExists, std::move(message)};
    }
    static TolvaneFileManagerError fileNotFound(std::string message) {
        return {Case::fileNotFound, std::move(message)};
    }
    static TolvaneFileManagerError failedToCopy(std::string message) {
        return {Case::failedToCopy, std::move(message)};
    }
    static TolvaneFileManagerError errorDeletingPath(std::string message) {
        return {Case::errorDeletingPath, std::move(message)};
    }

    Case kind() const { return case_; }
    const std::string& message() const { return message_; }

    std::string textualForm() const override;
    int errorCode() const override { return static_cast<int>(case_); }

    friend bool operator==(const TolvaneFileManagerError& a, const TolvaneFileManagerError& b) {
        return a.case_ == b.case_ && a.message_ == b.message_;
    }

private:
    TolvaneFileManagerError(Case kind, std::string message)
        : case_(kind)
        , message_(std::move(message)) {}
    Case case_;
    std::string message_;
};

using FileErrorCallback = std::function<void(const std::exception&)>;

// Removes the item, a folder with everything in it, when it exists; throws errorDeletingPath.
void removeIfExists(const plat::FileManager& fm, const plat::URL& url);
// Logs a failure on the file-manager logger (and prints it).
void removeItem_silent(const plat::FileManager& fm, const plat::URL& url);
// Removes the item (a failure is ignored), then makes the folder with its parents; throws the
// platform's error.
void removeAndRecreateDir(const plat::FileManager& fm, const plat::URL& url);
// Removes every child; the first failure prints "Could not clear temp folder: ..." and ends the
// removal. A link in place of the folder is refused that way.
void removeContentsRecursively(const plat::FileManager& fm, const plat::URL& dir);
// Then the folder itself (a link: the link alone).
void removeRecursively(const plat::FileManager& fm, const plat::URL& dir);

// Copy with a source test and the destination's folder made; throws TolvaneFileManagerError.
void copyIfExists(const plat::FileManager& fm, const plat::URL& from, const plat::URL& to,
                  bool overwrite);
// Into a folder, keeping the file name, never overwriting.
void copyIfExists(const plat::FileManager& fm, const plat::URL& from, const plat::URL& into);
// The same without throwing: failures are printed and handed to onError. A folder that cannot be
// made is reported and the copy is tried all the same.
void copyIfExists_silent(const plat::FileManager& fm, const plat::URL& from, const plat::URL& to,
                         bool overwrite, const FileErrorCallback& onError);
void copyIfExists_silent(const plat::FileManager& fm, const plat::URL& from, const plat::URL& into,
                         const FileErrorCallback& onError);
// No source test, no folder creation.
void copy_silent(const plat::FileManager& fm, const plat::URL& from, const plat::URL& to,
                 bool overwrite, const FileErrorCallback& onError);

// A one-way mirror of the files of one tree into another, by existence alone: folders are not
// made, nothing in the target is removed for lack of a source. Links to folders are skipped and
// not entered; links to files are copied as links; a destination whose way below the target
// goes through a link fails with failedToCopy. Extensions compare without regard to case; none
// or an empty set lets every file through. Only recursive mirroring exists: recursive false
// stops the program.
void sync(const plat::FileManager& fm, const plat::URL& from, const plat::URL& to, bool recursive,
          const std::optional<std::set<std::string>>& includedExtensions, bool overwrite);

} // namespace tz
