/*
 * Holds a drama as a list of actors and converts it to and from text. parseActors splits the text
 * at commas and makes each piece a list of alternatives, a command or a single emoji; string turns
 * an actor back into such a piece. Two constant tables pair the commands and speeds with their
 * names, and the conversions between them and text look there. The constructor and decode both use
 * parseActors, but decode tests for the comma first, so that bad input raises a decoding error
 * instead of failing a precondition.
 */
#include "emojis/catalogues/EmojiDrama.hpp"

#include "emojis/database/EmojiHelper.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"

#include <array>

namespace emojis {

namespace {

using Command = EmojiDrama::Command;
using Speed = EmojiDrama::Speed;

// written is the token used on output and read lists the tokens accepted on input. written must
// also be among read, or an encoded command would come back as an emoji.
struct CommandNames {
    Command command;
    const char* rawValue;
    const char* written;
    std::array<const char*, 2> read; // nullptr where a command has one token only
};

// The first matching row wins, so a token may stand in one row only. "l" and the left arrow both
// read as moveLeft, which is written as the arrow, so encoding may change the text but not its
// meaning.
constexpr std::array<CommandNames, 8> commandNames{{
    {Command::wait, "wait", "w", {"_", "w"}},
    {Command::moveLeft, "moveLeft", "\u2190", {"l", "\u2190"}},
    {Command::moveRight, "moveRight", "\u2192", {"r", "\u2192"}},
    {Command::moveUp, "moveUp", "\u2191", {"u", "\u2191"}},
    {Command::moveDown, "moveDown", "\u2193", {"d", "\u2193"}},
    {Command::moveToRandomDirection_Keeping, "moveToRandomDirection_Keeping", "x", {"x", nullptr}},
    {Command::moveClockwise, "moveClockwise", "\u21BB", {"\u21BB", nullptr}},
    {Command::moveCounterClockwise, "moveCounterClockwise", "\u21BA", {"\u21BA", nullptr}},
}};

// A command without a row would take the names of the first one, wait, so a new command needs a
// row in the table.
const CommandNames& namesOf(Command command) {
    for (const CommandNames& names : commandNames)
        if (names.command == command)
            return names;
    return commandNames.front();
}

struct SpeedName {
    Speed speed;
    const char* caseName;
};

constexpr std::array<SpeedName, 9> speedNames{{
    {Speed::every10, "every10"},
    {Speed::every5, "every5"},
    {Speed::every2, "every2"},
    {Speed::every1, "every1"},
    {Speed::everyHalf, "everyHalf"},
    {Speed::everyQuarter, "everyQuarter"},
    {Speed::every5Ticks, "every5Ticks"},
    {Speed::every2Ticks, "every2Ticks"},
    {Speed::everyTick, "everyTick"},
}};

// Keeps empty pieces, so the result has one piece more than there are separators: "a,,b" gives
// "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, end - start));
        // After a trailing separator start equals the length of the text. That is still a valid
        // position for substr, which then yields the last, empty piece.
        start = end + 1;
    }
}

// Produces the text parseActors reads. A single actor gives no comma and would be refused on
// reading, so a drama needs at least two actors to be read back.
std::string joinedActors(const std::vector<EmojiDrama::Actor>& actors) {
    std::string text;
    for (std::size_t i = 0; i < actors.size(); ++i)
        text += (i > 0 ? "," : "") + actors[i].string();
    return text;
}

} // namespace

// --- commands and speeds

std::string rawValue(Command command) {
    return namesOf(command).rawValue;
}

// Takes names such as "moveLeft", not the tokens of an actor text; commandFrom is for those.
std::optional<Command> commandFromRawValue(std::string_view text) {
    for (const CommandNames& names : commandNames)
        if (text == names.rawValue)
            return names.command;
    return std::nullopt;
}

// The null test comes first because a null pointer must not be compared as text. Matching is
// exact: "L" is no command, and neither is an arrow followed by U+FE0F, which parseActors
// therefore takes as an emoji.
std::optional<Command> commandFrom(std::string_view text) {
    for (const CommandNames& names : commandNames)
        for (const char* read : names.read)
            if (read && text == read)
                return names.command;
    return std::nullopt;
}

std::string token(Command command) {
    return namesOf(command).written;
}

std::string caseName(Speed speed) {
    for (const SpeedName& name : speedNames)
        if (name.speed == speed)
            return name.caseName;
    return "every1";
}

