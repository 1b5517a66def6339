#pragma once
// The current emoji of an animator: identifiers from a provider, their emoji numbers from a
// texture bundle (32767 when the bundle has no image), and the rules for moving on, applied
// frame by frame. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "emojis/rendering/MtlEmojiBrandTextureBundle.hpp"
#include "saver/metal/EmojiProvider.hpp"
#include "saver/metal/TransmitterSettings.hpp"

namespace floxwyn {

class Transmitter final {
public:
    using Taken = std::pair<emojis::EmojiIdentifier, std::int16_t>;

    Transmitter(std::shared_ptr<EmojiProvider> provider,
                std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> textureBundle,
                TransmitterSettings ts);

    std::shared_ptr<EmojiProvider> provider;
    std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> textureBundle;
    TransmitterSettings ts;
    bool flag_didTakeOneInThisFrame = false;
    std::optional<Taken> current;

    // The current emoji, taken now if there is none; never moves on.
    Taken transmitCurrent();
    // The current emoji; with eachEmoji the next take gets a new one.
    Taken transmitOne();
    // After each model update: the sack changes after the last frame of each set period, and
    // the emoji after an active frame (eachActiveFrame) or after the last frame of its period.
    // A setProgressInterval of 0 stops the program.
    void endFrame(std::int64_t frameNumber);
};

} // namespace floxwyn
