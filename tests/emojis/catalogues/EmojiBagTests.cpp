/*
 * Checks a bag from its JSON record to the emojis it shows. The first tests decode and write
 * EmojiBagDto records, covering defaults, refusals and the round trip. The others build EmojiBag
 * objects directly and compare exact code points, because what matters is how skin-tone handling
 * changes them. Toning of the emojis happens when the bag is built, while previews are toned anew
 * on each evaluation, so tests of random tones install a seeded generator before they build a bag.
 */
#include "emojis/catalogues/EmojiBag.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/coding/FeskCodable.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

using emojis::Emoji;
using emojis::EmojiBag;
using emojis::EmojiBagCode;
using emojis::EmojiBagDto;
using emojis::EmojiIdentifier;
using Handling = emojis::EmojiBagSkinToneHandling;
using V = std::vector<std::uint32_t>;

namespace {

// Decoding throws on a record that cannot be accepted, which ends the calling test unless it
// expects that.
EmojiBagDto decoded(const std::string& json) {
    return tz::feskDecode<EmojiBagDto>(std::string_view(json));
}

// Tests compare code points instead of Emoji objects, so a changed tone or joiner shows up
// whatever Emoji counts as equal.
std::vector<V> scalars(const std::vector<Emoji>& emojis) {
    std::vector<V> out;
    for (const Emoji& e : emojis)
        out.push_back(e.uint32s());
    return out;
}

// An unordered set has no fixed order; the ordered set makes the contents comparable and printable
// in a stable way.
std::set<V> scalars(const std::unordered_set<Emoji>& emojis) {
    std::set<V> out;
    for (const Emoji& e : emojis)
        out.insert(e.uint32s());
    return out;
}

// Every bag made here has the code "b" and is unordered, so only emojis, preview and handling vary
// between tests.
EmojiBag bagOf(std::vector<V> values, Handling handling,
               std::optional<std::vector<Emoji>> preview = std::nullopt) {
    std::vector<Emoji> emojis;
    for (V& v : values)
        emojis.emplace_back(std::move(v));
    return EmojiBag(EmojiBagCode("b"), emojis, preview, handling, false);
}

const V thumbsMedium{0x1F44D, 0x1F3FD};
const V grinning{0x1F600};
// Two people holding hands, both tones set.
const V coupleTwoTones{0x1F9D1, 0x1F3FB, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, 0x1F3FF};

TEST(EmojiBagFile, OnlyCodeAndEmojisGiveTheDefaults) {
    // The additional key "unknown" must be ignored and not make the record fail.
    EmojiBagDto dto = decoded(R"({"code":"zoo","emojis":"🐵,🐒","unknown":[1,2]})");
    EXPECT_EQ(dto.code, EmojiBagCode("zoo"));
    EXPECT_EQ(dto.emojis.size(), 2u);
    EXPECT_FALSE(dto.ordered);
    EXPECT_EQ(dto.skinToneHandling, Handling::nune);
    EXPECT_FALSE(dto.previewEmojis.has_value());
}

// A list with n commas always gives n + 1 entries. Blanks stay part of their entry, a doubled or
// trailing comma gives an empty one, and the empty text gives a single empty entry, not an empty
// list.
TEST(EmojiBagFile, ListsAreSplitAtEveryCommaUntrimmed) {
    struct Case {
        const char* emojis;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"🐵, 🐒", {"🐵", " 🐒"}},
        {"🐵,,🐒", {"🐵", "", "🐒"}},
        {"", {""}},
        {"🐵,", {"🐵", ""}},
    };
    for (const Case& c : cases) {
        EmojiBagDto dto = decoded(std::string(R"({"code":"c","emojis":")") + c.emojis + "\"}");
        std::vector<std::string> texts;
        for (const Emoji& e : dto.emojis)
            texts.push_back(e.string());
        EXPECT_EQ(texts, c.texts) << c.emojis;
    }
}

