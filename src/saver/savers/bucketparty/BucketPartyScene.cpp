/*
 * Runs a physics scene in which emoji sprites rain onto walls. make constructs the scene and calls
 * build, which adds labels and walls, works out the rain slots and starts a repeating action that
 * adds one emoji per interval. update counts the sprites that have fallen out; once they exceed
 * the limit, a renewal removes the walls, stops the rain, waits and presents a new scene with the
 * same settings. The next slot, the count and the renewal flag live in status_; assetSource_
 * follows brand_ and has to be chosen again when that changes.
 */
#include "saver/savers/bucketparty/BucketPartyScene.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Random.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/values/Angles.hpp"
#include "tolvane/values/IntHelpers.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

using plat::CGFloat;
using plat::CGPoint;
using plat::CGSize;
using PlatformConfiguration = BucketPartyScene::Settings::PlatformConfiguration;
using RainStyle = BucketPartyScene::Settings::RainStyle;

// platformConfigurationFromRaw searches by these names, so changing one changes what can be read
// back. The return after the switch covers values outside the enumeration.
std::string_view rawValue(PlatformConfiguration value) {
    switch (value) {
    case PlatformConfiguration::bucket:
        return "bucket";
    case PlatformConfiguration::platform:
        return "platform";
    case PlatformConfiguration::layeredPlatforms:
        return "layeredPlatforms";
    }
    return "bucket";
}

std::string_view rawValue(RainStyle value) {
    switch (value) {
    case RainStyle::leftToRight:
        return "leftToRight";
    case RainStyle::rightToLeft:
        return "rightToLeft";
    case RainStyle::kitt:
        return "kitt";
    case RainStyle::anywhere:
        return "anywhere";
    }
    return "leftToRight";
}

// Compares with rawValue instead of keeping a second table, so the two directions agree. A new
// configuration must be added to this list to be readable; the match is exact, case included.
std::optional<PlatformConfiguration> platformConfigurationFromRaw(std::string_view raw) {
    for (auto c : {PlatformConfiguration::bucket, PlatformConfiguration::platform,
                   PlatformConfiguration::layeredPlatforms}) {
        if (rawValue(c) == raw) {
            return c;
        }
    }
    return std::nullopt;
}

// Works like platformConfigurationFromRaw: a style left out of the list reads as nullopt.
std::optional<RainStyle> rainStyleFromRaw(std::string_view raw) {
    for (auto c :
         {RainStyle::leftToRight, RainStyle::rightToLeft, RainStyle::kitt, RainStyle::anywhere}) {
        if (rawValue(c) == raw) {
            return c;
        }
    }
    return std::nullopt;
}

// Divides a centred span of the width into count equal steps with a slot in the middle of each.
// The slots lie 1.5 sprite heights above the top edge, so a sprite centred there starts out of
// view.
std::vector<CGPoint> rainSlots(PlatformConfiguration config, CGSize size, CGSize emojiSpriteSize,
                               std::int64_t count) {
    std::vector<CGPoint> slots;
    if (count < 1) {
        return slots;
    }
    const CGFloat w = size.width;
    // For w = 1000 the plain platform gets 500, from 250 to 750; the other configurations get 600,
    // from 200 to 800.
    const CGFloat span = config == PlatformConfiguration::platform ? w * 0.5 : 6 * w / 10;
    const CGFloat left = (w - span) * 0.5;
    const CGFloat step = span / static_cast<CGFloat>(count);
    const CGFloat y = size.height + 1.5 * emojiSpriteSize.height;
    for (std::int64_t i = 0; i < count; ++i) {
        // With left = 200 and step = 200, three slots lie at x = 300, 500 and 700.
        slots.push_back({left + (static_cast<CGFloat>(i) + 0.5) * step, y});
    }
    return slots;
}

std::vector<CGPoint> orderedRainSlots(std::vector<CGPoint> slots, RainStyle style) {
    switch (style) {
    // The order does not matter for anywhere, since _addEmojiNode picks a random slot for it.
    case RainStyle::leftToRight:
    case RainStyle::anywhere:
        break;
    case RainStyle::rightToLeft:
        std::reverse(slots.begin(), slots.end());
        break;
    // Slots A B C D become A B C D C B, so a cyclic walk sweeps to and fro. The index is unsigned,
    // so the loop must end at 1; with two slots or fewer it starts at 0 and adds nothing.
    case RainStyle::kitt:
        // Back again without repeating the ends.
        for (std::size_t i = slots.size() >= 2 ? slots.size() - 2 : 0; i >= 1 && i < slots.size();
             --i) {
            slots.push_back(slots[i]);
        }
        break;
    }
    return slots;
}

