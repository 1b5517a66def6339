#pragma once
// The physics saver's workload for the benchmarks: its scene over the built bundle's Twemoji
// artwork with the densest settings (the floor, one emoji every 0.1 s, a renewal after 100
// evictions), the peak body count of ten simulated minutes, and scenes filled to a body count.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "emojis/sources/EmojiTypeProvider.hpp"
#include "emojis/sources/TypeManager.hpp"
#include "platform/spritekit/SpriteKit.hpp"
#include "saver/savers/bucketparty/BucketPartyScene.hpp"

namespace floxwyn::bench {

inline emojis::EmojiManagers bucketPartyManagers(emojis::EmojiManagers managers) {
    const std::string assets = std::string(FLOXWYN_NIMB_BUNDLE) + "/Contents/Resources/EmojiAssets";
    managers.tm = std::make_shared<const emojis::TypeManager>(
        std::vector<emojis::EmojiTypeProvider>{emojis::EmojiTypeProvider::emojiAssetsDirectory(
            plat::URL::fileURLWithPath(assets, true))},
        std::vector<emojis::Brand>{}, emojis::Brand::Twemoji());
    return managers;
}

// Every emoji the brand's largest type shows, as its all-images sack.
inline BucketPartyScene::Settings densestSettings(const emojis::EmojiManagers& managers) {
    using S = BucketPartyScene::Settings;
    S settings;
    const auto type = managers.tm->typeLargestOfBrand(emojis::Brand::Twemoji());
    settings.sacks = {emojis::EmojiSack{emojis::EmojiBagCode("all-sack"), emojis::Brand::Twemoji(),
                                        type->source().eids(), false}};
    settings.partyConfiguration = S::PlatformConfiguration::platform;
    settings.rainStyle = S::RainStyle::anywhere;
    settings.rainSlotCount = 10;
    settings.addInterval = 0.1;
    settings.dissolveAfterEvictionCount = 100;
    return settings;
}

inline std::shared_ptr<BucketPartyScene> bucketPartyScene(const emojis::EmojiManagers& managers,
                                                          BucketPartyScene::Settings settings) {
    auto scene = BucketPartyScene::make(CanvasViewType::screenSaverRegular, managers,
                                        std::make_shared<SpriteKitEmojiTextureCacher>(true),
                                        {1920, 1080}, false, emojis::Brand::Twemoji(),
                                        std::move(settings), plat::NSColor::black());
    scene->setScaleMode(plat::SKSceneScaleMode::resizeFill);
    return scene;
}

struct Peak {
    std::size_t bodies = 0;
    double atSecond = 0;
    int scenes = 1;
};

// Ten simulated minutes at 60 frames a second, stepped without drawing, renewals included.
inline Peak peakBodyCount(const emojis::EmojiManagers& managers) {
    auto view = std::make_shared<plat::SKView>(plat::CGRect(0, 0, 1920, 1080));
    view->presentScene(bucketPartyScene(managers, densestSettings(managers)));
    Peak peak;
    auto last = view->scene();
    for (int frame = 1; frame <= 10 * 60 * 60; ++frame) {
        view->stepFrame(1.0 / 60, false);
        auto scene = view->scene();
        if (scene != last) {
            ++peak.scenes;
            last = scene;
        }
        const std::size_t bodies = scene->physicsWorld().bodyCount();
        if (bodies > peak.bodies) {
            peak.bodies = bodies;
            peak.atSecond = frame / 60.0;
        }
    }
    return peak;
}

// A scene of the densest settings filled by its own add step, one emoji every 0.1 s with the
// physics stepped between, until its world holds the given number of bodies (walls included);
// nothing is evicted on the way, so bodies that slid off the floor's ends still fall in the
// world. It then adds no more.
inline std::shared_ptr<BucketPartyScene> filledScene(const emojis::EmojiManagers& managers,
                                                     std::size_t bodies,
                                                     std::shared_ptr<plat::SKView> view = nullptr) {
    auto scene = bucketPartyScene(managers, densestSettings(managers));
    scene->removeAction(std::string(BucketPartyScene::emojiAdderKey));
    if (view) {
        view->presentScene(scene);
    }
    while (scene->physicsWorld().bodyCount() < bodies) {
        scene->_addEmojiNode();
        for (int frame = 0; frame < 6; ++frame) {
            scene->physicsWorld().simulate(1.0 / 60);
        }
    }
    return scene;
}

} // namespace floxwyn::bench
