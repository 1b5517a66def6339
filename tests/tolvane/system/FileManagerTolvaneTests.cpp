/*
 * Runs the file-manager helpers and directory iterators against real files in a ScratchFolder made
 * for the test. Each test builds a small tree, wraps its paths with dirUrl or fileUrl, calls a
 * helper and compares the answer. Iterator results pass through relativeNames, whose sorting makes
 * the order of a folder listing irrelevant. Error output is checked by capturing stdout, and one
 * capture has to end before the next begins.
 */
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include "platform/foundation/ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace tz;
using plat::testing::ScratchFolder;
namespace fs = std::filesystem;

// The flag says whether the path is a folder, so a URL can be built before anything exists there,
// as for a/b/c in EnsureDirExists.
URL dirUrl(const fs::path& p) {
    return URL::fileURLWithPath(p.string(), true);
}
URL fileUrl(const fs::path& p) {
    return URL::fileURLWithPath(p.string(), false);
}

// Works on the path text alone, so a link keeps its own name and an entry deleted since can still
// be named. The sort compares bytes, which puts ".hidden.json" before "B.JSON" and that before
// "a.json"; expected lists must be written in this order.
std::vector<std::string> relativeNames(const std::vector<URL>& urls, const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& url : urls)
        names.push_back(fs::path(url.path()).lexically_relative(root).string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

TEST(TzFileManager, ExistenceAndFolderTests) {
    ScratchFolder scratch;
    scratch.write("f.txt", "x");
    fs::create_directory(scratch.path() / "d");
    fs::create_directory_symlink(scratch.path() / "d", scratch.path() / "linkToDir");
    // The target is never created: the link is on disk, yet the helpers must report it as absent
    // because they look at what it points to.
    fs::create_symlink(scratch.path() / "gone", scratch.path() / "dangling");
    const FileManager& fm = *Fm();
    struct Case {
        std::string name;
        bool exists, isDir;
    };
    // The two directory questions are not opposites: for "missing" and "dangling" both must answer
    // false.
    for (const Case& c : std::vector<Case>{{"f.txt", true, false},
                                           {"d", true, true},
                                           {"linkToDir", true, true},
                                           {"dangling", false, false},
                                           {"missing", false, false}}) {
        // Even "d" gets a URL flagged as a non-folder, so the right answer has to come from the
        // disk and not from the URL.
        const URL url = fileUrl(scratch.path() / c.name);
        EXPECT_EQ(fileExists(fm, url), c.exists) << c.name;
        EXPECT_EQ(fileExists(url), c.exists) << c.name;
        EXPECT_EQ(fileExistsAndIsDirectory(fm, url), c.exists && c.isDir) << c.name;
        EXPECT_EQ(fileExistsAndIsDirectory(url), c.exists && c.isDir) << c.name;
        EXPECT_EQ(fileExistsAndIsNotDirectory(url), c.exists && !c.isDir) << c.name;
        EXPECT_EQ(tzIsDirectory(fm, url.path()), c.exists && c.isDir) << c.name;
        EXPECT_EQ(nilWhenFileNotExists(url).has_value(), c.exists) << c.name;
    }
    // The very URL given, not a normalised one.
    const URL odd = URL::fileURLWithPath((scratch.path() / "d" / ".." / "f.txt").string());
    EXPECT_EQ(nilWhenFileNotExists(odd), odd);
}

TEST(TzFileManager, SizesAndDates) {
    ScratchFolder scratch;
    const auto empty = scratch.write("empty", "");
    const auto four = scratch.write("four", "1234");
    // Zero is a real size; a file that can't be read gives nullopt instead, as checked further
    // down.
    EXPECT_EQ(tzFileSize(*Fm(), empty.string()), 0);
    EXPECT_EQ(tzFileSize(*Fm(), fileUrl(four)), 4);
    auto both = tzFileSizeAndCreationDate(*Fm(), fileUrl(four));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->first, 4);
    EXPECT_LT(std::abs(both->second.timeIntervalSinceNow()), 60.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tzFileSize(*Fm(), (scratch.path() / "missing").string()), std::nullopt);
    EXPECT_EQ(tzFileSizeAndCreationDate(*Fm(), fileUrl(scratch.path() / "missing")), std::nullopt);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Error: ", 0), 0u);
    // Two failing calls, one line each. Searching backwards from position 0 in the line above
    // makes rfind a starts-with test.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
}