// Builds one open line: an optional left wall, the floor, an optional right wall. The floor is
// measured in units of size.width / divisor: a size 1200 wide with divisor 6, position 3 and width
// 3 gives x from 600 to 1200. The divisor must not be 0.
plat::CGPath procentualPlatform_walled(CGSize size, std::int64_t divisor, std::int64_t position,
                                       std::int64_t width, CGFloat yOffset,
                                       std::optional<CGFloat> leftWallHeight,
                                       std::optional<CGFloat> rightWallHeight) {
    const CGFloat unit = size.width / static_cast<CGFloat>(divisor);
    const CGFloat x0 = static_cast<CGFloat>(position) * unit;
    const CGFloat x1 = static_cast<CGFloat>(position + width) * unit;
    plat::CGPath path;
    if (leftWallHeight) {
        // Wall heights count from the floor, not from the bottom of the scene.
        path.move({x0, yOffset + *leftWallHeight});
        path.addLine({x0, yOffset});
    } else {
        path.move({x0, yOffset});
    }
    path.addLine({x1, yOffset});
    if (rightWallHeight) {
        path.addLine({x1, yOffset + *rightWallHeight});
    }
    return path;
}

plat::CGPath shift(const plat::CGPath& path, CGFloat dx, CGFloat dy) {
    return path.applying(plat::CGAffineTransform::translation(dx, dy));
}

// The same path serves as the drawn line and as the collision edge, so sprites rest on what is
// seen. An edge chain is a static body without volume: gravity and impacts do not move it.
std::shared_ptr<plat::SKNode> WallFactory::_shapeObject(const plat::CGPath& path) {
    auto node = std::make_shared<plat::SKShapeNode>(path);
    node->setLineCap(plat::CGLineCap::round);
    node->setLineJoin(plat::CGLineJoin::round);
    node->setGlowWidth(3);
    auto body = plat::SKPhysicsBody::edgeChainFrom(path);
    body->setCategoryBitMask(BucketPartyScene::wallCategory);
    node->setPhysicsBody(body);
    return node;
}

// One line for both walls and the floor. A 1200 × 900 scene has its floor at y = 60 from x = 120
// to 1080, with walls up to y = 210.
std::vector<std::shared_ptr<plat::SKNode>> WallFactory::bucket_tenth_sixth(CGSize size) {
    const CGFloat w = size.width;
    const CGFloat t = w / 10;
    const CGFloat bottom = t * 0.5;
    const CGFloat top = bottom + size.height / 6;
    plat::CGPath path;
    path.move({t, top});
    path.addLine({t, bottom});
    path.addLine({w - t, bottom});
    path.addLine({w - t, top});
    return {_shapeObject(path)};
}

std::vector<std::shared_ptr<plat::SKNode>> WallFactory::platform(CGSize size) {
    plat::CGPath path;
    // Reaches half a width beyond either side, so a sprite that rolls off the screen is out of
    // sight before it runs out of floor.
    path.move({-size.width / 2, 0});
    path.addLine({1.5 * size.width, 0});
    return {_shapeObject(path)};
}

std::vector<std::shared_ptr<plat::SKNode>> WallFactory::layeredPlatforms(CGSize size) {
    const CGFloat h = size.height;
    // For a height of 1200 the floors lie at 480 and 100; the toss decides which side gets the
    // higher one.
    CGFloat leftHeight = 4 * h / 10;
    CGFloat rightHeight = h / 12;
    if (!tz::Bool::coinToss()) {
        std::swap(leftHeight, rightHeight);
    }
    // The floors meet at the middle, and each has a wall only at its outer edge. Sprites can thus
    // spill from the upper floor onto the lower one, and off the lower one's inner end out of the
    // scene.
    return {
        _shapeObject(procentualPlatform_walled(size, 6, 0, 3, leftHeight, h / 6, std::nullopt)),
        _shapeObject(procentualPlatform_walled(size, 6, 3, 3, rightHeight, std::nullopt, h / 6))};
}

namespace {

// Stands in when the settings hold no sack: nothing to add, no label.
emojis::EmojiSack noSack() {
    return emojis::EmojiSack{emojis::EmojiBagCode(""), emojis::Brand(""), {}, false};
}

} // namespace

