#pragma once
// The physics scene: emoji rain from slots above the top edge onto a bucket, a floor or two
// shelves, bounce, pile up and drop out of the bottom. Once more than a set number have dropped
// out, the walls vanish, nothing more is added, and after a pause a fresh scene fades in.
//
// Scenes are made complete with make(): building the tree needs the scene to be owned already.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "platform/spritekit/SpriteKit.hpp"
#include "saver/canvas/CanvasViewType.hpp"
#include "saver/savers/bucketparty/SpriteKitEmojiTextureCacher.hpp"

namespace floxwyn {

class BucketPartyScene final : public plat::SKScene {
public:
    struct Settings {
        enum class PlatformConfiguration { bucket, platform, layeredPlatforms };
        enum class RainStyle { leftToRight, rightToLeft, kitt, anywhere };

        std::vector<emojis::EmojiSack> sacks;
        double addInterval = 2.0;
        RainStyle rainStyle = RainStyle::leftToRight;
        std::int64_t rainSlotCount = 2;
        PlatformConfiguration partyConfiguration = PlatformConfiguration::bucket;
        bool moonGravity = false;
        bool allowRotation = true;
        double physicsBodyShrinkFactor = 0.9;
        std::int64_t dissolveAfterEvictionCount = 20;
    };

    struct Status {
        std::int64_t fallenOutOfBoundsCount = 0;
        bool destructionInitiated = false;
        std::int64_t currentSlot = 0;
    };

    static constexpr std::string_view debugLabelNodeName = "debugLabelNode";
    static constexpr std::string_view topLabelNodeName = "topLabelNode";
    static constexpr std::string_view emojiAdderKey = "emojiAdder";
    static constexpr std::uint32_t emojiCategory = 1;
    static constexpr std::uint32_t emojiCollision = 3;
    static constexpr std::uint32_t wallCategory = 2;
    static constexpr const char* labelFontName = "GillSans";
    static constexpr double labelFontSize = 40;

    static std::shared_ptr<BucketPartyScene>
    make(CanvasViewType canvasViewType, emojis::EmojiManagers emojiManagers,
         std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher, plat::CGSize size,
         bool showDebuggingOverlays, emojis::Brand brand, Settings settings,
         plat::NSColorRef backgroundColor);

    struct PrivateTag {};
    BucketPartyScene(PrivateTag, CanvasViewType canvasViewType, emojis::EmojiManagers emojiManagers,
                     std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher, plat::CGSize size,
                     bool showDebuggingOverlays, emojis::Brand brand, Settings settings,
                     plat::NSColorRef backgroundColor);
    // Scenes are only made by make(): these stop the program.
    explicit BucketPartyScene(plat::CGSize size);
    BucketPartyScene();

    void update(double currentTime) override;
    void mouseDown(const plat::NSEvent& event) override;
    void advanceToNextBrand();

    const Status& status() const { return status_; }
    const emojis::Brand& brand() const { return brand_; }
    // Absent only when neither the brand nor the default brand has a type.
    const std::optional<emojis::AnyAssetSource>& assetSource() const { return assetSource_; }
    const emojis::EmojiSack& sack() const { return sack_; }
    const Settings& settings() const { return settings_; }
    plat::CGSize emojiSpriteSize() const { return emojiSpriteSize_; }
    const std::vector<std::shared_ptr<plat::SKNode>>& walls() const { return walls_; }
    const std::vector<plat::CGPoint>& rainSlots() const { return rainSlots_; }
    const std::shared_ptr<plat::SKLabelNode>& debugLabelNode() const { return debugLabelNode_; }
    bool showDebuggingOverlays() const { return showDebuggingOverlays_; }
    void setShowDebuggingOverlays(bool on) { showDebuggingOverlays_ = on; }
    const std::shared_ptr<SpriteKitEmojiTextureCacher>& textureCacher() const {
        return textureCacher_;
    }
    CanvasViewType canvasViewType() const { return canvasViewType_; }
    std::int64_t _updateCounter() const { return updateCounter_; }

    std::shared_ptr<plat::SKAction> _actionFactory_renewScene();
    void _addEmojiNode();

private:
    void build();
    void chooseAssetSource();

    Status status_;
    emojis::EmojiManagers ems_;
    emojis::Brand brand_;
    std::optional<emojis::AnyAssetSource> assetSource_;
    emojis::EmojiSack sack_;
    Settings settings_;
    plat::CGSize emojiSpriteSize_;
    std::vector<std::shared_ptr<plat::SKNode>> walls_;
    std::vector<plat::CGPoint> rainSlots_;
    std::shared_ptr<plat::SKLabelNode> debugLabelNode_;
    bool showDebuggingOverlays_;
    std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher_;
    CanvasViewType canvasViewType_;
    std::int64_t updateCounter_ = 0;
    bool emptySackLogged_ = false;
};

// Raw values and the list of cases.
std::string_view rawValue(BucketPartyScene::Settings::PlatformConfiguration value);
std::string_view rawValue(BucketPartyScene::Settings::RainStyle value);
std::optional<BucketPartyScene::Settings::PlatformConfiguration>
platformConfigurationFromRaw(std::string_view raw);
std::optional<BucketPartyScene::Settings::RainStyle> rainStyleFromRaw(std::string_view raw);

// count drop points above the top edge, centred in count equal parts of the configuration's
// span; none for a count below 1.
std::vector<plat::CGPoint> rainSlots(BucketPartyScene::Settings::PlatformConfiguration config,
                                     plat::CGSize size, plat::CGSize emojiSpriteSize,
                                     std::int64_t count);
// The slots in the order of use.
std::vector<plat::CGPoint> orderedRainSlots(std::vector<plat::CGPoint> slots,
                                            BucketPartyScene::Settings::RainStyle style);

// A shelf of width units of size.width / divisor starting at unit position, at yOffset, with a
// wall going up on either side when its height is given.
plat::CGPath procentualPlatform_walled(plat::CGSize size, std::int64_t divisor,
                                       std::int64_t position, std::int64_t width,
                                       plat::CGFloat yOffset,
                                       std::optional<plat::CGFloat> leftWallHeight,
                                       std::optional<plat::CGFloat> rightWallHeight);
plat::CGPath shift(const plat::CGPath& path, plat::CGFloat dx, plat::CGFloat dy);

struct WallFactory {
    WallFactory() = delete;
    static std::vector<std::shared_ptr<plat::SKNode>> bucket_tenth_sixth(plat::CGSize size);
    static std::vector<std::shared_ptr<plat::SKNode>> platform(plat::CGSize size);
    static std::vector<std::shared_ptr<plat::SKNode>> layeredPlatforms(plat::CGSize size);
    static std::shared_ptr<plat::SKNode> _shapeObject(const plat::CGPath& path);
};

} // namespace floxwyn