// The steps build on each other: each file written takes the name last offered, so the next call
// has to move on. The flag is true when the name had to change.
TEST(TzFileManager, AvailableFilenames) {
    ScratchFolder scratch;
    const URL dir = dirUrl(scratch.path());
    const FileManager& fm = *Fm();
    EXPECT_EQ(availableFilename(fm, dir, "a.txt"), (AvailableFilename{"a.txt", false}));
    scratch.write("a.txt", "");
    EXPECT_EQ(availableFilename(fm, dir, "a.txt"), (AvailableFilename{"a-1.txt", true}));
    scratch.write("a-1.txt", "");
    EXPECT_EQ(availableFilename(fm, dir, "a.txt"), (AvailableFilename{"a-2.txt", true}));
    scratch.write("plain", "");
    EXPECT_EQ(availableFilename(fm, dir, "plain"), (AvailableFilename{"plain-1", true}));
    scratch.write("x.tar.gz", "");
    // The number goes before the last extension only, so "x.tar" counts as the stem.
    EXPECT_EQ(availableFilename(fm, dir, "x.tar.gz"), (AvailableFilename{"x.tar-1.gz", true}));
    scratch.write(".hidden", "");
    // A leading dot starts no extension, so the number goes at the end.
    EXPECT_EQ(availableFilename(fm, dir, ".hidden"), (AvailableFilename{".hidden-1", true}));
    EXPECT_EQ(availableFilename(fm, dir, ""), std::nullopt);
}

TEST(TzFileManager, EnsureDirExists) {
    ScratchFolder scratch;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ensureDirExists(*Fm(), dirUrl(scratch.path() / "a" / "b" / "c")));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "a" / "b" / "c"));
    // A folder that already exists counts as success and prints nothing.
    EXPECT_TRUE(ensureDirExists(*Fm(), (scratch.path() / "a").string()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    scratch.write("file", "x");
    // A regular file stands where a parent folder is needed, so creation fails whatever the user's
    // permissions are.
    const auto blocked = scratch.path() / "file" / "sub";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ensureDirExists(*Fm(), dirUrl(blocked)));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Only the start is compared, since the text after the colon describes the underlying error.
    EXPECT_EQ(printed.rfind("📛 IMPORTANT!! 📛 = Couldn't create dir " + blocked.string() + ": ", 0),
              0u);

    EXPECT_EQ(ensureExistence((scratch.path() / "n" / "m").string()),
              (scratch.path() / "n" / "m").string());
    testing::internal::CaptureStdout();
    try {
        ensureExistence(blocked.string());
        FAIL() << "no error";
    } catch (const SimpleError& e) {
        EXPECT_EQ(e.message().rfind("Couldn't create dir \"" + blocked.string() + "\": ", 0), 0u);
    }
    // Ends the capture and drops the text; here the exception is what counts.
    testing::internal::GetCapturedStdout();
}

// a.json, B.JSON, notes.txt, .hidden.json, x.json/ (a folder), App.app/inner.json,
// sub/deep.json, cache/c.json, linkToSub -> sub
class TzDirectoryIterators : public ::testing::Test {
protected:
    // "x.json" becomes a folder whose name looks like a match, which catches filters that test the
    // extension alone. The nested names rely on write creating parent folders.
    void SetUp() override {
        for (const char* name :
             {"a.json", "B.JSON", "notes.txt", ".hidden.json", "App.app/Contents/inner.json",
              "sub/deep.json", "cache/c.json", "x.json/in.txt"})
            scratch.write(name, "{}");
        fs::create_directory_symlink(scratch.path() / "sub", scratch.path() / "linkToSub");
    }
    URL root() const { return dirUrl(scratch.path()); }
    // Built anew for each test, so a test may delete parts of the tree.
    ScratchFolder scratch;
};

TEST_F(TzDirectoryIterators, DirectFilesByExtension) {
    // Upper-case "JSON" must find both "a.json" and "B.JSON", so case is ignored.
    auto it = urlIteratorForFiles(*Fm(), root(), std::nullopt, false, {"JSON"});
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(relativeNames(it->all(), scratch.path()),
              (Names{".hidden.json", "B.JSON", "a.json"}));
    // all() has used up the iterator, and asking again yields nullopt.
    EXPECT_EQ(it->next(), std::nullopt);
    // An empty extension list means no filter, so "notes.txt" joins in.
    auto every = urlIteratorForFiles(*Fm(), root(), std::nullopt, false, {});
    EXPECT_EQ(relativeNames(every->all(), scratch.path()),
              (Names{".hidden.json", "B.JSON", "a.json", "notes.txt"}));
}