std::shared_ptr<BucketPartyScene>
BucketPartyScene::make(CanvasViewType canvasViewType, emojis::EmojiManagers emojiManagers,
                       std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher, CGSize size,
                       bool showDebuggingOverlays, emojis::Brand brand, Settings settings,
                       plat::NSColorRef backgroundColor) {
    auto scene = std::make_shared<BucketPartyScene>(
        PrivateTag{}, canvasViewType, std::move(emojiManagers), std::move(textureCacher), size,
        showDebuggingOverlays, std::move(brand), std::move(settings), std::move(backgroundColor));
    // Kept out of the constructor because build calls shared_from_this, which works only once a
    // shared_ptr owns the scene.
    scene->build();
    return scene;
}

BucketPartyScene::BucketPartyScene(PrivateTag, CanvasViewType canvasViewType,
                                   emojis::EmojiManagers emojiManagers,
                                   std::shared_ptr<SpriteKitEmojiTextureCacher> textureCacher,
                                   CGSize size, bool showDebuggingOverlays, emojis::Brand brand,
                                   Settings settings, plat::NSColorRef backgroundColor)
    : plat::SKScene(size)
    , ems_(std::move(emojiManagers))
    , brand_(std::move(brand))
    , sack_(noSack())
    , settings_(std::move(settings))
    , showDebuggingOverlays_(showDebuggingOverlays)
    , textureCacher_(std::move(textureCacher))
    , canvasViewType_(canvasViewType) {
    // Without sacks the placeholder set above stays, and _addEmojiNode then adds nothing.
    if (auto drawn = plat::randomElement(settings_.sacks)) {
        sack_ = std::move(*drawn);
    }
    // A tenth of the height, at most 80: a height of 600 gives 60, 1080 gives 80.
    const CGFloat side = std::min(size.height / 10, 80.0);
    emojiSpriteSize_ = {side, side};
    // Reads ems_, brand_ and canvasViewType_, so it must follow their initialisation.
    chooseAssetSource();

    debugLabelNode_ = std::make_shared<plat::SKLabelNode>(labelFontName);
    debugLabelNode_->setText("0");
    debugLabelNode_->setFontSize(labelFontSize);
    debugLabelNode_->setFontColor(tz::nsColor::fromHex("FED56B"));
    debugLabelNode_->setPosition({size.width - 100, size.height * 0.5});
    debugLabelNode_->setName(std::string(debugLabelNodeName));
    debugLabelNode_->setIsHidden(!showDebuggingOverlays_);

    if (settings_.moonGravity) {
        // Otherwise the physics world keeps its default of −9.8, about six times as strong.
        physicsWorld().setGravity({0, -1.62});
    }
    setBackgroundColor(std::move(backgroundColor));
}

BucketPartyScene::BucketPartyScene(CGSize size)
    : plat::SKScene(size)
    , brand_("")
    , sack_(noSack())
    , showDebuggingOverlays_(false)
    , canvasViewType_(CanvasViewType::screenSaverRegular) {
    tz::fatal("init(size:) has not been implemented");
}

BucketPartyScene::BucketPartyScene()
    : plat::SKScene({0, 0})
    , brand_("")
    , sack_(noSack())
    , showDebuggingOverlays_(false)
    , canvasViewType_(CanvasViewType::screenSaverRegular) {
    tz::fatal("init() has not been implemented");
}

// Takes the brand's smallest type for a preview and its largest elsewhere. assetSource_ ends up
// empty when there is no type manager or no type is found, and no sprites are added then.
void BucketPartyScene::chooseAssetSource() {
    const auto& tm = ems_.tm;
    if (!tm) {
        assetSource_.reset();
        return;
    }
    auto typeOf = [&](const emojis::Brand& brand) {
        return canvasViewType_ == CanvasViewType::screenSaverPreview
                   ? tm->typeSmallestOfBrand(brand)
                   : tm->typeLargestOfBrand(brand);
    };
    auto type = typeOf(brand_);
    // The comparison saves a second, equally fruitless lookup when the brand is the default
    // itself. brand_ keeps its value; only the image source is borrowed.
    if (!type && brand_ != tm->brand_goodDefault()) {
        canvasLogger().error("BucketParty: the brand %{public}s has no emoji type; the default "
                             "brand %{public}s stands in",
                             brand_.name(), tm->brand_goodDefault().name());
        type = typeOf(tm->brand_goodDefault());
    }
    if (type) {
        assetSource_ = type->source();
    } else {
        assetSource_.reset();
    }
}

