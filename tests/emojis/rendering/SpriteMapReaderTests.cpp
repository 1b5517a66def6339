// Reading sprite-map sets from their PNG planes, good and damaged, through a cache of the
// test's own.

#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace emojis {
namespace {

using namespace emojis::testing;
namespace fs = std::filesystem;

// Writes planes into scratch folders, reads each set through a new cache, and checks both the map
// that comes back and the exact log lines. load() starts a log capture, asks the cache for plane
// 0's URL and returns map and log together; messages() flattens that log to text, and refused()
// builds the two lines expected for a refused plane. No map can carry over from one load to the
// next, because each has its own cache. The failure cases mostly take good texts or bytes and
// spoil one thing, so the expected message points at that one cause.
struct Loaded {
    std::optional<SpriteMap> map;
    std::vector<plat::LogEntry> log;
};

// The capture has to exist before the cache is asked, or lines logged during the read would be
// lost. The entries are taken while it is still alive.
Loaded load(const plat::URL& url) {
    plat::LogCapture capture;
    SpriteMapMruCache cache;
    auto map = cache.spriteMap(url);
    return {std::move(map), capture.entries()};
}

std::vector<std::string> messages(const Loaded& loaded) {
    std::vector<std::string> lines;
    for (const auto& entry : loaded.log)
        lines.push_back(entry.category + ": " + entry.revealedMessage);
    return lines;
}

// The two lines of a plane refused with the message.
std::vector<std::string> refused(const std::string& message, const plat::URL& plane) {
    // The path is appended directly, so the message must end in its own space. Vectors compare
    // element by element, so the reader's line must come before the map's.
    return {"SpriteMapPersistence: " + message + plane.path(),
            "SpriteMap: cannot load texture from " + plane.path()};
}

TEST(SpriteMapReader, AGoodSetReadsEveryPlaneInOrder) {
    ScratchFolder scratch;
    const auto plane0 = writePlane(scratch, "MoApple_4.0.png", planeImage(3, 2, 4, 4),
                                   planeTexts("3x2", someEids(6)));
    // Plane 1 differs from plane 0 in grid, identifiers and title, so values taken from the wrong
    // plane would show. It has three cells but two identifiers, which is allowed.
    writePlane(scratch, "MoApple_4.1.png", planeImage(3, 1, 4, 4),
               planeTexts("3x1", someEids(2, 0x1F900), "Ignored"));
    const auto loaded = load(plane0);
    ASSERT_TRUE(loaded.map);
    EXPECT_TRUE(loaded.log.empty());
    const SpriteMap& map = *loaded.map;
    EXPECT_EQ(map.textures().size(), 2u);
    EXPECT_EQ(map.textures()[1].matrixSize(), (tz::MatrixSize{3, 1}));
    EXPECT_EQ(map.textures()[1].brandName(), "Ignored");
    // Brand and code come from plane 0: its title is Apple and its tiles are 4 pixels wide, hence
    // Apple_4. Plane 1's title stays on its own texture.
    EXPECT_EQ(map.brandName(), "Apple");
    EXPECT_EQ(map.code(), "Apple_4");
    // Six identifiers from plane 0 and two from plane 1; the unused third cell of plane 1 adds
    // nothing.
    EXPECT_EQ(map.eids().size(), 8u);
    EXPECT_EQ(map.cgImageFor(EmojiIdentifier({0x1F605}))->pixel(1, 1), tileColor(5));
    // Tile numbers start again in each plane: U+1F901 is the second identifier of plane 1, so its
    // colour is that of tile 1, not tile 7.
    EXPECT_EQ(map.cgImageFor(EmojiIdentifier({0x1F901}))->pixel(3, 3), tileColor(1));
}

TEST(SpriteMapReader, TheNameAndTheNumberingDecideWhichPlanesAreRead) {
    ScratchFolder scratch;
    const auto plane = planeImage(2, 1, 4, 4);
    const auto texts = planeTexts("2x1", someEids(2));
    for (const char* name : {"MoApple_4.0.png", "MoApple_4.1.png"})
        writePlane(scratch, name, plane, texts);
    // Past the gap: never opened, so its bytes do not matter.
    scratch.write("MoApple_4.3.png", "not a PNG");

    // Reading starts at plane 0 and goes up until a number is missing. Plane 2 does not exist, so
    // the set has two planes and the log stays empty.
    const auto two = load(fileURL(scratch.path() / "MoApple_4.0.png"));
    ASSERT_TRUE(two.map);
    EXPECT_EQ(two.map->textures().size(), 2u);
    EXPECT_TRUE(two.log.empty());

    // This plane is good and was just read as part of the set, but a set can be asked for only by
    // the name of its plane 0.
    const auto planeOne = fileURL(scratch.path() / "MoApple_4.1.png");
    const auto wrongSuffix = load(planeOne);
    EXPECT_FALSE(wrongSuffix.map);
    EXPECT_EQ(messages(wrongSuffix),
              (std::vector<std::string>{"SpriteMap: Invalid filename suffix: " + planeOne.path()}));

    // The name fits the scheme but no such file exists, so zero planes are found. No single plane
    // is at fault, so there is one line rather than the pair from refused().
    const auto none = load(fileURL(scratch.path() / "MoNone_4.0.png"));
    EXPECT_FALSE(none.map);
    EXPECT_EQ(messages(none), (std::vector<std::string>{"SpriteMap: texturesCount == 0"}));
    for (const auto& entry : none.log)
        EXPECT_EQ(entry.level, plat::LogLevel::error);
}

TEST(SpriteMapReader, AuthorTextsGiveTheGridOrRefuseThePlane) {
    struct Case {
        const char* author;
        // Empty when the text must be refused.
        std::optional<tz::MatrixSize> grid;
    };
    // The image is 50 x 50 pixels.
    const Case cases[] = {
        {"25x25", tz::MatrixSize{25, 25}},
        {"+5x5", tz::MatrixSize{5, 5}},
        {"50x1", tz::MatrixSize{50, 1}},
        {"25X25", std::nullopt},
        {"25x", std::nullopt},
        {"x25", std::nullopt},
        {"25x25x1", std::nullopt},
        {"ax25", std::nullopt},
        {" 25x25", std::nullopt},
        {"0x25", std::nullopt},
        {"-5x25", std::nullopt},
        {"51x1", std::nullopt}, // tiles of no pixel
        {"1x51", std::nullopt},
        {"99999999999999999999x1", std::nullopt},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // 25 tiles of 2 pixels give the 50 pixels a side. The grid under test comes from the
        // author text alone: 5x5 means tiles of 10 x 10, while 51 columns would leave 50 / 51 = 0
        // pixels each.
        const auto url = writePlane(scratch, "MoApple_2.0.png", planeImage(25, 25, 2, 2),
                                    planeTexts(c.author, someEids(3)));
        const auto loaded = load(url);
        if (c.grid) {
            // A fatal check, since the next line dereferences the map.
            ASSERT_TRUE(loaded.map) << c.author;
            EXPECT_EQ(loaded.map->textures()[0].matrixSize(), *c.grid) << c.author;
        } else {
            EXPECT_FALSE(loaded.map) << c.author;
            // Text that does not parse and a grid too fine for the image end in the same message.
            EXPECT_EQ(messages(loaded), refused("Error8: Could not get properties from ", url))
                << c.author;
        }
    }
}

TEST(SpriteMapReader, TheDescriptionSplitsAtEverySingleSpace) {
    using Eids = std::vector<EmojiIdentifier>;
    struct Case {
        const char* description;
        Eids eids;
    };
    // Two spaces in a row enclose an empty identifier, and an empty text is one empty identifier.
    // Dropping the empties would shift what follows: in the second case b is at index 2, and the
    // index picks the tile.
    const Case cases[] = {
        {"a b", Eids{EmojiIdentifier({'a'}), EmojiIdentifier({'b'})}},
        {"a  b", Eids{EmojiIdentifier({'a'}), EmojiIdentifier(), EmojiIdentifier({'b'})}},
        {"", Eids{EmojiIdentifier()}},
        {"\U0001F468\U0001F469 \U0001F600",
         Eids{EmojiIdentifier({0x1F468, 0x1F469}), EmojiIdentifier({0x1F600})}},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        auto texts = planeTexts("2x2", {});
        // Set directly, because descriptionOf() would build the text from identifiers and the
        // split would not be tested on raw text.
        texts["Description"] = c.description;
        const auto loaded =
            load(writePlane(scratch, "MoApple_2.0.png", planeImage(2, 2, 2, 2), texts));
        ASSERT_TRUE(loaded.map) << c.description;
        EXPECT_EQ(loaded.map->eids(), c.eids) << c.description;
    }
}

TEST(SpriteMapReader, EachMissingOrUnreadableEntryHasItsMessage) {
    struct Case {
        const char* name;
        std::function<void(Texts&)> change;
        const char* message;
    };
    // With all entries gone the message is Error4, so Author is the first one checked. The U+FE0F
    // and U+200D cases must be refused before a SpriteMapTexture is built, because its constructor
    // ends the program on such identifiers.
    const Case cases[] = {
        {"no Author", [](Texts& t) { t.erase("Author"); }, "Error4"},
        {"no Description", [](Texts& t) { t.erase("Description"); }, "Error5"},
        {"Description not UTF-8", [](Texts& t) { t["Description"] = "\xF0\x9F\x98"; }, "Error5"},
        {"Description with U+FE0F", [](Texts& t) { t["Description"] = "\u2764\uFE0F \U0001F600"; },
         "Error8"},
        {"Description with U+200D",
         [](Texts& t) { t["Description"] = "\U0001F468\u200D\U0001F469"; }, "Error8"},
        {"no Software, the rest good", [](Texts& t) { t.erase("Software"); }, "Error6"},
        {"no Title", [](Texts& t) { t.erase("Title"); }, "Error7"},
        {"no entry at all", [](Texts& t) { t.clear(); }, "Error4"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // Made anew for each case, so that one case's change does not reach the next.
        auto texts = planeTexts("2x2", someEids(4));
        c.change(texts);
        const auto url = writePlane(scratch, "MoApple_2.0.png", planeImage(2, 2, 2, 2), texts);
        const auto loaded = load(url);
        EXPECT_FALSE(loaded.map) << c.name;
        EXPECT_EQ(messages(loaded),
                  refused(std::string(c.message) + ": Could not get properties from ", url))
            << c.name;
        for (const auto& entry : loaded.log)
            EXPECT_EQ(entry.level, plat::LogLevel::error);
    }
}

TEST(SpriteMapReader, DamagedPlanesAreLoggedAndFailTheirSet) {
    ScratchFolder scratch;
    const std::string good = pngBytes(planeImage(5, 5, 4, 4), planeTexts("5x5", someEids(25)));
    struct Case {
        const char* name;
        // Writes the set into the folder and answers the URL of the plane expected in the log.
        std::function<plat::URL(const fs::path& folder)> make;
        const char* message; // for the last plane of the set
    };
    const Case cases[] = {
        {"truncated in its image data",
         [&](const fs::path& folder) {
             // The cut removes the closing 12-byte chunk and the 48 bytes before it. The texts
             // still read, so the failure is Error9 and not one of the property messages.
             return fileURL(
                 scratch.write(folder / "MoA_4.0.png", good.substr(0, good.size() - 60)));
         },
         "Error9: Could not instantiate image from "},
        {"a header of a few hundred bytes claiming 100,000 x 100,000",
         [&](const fs::path& folder) {
             return fileURL(scratch.write(folder / "MoA_4.0.png",
                                          floxwyn::testing::pngClaiming(good, 100000, 100000)));
         },
         "Error9: Could not instantiate image from "},
        {"not a PNG",
         [&](const fs::path& folder) {
             return fileURL(scratch.write(folder / "MoA_4.0.png", "GIF89a......"));
         },
         "Error: Could not create image from "},
        {"a folder under the plane's name",
         [&](const fs::path& folder) {
             fs::create_directories(scratch.path() / folder / "MoA_4.0.png");
             return fileURL(scratch.path() / folder / "MoA_4.0.png");
         },
         "Error: Could not create image from "},
        {"a file above 256 MiB is not read",
         [&](const fs::path& folder) {
             const auto file = scratch.write(folder / "MoA_4.0.png", good);
             // One byte above 268,435,456. The file still begins with the good PNG, so only its
             // size can be the reason for the refusal.
             fs::resize_file(file, (256u << 20) + 1); // sparse
             return fileURL(file);
         },
         "Error: Could not create image from "},
        {"plane 1 without metadata",
         [&](const fs::path& folder) {
             // Plane 0 is good, yet the whole set fails, and the log names only plane 1.
             scratch.write(folder / "MoA_4.0.png", good);
             return fileURL(
                 scratch.write(folder / "MoA_4.1.png", pngBytes(planeImage(5, 5, 4, 4), {})));
         },
         "Error4: Could not get properties from "},
    };
    for (const auto& c : cases) {
        // The case name doubles as the folder name, which keeps the sets apart in one scratch
        // folder. It must therefore contain no slash.
        const fs::path folder = c.name;
        // Must run before load(), as it creates the files. The load always starts at plane 0, even
        // where the last plane is another one.
        const auto last = c.make(folder);
        const auto loaded = load(fileURL(scratch.path() / folder / "MoA_4.0.png"));
        EXPECT_FALSE(loaded.map) << c.name;
        EXPECT_EQ(messages(loaded), refused(c.message, last)) << c.name;
    }
}

TEST(SpriteMapReader, AGoodPlaneWithItsTextAfterTheImageDataReads) {
    ScratchFolder scratch;
    const std::string bare = pngBytes(planeImage(2, 1, 4, 4), {});
    std::string trailing;
    // The five zero bytes end the keyword, mark the text as uncompressed with method 0, and close
    // an empty language tag and an empty translated keyword. The value then runs to the end of the
    // chunk.
    for (const auto& [key, value] : planeTexts("2x1", someEids(2)))
        trailing += pngChunk("iTXt", key + std::string(5, '\0') + value);
    // The last 12 bytes are the empty IEND chunk: length, type and checksum of 4 bytes each. The
    // texts must go before it, since IEND closes a PNG.
    const std::string file =
        bare.substr(0, bare.size() - 12) + trailing + bare.substr(bare.size() - 12);
    const auto loaded = load(fileURL(scratch.write("MoApple_4.0.png", file)));
    ASSERT_TRUE(loaded.map);
    EXPECT_EQ(loaded.map->eids(), someEids(2));
    EXPECT_EQ(loaded.map->textures()[0].matrixSize(), (tz::MatrixSize{2, 1}));
}

TEST(SpriteMapReader, ARealForeignSheetIsRefusedAtItsFirstMissingEntry) {
    // The emoji package's own 64 px sheet: a large PNG without our text entries.
    const fs::path sheet = fs::path(FLOXWYN_EMOJI_ARTWORK_PACKAGES) /
                           "emoji-datasource-twitter/img/twitter/sheets/64.png";
    // The test needs the artwork package on disk and stops here with a hint if it is absent.
    ASSERT_TRUE(fs::is_regular_file(sheet)) << sheet << ": run scripts/setup";
    ScratchFolder scratch;
    const fs::path plane = scratch.path() / "MoTwemoji_64.0.png";
    // The link gives the sheet a name that fits the scheme without copying it. The log is expected
    // to show the link's path, not the target's.
    fs::create_symlink(sheet, plane);
    const auto url = fileURL(plane);
    const auto loaded = load(url);
    EXPECT_FALSE(loaded.map);
    EXPECT_EQ(messages(loaded), refused("Error4: Could not get properties from ", url));
}

} // namespace
} // namespace emojis