TEST_F(TzDirectoryIterators, RecursiveFilesGoIntoPackagesButNotThroughLinks) {
    // Following linkToSub would add deep.json a second time, as linkToSub/deep.json.
    auto it = urlIteratorForFiles(*Fm(), root(), std::nullopt, true, {"json"});
    EXPECT_EQ(relativeNames(it->all(), scratch.path()),
              (Names{".hidden.json", "App.app/Contents/inner.json", "B.JSON", "a.json",
                     "cache/c.json", "sub/deep.json"}));
}

TEST_F(TzDirectoryIterators, FolderIterators) {
    auto direct = urlIteratorForDirsIn(*Fm(), root(), false);
    EXPECT_EQ(relativeNames(direct->all(), scratch.path()),
              (Names{"App.app", "cache", "linkToSub", "sub", "x.json"}));
    std::vector<URL> seen;
    forEachDirIn(*Fm(), root(), true, [&](const URL& url) { seen.push_back(url); });
    EXPECT_EQ(relativeNames(seen, scratch.path()),
              (Names{"App.app", "App.app/Contents", "cache", "linkToSub", "sub", "x.json"}));
    auto names = filenamesIn(*Fm(), root());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (Names{".hidden.json", "App.app", "B.JSON", "a.json", "cache", "linkToSub",
                             "notes.txt", "sub", "x.json"}));
    // An empty folder gives an empty list, not nullopt.
    fs::create_directory(scratch.path() / "empty");
    EXPECT_EQ(filenamesIn(*Fm(), dirUrl(scratch.path() / "empty")), Names{});
}

TEST_F(TzDirectoryIterators, LimitYieldsAtMostThatManyFiles) {
    // The tree holds six matching files. Zero and negative limits yield none, and a limit above
    // six changes nothing.
    for (auto [limit, expected] : std::vector<std::pair<std::optional<int>, std::size_t>>{
             {std::nullopt, 6}, {0, 0}, {-3, 0}, {1, 1}, {4, 4}, {6, 6}, {100, 6}}) {
        auto it = urlIteratorWithLimitForFilesIn(*Fm(), root(), true, {"json"}, limit);
        EXPECT_EQ(it->all().size(), expected) << limit.value_or(999);
    }
}

TEST_F(TzDirectoryIterators, PrunedWalkTreatsLinksAsFiles) {
    // The first predicate decides which folders are entered, the second which file names are kept.
    auto it = urlIteratorForFiles(
        *Fm(), root(), [](const URL& url) { return url.lastPathComponent() != "cache"; },
        [](const std::string& name) { return name != "notes.txt"; });
    EXPECT_EQ(relativeNames(it->all(), scratch.path()),
              (Names{".hidden.json", "App.app/Contents/inner.json", "B.JSON", "a.json", "linkToSub",
                     "sub/deep.json", "x.json/in.txt"}));
    auto all = urlIteratorForFiles(*Fm(), root(), [](const URL&) { return true; });
    // Eight written files plus the link.
    EXPECT_EQ(all->all().size(), 9u);
}

TEST_F(TzDirectoryIterators, UnreadableFolderPrintsItsLineAndTheWalkGoesOn) {
    // Removing a folder between its listing and its reading makes it unreadable, even for root.
    testing::internal::CaptureStdout();
    // The predicate is asked about a folder before that folder is read, so deleting it here makes
    // the read fail.
    auto pruned = urlIteratorForFiles(*Fm(), root(), [](const URL& url) {
        if (url.lastPathComponent() == "cache")
            fs::remove_all(url.path());
        return true;
    });
    const auto names = relativeNames(pruned->all(), scratch.path());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("📮📮📮 TzFm Error: ", 0), 0u);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    // Nine entries less cache/c.json.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_TRUE(std::find(names.begin(), names.end(), "sub/deep.json") != names.end());

    testing::internal::CaptureStdout();
    auto dirs = urlIteratorForDirsIn(*Fm(), root(), true);
    std::vector<URL> seen;
    // "sub" is removed after it was handed out but before the iterator reads it, so it stays in
    // seen. "cache" is absent because the first half deleted it.
    while (auto dir = dirs->next()) {
        seen.push_back(*dir);
        if (dir->lastPathComponent() == "sub")
            fs::remove_all(dir->path());
    }
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_EQ(second.rfind("Error: ", 0), 0u);
    EXPECT_EQ(relativeNames(seen, scratch.path()),
              (Names{"App.app", "App.app/Contents", "linkToSub", "sub", "x.json"}));
}

} // namespace
