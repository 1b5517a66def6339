/*
 * Runs the file helpers against real files in scratch folders: finding and creating the user's
 * folders, telling directories from files, walking by suffix and adding up sizes. Environment
 * variables are overridden so that the user's folders resolve inside the scratch folder. Errors
 * and size reports are printed, so those tests capture standard output and flush the console
 * before reading it.
 */
#include "tolvane/system/TzFileUtils.hpp"

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "tolvane/console/ConsolePrint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using tz::TzFileUtils;

// Gathers the paths handed to the callback, relative to the root. They are sorted because
// directory iteration has no fixed order, and made relative by text alone, so a link keeps its own
// name.
std::vector<std::string> walked(const fs::path& root, const std::optional<std::string>& suffix,
                                bool recursive) {
    std::vector<std::string> names;
    TzFileUtils::operateOnFilesIn(root.string(), suffix, recursive, [&](const std::string& path) {
        names.push_back(fs::path(path).lexically_relative(root).string());
    });
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TzFileUtils, FoldersOfTheUser) {
    ScratchFolder scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", (scratch.path() / "docs").string());
    // With false the path is only worked out, as the check for a missing folder shows.
    const auto privateDocuments = TzFileUtils::applicationPrivateDocumentsDirectoryUrl(false);
    EXPECT_EQ(privateDocuments.path(), (scratch.path() / "data" / "Private Documents").string());
    EXPECT_FALSE(fs::exists(scratch.path() / "data" / "Private Documents"));
    // Creates the missing parent folder "data" along with the folder itself.
    TzFileUtils::applicationPrivateDocumentsDirectoryUrl(true);
    EXPECT_TRUE(fs::is_directory(scratch.path() / "data" / "Private Documents"));

    EXPECT_EQ(TzFileUtils::applicationDocumentsDirectory(), (scratch.path() / "docs").string());
    EXPECT_EQ(TzFileUtils::applicationDocumentsDirectorySubDirectoryNamed("Shots", true),
              (scratch.path() / "docs" / "Shots").string());
    EXPECT_TRUE(fs::is_directory(scratch.path() / "docs" / "Shots"));

    const auto file = scratch.write("file", "x");
    fs::create_directory_symlink(scratch.path() / "docs", scratch.path() / "linkToDocs");
    struct Case {
        fs::path path;
        bool isDirectory;
    };
    // A link to a folder counts as a directory, and a missing path gives false instead of an
    // error.
    for (const Case& c :
         {Case{scratch.path() / "docs", true}, Case{file, false},
          Case{scratch.path() / "missing", false}, Case{scratch.path() / "linkToDocs", true}})
        EXPECT_EQ(TzFileUtils::isDirectory(c.path.string()), c.isDirectory) << c.path;
}

TEST(TzFileUtils, WalksBySuffixWithoutFollowingLinks) {
    ScratchFolder scratch;
    // This file can be reached only through the link, so a walk that followed links would add
    // link/o.png to the recursive results.
    const auto outside = scratch.write("outside/o.png", "o").parent_path();
    const auto root = scratch.path() / "root";
    scratch.write("root/a.png", "a");
    scratch.write("root/b.txt", "b");
    scratch.write("root/sub/c.png", "c");
    // Has no dot, so ".png" passes it over while "png" takes it.
    scratch.write("root/apng", "x");
    fs::create_directory_symlink(outside, root / "link");
    using Names = std::vector<std::string>;
    EXPECT_EQ(walked(root, ".png", false), (Names{"a.png"}));
    EXPECT_EQ(walked(root, ".png", true), (Names{"a.png", "sub/c.png"}));
    // Without a suffix, subfolders and links are reported as well as files.
    EXPECT_EQ(walked(root, std::nullopt, false), (Names{"a.png", "apng", "b.txt", "link", "sub"}));
    // A suffix is the end of the name, not the extension.
    EXPECT_EQ(walked(root, "png", false), (Names{"a.png", "apng"}));
    EXPECT_EQ(walked(root, "png", true), (Names{"a.png", "apng", "sub/c.png"}));

    testing::internal::CaptureStdout();
    // A missing root leaves the callback uncalled and prints the error; nothing is thrown.
    EXPECT_EQ(walked(scratch.path() / "missing", std::nullopt, true), Names{});
    tz::flushStandardOutput();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("Error: ")) << out;
    // The URL ends in a slash because the root is treated as a folder.
    EXPECT_NE(out.find("\nat Url: 'file://" + (scratch.path() / "missing").string() + "/'\n"),
              std::string::npos)
        << out;
}

TEST(TzFileUtils, DirectorySizeCountsItemsAndLinksThemselves) {
    ScratchFolder scratch;
    // Large enough that following the link would change the total unmistakably.
    const auto big = scratch.write("outside/big", std::string(100000, 'x'));
    scratch.write("root/a", "12345");
    scratch.write("root/sub/b", "123");
    fs::create_symlink(big, scratch.path() / "root" / "toBig");
    fs::create_directory(scratch.path() / "empty");
    testing::internal::CaptureStdout();
    const auto total = TzFileUtils::directorySize(
        plat::URL::fileURLWithPath((scratch.path() / "root").string(), true));
    // Zero for an empty folder shows that the root's own size is left out.
    EXPECT_EQ(TzFileUtils::directorySize(
                  plat::URL::fileURLWithPath((scratch.path() / "empty").string(), true)),
              0);
    EXPECT_EQ(TzFileUtils::directorySize(
                  plat::URL::fileURLWithPath((scratch.path() / "missing").string(), true)),
              0);
    // Pushes the console's pending text into the capture before it is closed.
    tz::flushStandardOutput();
    const std::string out = testing::internal::GetCapturedStdout();
    // A folder counts with its own size; a link with the length of its target's path.
    const std::int64_t folderSize =
        plat::FileManager::defaultManager()
            ->attributesOfItem((scratch.path() / "root" / "sub").string())
            .size;
    const auto linkSize = static_cast<std::int64_t>(big.string().size());
    // 5 and 3 are the lengths of "12345" and "123"; sub adds its own size and toBig its path
    // length, not the 100000 bytes behind it.
    EXPECT_EQ(total, 5 + 3 + folderSize + linkSize);
    EXPECT_NE(out.find((scratch.path() / "root" / "a").string() + ", Size = 5\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find((scratch.path() / "root" / "toBig").string() +
                       ", Size = " + std::to_string(linkSize) + "\n"),
              std::string::npos)
        << out;
}

} // namespace
