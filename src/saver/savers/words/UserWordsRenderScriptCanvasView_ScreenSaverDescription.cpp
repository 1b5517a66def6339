/*
 * Turns the stored text, or a random choice, into a running words saver. The text is cut into
 * words and artwork names, these become bitmaps, and the bitmaps go to an endlessly looping script
 * inside a render script canvas. viewFactory calls makeSettings first, since the bitmaps and the
 * renderer context both draw on its result. Two fonts are in play: the chosen one shapes the
 * words, while the context gets "basefontbold".
 */
#include "saver/savers/words/UserWordsRenderScriptCanvasView_ScreenSaverDescription.hpp"

#include <algorithm>
#include <memory>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/savers/words/BlackAndWhiteBitmapFactory.hpp"
#include "saver/savers/words/ProductWebAddress.hpp"
#include "saver/savers/words/RenderScript_BitmapFlickering.hpp"
#include "saver/settings/CommonSaverSettingsLineTypes.hpp"
#include "tolvane/graphics/GeometryTolvane.hpp"
#include "tolvane/text/StringSlicing.hpp"
#include "tolvane/text/StringTrimming.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {
namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("UserWordsRenderScript");
    return logger;
}

constexpr std::int64_t minimumWidthMin = 1;
constexpr std::int64_t minimumWidthMax = 100;

emojis::EmojiFontManager& fontManager(const emojis::EmojiManagers& managers) {
    plat::precondition(managers.fm != nullptr, "the words need the font manager");
    return *managers.fm;
}

// A stored width can lie outside the slider's limits: 0 is taken as 1 and 250 as 100, with a log
// entry when the value changes.
std::int64_t usableMinimumWidth(std::int64_t stored) {
    const std::int64_t width = std::clamp(stored, minimumWidthMin, minimumWidthMax);
    if (width != stored)
        log().error("A minimum width of %lld is taken as %lld", static_cast<long long>(stored),
                    static_cast<long long>(width));
    return width;
}

} // namespace

// Cuts first and trims each piece afterwards, so spaces inside a piece stay: " A B , C" split at
// the comma gives "A B" and "C". Empty pieces are kept, so "A,,B" gives three pieces and an empty
// text gives one.
std::vector<std::string> componentsSeparatedByStringTrimmed(std::string_view text,
                                                            const plat::CharacterSet& separatorSet,
                                                            const plat::CharacterSet& set) {
    std::vector<std::string> pieces;
    // Collected as whole scalars, so a character of several bytes is never cut apart.
    std::vector<char32_t> piece;
    const auto flush = [&] {
        const std::string whole = plat::unicode::fromScalars(piece);
        pieces.emplace_back(tz::trimmingCharacters(whole, set));
        piece.clear();
    };
    for (const char32_t scalar : plat::unicode::scalars(text)) {
        if (separatorSet.contains(scalar))
            flush();
        else
            piece.push_back(scalar);
    }
    // The last piece has no separator after it to trigger the flush.
    flush();
    return pieces;
}

UserWordsRenderScriptCanvasView_ScreenSaverDescription::
    UserWordsRenderScriptCanvasView_ScreenSaverDescription()
    : ScreenSaverDescription(std::string(WordsSaverCode), Options()) {}

std::string UserWordsRenderScriptCanvasView_ScreenSaverDescription::defaultWords() {
    // This passes through items() like typed text, where it gives two words, the artwork
    // HeartSmall and a third word.
    return "DOWNLOAD AT\nSCREEN SAVER\n$HeartSmall$\n" + productWebAddress();
}

std::vector<UserWordsRenderScriptRenderObject>
UserWordsRenderScriptCanvasView_ScreenSaverDescription::items(std::string_view words) {
    const auto separators =
        plat::CharacterSet::newlines().unioned(plat::CharacterSet::fromCharactersIn(","));
    std::vector<UserWordsRenderScriptRenderObject> items;
    // Empty pieces become empty words here; the bitmap factory drops them later.
    for (auto& piece : componentsSeparatedByStringTrimmed(
             words, separators, plat::CharacterSet::whitespacesAndNewlines())) {
        // The length test keeps a single "$", which is both first and last character, from
        // counting as an artwork; it stays a word.
        const bool artwork = piece.size() >= 2 && piece.front() == '$' && piece.back() == '$';
        if (artwork)
            items.push_back(
                {tz::stringFrom(piece, 1, -1), UserWordsRenderScriptRenderObject::Tybe::artwork});
        else
            items.push_back({std::move(piece), UserWordsRenderScriptRenderObject::Tybe::word});
    }
    return items;
}

