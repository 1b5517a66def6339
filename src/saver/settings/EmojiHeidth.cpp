/*
 * Sorts pixel heights into size classes: text is parsed to an integer, the integer is rounded up
 * to a class, and a class gives back its height or its name. The rounding walks allCases and
 * compares with nominalHeight, so the list order and the heights must rise together.
 */
#include "saver/settings/EmojiHeidth.hpp"

#include <charconv>

namespace floxwyn {

namespace emojiHeidth {

const std::array<EmojiHeidth, 7>& allCases() {
    static const std::array<EmojiHeidth, 7> cases{
        EmojiHeidth::tiny,     EmojiHeidth::smaller, EmojiHeidth::small, EmojiHeidth::medium,
        EmojiHeidth::original, EmojiHeidth::large,   EmojiHeidth::huge,
    };
    return cases;
}

std::int64_t nominalHeight(EmojiHeidth heidth) {
    switch (heidth) {
    case EmojiHeidth::tiny:
        return 40;
    case EmojiHeidth::smaller:
        return 60;
    case EmojiHeidth::small:
        return 80;
    case EmojiHeidth::medium:
        return 100;
    case EmojiHeidth::original:
        return 160;
    case EmojiHeidth::large:
        return 200;
    case EmojiHeidth::huge:
        return 240;
    }
    // Reached just by a value outside the enumerators, such as one cast from an integer; it is
    // treated as original.
    return 160;
}

EmojiHeidth fromHeidth(std::int64_t heidth) {
    if (heidth <= nominalHeight(EmojiHeidth::tiny))
        return EmojiHeidth::tiny;
    // The first match is the smallest fitting class because the list ascends: 101 passes medium's
    // 100 and stops at original's 160.
    for (EmojiHeidth candidate : allCases()) {
        if (candidate == EmojiHeidth::tiny)
            continue;
        if (nominalHeight(candidate) >= heidth)
            return candidate;
    }
    return EmojiHeidth::huge;
}

std::optional<EmojiHeidth> from(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return std::nullopt;
    std::string_view digits = *text;
    // from_chars takes "-" but not "+"; a sign must still be followed by a digit.
    if (digits.front() == '+') {
        // from_chars would accept the minus left in "+-5" and give -5, so a second sign is refused
        // here, as is a lone "+".
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflowing number sets the error; "80px" parses as 80 but stops before the end. "-5"
    // passes and becomes tiny.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return fromHeidth(value);
}

} // namespace emojiHeidth

std::string_view describe(EmojiHeidth heidth) {
    switch (heidth) {
    case EmojiHeidth::tiny:
        return "tiny";
    case EmojiHeidth::smaller:
        return "smaller";
    case EmojiHeidth::small:
        return "small";
    case EmojiHeidth::medium:
        return "medium";
    case EmojiHeidth::original:
        return "original";
    case EmojiHeidth::large:
        return "large";
    case EmojiHeidth::huge:
        return "huge";
    }
    return "unknown";
}

} // namespace floxwyn
