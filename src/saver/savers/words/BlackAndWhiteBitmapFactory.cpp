/*
 * Walks the objects in order and appends at most one bitmap for each, so the result can be shorter
 * than the input and its indices need not match.
 */
#include "saver/savers/words/BlackAndWhiteBitmapFactory.hpp"

#include "emojis/rendering/RenderTask.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverLog.hpp"

namespace floxwyn {
namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("BlackAndWhiteBitmapFactory");
    return logger;
}

} // namespace

std::vector<tz::Matrix<bool>> BlackAndWhiteBitmapFactory::from(
    const std::vector<UserWordsRenderScriptRenderObject>& objects) const {
    std::vector<tz::Matrix<bool>> bitmaps;
    for (const auto& object : objects) {
        switch (object.tybe) {
        case UserWordsRenderScriptRenderObject::Tybe::word:
            // The break leaves the switch, not the loop, so the objects after an empty word are
            // still handled.
            if (object.name.empty())
                break;
            bitmaps.push_back(emojis::TextRenderTask::from(plat::unicode::uppercased(object.name),
                                                           font, std::nullopt)
                                  .bitmapped());
            break;
        case UserWordsRenderScriptRenderObject::Tybe::artwork: {
            // Checked only when an artwork turns up, so a list of words alone works without a
            // manager.
            plat::precondition(artworkManager != nullptr, "the words need the artwork manager");
            if (auto artwork = artworkManager->name(object.name))
                bitmaps.push_back(std::move(*artwork));
            else
                log().log("Artwork named %{public}s not found", loggableValue(object.name));
            break;
        }
        }
    }
    return bitmaps;
}

} // namespace floxwyn
