/*
 * Holds one taken emoji and its number until a progress rule drops it. A take fills current from
 * the provider when it is empty; transmitOne and endFrame advance the provider and reset current
 * together, so that the next take asks the provider again.
 */
#include "saver/metal/Transmitter.hpp"

#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

Transmitter::Transmitter(std::shared_ptr<EmojiProvider> provider,
                         std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> textureBundle,
                         TransmitterSettings ts)
    : provider(std::move(provider))
    , textureBundle(std::move(textureBundle))
    , ts(ts) {
    plat::precondition(this->provider != nullptr && this->textureBundle != nullptr,
                       "Transmitter needs a provider and a texture bundle");
}

Transmitter::Taken Transmitter::transmitCurrent() {
    flag_didTakeOneInThisFrame = true;
    if (!current) {
        const emojis::EmojiIdentifier eid = provider->queue0EmojiIdentifier();
        // An emoji without an image still becomes current, so it is not looked up again before the
        // next reset.
        const std::int16_t number =
            textureBundle->emojiNumber(eid).value_or(emojis::EmojiNumberLookup::noEmojiNumber);
        current = Taken{eid, number};
    }
    return *current;
}

Transmitter::Taken Transmitter::transmitOne() {
    // Copied before the reset below, so the caller gets the emoji that was current.
    const Taken taken = transmitCurrent();
    if (ts.emojiProgressInterval == EmojiProgressInterval::eachEmoji) {
        provider->advanceToNextEmoji();
        current.reset();
    }
    return taken;
}

void Transmitter::endFrame(std::int64_t frameNumber) {
    if (ts.setProgressInterval) {
        const std::int64_t s = *ts.setProgressInterval;
        plat::precondition(s != 0, "Transmitter: a set progress interval of 0");
        // With s = 3600 this holds at frames 3599, 7199 and so on.
        if (frameNumber % s == s - 1) {
            provider->advanceToNextSack();
            current.reset();
        }
    }
    if (flag_didTakeOneInThisFrame &&
        ts.emojiProgressInterval == EmojiProgressInterval::eachActiveFrame) {
        provider->advanceToNextEmoji();
        current.reset();
        return;
    }
    const std::int64_t p = ticks(ts.emojiProgressInterval);
    // The test of p comes first, as a p of 0 would divide by zero.
    if (p > 0 && frameNumber % p == p - 1) {
        provider->advanceToNextEmoji();
        current.reset();
    }
}

} // namespace floxwyn
