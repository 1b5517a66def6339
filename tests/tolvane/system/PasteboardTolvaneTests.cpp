/*
 * Checks the clipboard dump, clipboard transfers, cookie lookup and index helpers. In the
 * clipboard tests some owner, an xclip child process or an owner object of the test, offers data
 * on an X selection; a pasteboard reads it, and the printed dump is captured and split into lines
 * for comparison. The owner must stay alive until the reading is done. Tests on the Display
 * fixture are skipped without an X display. Those that own the real CLIPBOARD take a ClipboardLock
 * first, others use a selection name of their own.
 */
#include "tolvane/system/PasteboardTolvane.hpp"

#include "platform/graphics/ImageCodecs.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "support/DisabledTestChild.hpp"
#include "support/X11ClipboardOwner.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using floxwyn_test::ClipboardLock;
using floxwyn_test::EndlessIncrOwner;
using floxwyn_test::QuietXErrors;
using floxwyn_test::X11ClipboardOwner;

namespace {

// Blank lines are kept, and a newline at the end adds no extra entry. The line counts and fixed
// indexes in the tests rest on this.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::vector<std::string> dump(plat::NSPasteboard& pasteboard, bool hide) {
    testing::internal::CaptureStdout();
    tz::printDebugInfoAboutTypes(pasteboard, hide);
    return linesOf(testing::internal::GetCapturedStdout());
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::string header = repeated("\U0001F4CB", 32) + "\\/";
const std::string footer = repeated("\U0001F4CB", 32) + "/\\";

// A real PNG of noise, so that it does not compress below the size asked for.
std::vector<std::uint8_t> noisePng(int side) {
    std::vector<tz::Pixel> pixels;
    // The fixed, nonzero start value gives the same picture on each run; starting from 0, the
    // shifts and XORs would yield 0 forever. Three bytes of each number become the colour, and
    // alpha stays 255.
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < side * side; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        pixels.emplace_back(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                            static_cast<std::uint8_t>(x >> 16), 255);
    }
    auto image = tz::cgImage::fromRGBA32Bitmap(pixels, tz::IntSize{side, side});
    return *plat::detail::encodePNG(*image, {});
}

std::vector<std::uint8_t> bytes(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

struct Display : ::testing::Test {
    void SetUp() override {
        // Skipping in SetUp() also keeps the test body from running, so the bodies can rely on
        // DISPLAY being set.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
    }
};

// Returns lines.size() when the line is absent, so "less than size" means found. Tests that go on
// to read the line after it must assert this first, or they would index past the end.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line,
                    std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return lines.size();
}

} // namespace

TEST(PasteboardConstants, FiftyNineLinesFromTheLayersValues) {
    testing::internal::CaptureStdout();
    tz::tzPrintConstantValues();
    auto lines = linesOf(testing::internal::GetCapturedStdout());
    // Asserted rather than expected, because the checks below index up to lines[58].
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(lines[0], "Standard Pasteboard Names:");
    EXPECT_EQ(lines[1], "kUTTypeURL = public.url");
    EXPECT_EQ(lines[2], "kUTTypeFileURL = public.file-url");
    EXPECT_EQ(lines[3],
              "\t.fileNameType(forPathExtension: \"jpg\") = \"NSTypedFilenamesPboardType:jpg\"");
    EXPECT_EQ(lines[7], "\t.string \"public.utf8-plain-text\"");
    EXPECT_EQ(lines[10], "\t.png \"public.png\"");
    EXPECT_EQ(lines[24], repeated("-", 46));
    EXPECT_EQ(lines[25], "NSGeneralPboard = \"CLIPBOARD\"");
    EXPECT_EQ(lines[30], "New names:");
    EXPECT_EQ(lines[45], "Old names:");
    EXPECT_EQ(lines[48], "NSFilenamesPboardType = \"public.file-url\"");
    EXPECT_EQ(lines[58], "NSMultipleTextSelectionPboardType = \"" +
                             plat::NSPasteboardTypeMultipleTextSelection + "\"");
}

TEST(PasteboardDump, WithoutADisplayTheTypesAreNotFound) {
    const char* display = std::getenv("DISPLAY");
    // Copies the text, since the pointer from getenv() may no longer be valid once the variable is
    // changed.
    const std::optional<std::string> saved =
        display ? std::optional<std::string>(display) : std::nullopt;
    // Removed before the pasteboard is made and put back before the comparison, so that later
    // tests see the display again whatever the result.
    unsetenv("DISPLAY");
    auto pasteboard = plat::NSPasteboard::withName(plat::NSGeneralPboard);
    const auto lines = dump(*pasteboard, false);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{header, "Types array not found!", footer}));
}

