// Font, artwork and flag files that are no small regular files (a FIFO, a device link, a
// folder, a file past the limit, an unreadable file, a failing read): each is refused at once
// and costs only itself, named with its reason.

#include "emojis/rendering/ArtworkManager.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/FlagsStorager.hpp"
#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/log/Logger.hpp"
#include "support/HostileFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using floxwyn::testing::AsUnprivilegedUser;
using floxwyn::testing::HostileKind;
using rendering_test::ScratchFolder;

// Filters by category and level, so messages from other parts of the program or of lower levels do
// not disturb the counts.
std::vector<std::string> errorLines(const plat::LogCapture& capture, const std::string& category) {
    std::vector<std::string> lines;
    for (const plat::LogEntry& entry : capture.entries())
        if (entry.category == category && entry.level == plat::LogLevel::error)
            lines.push_back(entry.message);
    return lines;
}

// Both have to be in the same line, so a reason reported for another file does not count.
bool names(const std::string& line, const std::string& path, const char* reason) {
    return line.find(path) != std::string::npos && line.find(reason) != std::string::npos;
}

TEST(HostileRenderingFiles, AFontFileCostsOnlyItsFont) {
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        ScratchFolder folder;
        // A valid font beside the hostile file: it has to be the one font that loads, and so
        // becomes the default.
        folder.write("base.json", R"({"name": "BaseFontBold", "height": 1, )"
                                  R"("letters": {"0x0041": {"line1": "F"}}})");
        const std::string path = folder.file("hostile.json");
        // The size limit is passed on for the kind of file that has to exceed it.
        floxwyn::testing::makeHostileFile(hostile.kind, path, emojis::BitmapFont::maximumFileSize);
        // Done before the change of user, which must still be able to reach the files in the
        // scratch folder; otherwise the folder and not the file would be refused.
        AsUnprivilegedUser::openFolders(folder.path(), folder.path());
        plat::LogCapture capture;
        {
            // Needed for the unreadable file alone, as a superuser can read a file whatever its
            // permission bits say. The inner block ends this state before the checks and before
            // the scratch folder is removed.
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            const emojis::EmojiFontManager manager(folder.url());
            ASSERT_EQ(manager.all.size(), 1u) << hostile.name;
            EXPECT_EQ(manager.defaultFont.code(), "basefontbold");
        }
        const auto lines = errorLines(capture, "EmojiFontManager");
        // A folder named like a font is passed over without a message, so the remaining checks do
        // not apply to it.
        if (hostile.kind == HostileKind::folder) {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << hostile.name << ": " << ::testing::PrintToString(lines);
        // The path is followed by the reason in brackets, which differs from kind to kind and is
        // checked below.
        EXPECT_TRUE(lines[0].starts_with("☢️ Font file " + path + " cannot be read ("))
            << lines[0];
        EXPECT_TRUE(names(lines[0], path, hostile.reason)) << lines[0];
    }
}

TEST(HostileRenderingFiles, AnArtworkFileCostsOnlyItsArtwork) {
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        ScratchFolder folder;
        folder.write("Heart.json", R"({"line000": "X_X", "line001": " X "})");
        const std::string path = folder.file("Hostile.json");
        floxwyn::testing::makeHostileFile(hostile.kind, path,
                                          emojis::ArtworkManager::maximumArtworkFileSize);
        AsUnprivilegedUser::openFolders(folder.path(), folder.path());
        // Made before the log capture and the change of user, so what is captured comes from the
        // two lookups by name and not from the construction.
        const emojis::ArtworkManager manager(folder.url());
        plat::LogCapture capture;
        ::testing::internal::CaptureStdout();
        {
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            EXPECT_FALSE(manager.name("Hostile")) << hostile.name;
            // Asked after the refused file, to show that the failure does not affect the next
            // lookup.
            EXPECT_TRUE(manager.name("Heart")) << hostile.name;
        }
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const auto lines = errorLines(capture, "ArtworkManager");
        if (hostile.kind == HostileKind::folder) {
            // No artwork of that name: the listing passes folders over.
            EXPECT_EQ(printed, "");
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            continue;
        }
        // The refusal is told twice, as a plain line on standard output without the reason and as
        // a log entry with it. Comparing the whole output also shows that the valid artwork prints
        // nothing.
        EXPECT_EQ(printed, "Can't get data from = " + path + "\n") << hostile.name;
        ASSERT_EQ(lines.size(), 1u) << hostile.name << ": " << ::testing::PrintToString(lines);
        EXPECT_TRUE(names(lines[0], path, hostile.reason)) << lines[0];
    }
}

TEST(HostileRenderingFiles, AFlagsStoreIsRefusedAndGivesNoFlags) {
    // Here the path is given directly and no folder is listed, so the folder kind is no exception
    // and must be refused like the others.
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        ScratchFolder folder;
        const std::string path = folder.file("flags.json");
        floxwyn::testing::makeHostileFile(hostile.kind, path,
                                          emojis::FlagsStorager::maximumFileSize);
        AsUnprivilegedUser::openFolders(folder.path(), folder.path());
        ::testing::internal::CaptureStdout();
        {
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            EXPECT_TRUE(emojis::FlagsStorager::loadFlags(folder.url("flags.json")).empty())
                << hostile.name;
        }
        // The same line as for a file that does not exist: this message carries the path but no
        // reason.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot load from " + path + "\n")
            << hostile.name;
    }
}

} // namespace
