#pragma once
// The geese: emoji sprites that follow a short list of lap instructions (stand, move, turn,
// fade) interpolated over the fraction of a lap, the realm that holds them with the emoji
// groups they may show, and the base of the goose savers' animators.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "emojis/database/EmojiIdentifier.hpp"
#include "saver/savers/duck/DuckPoscroal.hpp"
#include "saver/savers/goose/GooseTellers.hpp"
#include "tolvane/values/FloatGeometry.hpp"
#include "tolvane/values/RacetrackPosition.hpp"

namespace floxwyn {

class GooseInstance {
public:
    // The number shown for a goose without identifiers: the neon-green square.
    static constexpr std::int16_t neonGreenEmojiNumber = 32766;

    struct Position {
        std::int64_t at = 0;
    };
    struct Move {
        std::int64_t from = 0;
        std::int64_t to = 0;
    };
    struct Rotate {
        float radians = 0;
    };
    struct FadeIn {};
    struct FadeOut {};
    using LapInstruction = std::variant<Position, Move, Rotate, FadeIn, FadeOut>;

    struct State {
        // The teller (parade) or slot (very simple saver); none: off stage, not drawn.
        std::optional<std::int64_t> someIntIndex;
        std::vector<LapInstruction> lapInstructions;
        std::int64_t moveOnCounter = 0;
        // Reached at the end of the last turn; where the next turn starts.
        float rotation = 0;
    };

    struct VaryablesInput {
        plat::simd_float2 coordinate_interpolated;
        float scale = 0;
        float rotationAngle_interpolated = 0;
    };

    GooseInstance(std::int64_t gooseNumber, float heidth,
                  std::vector<emojis::EmojiIdentifier> eids);
    virtual ~GooseInstance() = default;

    const std::int64_t gooseNumber;
    const float baseHeidth;
    const std::vector<emojis::EmojiIdentifier> eids;
    // 0 ... 100, drawn at creation.
    const std::int64_t skinToneLapOffset;

    State s;
    VaryablesInput vi;
    DuuseInstanceVaryables varyables;

    // Teller indices refer to band.tellers; an index outside it is ignored.
    virtual void interpolateAt(const tz::RacetrackPosition& rp, const Band& withinBand);
    virtual void interpolate_finish(const Band& withinBand);
    virtual void setGraphic(std::int16_t emojiNumber) { varyables.emojiNumber = emojiNumber; }
    virtual void setGraphicNeonGreen() { varyables.emojiNumber = neonGreenEmojiNumber; }
    virtual void setAlpha(float alpha) { varyables.alpha = alpha; }
    virtual void setVi(plat::simd_float2 interpolatedCoordinate, std::optional<float> andScale);
    // T(x, y, z) · S(s, s, 1) · Rz(a) into varyables, then the record to into.
    virtual void encode(DuuseInstanceVaryables* into, float z);
    virtual std::string description() const;

private:
    void applyAt(float p, const Band& band, bool finish);
};

using GooseRef = std::shared_ptr<GooseInstance>;

class GooseRealm {
public:
    using Lookuper = std::function<std::optional<std::int16_t>(const emojis::EmojiIdentifier&)>;

    static constexpr std::int64_t MaxGooseInstancesCount = 10000;

    GooseRealm(tz::FloatSize screenSize,
               std::vector<std::vector<emojis::EmojiIdentifier>> eidsArrays,
               Lookuper emojiNumberLookuper);
    virtual ~GooseRealm() = default;

    tz::FloatSize screenSize;
    const std::vector<std::vector<emojis::EmojiIdentifier>> eidsArrays;
    const Lookuper emojiNumberLookuper;
    std::vector<GooseRef> geese;
    std::int64_t _provideIndex = 0;

    virtual void setScreenSize(tz::FloatSize size) { screenSize = size; }
    virtual void append(GooseRef goose) { geese.push_back(std::move(goose)); }
    // Without groups (or without a slot for the identifier): the neon-green number, logged once.
    virtual std::int16_t randomEmojiNumber();
    virtual std::int16_t nextSequentialEmojiNumber();
    // The slot of one identifier; the neon-green number when the bundle has none.
    std::int16_t emojiNumber(const emojis::EmojiIdentifier& eid) const;

private:
    std::int16_t numberOfRandomMember(const std::vector<emojis::EmojiIdentifier>& group);
    bool loggedNoGroups_ = false;
};

class GooseAnimator {
public:
    explicit GooseAnimator(bool renderOrderFrontToBack);
    virtual ~GooseAnimator() = default;
    GooseAnimator(const GooseAnimator&) = delete;
    GooseAnimator& operator=(const GooseAnimator&) = delete;

    // True: the first goose of the realm is drawn in front.
    bool renderOrderFrontToBack;
    // Toggled by the canvas ("o").
    bool flag_poked = false;
    std::optional<std::int64_t> rotationsPerTenMinutes;

    // Both stop the program unless a saver overrides them.
    virtual void setup(GooseRealm& realm);
    virtual void updateModelToFrame(std::int64_t currentFrameNumber, GooseRealm& realm);
};

} // namespace floxwyn
