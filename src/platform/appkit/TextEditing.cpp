/*
 * Finds caret positions in UTF-8 text and translates key events into editing commands. The
 * functions keep no state: offsets go in and come out as byte offsets, and the character functions
 * compute the boundaries of the whole text anew at each call. Lines need no such boundaries, since
 * a line feed byte never occurs inside a longer UTF-8 sequence. interpretKey only names the
 * command and carries its text; changing the text is left to the caller.
 */
#include "platform/appkit/TextEditing.hpp"

#include <algorithm>

#include "platform/runtime/Unicode.hpp"

namespace plat::textediting {

std::size_t previousBoundary(std::string_view text, std::size_t offset) {
    const auto bounds = unicode::characterBoundaries(text);
    // Finds the first boundary at or after the offset, so the one before it lies strictly below:
    // with boundaries 0, 1, 3, both offset 2 and offset 3 give 1.
    auto it = std::lower_bound(bounds.begin(), bounds.end(), offset);
    if (it == bounds.begin()) {
        return 0;
    }
    return *std::prev(it);
}

std::size_t nextBoundary(std::string_view text, std::size_t offset) {
    const auto bounds = unicode::characterBoundaries(text);
    // Finds the first boundary strictly above the offset: with boundaries 0, 1, 3, offset 1 gives
    // 3, and offset 3 falls back to the text's size.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
    return it == bounds.end() ? text.size() : *it;
}

namespace {

// The first scalar decides for the whole character, so a letter followed by combining marks still
// counts as part of a word.
bool isWordCharacter(std::string_view character) {
    const auto scalars = unicode::scalars(character);
    return !scalars.empty() && (unicode::isAlphanumeric(scalars.front()) || scalars.front() == '_');
}

} // namespace

void wordAround(std::string_view text, std::size_t offset, std::size_t* from, std::size_t* to) {
    const auto bounds = unicode::characterBoundaries(text);
    // The character at the offset (the one before it at the end).
    auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
    std::size_t index =
        it == bounds.begin() ? 0 : static_cast<std::size_t>(it - bounds.begin() - 1);
    if (bounds.size() < 2) {
        *from = *to = offset;
        return;
    }
    // Character i spans bounds[i] to bounds[i + 1], so the last valid index is the size minus 2.
    // In "ab cd", offset 5 first gives index 5, is held to 4 (the 'd'), and the word becomes 3 to
    // 5.
    index = std::min(index, bounds.size() - 2);
    auto characterAt = [&](std::size_t i) {
        return text.substr(bounds[i], bounds[i + 1] - bounds[i]);
    };
    if (!isWordCharacter(characterAt(index))) {
        *from = bounds[index];
        *to = bounds[index + 1];
        return;
    }
    std::size_t first = index, last = index;
    while (first > 0 && isWordCharacter(characterAt(first - 1))) {
        --first;
    }
    while (last + 2 < bounds.size() && isWordCharacter(characterAt(last + 1))) {
        ++last;
    }
    *from = bounds[first];
    *to = bounds[last + 1];
}

std::size_t lineStart(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    // An offset just behind a line feed is already on the next line: in "ab\ncd", offset 3 gives
    // 3, while offset 2 gives 0.
    const auto found = text.substr(0, offset).rfind('\n');
    return found == std::string_view::npos ? 0 : found + 1;
}

std::size_t lineEnd(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const auto found = text.find('\n', offset);
    return found == std::string_view::npos ? text.size() : found;
}

KeyCommand interpretKey(const NSEvent& event) {
    KeyCommand k;
    const std::string chars = event.characters().value_or("");
    const std::string plain = event.charactersIgnoringModifiers().value_or("");
    const auto flags = event.modifierFlags();
    k.extend = flags.contains(NSEventModifierFlags::shift);
    const bool command = flags.contains(NSEventModifierFlags::command);
    const bool control = flags.contains(NSEventModifierFlags::control);
    // Command combinations are settled before the characters are looked at, so none of them can
    // insert text; those other than select-all are passed on.
    if (command) {
        if (plain == "a" || plain == "A") {
            k.command = Command::selectAll;
        }
        return k;
    }
    if (chars.empty()) {
        return k;
    }
    const auto scalars = unicode::scalars(chars);
    const char32_t first = scalars.empty() ? 0 : scalars.front();
    switch (first) {
    case 0x7f:
    case 0x08:
        k.command = Command::deleteBackward;
        return k;
    case 0xF728:
        k.command = Command::deleteForward;
        return k;
    case 0xF702:
        k.command = Command::left;
        return k;
    case 0xF703:
        k.command = Command::right;
        return k;
    case 0xF700:
        k.command = Command::up;
        return k;
    case 0xF701:
        k.command = Command::down;
        return k;
    case 0xF729:
        k.command = Command::lineStart;
        return k;
    case 0xF72B:
        k.command = Command::lineEnd;
        return k;
    case '\r':
    case 0x03:
        k.command = Command::newline;
        return k;
    case '\t':
        k.command = control ? Command::passOn : Command::tab;
        return k;
    default:
        break;
    }
    // Control keys, Escape and the platform's function keys are not text.
    if (control || first < 0x20 || (first >= 0xF700 && first <= 0xF8FF)) {
        return k;
    }
    k.command = Command::insert;
    // Takes the whole string, not just the scalar tested above, so input of several scalars is
    // inserted in one piece.
    k.text = chars;
    return k;
}

} // namespace plat::textediting
