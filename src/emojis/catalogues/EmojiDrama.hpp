#pragma once
// Dramas: short scripted scenes of the drama saver, one JSON file each. A drama is a list of
// actors (an emoji, a choice among emojis, or a movement command) played step by step at one
// of nine speeds.
//
// The actor text: two or more pieces separated by "," (nothing trimmed, empty pieces kept). A
// piece "[a|b|...]" is a choice of emojis; a command token ("_" or "w" wait, "l"/"←", "r"/"→",
// "u"/"↑", "d"/"↓", "x" random direction, "↻", "↺"; case matters) is a command; anything else
// is an emoji text.
//
// File format, one object: "code", "actors", "speed" (texts, required; the speed's name in any
// case), "averageNumberOfRepetitions" (integer), "spanFactor" (number, default 1),
// "finishWhenMovedOffOfScreen", "randomizeActors", "randomizeSkinTones" (Booleans, default
// false). A missing required key, a wrong JSON type, an unknown speed or an actor text without
// "," refuses the record; other keys are ignored. Writing leaves out the absent repetitions, a
// span factor of 1 and the false flags.

#include "emojis/catalogues/EmojiUtilizer.hpp"
#include "emojis/database/Emoji.hpp"

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Tagged.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace emojis {

struct EmojiDrama;
using EmojiDramaCode = plat::Tagged<EmojiDrama>;

struct EmojiDrama final : EmojiUtilizer {
    using Code = EmojiDramaCode;

    enum class Command {
        wait,
        moveLeft,
        moveRight,
        moveUp,
        moveDown,
        moveToRandomDirection_Keeping,
        moveClockwise,
        moveCounterClockwise,
    };

    // The ticks (1/60 s) one step lasts.
    enum class Speed : int {
        every10 = 600,
        every5 = 300,
        every2 = 120,
        every1 = 60,
        everyHalf = 30,
        everyQuarter = 15,
        every5Ticks = 5,
        every2Ticks = 2,
        everyTick = 1,
    };

    class Actor {
    public:
        static Actor emojiActor(Emoji emoji) {
            return Actor(std::in_place_type<Emoji>, std::move(emoji));
        }
        // The list must not be empty.
        static Actor emojiActors(std::vector<Emoji> emojis);
        static Actor commandActor(Command command) {
            return Actor(std::in_place_type<Command>, command);
        }

        // The actors of an actor text; the text must contain ",".
        static std::vector<Actor> parseActors(std::string_view text);

        bool isEmoji() const { return std::holds_alternative<Emoji>(value_); }
        bool isEmojiList() const { return std::holds_alternative<std::vector<Emoji>>(value_); }
        bool isCommand() const { return std::holds_alternative<Command>(value_); }
        // Nothing for the other cases.
        const Emoji* emoji() const { return std::get_if<Emoji>(&value_); }
        const std::vector<Emoji>* emojis() const {
            return std::get_if<std::vector<Emoji>>(&value_);
        }
        std::optional<Command> command() const;

        // The actor written back: an emoji's text, "[a|b]", or the command's token.
        std::string string() const;

        friend bool operator==(const Actor&, const Actor&) = default;

    private:
        // In place: moving a whole variant makes GCC 12 warn falsely.
        template <class T>
        Actor(std::in_place_type_t<T> type, T value)
            : value_(type, std::move(value)) {}
        std::variant<Emoji, std::vector<Emoji>, Command> value_;
    };

    Code code;
    std::vector<Actor> actors; // never empty
    Speed speed = Speed::every1;
    std::optional<std::int64_t> averageNumberOfRepetitions;
    double spanFactor = 1.0;
    bool finishWhenMovedOffOfScreen = false;
    bool randomizeActors = false;
    bool randomizeSkinTones = false;

    // The actor text must contain ",".
    EmojiDrama(std::string code, std::string_view string, Speed speed,
               std::optional<std::int64_t> averageNumberOfRepetitions = std::nullopt,
               double spanFactor = 1.0, bool finishWhenMovedOffOfScreen = false,
               bool randomizeActors = false, bool randomizeSkinTones = false);

    // A copy in which every emoji choice is one emoji of it, drawn anew on every call.
    EmojiDrama singularized() const;
    int count() const { return static_cast<int>(actors.size()); }
    // Actors that are emojis or emoji choices.
    int countEmojiActors() const;
    int durationPerEmojiInTicks() const { return static_cast<int>(speed); }

    std::string info() const override;
    std::string description() const;

    std::unordered_set<Emoji> utilizer_gatherAll_rawUnskintonized() const override;
    bool utilizer_doesSkintonize() const override { return randomizeSkinTones; }

    void encode(plat::Encoder& encoder) const;
    static EmojiDrama decode(plat::Decoder& decoder);

    // Dramas are one drama when their codes are equal.
    friend bool operator==(const EmojiDrama& a, const EmojiDrama& b) { return a.code == b.code; }

private:
    EmojiDrama() = default;
};

// The case name: "wait", "moveLeft", ...
std::string rawValue(EmojiDrama::Command command);
// The case name exactly; nothing for any other text.
std::optional<EmojiDrama::Command> commandFromRawValue(std::string_view rawValue);
// The command of an actor-text token, exactly as written; nothing for any other text.
std::optional<EmojiDrama::Command> commandFrom(std::string_view token);
// The token written for the command: "w", "←", "→", "↑", "↓", "x", "↻", "↺".
std::string token(EmojiDrama::Command command);

// The case name: "every10" ... "everyHalf", "every5Ticks", "everyTick".
std::string caseName(EmojiDrama::Speed speed);
// The name in any case; nothing for any other text.
std::optional<EmojiDrama::Speed> speedFrom(std::string_view string);
// The speed of a tick count; nothing for any other number.
std::optional<EmojiDrama::Speed> speedFromRawValue(int ticks);

// The catalogue's stand-in when it has no drama: "thunder", two clouds, every quarter second.
const EmojiDrama& signatureDrama();

} // namespace emojis

template <>
struct plat::Codable<emojis::EmojiDrama::Speed> {
    static void encode(const emojis::EmojiDrama::Speed& value, plat::Encoder& encoder);
    static emojis::EmojiDrama::Speed decode(plat::Decoder& decoder);
};

template <>
struct std::hash<emojis::EmojiDrama> {
    std::size_t operator()(const emojis::EmojiDrama& drama) const noexcept {
        return std::hash<emojis::EmojiDramaCode>{}(drama.code);
    }
};
