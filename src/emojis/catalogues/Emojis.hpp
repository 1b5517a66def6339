#pragma once
// Ready-made emoji lists no catalogue file provides: the flags of 260 countries and regions,
// and seven more (chequered, black, white, rainbow, transgender, pirate, United Nations).

#include "emojis/database/Emoji.hpp"

#include <string>
#include <vector>

namespace emojis {

struct Emojis {
    static const std::vector<std::string>& flags_country_strings();
    static const std::vector<std::string>& flags_more_strings();
    // The texts as emojis, converted anew on every call.
    static std::vector<Emoji> flags();
    static std::vector<Emoji> flags_more();
};

} // namespace emojis
