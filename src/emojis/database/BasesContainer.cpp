/*
 * Expands each base record into the emoji records of its skin-tone forms. createEmojiInfos walks
 * the bases in order and calls expand, which picks the forms by the base's kind and hands the
 * values and tones of each to a Maker. The Maker adds the name, the group data and a running sort
 * index, then appends to the one shared result vector. The order of the loops therefore fixes the
 * sort indexes, and changing it renumbers the records.
 */
#include "emojis/database/BasesContainer.hpp"

#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/coding/TolvaneStopwatch2.hpp"
#include "tolvane/system/Fatal.hpp"

#include <iostream>

namespace emojis {

namespace {

constexpr std::uint32_t variationSelector16 = 0xFE0F;

// Must not be called with neutral, which has no modifier to dereference; the callers below test
// for that first.
std::uint32_t modifierOf(SkinTone tone) {
    return *SkinToneInfo::uint32(tone);
}

[[noreturn]] void cannotExpand(const Base3& base) {
    tz::fatal("createEmojiInfos: the base " + base.desc() + " of kind " + base.kind().text() +
              " has no place for its skin-tone modifiers");
}

// Holds references to the base and the output vector, so it must not outlive either; expand makes
// a new one for each base, which restarts the numbering at that base's first index.
class Maker {
public:
    Maker(const Base3& base, std::int64_t firstIndex, std::vector<EmojiInfo3>& into)
        : base_(base)
        , next_(firstIndex)
        , into_(into) {}

    void make(std::vector<std::uint32_t> values, std::vector<SkinTone> tones) {
        // The tones are read for the name here, before the next statement moves them into the
        // record.
        std::string name = base_.name() + skinToneName(tones);
        into_.emplace_back(Emoji(std::move(values)), base_.status_emojiInfo(), std::move(name),
                           next_++, std::move(tones), base_.group(), base_.subgroup());
    }

private:
    const Base3& base_;
    std::int64_t next_;
    std::vector<EmojiInfo3>& into_;
};

void expand(const Base3& base, std::int64_t firstIndex, std::vector<EmojiInfo3>& into) {
    Maker maker(base, firstIndex, into);
    const auto& values = base.uint32s();
    const auto& tones = SkinToneInfo::allCases();
    switch (base.kind().which()) {
    case Base3::Kind::Case::unfancy:
        maker.make(values, {});
        return;
    case Base3::Kind::Case::sixer:
        if (values.empty())
            cannotExpand(base);
        for (const SkinTone tone : tones) {
            std::vector<std::uint32_t> toned = values;
            if (tone != SkinTone::neutral) {
                // A selector directly after the first value gives way to the modifier: {261D,
                // FE0F} becomes {261D, 1F3FB}. Without one the rest shifts right: {A, B} becomes
                // {A, 1F3FB, B}.
                if (toned.size() >= 2 && toned[1] == variationSelector16)
                    toned[1] = modifierOf(tone);
                else
                    toned.insert(toned.begin() + 1, modifierOf(tone));
            }
            maker.make(std::move(toned), {tone});
        }
        return;
    case Base3::Kind::Case::twentySix:
        if (values.empty())
            cannotExpand(base);
        for (const SkinTone first : tones)
            for (const SkinTone second : tones) {
                // Pairs with exactly one neutral tone make no record, so the 36 pairs give 1 + 25
                // = 26.
                if (first == SkinTone::neutral && second == SkinTone::neutral) {
                    maker.make(values, {first, second});
                } else if (first != SkinTone::neutral && second != SkinTone::neutral) {
                    std::vector<std::uint32_t> toned = values;
                    // For {A, 200D, B} with the modifiers 1F3FB and 1F3FF the result is {A, 1F3FB,
                    // 200D, B, 1F3FF}.
                    toned.insert(toned.begin() + 1, modifierOf(first));
                    toned.push_back(modifierOf(second));
                    maker.make(std::move(toned), {first, second});
                }
            }
        return;
    case Base3::Kind::Case::sixPlusTwenty: {
        const auto& sequence = base.kind().sequence();
        // The mixed forms overwrite position 1 and the last position of the sequence, so it needs
        // at least two values.
        if (sequence.size() < 2)
            cannotExpand(base);
        for (const SkinTone first : tones)
            for (const SkinTone second : tones) {
                // Same-tone and mixed forms come out interleaved, as the loops meet them, not in
                // two blocks.
                if (first == second) {
                    std::vector<std::uint32_t> toned = values;
                    if (first != SkinTone::neutral)
                        toned.push_back(modifierOf(first));
                    maker.make(std::move(toned), {first, second});
                } else if (first != SkinTone::neutral && second != SkinTone::neutral) {
                    std::vector<std::uint32_t> mixed = sequence;
                    mixed[1] = modifierOf(first);
                    mixed.back() = modifierOf(second);
                    maker.make(std::move(mixed), {first, second});
                }
            }
        return;
    }
    }
}

} // namespace

std::vector<EmojiInfo3> BasesContainer::createEmojiInfos() const {
    tz::TolvaneStopwatch2 stopwatch("createEmojiInfos2", false);
    std::vector<EmojiInfo3> infos;
    // Six per base is only a first estimate; the vector still grows when many bases make 26
    // records.
    infos.reserve(plat::checkedMultiply(all.size(), std::size_t{6}));
    for (std::size_t i = 0; i < all.size(); ++i)
        expand(all[i], plat::checkedMultiply(static_cast<std::int64_t>(i), std::int64_t{100}),
               infos);
    const double seconds = stopwatch.stop();
    std::cout << plat::format("createEmojiInfos() took %.3f", seconds) << std::endl;
    return infos;
}

} // namespace emojis
