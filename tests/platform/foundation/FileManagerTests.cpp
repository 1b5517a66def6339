/*
 * Exercises the file manager on real folders: creating, copying, moving, replacing, removing,
 * listing, walking, attributes and the standard user directories. The fixture gives each test an
 * empty temporary root, and makeTree fills it with a small tree whose contents the walking tests
 * know by heart. Expected orders and counts are derived from that tree, so adding an item to it
 * changes several tests at once. Environment variables are changed only through ScopedEnv, which
 * restores them at the end of the scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/foundation/FileManager.hpp"

namespace fs = std::filesystem;
using plat::FileManager;
using plat::URL;

namespace {

// Sets or, for a null value, removes one environment variable for the length of a scope. Several
// may be stacked on the same name as long as they end in reverse order, which local variables do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name) {
        // Copies the old value before the change below, since the pointer from getenv may stop
        // being valid once the environment is altered.
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object. The callers pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set before, in which case the destructor removes it again.
    std::optional<std::string> old_;
};

class FileManagerTest : public ::testing::Test {
protected:
    // Starts from an empty folder named after the process and the test, so neither a parallel run
    // nor leftovers of an earlier one can change the results.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("plat_fm_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Gives the owner full rights on the root again before deleting, as a folder without write
    // permission cannot be emptied. Other permission bits stay as they are.
    void TearDown() override {
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    // Creates missing parent folders first, so a test can name a file at any depth below root. The
    // temporary stream closes at the end of the statement, so the text is in the file when this
    // returns.
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists.
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The two helpers differ only in the flag that marks the URL as a folder; neither looks at the
    // disk.
    URL dirURL(const fs::path& p) { return URL::fileURLWithPath(p.string(), true); }
    URL fileURL(const fs::path& p) { return URL::fileURLWithPath(p.string(), false); }
    // A small tree: a.txt, .hidden, sub/b.txt, sub/deep/c.txt, Pkg.saver/Contents/i, link -> sub
    void makeTree() {
        write(root / "a.txt", "a");
        write(root / ".hidden", "h");
        write(root / "sub" / "b.txt", "b");
        write(root / "sub" / "deep" / "c.txt", "c");
        write(root / "Pkg.saver" / "Contents" / "i", "i");
        fs::create_directory_symlink(root / "sub", root / "link");
    }
    // Flattens a walk into strings that show order, kind and visit. A folder ends in "/", and its
    // second visit after its contents starts with "post:", so sub/deep can appear as "sub/deep/"
    // and later as "post:sub/deep/".
    std::vector<std::string> walk(plat::DirectoryEnumerationOptions options) {
        auto e = fm->enumerator(dirURL(root), options);
        std::vector<std::string> seen;
        while (auto url = e->nextObject())
            seen.push_back((e->isEnumeratingDirectoryPostOrder() ? "post:" : "") +
                           e->relativePath() + (url->hasDirectoryPath() ? "/" : ""));
        return seen;
    }
    fs::path root;
    std::shared_ptr<FileManager> fm = FileManager::defaultManager();
};

TEST_F(FileManagerTest, ExistenceFollowsLinks) {
    makeTree();
    fs::create_symlink(root / "nowhere", root / "broken");
    // Starts as true so that the first check proves the call writes the flag even when the item is
    // not a folder.
    bool isDir = true;
    EXPECT_TRUE(fm->fileExists((root / "a.txt").string(), &isDir));
    EXPECT_FALSE(isDir);
    EXPECT_TRUE(fm->fileExists((root / "link").string(), &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_FALSE(fm->fileExists((root / "broken").string(), &isDir));
    // The previous call left the flag true, so a broken link must actively reset it, not just
    // return false.
    EXPECT_FALSE(isDir);
    EXPECT_FALSE(fm->fileExists((root / "missing").string()));
}

TEST_F(FileManagerTest, CreatesFoldersWithAndWithoutIntermediates) {
    const URL deep = dirURL(root / "x" / "y" / "z");
    EXPECT_THROW(fm->createDirectory(deep, false), plat::FileError);
    fm->createDirectory(deep, true);
    EXPECT_TRUE(fs::is_directory(root / "x" / "y" / "z"));
    // With intermediates allowed, an existing folder counts as success, so the call can be
    // repeated. Without them the same folder gives EEXIST.
    EXPECT_NO_THROW(fm->createDirectory(deep, true));
    try {
        fm->createDirectory(deep, false);
        FAIL() << "an existing folder without intermediates is an error";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), EEXIST);
        EXPECT_EQ(e.path(), (root / "x" / "y" / "z").string());
    }
    write(root / "file", "f");
    try {
        fm->createDirectory(dirURL(root / "file" / "below"), true);
        FAIL() << "a file in the way is an error";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), ENOTDIR);
        // ENOTDIR is 20 on Linux, and the description must carry that number.
        EXPECT_NE(e.description().find("Code=20"), std::string::npos) << e.description();
    }
}

TEST_F(FileManagerTest, NewFoldersGetTheAskedPermissionsAndOldOnesKeepTheirs) {
    // Pins the umask so that the default mode is predictable: 0777 without 022 is 0755. The umask
    // belongs to the whole process, so it is put back right after the folders are made.
    const mode_t before = ::umask(022);
    fs::create_directory(root / "old");
    fs::permissions(root / "old", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    // "old" already exists and must keep 0755, while both folders created by this call, the
    // intermediate one too, get 0700.
    fm->createDirectory(dirURL(root / "old" / "new" / "newer"), true, 0700);
    fm->createDirectory(dirURL(root / "alone"), false, 0700);
    fm->createDirectory(dirURL(root / "plain"), false);
    ::umask(before);
    const auto mode = [&](const char* relative) {
        // Masks out the set-id and sticky bits, so only the nine access bits are compared.
        return static_cast<int>(fs::status(root / relative).permissions() & fs::perms::all);
    };
    EXPECT_EQ(mode("old"), 0755);
    EXPECT_EQ(mode("old/new"), 0700);
    EXPECT_EQ(mode("old/new/newer"), 0700);
    EXPECT_EQ(mode("alone"), 0700);
    EXPECT_EQ(mode("plain"), 0755) << "0777 less the umask";
}

TEST_F(FileManagerTest, CopiesMovesAndRemovesATree) {
    makeTree();
    // The copy goes beside root, not below it, so the source does not contain its own destination.
    // TearDown does not cover that folder; the test removes it itself further down.
    fm->copyItem(dirURL(root), dirURL(root.string() + "_copy"));
    const fs::path copy = root.string() + "_copy";
    EXPECT_EQ(read(copy / "sub" / "deep" / "c.txt"), "c");
    EXPECT_EQ(read(copy / ".hidden"), "h");
    EXPECT_TRUE(fs::is_symlink(copy / "link"));
    // The link is copied as a link with its target unchanged, so it still points into the original
    // tree and not at the copied "sub".
    EXPECT_EQ(fs::read_symlink(copy / "link"), root / "sub");
    // A copy keeps the modification time of its source.
    EXPECT_EQ(fs::last_write_time(copy / "a.txt"), fs::last_write_time(root / "a.txt"));
    // Never over an existing item.
    EXPECT_THROW(fm->copyItem(fileURL(root / "a.txt"), fileURL(copy / "a.txt")), plat::FileError);
    EXPECT_THROW(fm->moveItem(fileURL(root / "a.txt"), fileURL(copy / "a.txt")), plat::FileError);
    EXPECT_EQ(read(copy / "a.txt"), "a");

    fm->moveItem(dirURL(copy / "sub"), dirURL(copy / "moved"));
    EXPECT_FALSE(fs::exists(copy / "sub"));
    EXPECT_EQ(read(copy / "moved" / "deep" / "c.txt"), "c");

    // Removing a link leaves its target.
    fm->removeItem(fileURL(copy / "link"));
    EXPECT_TRUE(fs::exists(root / "sub" / "b.txt"));
    fm->removeItem(dirURL(copy));
    EXPECT_FALSE(fs::exists(copy));
    try {
        // Removing something that is already gone is an error with ENOENT, not a silent success.
        fm->removeItem(dirURL(copy));
        FAIL();
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    EXPECT_THROW(fm->copyItem(fileURL(root / "none"), fileURL(root / "n2")), plat::FileError);
}

TEST_F(FileManagerTest, RemovalNeverGoesThroughALink) {
    // Holds the files that must survive. The folder to be emptied gets links to it at the top
    // level, one level down, and to a single file, so following any of them would delete something
    // checked below.
    const fs::path outside = root / "outside";
    write(outside / "keep.txt", "k");
    write(outside / "inner" / "deep.txt", "d");
    write(root / "doomed" / "a.txt", "a");
    write(root / "doomed" / "sub" / "b.txt", "b");
    fs::create_directory_symlink(outside, root / "doomed" / "toOutside");
    fs::create_directory_symlink(outside / "inner", root / "doomed" / "sub" / "toInner");
    fs::create_symlink(outside / "keep.txt", root / "doomed" / "toFile");

    // Emptying keeps the folder; a link in the folder's place is refused.
    fs::create_directory_symlink(root / "doomed", root / "linkToDoomed");
    try {
        fm->removeContentsOfDirectory(dirURL(root / "linkToDoomed"));
        FAIL() << "a link is not a folder to empty";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), ENOTDIR);
    }
    // The refused call must not have touched the folder behind the link.
    EXPECT_TRUE(fs::exists(root / "doomed" / "a.txt"));
    fm->removeContentsOfDirectory(dirURL(root / "doomed"));
    EXPECT_TRUE(fs::is_directory(root / "doomed"));
    EXPECT_TRUE(fs::is_empty(root / "doomed"));
    EXPECT_EQ(read(outside / "keep.txt"), "k");
    EXPECT_EQ(read(outside / "inner" / "deep.txt"), "d");

    // The folder was emptied above, so this builds "sub" anew. The second round checks removeItem,
    // which also deletes the folder itself, with a link nested inside.
    write(root / "doomed" / "sub" / "c.txt", "c");
    fs::create_directory_symlink(outside, root / "doomed" / "sub" / "again");
    fm->removeItem(dirURL(root / "doomed"));
    EXPECT_FALSE(fs::exists(root / "doomed"));
    EXPECT_EQ(read(outside / "inner" / "deep.txt"), "d");
    try {
        fm->removeContentsOfDirectory(dirURL(root / "doomed"));
        FAIL() << "a missing folder cannot be emptied";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
}

TEST_F(FileManagerTest, ReplaceItemMovesTheNewItemIntoPlace) {
    write(root / "old.txt", "old");
    write(root / "new.txt", "new");
    // The first argument is the place to fill and the second the item that moves there, so
    // "new.txt" is gone afterwards.
    fm->replaceItemAt(fileURL(root / "old.txt"), fileURL(root / "new.txt"));
    EXPECT_EQ(read(root / "old.txt"), "new");
    EXPECT_FALSE(fs::exists(root / "new.txt"));
    write(root / "another.txt", "x");
    // Nothing exists at "fresh.txt" yet; replacing then amounts to a plain move.
    fm->replaceItemAt(fileURL(root / "fresh.txt"), fileURL(root / "another.txt"));
    EXPECT_EQ(read(root / "fresh.txt"), "x");
    // A folder with contents cannot be replaced in one step.
    write(root / "full" / "f", "f");
    write(root / "file", "f");
    EXPECT_THROW(fm->replaceItemAt(dirURL(root / "full"), fileURL(root / "file")), plat::FileError);
    EXPECT_EQ(read(root / "full" / "f"), "f");
}

TEST_F(FileManagerTest, ContentsOfDirectory) {
    makeTree();
    std::vector<std::string> names;
    for (const auto& url : fm->contentsOfDirectory(dirURL(root)))
        names.push_back(url.lastPathComponent() + (url.hasDirectoryPath() ? "/" : ""));
    // One level only, in byte order: "." sorts before capitals and capitals before small letters.
    // The link has no slash, because it is not treated as a folder even though its target is one.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Pkg.saver/", "a.txt", "link", "sub/"}));
    EXPECT_THROW(fm->contentsOfDirectory(dirURL(root / "missing")), plat::FileError);
    EXPECT_THROW(fm->contentsOfDirectory(fileURL(root / "a.txt")), plat::FileError);
}

TEST_F(FileManagerTest, EnumeratorOptions) {
    makeTree();
    using O = plat::DirectoryEnumerationOptions;
    // The full walk: each folder comes directly before its contents, and siblings are in byte
    // order. "link" is listed but not entered, otherwise the files of "sub" would show up twice.
    const std::vector<std::string> everything{
        ".hidden", "Pkg.saver/", "Pkg.saver/Contents/", "Pkg.saver/Contents/i", "a.txt", "link",
        "sub/",    "sub/b.txt",  "sub/deep/",           "sub/deep/c.txt"};
    EXPECT_EQ(walk(O{}), everything);
    // Only ".hidden" is hidden, and it comes first, so the expected list is everything from the
    // second entry on.
    EXPECT_EQ(walk(O{.skipsHiddenFiles = true}),
              (std::vector<std::string>(everything.begin() + 1, everything.end())));
    EXPECT_EQ(walk(O{.skipsSubdirectoryDescendants = true}),
              (std::vector<std::string>{".hidden", "Pkg.saver/", "a.txt", "link", "sub/"}));
    // The package itself is still listed; only what lies inside it is left out.
    EXPECT_EQ(walk(O{.skipsPackageDescendants = true}),
              (std::vector<std::string>{".hidden", "Pkg.saver/", "a.txt", "link", "sub/",
                                        "sub/b.txt", "sub/deep/", "sub/deep/c.txt"}));
    // Folders are reported a second time after their contents, the inner one first. The package is
    // not entered here, so it has no second visit.
    EXPECT_EQ(
        walk(O{.skipsHiddenFiles = true,
               .skipsPackageDescendants = true,
               .includesDirectoriesPostOrder = true}),
        (std::vector<std::string>{"Pkg.saver/", "a.txt", "link", "sub/", "sub/b.txt", "sub/deep/",
                                  "sub/deep/c.txt", "post:sub/deep/", "post:sub/"}));
}

TEST_F(FileManagerTest, EnumeratorSkipDescendantsAndLevels) {
    makeTree();
    auto e = fm->enumerator(dirURL(root), {.skipsHiddenFiles = true});
    std::vector<std::pair<std::string, std::size_t>> seen;
    while (auto url = e->nextObject()) {
        seen.emplace_back(e->relativePath(), e->level());
        // skipDescendants applies to the item just returned, so it has to be called before the
        // next nextObject. Levels count from 1 for direct children of the starting folder.
        if (url->lastPathComponent() == "Pkg.saver" || url->lastPathComponent() == "deep")
            e->skipDescendants();
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::size_t>>{{"Pkg.saver", 1},
                                                                      {"a.txt", 1},
                                                                      {"link", 1},
                                                                      {"sub", 1},
                                                                      {"sub/b.txt", 2},
                                                                      {"sub/deep", 2}}));
}

TEST_F(FileManagerTest, EnumeratorErrorHandlerDecidesWhetherToGoOn) {
    for (bool goOn : {true, false}) {
        // The walk below changes the tree, so each pass builds it again from nothing.
        fs::remove_all(root);
        fs::create_directories(root);
        makeTree();
        std::vector<std::string> failed;
        auto e = fm->enumerator(dirURL(root), {}, [&](const URL& url, const plat::FileError& err) {
            failed.push_back(url.lastPathComponent());
            EXPECT_EQ(err.code(), ENOTDIR);
            // The return value decides what follows the failure: true moves on to the next
            // sibling, false ends the walk.
            return goOn;
        });
        std::size_t count = 0;
        while (auto url = e->nextObject()) {
            ++count;
            // The folder turns into a file before the walk opens it.
            if (url->lastPathComponent() == "Pkg.saver") {
                fs::remove_all(root / "Pkg.saver");
                write(root / "Pkg.saver", "now a file");
            }
        }
        EXPECT_EQ(failed, std::vector<std::string>{"Pkg.saver"});
        // The full walk has 10 items. Going on loses the two inside the package and leaves 8;
        // stopping leaves only ".hidden" and "Pkg.saver", which were returned before the failure.
        EXPECT_EQ(count, goOn ? 8u : 2u);
    }
}

TEST_F(FileManagerTest, EnumeratorOfAMissingFolderReportsAndEnds) {
    int calls = 0;
    auto e =
        fm->enumerator(dirURL(root / "missing"), {}, [&](const URL&, const plat::FileError& err) {
            ++calls;
            EXPECT_EQ(err.code(), ENOENT);
            return true;
        });
    // Returning true from the handler does not help when the starting folder itself is missing:
    // there is nothing to go on with, and the error is reported just once.
    EXPECT_FALSE(e->nextObject());
    EXPECT_EQ(calls, 1);
    // The overload taking a path signals the same problem with a null pointer, so its callers must
    // check before walking.
    EXPECT_EQ(fm->enumerator((root / "missing").string()), nullptr);
}

TEST_F(FileManagerTest, PathEnumeratorYieldsRelativePathsWithHiddenAndPackages) {
    makeTree();
    auto e = fm->enumerator(root.string());
    ASSERT_TRUE(e);
    std::vector<std::string> paths;
    while (auto p = e->nextObject())
        paths.push_back(*p);
    // The same ten items as a walk without options. Index 3 follows ".hidden", "Pkg.saver" and
    // "Pkg.saver/Contents".
    EXPECT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths.front(), ".hidden");
    EXPECT_EQ(paths[3], "Pkg.saver/Contents/i");
}

TEST_F(FileManagerTest, AttributesAndModificationDate) {
    write(root / "f", "12345");
    fs::create_symlink(root / "f", root / "l");
    auto a = fm->attributesOfItem((root / "f").string());
    EXPECT_EQ(a.size, 5);
    EXPECT_EQ(a.type, plat::FileType::regular);
    // Allows a minute either way, enough to tell a real date from a wrong epoch or unit without
    // depending on the speed of the machine.
    EXPECT_LT(std::abs(a.modificationDate.timeIntervalSinceNow()), 60.0);
    EXPECT_LE(a.creationDate, a.modificationDate.addingTimeInterval(1));
    // Attributes describe the link itself, not the file it points to.
    EXPECT_EQ(fm->attributesOfItem((root / "l").string()).type, plat::FileType::symbolicLink);
    EXPECT_EQ(fm->attributesOfItem(root.string()).type, plat::FileType::directory);

    // A quarter of a second is exact in binary, so the value can come back unchanged and shows
    // that fractions are stored.
    const plat::Date when = plat::Date::fromTimeIntervalSince1970(1500000000.25);
    fm->setModificationDate((root / "f").string(), when);
    EXPECT_DOUBLE_EQ(
        fm->attributesOfItem((root / "f").string()).modificationDate.timeIntervalSince1970(),
        1500000000.25);
    fm->setPosixPermissions((root / "f").string(), 0640);
    EXPECT_EQ(fm->attributesOfItem((root / "f").string()).posixPermissions, 0640);
    EXPECT_THROW(fm->attributesOfItem((root / "none").string()), plat::FileError);

    const auto values = fm->resourceValues(fileURL(root / "l"));
    EXPECT_TRUE(values.isSymbolicLink);
    EXPECT_FALSE(values.isDirectory);
    // Resource values also report the link as a link, but the canonical path is that of its
    // target.
    EXPECT_EQ(values.canonicalPath, fs::canonical(root / "f").string());
    // "x.saver" need not exist: dropping the last component leaves root, and that is what gets
    // examined.
    EXPECT_TRUE(
        fm->resourceValues(dirURL(root / "x.saver").deletingLastPathComponent()).isDirectory);
}

TEST_F(FileManagerTest, StandardDirectoriesFollowXdgVariables) {
    const std::string home = (root / "home").string();
    ScopedEnv h("HOME", home.c_str());
    ScopedEnv cache("XDG_CACHE_HOME", (root / "cache").c_str());
    ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (root / "config").c_str());
    // These four are unset so that the folders come from the user-dirs.dirs file below, not from
    // the environment of whoever runs the tests.
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnv desk("XDG_DESKTOP_DIR", nullptr);
    ScopedEnv down("XDG_DOWNLOAD_DIR", nullptr);
    ScopedEnv pics("XDG_PICTURES_DIR", nullptr);
    // The three entries cover a path starting with $HOME, an absolute path with escaped quotes,
    // and a relative path. The relative one is ignored, so downloads fall back to the default, as
    // do pictures, which have no entry.
    write(root / "config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                              "XDG_DESKTOP_DIR=\"/elsewhere/My \\\"Desk\\\"\"\n"
                                              "XDG_DOWNLOAD_DIR=\"relative/ignored\"\n");
    using D = plat::SearchPathDirectory;
    // Expects exactly one folder URL and returns its path. An empty result is recorded as a
    // failure and yields an empty string, so the lambda does not index into an empty list.
    auto only = [&](D d) {
        auto urls = fm->urls(d, plat::SearchPathDomainMask::userDomainMask);
        EXPECT_EQ(urls.size(), 1u);
        EXPECT_TRUE(urls.empty() || urls[0].hasDirectoryPath());
        return urls.empty() ? std::string() : urls[0].path();
    };
    // The caches folder gets a subfolder of its own below XDG_CACHE_HOME, while application
    // support is XDG_DATA_HOME itself.
    EXPECT_EQ(only(D::cachesDirectory), (root / "cache" / "floxwyn").string());
    EXPECT_EQ(only(D::applicationSupportDirectory), (root / "data").string());
    EXPECT_EQ(only(D::documentDirectory), home + "/Dokumente");
    EXPECT_EQ(only(D::desktopDirectory), "/elsewhere/My \"Desk\"");
    EXPECT_EQ(only(D::downloadsDirectory), home + "/Downloads");
    EXPECT_EQ(only(D::picturesDirectory), home + "/Pictures");
    EXPECT_EQ(fm->configurationDirectoryPath(), (root / "config").string());
    EXPECT_TRUE(fm->urls(D::cachesDirectory, plat::SearchPathDomainMask::systemDomainMask).empty());

    // Unset or relative variables fall back to the usual folders below the home folder.
    ScopedEnv cache2("XDG_CACHE_HOME", "relative");
    // These sit on top of the earlier objects for the same names. Destruction in reverse order
    // first brings back the test's values and then the original ones.
    ScopedEnv data2("XDG_DATA_HOME", nullptr);
    ScopedEnv config2("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(only(D::cachesDirectory), home + "/.cache/floxwyn");
    EXPECT_EQ(only(D::libraryDirectory), home + "/.local/share");
    // The configuration folder is now "~/.config" in the test's home, which holds no
    // user-dirs.dirs, so the "Dokumente" entry no longer applies.
    EXPECT_EQ(only(D::documentDirectory), home + "/Documents");
    EXPECT_EQ(fm->configurationDirectoryPath(), home + "/.config");
    // With false as the last argument the home folder stays written as "~".
    EXPECT_EQ(fm->searchPathForDirectories(D::cachesDirectory,
                                           plat::SearchPathDomainMask::userDomainMask, false),
              std::vector<std::string>{"~/.cache/floxwyn"});
    EXPECT_EQ(fm->homeDirectoryForCurrentUser().absoluteString(), "file://" + home + "/");
    {
        // Set after the manager was already in use, so TMPDIR has to be read at the time of the
        // call.
        ScopedEnv tmp("TMPDIR", (root / "tmp").c_str());
        EXPECT_EQ(fm->temporaryDirectory().path(), (root / "tmp").string());
    }
}

} // namespace
