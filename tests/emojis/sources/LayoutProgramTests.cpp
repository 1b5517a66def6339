// The program that lays out the emoji artwork, run on small package folders made here.

#include "emojis/sources/SourceTestSupport.hpp"
#include "platform/graphics/ImageIO.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace emojis {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// The circle fills the 36 × 36 box edge to edge but leaves the corners bare. The first test relies
// on this: in the rendered tile the corner pixel must be transparent and the centre opaque.
const char* const circleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36">)"
                              R"(<circle cx="18" cy="18" r="18" fill="#FFCC4D"/></svg>)";

// status is the raw value from pclose, not an exit code: 0 means a normal exit with code 0, and -1
// stays in place when the pipe could not be opened.
struct ProgramRun {
    int status;
    std::string output;
};

ProgramRun layOut(const ScratchFolder& scratch) {
    // The trailing 2>&1 sends the program's error stream into the same pipe, so a message is found
    // in output whichever stream it was written to.
    const std::string command = std::string(FLOXWYN_LAYOUT_PROGRAM) + " --packages " +
                                (scratch.path() / "node_modules").string() + " --apache-license " +
                                (scratch.path() / "apache.txt").string() + " --out " +
                                (scratch.path() / "EmojiAssets").string() + " --stamp " +
                                (scratch.path() / "stamp").string() + " 2>&1";
    ProgramRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    // fread returns 0 at the end of the stream, which ends the loop. Reading to the end before
    // closing keeps the program from blocking on a full pipe or losing its reader halfway.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    // pclose waits for the program to end, so the files it wrote can be looked at as soon as
    // layOut returns.
    run.status = ::pclose(pipe);
    return run;
}

// Two tiny packages, made afresh for each test. The SVG side has two good images, one damaged and
// two without a database row; the PNG side has two good, one damaged and one without a row. The
// counts expected in the first test follow from these files, so adding one here changes them.
class LayoutProgram : public ::testing::Test {
protected:
    ScratchFolder scratch;
    // Kept as a member because the first test compares the laid-out file with these very bytes.
    std::string goodPng = testing::pngBytes(64, 64);

    void SetUp() override {
        scratch.write("apache.txt", "APACHE LICENCE TEXT");
        const fs::path svg = "node_modules/@twemoji/svg",
                       png = "node_modules/emoji-datasource-google";
        scratch.write(svg / "package.json", R"({"name": "@twemoji/svg", "version": "15.0.0"})");
        scratch.write(svg / "license", "MIT TWEMOJI PACKAGE");
        scratch.write(svg / "1f600.svg", circleSvg);
        scratch.write(svg / "2764.svg", circleSvg);      // written as the row's 2764-fe0f
        scratch.write(svg / "1f601.svg", "<svg broken"); // damaged
        scratch.write(svg / "1f3fb.svg", circleSvg);     // a skin-tone component: no row
        scratch.write(svg / "1fae9.svg", circleSvg);     // newer than the database
        scratch.write(png / "package.json", R"({"name": "x", "version": "16.0.0"})");
        scratch.write(png / "LICENSE", "MIT GOOGLE PACKAGE");
        scratch.write(png / "img/google/64/1f600.png", goodPng);
        // The padded 00a9 must come out as a9-fe0f.png, so this file covers the renaming of PNG
        // images.
        scratch.write(png / "img/google/64/00a9-fe0f.png", goodPng);
        // Half of a PNG under a name that does have a row, so it has to be counted as damaged and
        // not as left out.
        scratch.write(png / "img/google/64/1f601.png", goodPng.substr(0, goodPng.size() / 2));
        scratch.write(png / "img/google/64/1f1e6.png", goodPng); // a lone regional indicator
    }
    // Joins the path without touching the disk, so it serves for files that are expected to be
    // missing too.
    fs::path out(const char* relative) const { return scratch.path() / "EmojiAssets" / relative; }
};