// Ignores case by lowering both sides, but compares whole names: "EVERY5TICKS" finds every5Ticks
// and never every5.
std::optional<Speed> speedFrom(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    for (const SpeedName& name : speedNames)
        if (lower == plat::unicode::lowercased(name.caseName))
            return name.speed;
    return std::nullopt;
}

// The number of an enumerator is its tick count. A count between two speeds gives nothing; there
// is no rounding.
std::optional<Speed> speedFromRawValue(int ticks) {
    for (const SpeedName& name : speedNames)
        if (static_cast<int>(name.speed) == ticks)
            return name.speed;
    return std::nullopt;
}

// --- actors

EmojiDrama::Actor EmojiDrama::Actor::emojiActors(std::vector<Emoji> emojis) {
    // singularized relies on this: it draws from the list and uses the result without testing it.
    plat::precondition(!emojis.empty(), "EmojiDrama.Actor.emojiActors with an empty list");
    return Actor(std::in_place_type<std::vector<Emoji>>, std::move(emojis));
}

// Splits at commas before looking at brackets, so alternatives are separated by "|". For example
// "[🐞|🐼],l,🚀" gives a list of two, the command moveLeft and one emoji. Commands are tried before
// emojis, since a piece that is neither a list nor a command is taken as an emoji.
std::vector<EmojiDrama::Actor> EmojiDrama::Actor::parseActors(std::string_view text) {
    plat::precondition(text.find(',') != std::string_view::npos,
                       "An actor text needs at least one \",\": " + std::string(text));
    std::vector<Actor> actors;
    for (const std::string& piece : splitAt(text, ',')) {
        // The size is tested first because front and back of an empty piece, as in "a,,b", are
        // undefined; it also keeps size minus 2 from wrapping below zero.
        if (piece.size() >= 2 && piece.front() == '[' && piece.back() == ']') {
            std::vector<Emoji> emojis;
            // Even "[]" yields one part, an empty text, so the list handed to emojiActors has at
            // least one entry.
            for (const std::string& part :
                 splitAt(std::string_view(piece).substr(1, piece.size() - 2), '|'))
                emojis.push_back(Emoji::fromString(part));
            actors.push_back(emojiActors(std::move(emojis)));
        } else if (auto command = commandFrom(piece)) {
            actors.push_back(commandActor(*command));
        } else {
            actors.push_back(emojiActor(Emoji::fromString(piece)));
        }
    }
    return actors;
}

std::optional<Command> EmojiDrama::Actor::command() const {
    if (auto command = std::get_if<Command>(&value_))
        return *command;
    return std::nullopt;
}

// A list of one keeps its brackets, so parseActors reads it back as a list and not as a single
// emoji.
std::string EmojiDrama::Actor::string() const {
    if (auto emoji = std::get_if<Emoji>(&value_))
        return emoji->string();
    if (auto emojis = std::get_if<std::vector<Emoji>>(&value_)) {
        std::string text = "[";
        for (std::size_t i = 0; i < emojis->size(); ++i)
            text += (i > 0 ? "|" : "") + (*emojis)[i].string();
        return text + "]";
    }
    // Emoji and list have returned above; std::get would throw for anything but a command.
    return token(std::get<Command>(value_));
}

// --- the drama

EmojiDrama::EmojiDrama(std::string code, std::string_view string, Speed speed,
                       std::optional<std::int64_t> averageNumberOfRepetitions, double spanFactor,
                       bool finishWhenMovedOffOfScreen, bool randomizeActors,
                       bool randomizeSkinTones)
    : code(std::move(code))
    , actors(Actor::parseActors(string))
    , speed(speed)
    , averageNumberOfRepetitions(averageNumberOfRepetitions)
    , spanFactor(spanFactor)
    , finishWhenMovedOffOfScreen(finishWhenMovedOffOfScreen)
    , randomizeActors(randomizeActors)
    , randomizeSkinTones(randomizeSkinTones) {}

// Replaces each list by one random pick, so "[A|B],l" becomes A or B followed by moveLeft. The
// original keeps its lists, and a further call can pick differently.
EmojiDrama EmojiDrama::singularized() const {
    EmojiDrama copy = *this;
    // The pointer leads into the actor being replaced. This works because the new actor is
    // complete before the assignment destroys the old list.
    for (Actor& actor : copy.actors)
        if (const auto* emojis = actor.emojis())
            actor = Actor::emojiActor(*plat::randomElement(*emojis));
    return copy;
}

