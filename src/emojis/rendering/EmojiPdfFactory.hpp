#pragma once
// Printable A4 sheets of named emojis, as PDF documents in memory. Card sheets show 5 x 5 cards
// a page, each a picture with its name below; quad sheets show 5 x 7 pictures on a front page
// and their names on the following back page, columns mirrored, for printing on both sides.
// Every page carries its set's title and "(n/N)" at the top right.
//
// Pictures come from the process's image cacher in each set's type; an emoji without a picture
// leaves its cell empty (one line on standard output per side), a name that does not fit its
// rectangle is left out (one line as well). Without an image cacher, descriptions, or any
// picture at all, there is no document. The document information names the sheet, the author
// and the product's site; printing and copying are allowed.

#include "emojis/database/Emoji.hpp"
#include "emojis/database/SkinTone.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"
#include "tolvane/system/NamedThingy.hpp"

#include <optional>
#include <string>
#include <vector>

namespace emojis {

class EmojiPdfFactory final {
public:
    struct EmojiSetPdfDesc {
        EmojiSetPdfDesc(std::string title, std::vector<tz::NamedThingy<Emoji>> tuples,
                        EmojiType type)
            : title(std::move(title))
            , tuples(std::move(tuples))
            , type(std::move(type)) {}
        std::string title;
        std::vector<tz::NamedThingy<Emoji>> tuples;
        EmojiType type;
    };

    static constexpr const char* documentTitle = "Emoji Alphabet Learning Sheet";
    static constexpr const char* documentAuthor = "Floxwyn";
    // The product's site, a build setting.
    static const char* documentSubject();

    // Toned emojis: random tones without a skin tone, no modifiers for neutral, else that tone.
    static std::optional<plat::Data> generatePdfCards(const std::vector<EmojiSetPdfDesc>& descs,
                                                      std::optional<SkinTone> skinTone,
                                                      plat::CGFloat fontSize);
    static std::optional<plat::Data> generatePdfQuads(const std::vector<EmojiSetPdfDesc>& descs,
                                                      std::optional<SkinTone> skinTone,
                                                      plat::CGFloat fontSize);
};

} // namespace emojis