void BucketPartyScene::build() {
    const CGSize sceneSize = size();
    if (!sack_.code.rawValue.empty()) {
        auto top = std::make_shared<plat::SKLabelNode>(labelFontName);
        top->setText(tz::localize(sack_.code.rawValue, std::string("Bag")));
        top->setFontSize(labelFontSize);
        top->setFontColor(tz::nsColor::fromHex("FED56B"));
        top->setPosition({sceneSize.width * 0.5, sceneSize.height - 1.5 * labelFontSize});
        top->setName(std::string(topLabelNodeName));
        addChild(top);
    }
    addChild(debugLabelNode_);

    switch (settings_.partyConfiguration) {
    case PlatformConfiguration::bucket:
        walls_ = WallFactory::bucket_tenth_sixth(sceneSize);
        break;
    case PlatformConfiguration::platform:
        walls_ = WallFactory::platform(sceneSize);
        break;
    case PlatformConfiguration::layeredPlatforms:
        walls_ = WallFactory::layeredPlatforms(sceneSize);
        break;
    }
    for (const auto& wall : walls_) {
        addChild(wall);
    }

    // A stored count below 1 still rains from one slot.
    rainSlots_ = orderedRainSlots(
        floxwyn::rainSlots(settings_.partyConfiguration, sceneSize, emojiSpriteSize_,
                           std::max<std::int64_t>(1, settings_.rainSlotCount)),
        settings_.rainStyle);

    // The scene owns its running actions, so a strong pointer in the block would make a cycle and
    // keep the scene alive for good.
    std::weak_ptr<BucketPartyScene> weak =
        std::static_pointer_cast<BucketPartyScene>(shared_from_this());
    // The block comes before the wait, so the first emoji is added without delay. The key is what
    // lets the renewal stop the rain later.
    run(plat::SKAction::repeatForever(plat::SKAction::sequence({
            plat::SKAction::run([weak] {
                if (auto self = weak.lock()) {
                    self->_addEmojiNode();
                }
            }),
            plat::SKAction::wait(settings_.addInterval),
        })),
        std::string(emojiAdderKey));
}

void BucketPartyScene::_addEmojiNode() {
    // The random draw and the remainder by the slot count below need non-empty lists. The action
    // comes back at every interval, so the flag limits the log to one line per scene.
    if (sack_.eids.empty() || !assetSource_ || rainSlots_.empty()) {
        if (!emptySackLogged_) {
            emptySackLogged_ = true;
            canvasLogger().error("BucketParty: the sack %{public}s has no emoji to add",
                                 sack_.code.rawValue);
        }
        return;
    }
    const auto eid = *plat::randomElement(sack_.eids);
    auto texture = textureCacher_->texture_fallback(eid, *assetSource_);
    auto node = std::make_shared<plat::SKSpriteNode>(texture, emojiSpriteSize_);

    // The factor scales the body, not the picture: a sprite of 80 with a factor of 0.9 gets a
    // radius of 36.
    auto body = plat::SKPhysicsBody::circleOfRadius(emojiSpriteSize_.height * 0.5 *
                                                    settings_.physicsBodyShrinkFactor);
    body->setAffectedByGravity(true);
    body->setIsDynamic(true);
    body->setAllowsRotation(settings_.allowRotation);
    body->setCategoryBitMask(emojiCategory);
    body->setCollisionBitMask(emojiCollision);
    body->setRestitution(0.4);
    body->setLinearDamping(0.2);
    // The sideways push grows with the scene: at a width of 1200 it lies between −120 and 120.
    const CGFloat reach = size().width / 10;
    body->setVelocity({plat::randomInClosedRange<double>(-reach, reach), 0});
    if (settings_.allowRotation) {
        // Without damping the spin does not fade by itself. A full 360 degrees times 0.3 starts it
        // at about 1.9 radians a second.
        body->setAngularDamping(0);
        body->setAngularVelocity(tz::asRadians(plat::randomInClosedRange<double>(-360.0, 360.0)) *
                                 0.3);
    }
    node->setPhysicsBody(body);

    const auto count = static_cast<std::int64_t>(rainSlots_.size());
    if (settings_.rainStyle == RainStyle::anywhere) {
        node->setPosition(*plat::randomElement(rainSlots_));
    } else {
        node->setPosition(rainSlots_[static_cast<std::size_t>(status_.currentSlot % count)]);
    }
    addChild(node);
    // With 5 slots this runs 0 to 4 and returns to 0. It also advances for anywhere, which does
    // not read it.
    status_.currentSlot = (status_.currentSlot + 1) % count;
}

