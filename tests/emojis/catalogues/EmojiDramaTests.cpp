/*
 * Drama text is taken through both directions here: actor strings, speed names and JSON records
 * are parsed into EmojiDrama values, and those are written back and compared. The later tests work
 * on finished dramas, drawing one emoji from each choice, gathering the emojis used and checking
 * the built-in thunder drama. Expected actors are put together with the small helpers e, list and
 * c, so the tables compare whole actors and not their text.
 */
#include "emojis/catalogues/EmojiDrama.hpp"

#include "platform/runtime/Random.hpp"
#include "tolvane/coding/FeskCodable.hpp"

#include <gtest/gtest.h>

#include <set>

using emojis::Emoji;
using emojis::EmojiDrama;
using emojis::EmojiDramaCode;
using Actor = EmojiDrama::Actor;
using Command = EmojiDrama::Command;
using Speed = EmojiDrama::Speed;
using V = std::vector<std::uint32_t>;

namespace {

// Exceptions from the decoder pass straight through, which RefusedRecords relies on.
EmojiDrama decoded(const std::string& json) {
    return tz::feskDecode<EmojiDrama>(std::string_view(json));
}

// The text is taken whole and need not be a real emoji: the grammar table also passes "", " w" and
// "wait".
Actor e(const char* text) {
    return Actor::emojiActor(Emoji::fromString(text));
}

// A single text still goes through emojiActors, as the bracketed form "[🐌]" is expected to.
Actor list(std::vector<const char*> texts) {
    std::vector<Emoji> emojis;
    for (const char* t : texts)
        emojis.push_back(Emoji::fromString(t));
    return Actor::emojiActors(std::move(emojis));
}

Actor c(Command command) {
    return Actor::commandActor(command);
}

TEST(EmojiDramaActors, Grammar) {
    struct Case {
        const char* text;
        std::vector<Actor> actors;
    };
    // Commas split first and brackets are looked at afterwards, so "[🐌,🐍]" falls apart into the
    // plain texts "[🐌" and "🐍]". A piece with both brackets is split at "|", a piece that exactly
    // matches a command symbol becomes that command, and whatever remains is an emoji. Nothing is
    // trimmed and empty pieces are kept: "🐌," gives two actors, and " w" is not wait. Letters
    // count in lower case only, and long command names such as "wait" are not recognised here.
    const Case cases[] = {
        {"🐌,w,[🐍|🐢]", {e("🐌"), c(Command::wait), list({"🐍", "🐢"})}},
        {"W,_", {e("W"), c(Command::wait)}},
        {"←,l,→,r,↑,u,↓,d",
         {c(Command::moveLeft), c(Command::moveLeft), c(Command::moveRight), c(Command::moveRight),
          c(Command::moveUp), c(Command::moveUp), c(Command::moveDown), c(Command::moveDown)}},
        {"x,↻,↺,X",
         {c(Command::moveToRandomDirection_Keeping), c(Command::moveClockwise),
          c(Command::moveCounterClockwise), e("X")}},
        {"🐌,", {e("🐌"), e("")}},
        {"🐌, w", {e("🐌"), e(" w")}},
        {"[],[🐌],[a||b]", {list({""}), list({"🐌"}), list({"a", "", "b"})}},
        {"[🐌,🐍]", {e("[🐌"), e("🐍]")}},
        {"[,]", {e("["), e("]")}},
        {"wait,moveLeft", {e("wait"), e("moveLeft")}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Actor::parseActors(k.text), k.actors) << k.text;
}

// Several spellings lead to one command, but each command is written in one way only: "l" comes
// back as "←" and "_" as "w". The text may therefore differ from the input, while parsing it again
// must give equal actors.
TEST(EmojiDramaActors, WrittenBack) {
    EmojiDrama drama("d", "🐌,l,←,_,[🐍|🐢],x,↻,↺,r,u,d", Speed::every1);
    std::string text;
    for (const Actor& a : drama.actors)
        text += (text.empty() ? "" : ",") + a.string();
    EXPECT_EQ(text, "🐌,←,←,w,[🐍|🐢],x,↻,↺,→,↑,↓");
    EXPECT_EQ(Actor::parseActors(text), drama.actors);
    EXPECT_EQ(drama.count(), 11);
    // A bracketed choice counts as one emoji actor however many emojis it holds, so the snail and
    // the pair make 2 of the 11.
    EXPECT_EQ(drama.countEmojiActors(), 2);
}

// Commands have two separate vocabularies: commandFromRawValue reads the long names, commandFrom
// the symbols of the actor text. Neither accepts the other's words, so "w" is unknown to the first
// and wait to the second.
TEST(EmojiDramaActors, CommandNames) {
    EXPECT_EQ(emojis::rawValue(Command::moveToRandomDirection_Keeping),
              "moveToRandomDirection_Keeping");
    EXPECT_EQ(emojis::commandFromRawValue("moveClockwise"), Command::moveClockwise);
    EXPECT_EQ(emojis::commandFromRawValue("w"), std::nullopt);
    EXPECT_EQ(emojis::commandFrom("W"), std::nullopt);
    EXPECT_EQ(emojis::commandFrom("w"), Command::wait);
}

// Calling parseActors directly with a text that has no comma ends the process. The same text
// inside a JSON record must throw instead, as RefusedRecords expects, so one bad file cannot take
// the program down.
TEST(EmojiDramaActorsDeathTest, ActorTextWithoutCommaStops) {
    EXPECT_DEATH((void)Actor::parseActors("🐌"), "needs at least one");
}

// Only case is forgiven. A leading space, an empty name or a number without a speed of its own
// gives nullopt.
TEST(EmojiDramaSpeed, NamesInAnyCase) {
    struct Case {
        const char* name;
        std::optional<Speed> speed;
    };
    const Case cases[] = {
        {"everyHalf", Speed::everyHalf},
        {"EVERYHALF", Speed::everyHalf},
        {"everyhalf", Speed::everyHalf},
        {"Every5Ticks", Speed::every5Ticks},
        {"every10", Speed::every10},
        {"everyTick", Speed::everyTick},
        {"everyQuarter", Speed::everyQuarter},
        {"every3", std::nullopt},
        {"every9", std::nullopt},
        {"", std::nullopt},
        {" every1", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(emojis::speedFrom(k.name), k.speed) << k.name;
    // The enum's value is the duration in ticks, with 60 ticks to the unit in the names: everyHalf
    // is 30 and every10 is 10 × 60 = 600. The bare number 3 matches no speed.
    EXPECT_EQ(static_cast<int>(Speed::everyHalf), 30);
    EXPECT_EQ(emojis::speedFromRawValue(600), Speed::every10);
    EXPECT_EQ(emojis::speedFromRawValue(3), std::nullopt);
    EXPECT_EQ(emojis::caseName(Speed::every2Ticks), "every2Ticks");
}

TEST(EmojiDramaFile, DefaultsAndValues) {
    // The unknown key "other" is ignored, and each optional key left out takes its default.
    EmojiDrama d = decoded(R"({"code":"d","actors":"🐌,w","speed":"EVERYHALF","other":1})");
    EXPECT_EQ(d.code, EmojiDramaCode("d"));
    EXPECT_EQ(d.speed, Speed::everyHalf);
    EXPECT_EQ(d.durationPerEmojiInTicks(), 30);
    EXPECT_EQ(d.averageNumberOfRepetitions, std::nullopt);
    EXPECT_EQ(d.spanFactor, 1.0);
    EXPECT_FALSE(d.finishWhenMovedOffOfScreen || d.randomizeActors || d.randomizeSkinTones);
    EmojiDrama full = decoded(
        R"({"code":"f","actors":"🐌,→","speed":"every1","averageNumberOfRepetitions":0,
            "spanFactor":2.5,"finishWhenMovedOffOfScreen":true,"randomizeActors":false,
            "randomizeSkinTones":true})");
    // A written 0 is a value of its own and must not turn into the nullopt that a missing key
    // gives.
    EXPECT_EQ(full.averageNumberOfRepetitions, 0);
    EXPECT_EQ(full.spanFactor, 2.5);
    EXPECT_TRUE(full.finishWhenMovedOffOfScreen);
    EXPECT_FALSE(full.randomizeActors);
    EXPECT_TRUE(full.randomizeSkinTones);
}

TEST(EmojiDramaFile, RefusedRecords) {
    // The first three records each lack a required key. Those after them hold a bad value or a
    // wrong JSON type, and the last lacks its closing brace. Types are not converted: speed 30 is
    // refused although everyHalf has that value, and so are the string "2" and the number 1 for a
    // flag.
    const char* refused[] = {
        R"({"actors":"🐌,w","speed":"every1"})",
        R"({"code":"d","speed":"every1"})",
        R"({"code":"d","actors":"🐌,w"})",
        R"({"code":"d","actors":"🐌","speed":"every1"})",
        R"({"code":"d","actors":"🐌,w","speed":"every9"})",
        R"({"code":"d","actors":"🐌,w","speed":30})",
        R"({"code":"d","actors":["🐌","w"],"speed":"every1"})",
        R"({"code":"d","actors":"🐌,w","speed":"every1","averageNumberOfRepetitions":2.5})",
        R"({"code":"d","actors":"🐌,w","speed":"every1","averageNumberOfRepetitions":"2"})",
        R"({"code":"d","actors":"🐌,w","speed":"every1","spanFactor":"1"})",
        R"({"code":"d","actors":"🐌,w","speed":"every1","randomizeActors":1})",
        R"({"code":"d","actors":"🐌,w","speed":"every1")",
    };
    for (const char* json : refused)
        EXPECT_ANY_THROW(decoded(json)) << json;
}

TEST(EmojiDramaFile, WritingKeepsOnlyTheNeededKeys) {
    struct Case {
        EmojiDrama drama;
        const char* json;
    };
    // Optional keys are written only when they differ from their defaults. In the third case 0
    // repetitions appear because the default is nullopt, while spanFactor 1.0 and the false flags
    // are left out. The strings are compared exactly, so key order matters too, and 2.0 is written
    // as 2.
    const Case cases[] = {
        {EmojiDrama("d", "🐌,l", Speed::everyHalf),
         R"({"code":"d","actors":"🐌,←","speed":"everyHalf"})"},
        {EmojiDrama("d", "[🐌|🐍],_", Speed::every5Ticks, 3, 2.0, true, true, true),
         R"({"code":"d","actors":"[🐌|🐍],w","speed":"every5Ticks",)"
         R"("averageNumberOfRepetitions":3,"spanFactor":2,"finishWhenMovedOffOfScreen":true,)"
         R"("randomizeActors":true,"randomizeSkinTones":true})"},
        {EmojiDrama("d", "🐌,w", Speed::every1, 0, 1.0, false, true, false),
         R"({"code":"d","actors":"🐌,w","speed":"every1","averageNumberOfRepetitions":0,)"
         R"("randomizeActors":true})"},
    };
    for (const Case& k : cases) {
        const std::string json = tz::feskEncoded_string(k.drama, tz::FeskEncodableStyle::plain);
        EXPECT_EQ(json, k.json);
        // Reading the text back shows that the keys left out return as the values they stood for.
        const EmojiDrama back = decoded(json);
        EXPECT_EQ(back.actors, k.drama.actors);
        EXPECT_EQ(back.spanFactor, k.drama.spanFactor);
        EXPECT_EQ(back.averageNumberOfRepetitions, k.drama.averageNumberOfRepetitions);
    }
}

// Without a bracketed choice there is nothing to draw, so each field must come through unchanged.
TEST(EmojiDrama, Singularized) {
    EmojiDrama plain("p", "🐌,w,→", Speed::every1, 2, 1.5, true, true, true);
    EmojiDrama same = plain.singularized();
    EXPECT_EQ(same.actors, plain.actors);
    EXPECT_EQ(same.code, plain.code);
    EXPECT_EQ(same.speed, plain.speed);
    EXPECT_EQ(same.averageNumberOfRepetitions, plain.averageNumberOfRepetitions);
    EXPECT_EQ(same.spanFactor, plain.spanFactor);
    EXPECT_TRUE(same.finishWhenMovedOffOfScreen && same.randomizeActors && same.randomizeSkinTones);

    plat::SeededRandomNumberGenerator seeded(3);
    // The override must stay alive for all the draws below. The generator is declared first so
    // that it is destroyed after the override that uses it.
    plat::ScopedRandomOverride scope(seeded);
    EmojiDrama choice("c", "[🐌|🐍|🐢],w", Speed::every1);
    std::set<std::string> drawn;
    // With three equally likely emojis, 30 draws would miss one about once in 64,000 runs. The
    // fixed seed makes the outcome the same in each run.
    for (int i = 0; i < 30; ++i) {
        EmojiDrama one = choice.singularized();
        ASSERT_TRUE(one.actors[0].isEmoji());
        drawn.insert(one.actors[0].emoji()->string());
        EXPECT_EQ(one.actors[1], c(Command::wait));
        EXPECT_EQ(one.countEmojiActors(), 1);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"🐌", "🐍", "🐢"}));
}

TEST(EmojiDrama, UtilizerNamesEveryEmojiOnce) {
    EmojiDrama d("d", "→,🐌,[🐌|🐍]", Speed::every1);
    const auto all = d.utilizer_gatherAll();
    // The arrow adds no emoji, and the snail, present alone and within the choice, is counted
    // once.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.contains(Emoji::fromString("🐌")));
    EXPECT_TRUE(all.contains(Emoji::fromString("🐍")));
    EXPECT_EQ(d.info(), "Drama d");
    EmojiDrama toned("t", "🖖🏽,w", Speed::every1, std::nullopt, 1.0, false, false, true);
    // With randomizeSkinTones set, the single toned hand grows to five emojis, since any of them
    // may be shown.
    EXPECT_EQ(toned.utilizer_gatherAll().size(), 5u);
    EXPECT_EQ(toned.description().substr(0, 26), "EmojiDrama(code=t, emojis=");
}

TEST(EmojiDrama, BuiltInThunder) {
    const EmojiDrama& d = emojis::signatureDrama();
    EXPECT_EQ(d.code, EmojiDramaCode("thunder"));
    ASSERT_EQ(d.count(), 2);
    EXPECT_EQ(d.countEmojiActors(), 2);
    // Code points are compared because the same emoji without the selector 0xFE0F can look alike
    // but is a different sequence.
    EXPECT_EQ(d.actors[0].emoji()->uint32s(), (V{0x26C8, 0xFE0F}));
    EXPECT_EQ(d.actors[1].emoji()->uint32s(), (V{0x1F329, 0xFE0F}));
    EXPECT_EQ(d.durationPerEmojiInTicks(), 15);
    EXPECT_EQ(d.averageNumberOfRepetitions, 10);
    EXPECT_EQ(d.spanFactor, 1.0);
    EXPECT_FALSE(d.finishWhenMovedOffOfScreen || d.randomizeActors || d.randomizeSkinTones);
}

} // namespace