// A list of alternatives counts once, as it fills one place: "[A|B],l,C" gives 2.
int EmojiDrama::countEmojiActors() const {
    int count = 0;
    for (const Actor& actor : actors)
        if (!actor.isCommand())
            ++count;
    return count;
}

std::string EmojiDrama::info() const {
    return "Drama " + code.rawValue;
}

// Goes through the gathered set, so a repeated emoji is shown once.
std::string EmojiDrama::description() const {
    const auto all = utilizer_gatherAll();
    return "EmojiDrama(code=" + code.rawValue +
           ", emojis=" + emojisStringCS(std::vector<Emoji>(all.begin(), all.end())) + ")";
}

// Takes in each alternative of a list, since singularized may pick any of them. Commands add
// nothing.
std::unordered_set<Emoji> EmojiDrama::utilizer_gatherAll_rawUnskintonized() const {
    std::unordered_set<Emoji> emojis;
    for (const Actor& actor : actors) {
        if (const auto* emoji = actor.emoji())
            emojis.insert(*emoji);
        else if (const auto* list = actor.emojis())
            emojis.insert(list->begin(), list->end());
    }
    return emojis;
}

// Fields at their default are left out, and decode must supply the same defaults: 1.0 for
// spanFactor and false for the three switches. code, actors and speed are written every time
// because decode requires them.
void EmojiDrama::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(code, "code");
    container.encode(joinedActors(actors), "actors");
    container.encode(speed, "speed");
    container.encodeIfPresent(averageNumberOfRepetitions, "averageNumberOfRepetitions");
    if (spanFactor != 1.0)
        container.encode(spanFactor, "spanFactor");
    if (finishWhenMovedOffOfScreen)
        container.encode(true, "finishWhenMovedOffOfScreen");
    if (randomizeActors)
        container.encode(true, "randomizeActors");
    if (randomizeSkinTones)
        container.encode(true, "randomizeSkinTones");
}

EmojiDrama EmojiDrama::decode(plat::Decoder& decoder) {
    auto container = decoder.container();
    EmojiDrama drama;
    drama.code = container.decode<EmojiDramaCode>("code");
    const std::string text = container.decode<std::string>("actors");
    // Checked here because parseActors treats a missing comma as a broken precondition, not as bad
    // input. The key is added to the path so that the error names "actors".
    if (text.find(',') == std::string::npos) {
        plat::CodingPath path = container.codingPath();
        path.push_back(plat::CodingKey::named("actors"));
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, path,
                                  "An actor text needs at least one \",\": " + text);
    }
    drama.actors = Actor::parseActors(text);
    drama.speed = container.decode<Speed>("speed");
    drama.averageNumberOfRepetitions =
        container.decodeIfPresent<std::int64_t>("averageNumberOfRepetitions");
    drama.spanFactor = container.decodeIfPresent<double>("spanFactor").value_or(1.0);
    drama.finishWhenMovedOffOfScreen =
        container.decodeIfPresent<bool>("finishWhenMovedOffOfScreen").value_or(false);
    drama.randomizeActors = container.decodeIfPresent<bool>("randomizeActors").value_or(false);
    drama.randomizeSkinTones =
        container.decodeIfPresent<bool>("randomizeSkinTones").value_or(false);
    return drama;
}

// Built on the first call and shared from then on. Its two emojis supply the comma that
// parseActors demands.
const EmojiDrama& signatureDrama() {
    static const EmojiDrama drama("thunder", "\u26C8\uFE0F,\U0001F329\uFE0F",
                                  EmojiDrama::Speed::everyQuarter, 10, 1.0, false, false, false);
    return drama;
}

} // namespace emojis

// Writes the name and not the tick count, so the numbers behind the speeds do not enter the coded
// form.
void plat::Codable<emojis::EmojiDrama::Speed>::encode(const emojis::EmojiDrama::Speed& value,
                                                      plat::Encoder& encoder) {
    encoder.singleValueContainer().encode(emojis::caseName(value));
}

emojis::EmojiDrama::Speed plat::Codable<emojis::EmojiDrama::Speed>::decode(plat::Decoder& decoder) {
    const std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto speed = emojis::speedFrom(text))
        return *speed;
    // A text that matches no speed refuses the drama; there is no default speed on reading, unlike
    // the fallback in caseName.
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                              "Cannot initialize Speed from invalid String value " + text);
}
