// Bag and drama files that are no small regular files (a FIFO, a device link, a folder, a file
// past the limit, an unreadable file, a failing read): each costs only itself, with its path
// and the reason in the log, and never holds up or swells the catalogue.

#include "emojis/catalogues/CatalogueFolder.hpp"
#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"
#include "support/HostileFiles.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using catalogue_tests::CatalogueFolder;
using catalogue_tests::errorLines;
using floxwyn::testing::AsUnprivilegedUser;
using floxwyn::testing::HostileKind;

struct Catalogue {
    const char* category;
    const char* fileWord; // "Bag file", "Drama file"
    std::uint64_t limit;
    std::string goodFile;
    // The codes the catalogue read from the folder.
    std::function<std::vector<std::string>(const plat::URL&)> read;
};

void drill(const Catalogue& catalogue) {
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        CatalogueFolder folder;
        folder.write("a_good.json", catalogue.goodFile);
        const std::string path = folder.file("hostile.json");
        floxwyn::testing::makeHostileFile(hostile.kind, path, catalogue.limit);
        AsUnprivilegedUser::openFolders(folder.path(), folder.path());
        plat::LogCapture capture;
        {
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            EXPECT_EQ(catalogue.read(folder.url()), std::vector<std::string>{"good"})
                << hostile.name;
        }
        const auto lines = errorLines(capture, catalogue.category);
        if (hostile.kind == HostileKind::folder) {
            // The listing passes folders over.
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(lines.size(), 2u) << hostile.name << ": " << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "Could not load data from: " + path) << hostile.name;
        EXPECT_TRUE(lines[1].starts_with("☢️ " + std::string(catalogue.fileWord) + " " + path +
                                         " skipped: "))
            << lines[1];
        EXPECT_NE(lines[1].find(hostile.reason), std::string::npos) << lines[1];
    }
}

TEST(HostileCatalogueFiles, ABagFileCostsOnlyItself) {
    drill({"EmojiBagManager", "Bag file", emojis::EmojiBagManager::maximumBagFileSize,
           R"({"code":"good","emojis":"🐵,🐒"})", [](const plat::URL& url) {
               std::vector<std::string> codes;
               const emojis::EmojiBagManager manager(url);
               for (const auto& dto : manager.allDto())
                   codes.push_back(dto.code.rawValue);
               return codes;
           }});
}

TEST(HostileCatalogueFiles, ADramaFileCostsOnlyItself) {
    drill({"EmojiDramaManager", "Drama file", emojis::EmojiDramaManager::maximumDramaFileSize,
           R"({"code":"good","actors":"🦓,w","speed":"every1"})", [](const plat::URL& url) {
               std::vector<std::string> codes;
               const emojis::EmojiDramaManager manager(url);
               for (const auto& drama : manager.all())
                   codes.push_back(drama.code.rawValue);
               return codes;
           }});
}

// A huge catalogue of one bracket after another, as a user copy of the bundle may hold: refused
// by its size or at the first level past the depth limit, long before it could fill memory.
TEST(HostileCatalogueFiles, AHugeOrDeepBagIsRefusedCheaply) {
    constexpr auto limit = emojis::EmojiBagManager::maximumBagFileSize;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"brackets past the limit", std::string(limit + 1, '['),
         "bytes this kind of file may have"},
        {"brackets within the limit", std::string(limit, '['), "nesting deeper than 512 levels"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        CatalogueFolder folder;
        folder.write("a_good.json", R"({"code":"good","emojis":"🐵"})");
        folder.write("deep.json", bytes);
        plat::LogCapture capture;
        const emojis::EmojiBagManager bm(folder.url());
        ASSERT_EQ(bm.allDto().size(), 1u) << what;
        const auto lines = errorLines(capture, "EmojiBagManager");
        ASSERT_TRUE(catalogue_tests::anyLineStartsWith(
            lines, "☢️ Bag file " + folder.file("deep.json") + " skipped: "))
            << what << ": " << ::testing::PrintToString(lines);
        EXPECT_NE(lines.back().find(reason), std::string::npos) << what << ": " << lines.back();
    }
}

} // namespace