TEST_F(LayoutProgram, KeepsWhatHasARowAndRendersAndNamesWhatItLeavesOut) {
    const ProgramRun run = layOut(scratch);
    ASSERT_EQ(run.status, 0) << run.output;
    // The two left out are 1f3fb and 1fae9. The damaged 1f601 still counts as a row without an
    // image, so 3360 rows less the 2 laid out give 3358.
    EXPECT_NE(run.output.find("emoji assets: Twemoji: 2 laid out, 2 left out, 1 damaged, 3358 "
                              "database rows without an image"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("damaged, left out: 1f601.svg"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("emoji assets: NotoEmoji: 2 laid out, 1 left out, 1 damaged"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("damaged, left out: 1f601.png"), std::string::npos) << run.output;

    std::vector<std::string> twemoji, noto;
    for (const auto& entry : fs::directory_iterator(out("Twemoji/160")))
        twemoji.push_back(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(out("NotoEmoji/64")))
        noto.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared. Comparing whole lists also shows that no damaged or rowless image slipped in.
    std::sort(twemoji.begin(), twemoji.end());
    std::sort(noto.begin(), noto.end());
    EXPECT_EQ(twemoji, (std::vector<std::string>{"1f600.png", "2764-fe0f.png"}));
    EXPECT_EQ(noto, (std::vector<std::string>{"1f600.png", "a9-fe0f.png"}));

    const auto rendered = plat::CGImageSource::createWithURL(
        plat::URL::fileURLWithPath(out("Twemoji/160/1f600.png").string()));
    ASSERT_TRUE(rendered);
    const auto tile = rendered->createImageAtIndex(0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 160u);
    // Index 3 is the alpha value: 0 in the corner outside the circle, 255 at the centre.
    EXPECT_EQ(tile->pixel(0, 0)[3], 0);
    EXPECT_EQ(tile->pixel(80, 80)[3], 255);
    // SVG drawings are rendered to 160 pixels, but PNG files have to arrive byte for byte, without
    // being encoded again.
    EXPECT_EQ(plat::testing::readWholeFile(out("NotoEmoji/64/a9-fe0f.png")), goodPng);

    const std::string twemojiLicence = plat::testing::readWholeFile(out("Twemoji/LICENSE.txt"));
    EXPECT_NE(twemojiLicence.find("https://creativecommons.org/licenses/by/4.0/"),
              std::string::npos);
    EXPECT_NE(twemojiLicence.find("MIT TWEMOJI PACKAGE"), std::string::npos);
    // The Noto licence joins two sources: the file passed as --apache-license and the package's
    // own LICENSE.
    const std::string notoLicence = plat::testing::readWholeFile(out("NotoEmoji/LICENSE.txt"));
    EXPECT_NE(notoLicence.find("APACHE LICENCE TEXT"), std::string::npos);
    EXPECT_NE(notoLicence.find("MIT GOOGLE PACKAGE"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.path() / "EmojiAssets.tmp"));
}

TEST_F(LayoutProgram, RunsAgainOnlyWhenAPackageChangesAndReplacesTheFolderWhole) {
    ASSERT_EQ(layOut(scratch).status, 0);
    // A marker the program did not write. It survives a run that skips the work and disappears
    // when the folder is replaced, so it tells the two apart.
    scratch.write("EmojiAssets/Twemoji/160/stale.png", "x");
    const ProgramRun again = layOut(scratch);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("is up to date"), std::string::npos) << again.output;
    EXPECT_TRUE(fs::exists(out("Twemoji/160/stale.png")));

    // The images stay as they were, so the changed package.json alone has to set off the second
    // layout.
    scratch.write("node_modules/@twemoji/svg/package.json", R"({"version": "15.0.1"})");
    const ProgramRun changed = layOut(scratch);
    EXPECT_EQ(changed.status, 0);
    EXPECT_NE(changed.output.find("Twemoji: 2 laid out"), std::string::npos) << changed.output;
    EXPECT_FALSE(fs::exists(out("Twemoji/160/stale.png")));
    EXPECT_FALSE(fs::exists(scratch.path() / "EmojiAssets.old"));
}

TEST_F(LayoutProgram, MissingPackagesStopNamingTheSetupScript) {
    // Removed before the first run while the other package stays complete, so the last check shows
    // that nothing is laid out from one package alone.
    fs::remove_all(scratch.path() / "node_modules/emoji-datasource-google");
    const ProgramRun run = layOut(scratch);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("run scripts/setup"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(scratch.path() / "EmojiAssets"));
}

} // namespace
} // namespace emojis
