/*
 * Checks a reader that turns a folder of JSON files into named grids. The tests fill a scratch
 * folder, build a manager on it and ask for grids by name. Construction fixes the list of names,
 * while the contents are read at each request, so a changed file shows and a removed one is
 * noticed only then. A failed lookup gives an empty optional, with a message if a listed file is
 * damaged or unreadable; the forced lookup stops the process instead.
 */
#include "emojis/rendering/ArtworkManager.hpp"

#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/log/Logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using emojis::ArtworkManager;
using rendering_test::rowsOf;
using rendering_test::ScratchFolder;
using Rows = std::vector<std::string>;
using testing::ElementsAre;
using testing::IsEmpty;

// The two grids differ in width and content, so the rows of a result tell which file was read.
const std::string heart = R"({"line000": "X_X", "line001": " X "})";
const std::string logo = R"({"line000": "XX", "line001": "__"})";

TEST(ArtworkManager, NamesOfTheJsonFilesAndTheListedFileIsRead) {
    ScratchFolder folder;
    folder.write("Heart.json", heart);
    folder.write("logo.JSON", logo);
    folder.write("my.heart.json", heart);
    folder.write("readme.txt", heart);
    folder.write("sub/Inner.json", heart);
    const ArtworkManager manager(folder.url());
    // The extension counts in either letter case and only the last one is cut off, so "my.heart"
    // keeps its dot. Other file types and files in subfolders are left out.
    EXPECT_THAT(manager.availableArtworkNames(), ElementsAre("Heart", "logo", "my.heart"));
    EXPECT_EQ(manager.lowercased2Name().at("heart"), "Heart");
    EXPECT_EQ(manager.baseDir(), folder.url());

    ASSERT_TRUE(manager.name("heart"));
    EXPECT_EQ(rowsOf(*manager.name("heart")), (Rows{"X_X", " X "}));
    // logo.JSON is read for LOGO, also where the file system tells letter cases apart.
    ASSERT_TRUE(manager.name("LOGO"));
    EXPECT_EQ(rowsOf(manager.nameForced("LOGO")), (Rows{"XX", "__"}));
    EXPECT_TRUE(manager.name("My.Heart"));
}

TEST(ArtworkManager, UnknownNamesGiveNothingSilently) {
    ScratchFolder folder;
    folder.write("Heart.json", heart);
    const ArtworkManager manager(folder.url());
    plat::LogCapture capture;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.name("Star"));
    // A name is asked for without its extension; "Heart.json" would have to be a file called
    // Heart.json.json.
    EXPECT_FALSE(manager.name("Heart.json"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(ArtworkManager, EveryRequestGivesANewGrid) {
    ScratchFolder folder;
    folder.write("Heart.json", heart);
    const ArtworkManager manager(folder.url());
    auto first = manager.nameForced("Heart");
    // Changes the caller's grid only; the next request must still give the stored rows.
    first.set({0, 0}, std::nullopt);
    EXPECT_EQ(rowsOf(manager.nameForced("Heart")), (Rows{"X_X", " X "}));
    // Read at each request: a changed file shows.
    folder.write("Heart.json", logo);
    EXPECT_EQ(rowsOf(manager.nameForced("Heart")), (Rows{"XX", "__"}));
}

TEST(ArtworkManager, NamesDifferingOnlyInCaseKeepTheFirstListed) {
    ScratchFolder folder;
    folder.write("Star.json", heart);
    // "Star.json" and "star.json" share the lookup key "star", so only one can be kept. "S" (0x53)
    // sorts before "s" (0x73), which decides the winner.
    folder.write("star.json", logo);
    // Set up before the manager, because the line about the left-out file is logged during
    // construction.
    plat::LogCapture capture;
    const ArtworkManager manager(folder.url());
    EXPECT_THAT(manager.availableArtworkNames(), ElementsAre("Star"));
    EXPECT_THAT(capture.messages(), ElementsAre("☢️ Artwork file " + folder.file("star.json") +
                                                " is left out: its name differs from " +
                                                folder.file("Star.json") + " only in letter case"));
    EXPECT_EQ(rowsOf(*manager.name("STAR")), (Rows{"X_X", " X "}));
}

// Bad input: each with its line, the other artworks unaffected.
TEST(ArtworkManager, DamagedFilesGiveNothingWithALine) {
    ScratchFolder folder;
    folder.write("Heart.json", heart);
    folder.write("Letter.json", R"({"line000": "XOX", "line001": "X X"})");
    folder.write("Single.json", R"({"line000": "X_ X"})");
    folder.write("Commented.json", R"({"comment": "by hand", "line000": "X", "line001": "_"})");
    folder.write("Text.json", "not json");
    const ArtworkManager manager(folder.url());

    plat::LogCapture capture;
    // Damaged contents do not keep a file off the list; they show when its name is requested. The
    // row's own message comes first, then the one naming the file.
    EXPECT_FALSE(manager.name("Letter"));
    EXPECT_THAT(
        capture.messages(),
        ElementsAre(
            R"(☢️ Stored grid row line000 holds "O", which stands for no cell; no grid)",
            "☢️ Artwork " + folder.file("Letter.json") + " is not a stored grid"));

    // Emptied so that the next check sees only the lines of the requests after it.
    capture.clear();
    EXPECT_EQ(rowsOf(*manager.name("single")), (Rows{"X_ X"}));
    EXPECT_EQ(rowsOf(*manager.name("commented")), (Rows{"X", "_"}));
    EXPECT_THAT(capture.messages(),
                ElementsAre(R"(☢️ Stored grid members "comment" are no rows; ignored)"));

    capture.clear();
    // Text that is not JSON never reaches the rows, so there is one line here and not two.
    EXPECT_FALSE(manager.name("text"));
    EXPECT_THAT(capture.messages(), ElementsAre("☢️ Artwork " + folder.file("Text.json") +
                                                " is not a stored grid"));
    EXPECT_TRUE(manager.name("heart"));
}

TEST(ArtworkManager, AFileRemovedAfterConstruction) {
    ScratchFolder folder;
    folder.write("Heart.json", heart);
    const ArtworkManager manager(folder.url());
    std::filesystem::remove(folder.file("Heart.json"));
    testing::internal::CaptureStdout();
    // The name is still listed, so this goes as far as reading the file. That sets it apart from
    // an unknown name, which prints nothing.
    EXPECT_FALSE(manager.name("heart"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Can't get data from = " + folder.file("Heart.json") + "\n");
}

TEST(ArtworkManagerDeathTest, ForcedLookupAndUnlistableFolderStop) {
    ScratchFolder folder;
    folder.write("art/Heart.json", heart);
    const ArtworkManager manager(folder.url("art"));
    EXPECT_DEATH((void)manager.nameForced("Star"), "Cannot find artwork named Star");
    std::filesystem::remove(folder.file("art/Heart.json"));
    // A listed name whose file has gone stops with the same message as an unknown one, and the
    // name is given as requested, not as the file spells it.
    EXPECT_DEATH((void)manager.nameForced("HEART"), "Cannot find artwork named HEART");
    EXPECT_DEATH(ArtworkManager(folder.url("missing")),
                 "Cannot list the artworks folder " + folder.file("missing"));
}

} // namespace