UserWordsRenderScriptCanvasView_ScreenSaverDescription::Made
UserWordsRenderScriptCanvasView_ScreenSaverDescription::makeSettings(
    const emojis::EmojiManagers& emojiManagers, const SaverSettingsLinesData& data,
    bool provideRandomSettings) {
    auto& fm = fontManager(emojiManagers);
    const auto brand = gridSaver::brand(emojiManagers, data, provideRandomSettings);
    if (provideRandomSettings) {
        std::vector<UserWordsRenderScriptRenderObject> items;
        // One time in 21 the download text is chosen, otherwise the heart.
        if (tz::Bool::probabilityOneTo(21))
            items = {{"DOWNLOAD AT", UserWordsRenderScriptRenderObject::Tybe::word},
                     {productWebAddress(), UserWordsRenderScriptRenderObject::Tybe::word}};
        else
            items = {{"HEART", UserWordsRenderScriptRenderObject::Tybe::artwork}};
        // Size, width and font are fixed here and the stored ones are not read; 83 is within the
        // limits, so it needs no clamping.
        return {std::move(items), brand, EmojiHeidth::original, 83,
                fm.codeForcedSetup("basefontbold")};
    }
    auto items =
        UserWordsRenderScriptCanvasView_ScreenSaverDescription::items(data.fstring("words"));
    // The script shows only the leading pictures that fit in the grid, so this order also decides
    // which ones appear. It is drawn once per view and stays the same from cycle to cycle.
    if (data.fbool("randomize"))
        plat::shuffle(items);
    std::optional<emojis::BitmapFont> font;
    if (const auto code = data.fontCode())
        font = fm.codeSetup(*code);
    // Reached both when no font code is stored and when the stored code yields no font.
    if (!font)
        font = fm.codeForcedSetup("basefontbold");
    return {std::move(items), brand, gridSaver::storedEmojiHeidth(data),
            usableMinimumWidth(data.fint("minimumWidth")), std::move(*font)};
}

emojis::EmojiRendererContext
UserWordsRenderScriptCanvasView_ScreenSaverDescription::rendererContext(
    const CanvasViewDescription& description, EmojiHeidth emojiHeidth, std::int64_t minimumWidth,
    emojis::BitmapFont niceFont) {
    // Pixels are divided by the scale to get the cell's side in the units of the view's size: 32
    // pixels at scale 2 give 16.
    const double side = static_cast<double>(gridSaver::pixels(emojiHeidth)) / description.scale;
    // The minimum asks for minimumWidth columns but just one row, so the setting governs the width
    // and not the height.
    return emojis::EmojiRendererContext(
        description.size, description.scale,
        tz::TileMatrixDescription::fromFrameSizeMin(
            description.size, tz::MatrixSize(minimumWidth, 1), plat::CGSize{side, side},
            tz::TileMatrixDescription::TilePlacement::centered),
        std::move(niceFont), plat::NSColor::black(), emojis::EmojiRotation::left);
}

std::vector<SettingsLine> UserWordsRenderScriptCanvasView_ScreenSaverDescription::settingsLines(
    const emojis::EmojiManagers& emojiManagers) const {
    using Common = CommonSaverSettingsLineTypes;
    // The keys "words", "randomize" and "minimumWidth" are read again by name in makeSettings, so
    // a renamed key must change in both places.
    return {
        Common::factory(Common::brand(), emojiManagers),
        Common::factory(Common::emojiHeidth(), emojiManagers),
        Common::factory(Common::font(), emojiManagers),
        SettingsLine(code, "words", SettingsLineType::textView,
                     [](SettingsLine& line) {
                         line.textView_DefaultValue = defaultWords();
                         line.height = 80;
                     }),
        SettingsLine(code, "randomize", SettingsLineType::checkboxBool,
                     [](SettingsLine& line) { line.checkbox_defaultValues = {true}; }),
        SettingsLine(code, "minimumWidth", SettingsLineType::slider_Int,
                     [](SettingsLine& line) {
                         // These are the limits usableMinimumWidth clamps to, so a value set with
                         // the slider passes unchanged.
                         line.slider_Int_minValue = minimumWidthMin;
                         line.slider_Int_maxValue = minimumWidthMax;
                         line.slider_Int_defaultValue = 100;
                     }),
    };
}

CanvasViewRef UserWordsRenderScriptCanvasView_ScreenSaverDescription::viewFactory(
    const CanvasViewDescription& canvasViewDescription, const emojis::EmojiManagers& emojiManagers,
    const SaverSettingsLinesData& saverSettingsLinesData, bool provideRandomSettings) const {
    auto made = makeSettings(emojiManagers, saverSettingsLinesData, provideRandomSettings);
    const BlackAndWhiteBitmapFactory factory{emojiManagers.am, made.font};
    // The true makes the script endless: it reports a next vuelta each time it is asked and starts
    // a new cycle after the last command.
    auto script = std::make_shared<RenderScript_BitmapFlickering>(emojiManagers, true,
                                                                  factory.from(made.items));
    // made.font is not used here; it has done its work once the words are bitmaps.
    auto context = rendererContext(canvasViewDescription, made.emojiHeidth, made.minimumWidth,
                                   fontManager(emojiManagers).codeForcedSetup("basefontbold"));
    return CanvasView::make<RenderScriptCanvasView>(
        tz::rectWithZeroOrigin(canvasViewDescription.size), canvasViewDescription.canvasViewType,
        code, emojiManagers, saverSettingsLinesData, std::move(script), std::move(context),
        made.brand);
}

} // namespace floxwyn