// The records fail for a missing field, a value of the wrong type, an unknown handling word or
// broken structure. There is no conversion: 1 is not taken for true, and previewEmojis has to be a
// comma-separated text like emojis, not an array.
TEST(EmojiBagFile, RefusedRecords) {
    const char* refused[] = {
        R"({"emojis":"🐵"})",
        R"({"code":"c"})",
        R"({"code":"c","emojis":7})",
        R"({"code":5,"emojis":"🐵"})",
        R"({"code":"c","emojis":"🐵","skinToneHandling":"Expand"})",
        R"({"code":"c","emojis":"🐵","skinToneHandling":"random"})",
        R"({"code":"c","emojis":"🐵","skinToneHandling":1})",
        R"({"code":"c","emojis":"🐵","ordered":"yes"})",
        R"({"code":"c","emojis":"🐵","ordered":1})",
        R"({"code":"c","emojis":"🐵","previewEmojis":["🐵"]})",
        R"({"code":"c","emojis":"🐵")",
        R"(["c","🐵"])",
    };
    for (const char* json : refused)
        EXPECT_ANY_THROW(decoded(json)) << json;
}

// The word in the file is "none" while the enumerator is spelled nune. A null counts as an absent
// field, so the last record gets the same defaults as one without these keys.
TEST(EmojiBagFile, AcceptedValues) {
    struct Case {
        const char* json;
        Handling handling;
        bool ordered;
        bool hasPreview;
    };
    const Case cases[] = {
        {R"({"code":"c","emojis":"🐵","skinToneHandling":"none"})", Handling::nune, false, false},
        {R"({"code":"c","emojis":"🐵","skinToneHandling":"randomize"})", Handling::randomize, false,
         false},
        {R"({"code":"c","emojis":"🐵","skinToneHandling":"expand","ordered":true})",
         Handling::expand, true, false},
        {R"({"code":"c","emojis":"🐵","previewEmojis":"🐒","ordered":false})", Handling::nune, false,
         true},
        {R"({"code":"c","emojis":"🐵","previewEmojis":null,"skinToneHandling":null})",
         Handling::nune, false, false},
    };
    for (const Case& c : cases) {
        EmojiBagDto dto = decoded(c.json);
        EXPECT_EQ(dto.skinToneHandling, c.handling) << c.json;
        EXPECT_EQ(dto.ordered, c.ordered) << c.json;
        EXPECT_EQ(dto.previewEmojis.has_value(), c.hasPreview) << c.json;
    }
}

// A field is written only when it differs from its default: ordered when true, skinToneHandling
// when not nune, previewEmojis when present.
TEST(EmojiBagFile, WritingKeepsOnlyTheNeededKeys) {
    const auto two = emojis::EmojiHelper::emojisFrom_commaSeparatedString("🐵,🐒");
    struct Case {
        EmojiBagDto dto;
        const char* json;
    };
    const Case cases[] = {
        {EmojiBagDto(EmojiBagCode("c"), two, std::nullopt, Handling::nune, false),
         R"({"code":"c","emojis":"🐵,🐒"})"},
        {EmojiBagDto(EmojiBagCode("c"), two, std::nullopt, Handling::expand, true),
         R"({"code":"c","emojis":"🐵,🐒","ordered":true,"skinToneHandling":"expand"})"},
        {EmojiBagDto(EmojiBagCode("c"), two, two, Handling::randomize, false),
         R"({"code":"c","emojis":"🐵,🐒","skinToneHandling":"randomize","previewEmojis":"🐵,🐒"})"},
    };
    for (const Case& c : cases) {
        const std::string json = tz::feskEncoded_string(c.dto, tz::FeskEncodableStyle::plain);
        // The text is compared as a whole, so the order of the keys is part of what is checked.
        EXPECT_EQ(json, c.json);
        // Reading the text back shows that a left-out field returns as the default it stood for.
        const EmojiBagDto back = decoded(json);
        EXPECT_EQ(back.skinToneHandling, c.dto.skinToneHandling);
        EXPECT_EQ(back.ordered, c.dto.ordered);
        EXPECT_EQ(back.previewEmojis, c.dto.previewEmojis);
    }
}