void BucketPartyScene::update(double) {
    ++updateCounter_;
    // The sweep over the children runs on every 60th call only, so a lost sprite may linger for up
    // to that many frames.
    if (updateCounter_ % 60 != 0) {
        return;
    }
    std::int64_t removed = 0;
    for (const auto& child : children()) {
        // Both tests are needed: sprites still waiting above the scene are out of view too, but
        // their y is positive, and one crossing the bottom edge still intersects. Wall nodes stay
        // at position 0 and fail the first test.
        if (child->position().y < 0 && !child->intersects(*this)) {
            child->removeFromParent();
            ++status_.fallenOutOfBoundsCount;
            ++removed;
            // Strictly more than the limit: with 100, the 101st loss starts the renewal. The flag
            // keeps later losses from starting another.
            if (!status_.destructionInitiated &&
                settings_.dissolveAfterEvictionCount < status_.fallenOutOfBoundsCount) {
                status_.destructionInitiated = true;
                run(plat::SKAction::sequence({_actionFactory_renewScene()}));
            }
        }
    }
    if (removed > 0 && !debugLabelNode_->isHidden()) {
        debugLabelNode_->setText(std::to_string(status_.fallenOutOfBoundsCount));
    }
}

// Removes walls and rain first so that the pile can fall away, waits longer under the weaker
// gravity, then changes scenes. The blocks hold weak pointers because this scene runs the action
// itself.
std::shared_ptr<plat::SKAction> BucketPartyScene::_actionFactory_renewScene() {
    std::weak_ptr<BucketPartyScene> weak =
        std::static_pointer_cast<BucketPartyScene>(shared_from_this());
    return plat::SKAction::sequence({
        plat::SKAction::run([weak] {
            if (auto self = weak.lock()) {
                for (const auto& wall : self->walls_) {
                    wall->removeFromParent();
                }
                self->removeAction(std::string(emojiAdderKey));
            }
        }),
        plat::SKAction::wait(settings_.moonGravity ? 5.0 : 2.0),
        plat::SKAction::run([weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // make draws a sack again and, for layered platforms, tosses for the sides again.
            // Passing brand_ carries over a change made by advanceToNextBrand.
            auto next = make(self->canvasViewType_, self->ems_, self->textureCacher_, self->size(),
                             self->showDebuggingOverlays_, self->brand_, self->settings_,
                             self->backgroundColor());
            next->setScaleMode(plat::SKSceneScaleMode::resizeFill);
            // If the scene is no longer shown there is no view, and next is released unused.
            if (auto view = self->view()) {
                view->presentScene(next, plat::SKTransition::fade(self->backgroundColor(), 0.5));
            }
        }),
    });
}

void BucketPartyScene::mouseDown(const plat::NSEvent&) {
    auto top =
        std::dynamic_pointer_cast<plat::SKLabelNode>(childNode(std::string(topLabelNodeName)));
    if (!top) {
        return;
    }
    // Without its name the label is not found by a second click, so the exit is started only once.
    top->setName(std::nullopt);
    top->run(plat::SKAction::sequence({plat::SKAction::move({5, -150}, 5), plat::SKAction::wait(5),
                                       plat::SKAction::removeFromParent()}));
}

// Affects sprites added from now on; those already in the scene keep their textures.
void BucketPartyScene::advanceToNextBrand() {
    if (!ems_.tm || ems_.tm->brands().empty()) {
        return;
    }
    const auto& brands = ems_.tm->brands();
    const auto found = std::find(brands.begin(), brands.end(), brand_);
    // A brand missing from the list counts as −1, so the step leads to the first one. With 3
    // brands, index 2 wraps to 0.
    const auto index = found == brands.end() ? -1 : found - brands.begin();
    const auto next = tz::moduloedIncreased(index, 1, static_cast<std::int64_t>(brands.size()));
    brand_ = brands[static_cast<std::size_t>(next)];
    // Until this runs, assetSource_ still belongs to the previous brand.
    chooseAssetSource();
}

} // namespace floxwyn
