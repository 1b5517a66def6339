// The user-words saver: how its text becomes items and pictures, its stored and random
// settings, its tiles, and its settings lines.

#include <gtest/gtest.h>

#include "ScriptTestSupport.hpp"
#include "emojis/rendering/RenderTask.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/savers/words/BlackAndWhiteBitmapFactory.hpp"
#include "saver/savers/words/ProductWebAddress.hpp"
#include "saver/savers/words/UserWordsRenderScriptCanvasView_ScreenSaverDescription.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using Description = UserWordsRenderScriptCanvasView_ScreenSaverDescription;
using Item = UserWordsRenderScriptRenderObject;
using Tybe = UserWordsRenderScriptRenderObject::Tybe;

Item word(std::string name) {
    return {std::move(name), Tybe::word};
}
// The name goes in without the dollar signs that mark an artwork in the text.
Item artwork(std::string name) {
    return {std::move(name), Tybe::artwork};
}

// Builds the settings as the saver would find them stored, under keys with the \"Words_\" prefix.
// Fonts and emoji sizes are left out, so tests that do not add them get the defaults.
SaverSettingsLinesData stored(const std::string& words, bool randomize = false,
                              std::int64_t minimumWidth = 100) {
    SaverSettingsLinesData data("Words_");
    data.string_values["Words_words"] = words;
    data.bool_values["Words_randomize"] = randomize;
    data.int_values["Words_minimumWidth"] = minimumWidth;
    return data;
}