// Each listed emoji takes up six places, so two emojis give twelve. The listed medium tone is
// first removed and then comes back as the fourth variant. An emoji that takes no tone is repeated
// six times, which keeps the groups equally long: emoji k starts at index 6k.
TEST(EmojiBag, ExpandGivesNeutralThenFiveTonesInPlace) {
    EmojiBag bag = bagOf({thumbsMedium, grinning}, Handling::expand);
    const std::vector<V> expected = {
        {0x1F44D},          {0x1F44D, 0x1F3FB}, {0x1F44D, 0x1F3FC}, {0x1F44D, 0x1F3FD},
        {0x1F44D, 0x1F3FE}, {0x1F44D, 0x1F3FF}, grinning,           grinning,
        grinning,           grinning,           grinning,           grinning,
    };
    EXPECT_EQ(scalars(bag.emojis()), expected);
    // The raw set keeps the emojis as they were listed, before any tone was changed.
    EXPECT_EQ(scalars(bag._rawUnskintonized()), (std::set<V>{thumbsMedium, grinning}));
}

TEST(EmojiBag, ExpandSetsBothModifiersOfATwoToneEmojiAlike) {
    EmojiBag bag = bagOf({coupleTwoTones}, Handling::expand);
    ASSERT_EQ(bag.emojis().size(), 6u);
    // The neutral variant loses both modifiers but keeps its joiners, going from seven code points
    // to five.
    EXPECT_EQ(bag.emojis()[0].uint32s(), (V{0x1F9D1, 0x200D, 0x1F91D, 0x200D, 0x1F9D1}));
    for (std::size_t i = 1; i < 6; ++i) {
        // The five modifiers are consecutive: index 1 gives 0x1F3FB and index 5 gives 0x1F3FF.
        const std::uint32_t tone = 0x1F3FB + static_cast<std::uint32_t>(i - 1);
        EXPECT_EQ(bag.emojis()[i].uint32s(),
                  (V{0x1F9D1, tone, 0x200D, 0x1F91D, 0x200D, 0x1F9D1, tone}));
    }
}

TEST(EmojiBag, RandomizeTonesOnceAtBuildAndKeepsUntonedEmojis) {
    // The seed makes the draws repeatable; without it, the check that all five tones turn up could
    // fail by chance.
    plat::SeededRandomNumberGenerator seeded(7);
    plat::ScopedRandomOverride scope(seeded);
    std::set<std::uint32_t> tonesSeen;
    // Tones are drawn in the constructor, so each round needs a new bag to get a new draw.
    for (int i = 0; i < 40; ++i) {
        EmojiBag bag = bagOf({coupleTwoTones, grinning}, Handling::randomize);
        ASSERT_EQ(bag.emojis().size(), 2u);
        EXPECT_EQ(bag.emojis()[1].uint32s(), grinning);
        const V& toned = bag.emojis()[0].uint32s();
        ASSERT_EQ(toned.size(), coupleTwoTones.size());
        // Positions 1 and 6 hold the two modifiers of the pair; the sequence length was checked
        // first so that both exist.
        tonesSeen.insert(toned[1]);
        tonesSeen.insert(toned[6]);
        // Drawn once: reading again gives the same.
        EXPECT_EQ(bag.emojis()[0].uint32s(), toned);
    }
    // Equality checks both directions: each of the five tones was drawn, and nothing but a tone
    // was put in its place.
    EXPECT_EQ(tonesSeen, (std::set<std::uint32_t>{0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF}));
}

