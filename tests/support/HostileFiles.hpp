#pragma once
// Files a user's folders can hold where a reader expects a small regular file: a FIFO, links to
// endless devices, a folder, a file past the reader's limit, one it may not read and one whose
// read fails. A drill puts each in turn at the path a reader reads and checks that the reader
// refuses it at once, names it in one line and goes on as for a damaged file.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace floxwyn::testing {

enum class HostileKind { fifo, linkToZero, linkToUrandom, folder, oversized, unreadable, ioError };

struct HostileFile {
    HostileKind kind;
    const char* name;
    const char* reason; // how the error line names it
};

inline const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> all{
        {HostileKind::fifo, "a FIFO", "it is a FIFO, not a regular file"},
        {HostileKind::linkToZero, "a link to /dev/zero", "it is a character device"},
        {HostileKind::linkToUrandom, "a link to /dev/urandom", "it is a character device"},
        {HostileKind::folder, "a folder", "it is a folder, not a regular file"},
        {HostileKind::oversized, "a file past the limit", "bytes this kind of file may have"},
        {HostileKind::unreadable, "a file without read permission", "Permission denied"},
        // Reading this kernel file at its start fails: an I/O error, as from a failing disk.
        {HostileKind::ioError, "a file whose read fails", "Input/output error"},
    };
    return all;
}

// Puts the kind of file at `path` (its parent made), in place of what was there. An oversized
// file holds `limit` + 1 bytes of `filler` repeated (sparse zeros when it is empty).
inline void makeHostileFile(HostileKind kind, const std::filesystem::path& path,
                            std::uint64_t limit = 0, const std::string& filler = "") {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    fs::remove_all(path, error);
    switch (kind) {
    case HostileKind::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
        break;
    case HostileKind::linkToZero:
        fs::create_symlink("/dev/zero", path);
        break;
    case HostileKind::linkToUrandom:
        fs::create_symlink("/dev/urandom", path);
        break;
    case HostileKind::folder:
        fs::create_directories(path / "inside");
        break;
    case HostileKind::oversized: {
        std::ofstream out(path, std::ios::binary);
        if (filler.empty()) {
            out.close();
            fs::resize_file(path, limit + 1);
            break;
        }
        for (std::uint64_t written = 0; written <= limit; written += filler.size())
            out << filler;
        break;
    }
    case HostileKind::unreadable:
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n";
        fs::permissions(path, fs::perms::none);
        break;
    case HostileKind::ioError:
        fs::create_symlink("/proc/self/mem", path);
        break;
    }
}

// The read permission counts for every user but root: a test run as root reads in between as
// the unprivileged user "nobody" (its scratch folders opened to it), and is root again after.
class AsUnprivilegedUser {
public:
    explicit AsUnprivilegedUser(bool wanted = true) {
        if (!wanted || ::geteuid() != 0)
            return;
        active_ = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
        EXPECT_TRUE(active_) << "cannot act as the unprivileged user";
    }
    ~AsUnprivilegedUser() {
        if (!active_)
            return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // Every folder from `top` down to `folder` open to other users, so that only the file's
    // own permission stops the unprivileged read.
    static void openFolders(const std::filesystem::path& top, const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        for (fs::path at = folder;; at = at.parent_path()) {
            fs::permissions(at, fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
            if (at == top || at == at.parent_path())
                break;
        }
    }

private:
    static constexpr uid_t nobody = 65534;
    bool active_ = false;
};

} // namespace floxwyn::testing