TEST(UserWords, TheTextSplitsAtLineBreaksAndCommasIntoWordsAndArtworks) {
    // Pieces are trimmed, but empty ones are kept as empty words. An artwork needs a dollar sign
    // at both ends: \"$\" has only one and stays a word, while \"$$\" is an artwork with an empty
    // name. A carriage return and a line feed count as two breaks, so \"\\r\\n\" leaves an empty
    // word between its neighbours.
    const struct {
        const char* text;
        std::vector<Item> items;
    } cases[] = {
        {"a, b\nc", {word("a"), word("b"), word("c")}},
        {"  x  ,,y", {word("x"), word(""), word("y")}},
        {"$HeartSmall$", {artwork("HeartSmall")}},
        {"$", {word("$")}},
        {"$$", {artwork("")}},
        {"$abc", {word("$abc")}},
        {" $Heart$ \r\n\tzwei wörter ", {artwork("Heart"), word(""), word("zwei wörter")}},
        {"", {word("")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Description::items(c.text), c.items) << c.text;
}

TEST(UserWords, TheFactoryDrawsWordsInCapitalsAndOnlyArtworksOfTheCatalogue) {
    const auto managers = scriptManagers();
    const auto font = managers.fm->codeForcedSetup("basefontbold");
    const BlackAndWhiteBitmapFactory factory{managers.am, font};
    // The capture has to exist before the factory runs, because the messages about missing
    // artworks are written during that call.
    plat::LogCapture capture;
    const auto bitmaps =
        factory.from({word("ab"), word(""), artwork("HeartSmall"), artwork(""), artwork("Nope"),
                      artwork("../fonts/BaseFontBold"), word("$")});
    // Of the seven items only \"ab\", the small heart and \"$\" give a bitmap. The others are left
    // out without leaving a gap, so bitmaps[2] belongs to the last item.
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_EQ(bitmaps[0], emojis::TextRenderTask::from("AB", font, std::nullopt).bitmapped());
    EXPECT_EQ(bitmaps[1], managers.am->nameForced("HeartSmall"));
    EXPECT_EQ(bitmaps[2].size().height, font.height);
    for (const char* name : {"Nope", "../fonts/BaseFontBold"})
        EXPECT_TRUE(
            anyMessageContains(capture, std::string("Artwork named ") + name + " not found"))
            << name;
    // The two spaces are where the empty name stands in the message.
    EXPECT_TRUE(anyMessageContains(capture, "Artwork named  not found"));
}

TEST(UserWords, TheBoldFontHasEveryLetterOfTheDefaultTextAndTheAddress) {
    const auto font = scriptManagers().fm->codeForcedSetup("basefontbold");
    const auto address = productWebAddress();
    ASSERT_FALSE(address.empty());
    // Words are drawn in capitals, so the address must already be in capitals for the letters
    // checked below to be the ones that are drawn.
    EXPECT_EQ(address, plat::unicode::uppercased(address));
    EXPECT_EQ(address.find('/'), std::string::npos) << "the host alone";
    // Every character is looked up, including the space in the two phrases, so the font needs an
    // entry for that as well.
    for (const auto& text :
         {std::string("DOWNLOAD AT"), std::string("SCREEN SAVER"), address, std::string(".")})
        for (const char32_t letter : plat::unicode::scalars(text))
            EXPECT_TRUE(font[static_cast<std::uint32_t>(letter)].has_value())
                << text << ": U+" << std::hex << static_cast<std::uint32_t>(letter);
    EXPECT_EQ(Description::defaultWords(), "DOWNLOAD AT\nSCREEN SAVER\n$HeartSmall$\n" + address);
}

TEST(UserWords, StoredSettingsKeepTheOrderOrShuffleItAndMendTheMinimumWidth) {
    const auto managers = scriptManagers();
    const std::string text = "a,b,c,d,e,f,g,h";
    const auto ordered = Description::items(text);
    EXPECT_EQ(Description::makeSettings(managers, stored(text), false).items, ordered);
    bool shuffled = false;
    // Eight items have 40,320 orders, so five seeds that all leave them in place would mean that
    // nothing is shuffled.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        auto items = Description::makeSettings(managers, stored(text, true), false).items;
        shuffled = shuffled || items != ordered;
        // The names a to h are stored in alphabetical order, so sorting by name restores the
        // stored list. If the two are equal, the shuffle has neither lost nor doubled an item.
        std::sort(items.begin(), items.end(),
                  [](const Item& l, const Item& r) { return l.name < r.name; });
        EXPECT_EQ(items, ordered);
    }
    EXPECT_TRUE(shuffled);

    // Widths from 1 to 100 are used as stored, both ends included. Values outside are moved to the
    // nearer end and logged: -7 becomes 1 and 500 becomes 100.
    const struct {
        std::int64_t stored, used;
        bool logged;
    } widths[] = {{100, 100, false}, {1, 1, false}, {50, 50, false},
                  {0, 1, true},      {-7, 1, true}, {500, 100, true}};
    for (const auto& w : widths) {
        // A new capture for each width keeps the message of one case from counting for the next.
        plat::LogCapture capture;
        EXPECT_EQ(
            Description::makeSettings(managers, stored(text, false, w.stored), false).minimumWidth,
            w.used);
        EXPECT_EQ(anyMessageContains(capture, "minimum width"), w.logged) << w.stored;
    }

    auto data = stored(text);
    EXPECT_EQ(Description::makeSettings(managers, data, false).font.code(), "basefontbold");
    data.string_values["Global_font"] = "SmallFont";
    EXPECT_EQ(Description::makeSettings(managers, data, false).font.code(), "smallfont");
    // An unknown font name falls back to the bold font that is also used when nothing is stored.
    data.string_values["Global_font"] = "nosuchfont";
    EXPECT_EQ(Description::makeSettings(managers, data, false).font.code(), "basefontbold");
    // The size is stored as text. \"40\" stands for the tiny size, which gives tiles 40 wide at
    // scale 1 in the tile cases further down.
    data.string_values["Global_emojiHeidth"] = "40";
    EXPECT_EQ(Description::makeSettings(managers, data, false).emojiHeidth, EmojiHeidth::tiny);
}

TEST(UserWords, RandomSettingsIgnoreTheStoredWordsAndShowTheHeartInTwentyOfTwentyOne) {
    const auto managers = scriptManagers();
    // The stored values differ from everything the random settings may return, so any use of them
    // would show up in the checks.
    const auto data = stored("XYZ", true, 5);
    int downloadAt = 0;
    const int runs = 2100;
    for (int i = 0; i < runs; ++i) {
        const auto made = Description::makeSettings(managers, data, true);
        EXPECT_EQ(made.minimumWidth, 83);
        EXPECT_EQ(made.emojiHeidth, EmojiHeidth::original);
        EXPECT_EQ(made.font.code(), "basefontbold");
        if (made.items == std::vector<Item>{artwork("HEART")})
            continue;
        EXPECT_EQ(made.items, (std::vector<Item>{word("DOWNLOAD AT"), word(productWebAddress())}));
        ++downloadAt;
    }
    // One run in 21 should show the words, which is about 100 of 2,100. The draws are not seeded,
    // so the limits lie roughly four and five standard deviations away (one is just under 10) to
    // keep chance failures rare.
    EXPECT_GT(downloadAt, 60);
    EXPECT_LT(downloadAt, 150);
    // "HEART" is an artwork of the catalogue, larger than the small heart.
    const auto heart = managers.am->name("HEART");
    ASSERT_TRUE(heart.has_value());
    EXPECT_GT(heart->size().width, managers.am->nameForced("HeartSmall").size().width);
}

TEST(UserWords, TilesShrinkUntilTheGridHasTheMinimumWidth) {
    const auto font = scriptManagers().fm->codeForcedSetup("basefontbold");
    // The size setting gives the starting tile, 160 pixels for the original size, which is 80
    // points at scale 2. If that leaves too few columns, the tile becomes the width divided by the
    // minimum. For 1920 x 1080 and a minimum of 1, 1920 / 160 = 12 columns are enough and 1080 /
    // 160 = 6.75 gives 6 rows. With a minimum of 100 the tile shrinks to 19.2 and 56 rows fit.
    const struct {
        plat::CGSize size;
        double scale;
        EmojiHeidth heidth;
        std::int64_t minimumWidth;
        tz::MatrixSize grid;
        double tile;
    } cases[] = {
        {{1920, 1080}, 1, EmojiHeidth::original, 100, {100, 56}, 19.2},
        {{1920, 1080}, 1, EmojiHeidth::original, 1, {12, 6}, 160},
        {{1920, 1080}, 1, EmojiHeidth::tiny, 1, {48, 27}, 40},
        {{960, 540}, 2, EmojiHeidth::original, 1, {12, 6}, 80},
        {{960, 540}, 2, EmojiHeidth::original, 100, {100, 56}, 9.6},
        {{800, 600}, 1, EmojiHeidth::original, 83, {83, 62}, 800.0 / 83},
    };
    for (const auto& c : cases) {
        const auto context = Description::rendererContext(
            CanvasViewDescription{c.size, c.scale, CanvasViewType::screenSaverRegular}, c.heidth,
            c.minimumWidth, font);
        const auto& tiles = context.tileMatrixDescription;
        EXPECT_EQ(tiles.matrixSize, c.grid) << c.size.width << " " << c.minimumWidth;
        // A tile of 800 / 83 has no exact binary value, so the width is compared with a small
        // tolerance.
        EXPECT_NEAR(tiles.tileSize.width, c.tile, 1e-9);
        EXPECT_EQ(context.rotation, emojis::EmojiRotation::left);
        EXPECT_EQ(context.niceFont.code(), "basefontbold");
        EXPECT_EQ(*context.boardColor, *plat::NSColor::black());
    }
}

TEST(UserWords, TheSixSettingsLines) {
    const Description description;
    EXPECT_EQ(description.code, "Words");
    EXPECT_EQ(description.options, ScreenSaverDescription::Options());
    const auto lines = description.settingsLines(scriptManagers());
    std::vector<std::string> keys;
    for (const auto& line : lines)
        keys.push_back(line.lineKey());
    // The order counts: the three shared lines come first, so the saver's own lines are found at
    // 3, 4 and 5 below.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Global_brandName", "Global_emojiHeidth", "Global_font",
                                        "Words_words", "Words_randomize", "Words_minimumWidth"}));
    // Stops the test before the lines are read by index if there are fewer than expected.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].type(), SettingsLineType::textView);
    EXPECT_EQ(lines[3].textView_DefaultValue, Description::defaultWords());
    EXPECT_EQ(lines[3].height, 80);
    EXPECT_EQ(lines[4].type(), SettingsLineType::checkboxBool);
    EXPECT_EQ(lines[4].checkbox_defaultValues, std::vector<bool>{true});
    EXPECT_EQ(lines[5].type(), SettingsLineType::slider_Int);
    // The slider covers the same range, 1 to 100, that stored widths are brought into, so a value
    // chosen with it is used unchanged.
    EXPECT_EQ(lines[5].slider_Int_minValue, 1);
    EXPECT_EQ(lines[5].slider_Int_maxValue, 100);
    EXPECT_EQ(lines[5].slider_Int_defaultValue, 100);
}

} // namespace
} // namespace floxwyn