TEST(EmojiBag, AnEmptyPreviewListIsNoPreviewList) {
    EmojiBag bag = bagOf({grinning, thumbsMedium}, Handling::nune, std::vector<Emoji>{});
    EXPECT_FALSE(bag.previewEmojis().has_value());
    // Without a preview list the preview is taken from the bag's own emojis. Five are allowed, but
    // the bag has two, so both come back.
    EXPECT_EQ(scalars(bag.evaluatePreviewEmojis(5, [](const EmojiIdentifier&) { return true; })),
              (std::vector<V>{grinning, thumbsMedium}));
}

TEST(EmojiBag, PreviewStopsAtMaxCountOfAcceptedEmojis) {
    std::vector<V> values;
    // These are 21 consecutive code points from 0x1F600, far more than a preview asks for, so
    // stopping early can be observed.
    for (std::uint32_t v = 0x1F600; v < 0x1F600 + 21; ++v)
        values.push_back({v});
    EmojiBag bag = bagOf(values, Handling::nune);
    int asked = 0;
    auto all = [&asked](const EmojiIdentifier&) {
        ++asked;
        return true;
    };
    EXPECT_EQ(scalars(bag.evaluatePreviewEmojis(5, all)),
              (std::vector<V>{{0x1F600}, {0x1F601}, {0x1F602}, {0x1F603}, {0x1F604}}));
    // The filter was called five times for five results, so the remaining 16 emojis were not
    // looked at.
    EXPECT_EQ(asked, 5);
    EXPECT_TRUE(bag.evaluatePreviewEmojis(5, [](const EmojiIdentifier&) { return false; }).empty());
    // Refused emojis do not count.
    auto odd = [](const EmojiIdentifier& eid) { return eid.uint32s()[0] % 2 == 1; };
    // Even code points are refused, so reaching three results takes six steps, up to 0x1F605.
    EXPECT_EQ(scalars(bag.evaluatePreviewEmojis(3, odd)),
              (std::vector<V>{{0x1F601}, {0x1F603}, {0x1F605}}));
    EXPECT_TRUE(bag.evaluatePreviewEmojis(0, all).empty());
}

// A preview of a bag without skin-tone handling comes back exactly as listed. For the other two
// handlings, expand included, each call draws a tone again and still returns one emoji per listed
// one, not six.
TEST(EmojiBag, PreviewRetonesOnlyForSkinTreatingBags) {
    plat::SeededRandomNumberGenerator seeded(11);
    plat::ScopedRandomOverride scope(seeded);
    const std::vector<Emoji> preview{Emoji(thumbsMedium), Emoji(grinning)};
    auto all = [](const EmojiIdentifier&) { return true; };
    EmojiBag plain = bagOf({grinning}, Handling::nune, preview);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(scalars(plain.evaluatePreviewEmojis(5, all)),
                  (std::vector<V>{thumbsMedium, grinning}));
    for (Handling handling : {Handling::randomize, Handling::expand}) {
        EmojiBag toned = bagOf({grinning}, handling, preview);
        std::set<std::uint32_t> tones;
        // The same bag is evaluated repeatedly, so differing tones can only come from the calls
        // and not from construction.
        for (int i = 0; i < 40; ++i) {
            auto got = toned.evaluatePreviewEmojis(5, all);
            ASSERT_EQ(got.size(), 2u);
            // The length is asserted before the modifier at position 1 is read.
            ASSERT_EQ(got[0].uint32s().size(), 2u);
            tones.insert(got[0].uint32s()[1]);
            EXPECT_EQ(got[1].uint32s(), grinning);
        }
        EXPECT_GT(tones.size(), 1u) << emojis::caseName(handling);
    }
    // The preview list itself is not treated.
    EXPECT_EQ(scalars(*bagOf({grinning}, Handling::expand, preview).previewEmojis()),
              (std::vector<V>{thumbsMedium, grinning}));
}

