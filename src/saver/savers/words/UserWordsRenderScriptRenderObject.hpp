#pragma once
// One item of the user's words: a word set in a bitmap font, or the name of an artwork.

#include <compare>
#include <string>

namespace floxwyn {

struct UserWordsRenderScriptRenderObject {
    enum class Tybe { word, artwork };

    std::string name;
    Tybe tybe = Tybe::word;

    friend bool operator==(const UserWordsRenderScriptRenderObject&,
                           const UserWordsRenderScriptRenderObject&) = default;
};

} // namespace floxwyn
