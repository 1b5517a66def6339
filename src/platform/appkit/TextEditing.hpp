#pragma once
// Internal to the view layer: what text fields and text views share when they are edited: the
// caret's steps over characters (grapheme clusters, by ICU) and what a key-down asks of them.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/appkit/NSEvent.hpp"

namespace plat::textediting {

// The character boundary before and after a byte offset (the offset itself at the ends).
std::size_t previousBoundary(std::string_view text, std::size_t offset);
std::size_t nextBoundary(std::string_view text, std::size_t offset);
// The word around an offset: letters and digits, or a single other character.
void wordAround(std::string_view text, std::size_t offset, std::size_t* from, std::size_t* to);
// Where the line (between line feeds) that holds the offset starts and ends.
std::size_t lineStart(std::string_view text, std::size_t offset);
std::size_t lineEnd(std::string_view text, std::size_t offset);

enum class Command {
    passOn, // not an editing key: the responder chain gets it
    insert,
    deleteBackward,
    deleteForward,
    left,
    right,
    up,
    down,
    lineStart,
    lineEnd,
    selectAll,
    newline,
    tab,
};

struct KeyCommand {
    Command command = Command::passOn;
    bool extend = false; // Shift held: the selection grows
    std::string text;    // for insert
};

KeyCommand interpretKey(const NSEvent& event);

} // namespace plat::textediting