// Two bags with one code are equal even when their emojis, handling and order differ. The set
// holds two of the three bags, which also needs the hash to agree for equal codes.
TEST(EmojiBag, EqualAndOrderedByCodeOnly) {
    EmojiBag a(EmojiBagCode("apple"), {Emoji(grinning)}, std::nullopt, Handling::nune, false);
    EmojiBag a2(EmojiBagCode("apple"), {Emoji(thumbsMedium)}, std::nullopt, Handling::expand, true);
    EmojiBag z(EmojiBagCode("zoo"), {Emoji(grinning)}, std::nullopt, Handling::nune, false);
    EXPECT_EQ(a, a2);
    EXPECT_LT(a, z);
    EXPECT_GE(z, a2);
    std::unordered_set<EmojiBag> set{a, a2, z};
    EXPECT_EQ(set.size(), 2u);
}

TEST(EmojiBag, Texts) {
    EmojiBag bag(EmojiBagCode("b"), {Emoji(grinning), Emoji(thumbsMedium)}, std::nullopt,
                 Handling::nune, true);
    EXPECT_EQ(bag.info(), "Bag b");
    EXPECT_EQ(bag.description(), "EmojiBag(code:b, emojis:😀,👍🏽)");
    EXPECT_EQ(bag.desc(),
              "EmojiBag(code:b, ordered:true, skinToneHandling: nune, emojis:😀,👍🏽)");
    // The verbose text gives the number of emojis and then each one on its own line with its code
    // points in capital hexadecimal.
    EXPECT_EQ(bag.desc_verbose(), "EmojiBag(code:b, ordered:true, skinToneHandling: nune) with "
                                  "#2 emojis:\n   😀 [1F600]\n   👍🏽 [1F44D 1F3FD]");
    EmojiBagDto dto(EmojiBagCode("b"), bag.emojis(), std::nullopt, Handling::nune, false);
    EXPECT_EQ(dto.description(), "EmojiBagDto(code:b, emojis:😀,👍🏽)");
}

// The gathered set holds whatever the bag could show, not what it happened to draw, so no seeded
// generator is needed. For a toned thumb and an untoned face that is 2 emojis without handling, 5
// + 1 = 6 when randomizing and 7 when expanding.
TEST(EmojiUtilizer, GatherAllByHandling) {
    struct Case {
        Handling handling;
        std::set<V> expected;
    };
    const std::set<V> fiveTones = {{0x1F44D, 0x1F3FB},
                                   {0x1F44D, 0x1F3FC},
                                   {0x1F44D, 0x1F3FD},
                                   {0x1F44D, 0x1F3FE},
                                   {0x1F44D, 0x1F3FF}};
    // The larger sets are built from the smaller ones: the face is added to the five tones, then
    // the neutral thumb to that.
    std::set<V> randomized = fiveTones;
    randomized.insert(grinning);
    std::set<V> expanded = randomized;
    // An expanding bag shows its neutral variant too.
    expanded.insert({0x1F44D});
    const Case cases[] = {
        {Handling::nune, {thumbsMedium, grinning}},
        {Handling::randomize, randomized},
        {Handling::expand, expanded},
    };
    for (const Case& c : cases) {
        EmojiBag bag = bagOf({thumbsMedium, grinning}, c.handling);
        EXPECT_EQ(scalars(bag.utilizer_gatherAll()), c.expected) << emojis::caseName(c.handling);
        EXPECT_EQ(bag.utilizer_doesSkintonize(), c.handling != Handling::nune);
        // The raw set is the same for all three handlings, since it ignores what the handling
        // adds.
        EXPECT_EQ(scalars(bag.utilizer_gatherAll_rawUnskintonized()),
                  (std::set<V>{thumbsMedium, grinning}));
    }
    EXPECT_EQ(bagOf({thumbsMedium, grinning}, Handling::randomize).utilizer_gatherAll().size(), 6u);
    // Two modifiers: five variants, both modifiers alike.
    auto two = bagOf({coupleTwoTones}, Handling::randomize).utilizer_gatherAll();
    EXPECT_EQ(two.size(), 5u);
    for (const Emoji& e : two)
        EXPECT_EQ(e.uint32s()[1], e.uint32s()[6]);
}

} // namespace
