#pragma once
// Turns words and artwork names into one-bit pictures: a word upper-cased and laid out on one
// line in the font, an artwork looked up by name in the catalogue (only names the catalogue
// lists are ever read, so a name is never a path). Empty words and artworks the catalogue
// does not have give no picture; a missing artwork is logged.

#include <memory>
#include <vector>

#include "emojis/rendering/ArtworkManager.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "saver/savers/words/UserWordsRenderScriptRenderObject.hpp"
#include "tolvane/values/Matrix.hpp"

namespace floxwyn {

struct BlackAndWhiteBitmapFactory {
    std::shared_ptr<const emojis::ArtworkManager> artworkManager;
    emojis::BitmapFont font;

    // One picture per object that gives one, in the objects' order.
    std::vector<tz::Matrix<bool>>
    from(const std::vector<UserWordsRenderScriptRenderObject>& objects) const;
};

} // namespace floxwyn