TEST_F(Display, WithNoOwnerBothListsAreEmpty) {
    auto pasteboard = plat::NSPasteboard::withName("FLOXWYN_TEST_UNOWNED");
    // With a display but no owner the type list is empty, not missing: the dump reports 0 types
    // instead of "Types array not found!". With hiding on, as in the second check, a notice stands
    // in for the "Types:" part.
    EXPECT_EQ(dump(*pasteboard, false),
              (std::vector<std::string>{header, "Found 0 items and 0 types.",
                                        "Items:", repeated("=", 22), "Types:", "", footer}));
    EXPECT_EQ(dump(*pasteboard, true),
              (std::vector<std::string>{header, "Found 0 items and 0 types.",
                                        "pasteboard.types are HIDDEN", "Items:", repeated("=", 22),
                                        footer}));
}

TEST_F(Display, DumpOfAClipboardOwnedByXclip) {
    ClipboardLock clipboard;
    // mkstemp() writes the final name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/pasteboard-xclip-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "hello clipboard", 15), 15);
    close(fd);
    // With -quiet xclip stays in the foreground, so this pid is the process that owns the
    // clipboard and killing it ends the ownership.
    const pid_t pid =
        floxwyn_test::spawnChild({"xclip", "-quiet", "-selection", "clipboard", "-i", path});
    // The file is removed here because the failing assertion below would leave the test at once.
    if (pid <= 0)
        unlink(path);
    ASSERT_GT(pid, 0) << "xclip could not be started";
    auto pasteboard = plat::NSPasteboard::general();
    std::optional<std::vector<std::string>> types;
    // xclip claims the selection some time after it starts, so the types are polled, with up to
    // 200 pauses of 20 ms, about 4 seconds.
    for (int i = 0; i < 200; ++i) {
        types = pasteboard->types();
        if (types && !types->empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto lines = dump(*pasteboard, false);
    // The child is stopped and reaped and the file deleted before the first assertion, which could
    // otherwise return and leave both behind.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    unlink(path);
    ASSERT_TRUE(types && !types->empty());
    EXPECT_EQ((*types)[0], plat::NSPasteboardTypeString);
    EXPECT_EQ(lines.front(), header);
    EXPECT_EQ(lines.back(), footer);
    EXPECT_EQ(lines[1], "Found 1 items and " + std::to_string(types->size()) + " types.");
    EXPECT_LT(indexOf(lines, "0: \U0001F6A1\U0001F6A1 Type public.utf8-plain-text"), lines.size());
    EXPECT_LT(indexOf(lines, "plist = String: hello clipboard"), lines.size());
    EXPECT_LT(indexOf(lines, "data = 15 bytes 15 bytes"), lines.size());
    EXPECT_LT(indexOf(lines, "string = hello clipboard"), lines.size());
    EXPECT_LT(indexOf(lines, "String >>Optional(\"hello clipboard\")<<"), lines.size());
}

TEST_F(Display, DumpOfATestOwnerWithManyTargets) {
    // The two sizes sit on either side of a switch in the dump: 399 bytes are printed in the plain
    // form, 400 with "showing first 400 bytes".
    std::vector<std::uint8_t> of399(399, 'a'), of400(400, 'b');
    // 64 pixels of noise make a PNG small enough for the plain form of the data line, which is
    // expected further down.
    const auto png = noisePng(8);
    // The process id keeps test runs at the same time on one display from taking each other's
    // selection.
    const std::string selection = "FLOXWYN_TEST_TARGETS_" + std::to_string(getpid());
    X11ClipboardOwner owner(
        selection,
        {
            {"UTF8_STRING", bytes("Grüße")},
            {"application/x-floxwyn-399", of399},
            {"application/x-floxwyn-400", of400},
            {"image/png", png},
            {"text/uri-list",
             bytes("# a comment\r\nfile:///tmp/one.txt\r\nfile:///tmp/two%20words.txt\r\n")},
            {"FLOXWYN_UNKNOWN", bytes("?")},
            {"application/x-floxwyn-silent", std::nullopt},
            {"TIMESTAMP", bytes("1")},
        });
    ASSERT_TRUE(owner.owns());
    auto pasteboard = plat::NSPasteboard::withName(selection);
    auto types = pasteboard->types();
    ASSERT_TRUE(types);
    // Known targets appear under their type names, such as image/png as public.png, and unknown
    // ones under their own. TIMESTAMP is offered but not listed; the silent target is listed
    // although it has no data.
    EXPECT_EQ(*types, (std::vector<std::string>{
                          "public.utf8-plain-text", "application/x-floxwyn-399",
                          "application/x-floxwyn-400", "public.png", "public.file-url",
                          "FLOXWYN_UNKNOWN", "application/x-floxwyn-silent"}));
    const auto start = std::chrono::steady_clock::now();
    auto lines = dump(*pasteboard, false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.0); // the silent target's time-out, then the dump goes on
    EXPECT_EQ(lines.back(), footer);
    EXPECT_LT(indexOf(lines, "string = Grüße"), lines.size());
    EXPECT_LT(indexOf(lines, "data = 399 bytes 399 bytes"), lines.size());
    EXPECT_LT(indexOf(lines, "data = 400 bytes, showing first 400 bytes: 400 bytes"), lines.size());
    EXPECT_LT(indexOf(lines, "data = " + std::to_string(png.size()) + " bytes " +
                                 std::to_string(png.size()) + " bytes"),
              lines.size());
    const auto silent = indexOf(lines, "6: \U0001F6A1\U0001F6A1 Type application/x-floxwyn-silent");
    ASSERT_LT(silent, lines.size());
    // The separator follows the heading directly: a type whose data never arrived gets no plist,
    // data or string line.
    EXPECT_EQ(lines[silent + 1], repeated("-", 13));
    const auto fileUrl = indexOf(lines, "--> 4:public.file-url:");
    ASSERT_LT(fileUrl, lines.size());
    // The comment line of the URI list is skipped, so the first URL comes right after the heading.
    // "%20" stays in the URL and becomes a space only in the path.
    EXPECT_EQ(lines[fileUrl + 1], "file:///tmp/one.txt Optional(\"/tmp/one.txt\")");
    EXPECT_EQ(lines[fileUrl + 2], "file:///tmp/two%20words.txt Optional(\"/tmp/two words.txt\")");
    const auto pngType = indexOf(lines, "--> 3:public.png:");
    ASSERT_LT(pngType, lines.size());
    EXPECT_EQ(lines[pngType + 1], "Not yet figured out");
    EXPECT_LT(indexOf(lines, "--> 5:FLOXWYN_UNKNOWN:"), lines.size());
}

TEST_F(Display, ALargePngComesInIncrChunks) {
    const auto png = noisePng(600);
    // 600 x 600 pixels with three bytes of noise each are 1,080,000 bytes that hardly compress.
    // The assertion makes sure the picture is really large enough for a transfer in chunks.
    ASSERT_GT(png.size(), 1'000'000u);
    const std::string selection = "FLOXWYN_TEST_INCR_" + std::to_string(getpid());
    X11ClipboardOwner owner(selection, {{"image/png", png}});
    ASSERT_TRUE(owner.owns());
    auto pasteboard = plat::NSPasteboard::withName(selection);
    auto data = pasteboard->data(plat::NSPasteboardTypePNG);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->count(), png.size());
    // Equal length alone would not notice chunks joined in the wrong order.
    EXPECT_EQ(data->bytes(), png);
    // A PNG starts with the byte 0x89, which can't begin UTF-8 text, so reading it as a string
    // gives nothing.
    EXPECT_EQ(pasteboard->string(plat::NSPasteboardTypePNG), std::nullopt);
}

TEST_F(Display, AnEndlessIncrementalTransferEndsAtTheLimits) {
    ClipboardLock clipboard;
    // The owner's chunks for a reader that has gone hit a window that no longer exists.
    QuietXErrors quiet;
    using plat::NSPasteboard;
    struct Case {
        const char* name;
        std::size_t chunk;
        std::chrono::milliseconds pause;
        std::optional<NSPasteboard::TransferLimits> limits; // none: the pasteboard's own
        std::string logged;
        double atLeastSeconds;
        double atMostSeconds;
    };
    // Each case can hit only one limit. The first sends 256 KiB at a time, so 256 chunks make
    // exactly 67108864 bytes and the next one is too much; its 9 seconds lie below the time limit
    // of 10. The second sends 1 KiB every 100 ms, about 20 KiB in 2 seconds, far below its limit
    // of 1 MiB.
    const Case cases[] = {
        {"too much", 256 * 1024, std::chrono::milliseconds(0), std::nullopt,
         "the clipboard owner sent more than 67108864 bytes of UTF8_STRING; read nothing", 0, 9},
        // Each chunk well within the second a request may wait.
        {"too long", 1024, std::chrono::milliseconds(100), NSPasteboard::TransferLimits{1 << 20, 2},
         "reading UTF8_STRING from the clipboard took longer than 2 s; read nothing", 2, 4},
    };
    auto pasteboard = NSPasteboard::withName(plat::NSGeneralPboard);
    EXPECT_EQ(pasteboard->transferLimits().bytes, std::size_t{64} << 20);
    EXPECT_EQ(pasteboard->transferLimits().seconds, 10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessIncrOwner owner(c.chunk, c.pause);
        ASSERT_TRUE(owner.owns());
        // One pasteboard serves both cases, so the limits are set each time; a case without its
        // own gets the default ones.
        pasteboard->setTransferLimits(c.limits.value_or(NSPasteboard::TransferLimits{}));
        plat::LogCapture capture;
        const auto start = std::chrono::steady_clock::now();
        // What had arrived before the limit is thrown away: the result is empty, not a shortened
        // text.
        EXPECT_EQ(pasteboard->data(plat::NSPasteboardTypeString), std::nullopt);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(seconds, c.atLeastSeconds);
        EXPECT_LE(seconds, c.atMostSeconds);
        ASSERT_EQ(capture.entries().size(), 1u);
        EXPECT_EQ(capture.entries()[0].level, plat::LogLevel::error);
        EXPECT_EQ(capture.entries()[0].revealedMessage, c.logged);
        // The reader has let go: the owner hears of no more chunks taken.
        const std::size_t sent = owner.bytesSent();
        std::this_thread::sleep_for(c.pause + std::chrono::milliseconds(300));
        // The wait leaves time for several more chunks, about four in the second case. One is
        // allowed, as it may have been under way when the reader stopped.
        EXPECT_LE(owner.bytesSent(), sent + c.chunk);
    }
    // The pasteboard reads the next owner as before.
    X11ClipboardOwner next("CLIPBOARD", {{"UTF8_STRING", bytes("after the flood")}});
    ASSERT_TRUE(next.owns());
    EXPECT_EQ(pasteboard->string(plat::NSPasteboardTypeString), "after the flood");
}

TEST(Cookies, FoundAndDeletedByNameFirstListedFirst) {
    plat::HTTPCookieStorage store;
    // The same name under two domains makes two cookies, so both stay in the store.
    store.setCookie({"session", "1", "a.example", "/"});
    store.setCookie({"session", "2", "b.example", "/"});
    store.setCookie({"theme", "dark", "a.example", "/"});
    EXPECT_EQ(tz::cookie(store, "session")->value, "1");
    // Names are compared with regard to case.
    EXPECT_EQ(tz::cookie(store, "Session"), std::nullopt);
    tz::deleteCookie(store, "nothing");
    EXPECT_EQ(store.cookies()->size(), 3u);
    // Removes one match, the first listed, and not all cookies of that name: the one with value
    // "2" is still found afterwards.
    tz::deleteCookie(store, "session");
    ASSERT_EQ(store.cookies()->size(), 2u);
    EXPECT_EQ(tz::cookie(store, "session")->value, "2");
    EXPECT_EQ((*store.cookies())[1].name, "theme");
}

TEST(IndexHelpers, DescriptionsAdvancesAndSets) {
    // The description prints the second argument of make() first, so make(5, 2) reads "(2,5)".
    EXPECT_EQ(tz::tzDescription(plat::IndexPath::make(5, 2)), "(2,5)");
    EXPECT_EQ(tz::tzDescription(plat::IndexPath::make(0, -1)), "(-1,0)");
    // The steps follow the order of make(): 5 + 3 = 8 and 2 - 1 = 1.
    EXPECT_EQ(tz::tzAdvanceItemBy(plat::IndexPath::make(5, 2), 3, -1), plat::IndexPath::make(8, 1));
    // The repeated 5 is stored once, and the indexes come back in ascending order, not in the
    // order given.
    auto set = tz::indexSetFromIntIndexes({5, 1, 5, 3});
    EXPECT_EQ(tz::arrayOfIntIndexes(set), (std::vector<std::int64_t>{1, 3, 5}));
    EXPECT_EQ(tz::setOfIntIndexes(set), (std::set<std::int64_t>{1, 3, 5}));
}

TEST(IndexHelpers, IndexPathFromUrl) {
    struct Case {
        const char* url;
        std::optional<plat::IndexPath> expected;
    };
    // "3-7" becomes make(7, 3), the numbers swapped. Both numbers must be present and nothing may
    // follow them; a leading plus is accepted. The scheme must match in case and be followed by
    // "//". The 20-digit number doesn't fit into 64 bits and is refused, not wrapped.
    const Case cases[] = {
        {"NSIndexPath://3-7", plat::IndexPath::make(7, 3)},
        {"NSIndexPath://+3-7", plat::IndexPath::make(7, 3)},
        {"NSIndexPath://3-7-9", std::nullopt},
        {"NSIndexPath://3-", std::nullopt},
        {"NSIndexPath://-7", std::nullopt},
        {"NSIndexPath://x-7", std::nullopt},
        {"NSIndexPath:3-7", std::nullopt},
        {"nsindexpath://3-7", std::nullopt},
        {"NSIndexPath://99999999999999999999-1", std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = plat::URL::fromString(c.url);
        // Makes sure the text parses as a URL, so that an empty result below comes from
        // indexPathFromUrl() itself.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(tz::indexPathFromUrl(*url), c.expected) << c.url;
    }
}
