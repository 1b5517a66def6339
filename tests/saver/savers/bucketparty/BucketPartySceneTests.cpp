// The physics scene: rain slots, walls, sprite sizes, eviction, renewal and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "emojis/database/EmojiHelper.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "saver/savers/bucketparty/BucketPartyScene.hpp"
#include "saver/settings/TypeManagerTestSupport.hpp"

namespace floxwyn {
namespace {

using plat::CGPoint;
using plat::CGSize;
using PC = BucketPartyScene::Settings::PlatformConfiguration;
using RS = BucketPartyScene::Settings::RainStyle;

// The bag code is only a label here, as the three emoji are not birds. Tests that need an empty
// sack clear its list afterwards.
emojis::EmojiSack birds() {
    std::vector<emojis::EmojiIdentifier> eids;
    for (const auto& e : emojis::EmojiHelper::emojisFrom_seperatedString("😀,🐳,🍅", ",")) {
        eids.push_back(e.eid());
    }
    return emojis::EmojiSack{emojis::EmojiBagCode("animal_bird"), emojis::Brand::Apple(),
                             std::move(eids), false};
}

// Each call builds a new value, so a test can change its copy without touching the others.
BucketPartyScene::Settings settings(PC config = PC::bucket) {
    BucketPartyScene::Settings s;
    s.sacks = {birds()};
    s.partyConfiguration = config;
    s.addInterval = 0.5;
    return s;
}

// Default arguments are evaluated at each call, so every scene gets its own managers and its own
// texture cacher unless a test passes managers in. A cacher shared by two scenes can therefore
// only have been handed on by the scene itself.
std::shared_ptr<BucketPartyScene>
scene(CGSize size, BucketPartyScene::Settings s = settings(),
      emojis::EmojiManagers ems = testing::managersWithTypes({{"Apple", 160}, {"Apple", 64}})) {
    return BucketPartyScene::make(CanvasViewType::screenSaverRegular, ems,
                                  std::make_shared<SpriteKitEmojiTextureCacher>(true), size, false,
                                  emojis::Brand::Apple(), std::move(s), plat::NSColor::black());
}

std::vector<double> xs(const std::vector<CGPoint>& points) {
    std::vector<double> out;
    for (const auto& p : points) {
        out.push_back(p.x);
    }
    return out;
}

TEST(RainSlots, OrderAndPlaces) {
    const CGSize size{1000, 500};
    const CGSize sprite{50, 50};
    const auto three = rainSlots(PC::bucket, size, sprite, 3);
    ASSERT_EQ(three.size(), 3u);
    // The places are taken from the function itself, so the cases with three slots test the order
    // alone; the exact places are checked further down.
    const double s0 = three[0].x, s1 = three[1].x, s2 = three[2].x;
    struct Case {
        RS style;
        std::int64_t count;
        std::vector<double> expected;
    };
    // kitt runs there and back without repeating either end, so three slots give four stops. A
    // single slot stays single and lies in the middle, 1000 / 2 = 500, and no slots give an empty
    // order.
    const Case cases[] = {
        {RS::kitt, 3, {s0, s1, s2, s1}},
        {RS::rightToLeft, 3, {s2, s1, s0}},
        {RS::leftToRight, 3, {s0, s1, s2}},
        {RS::anywhere, 3, {s0, s1, s2}},
        {RS::kitt, 1, {500}},
        {RS::rightToLeft, 1, {500}},
        {RS::anywhere, 1, {500}},
        {RS::kitt, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xs(orderedRainSlots(rainSlots(PC::bucket, size, sprite, c.count), c.style)),
                  c.expected)
            << rawValue(c.style) << " " << c.count;
    }
    // Four slots there and two inner ones back make 2 × 4 - 2 = 6.
    const auto four = orderedRainSlots(rainSlots(PC::bucket, size, sprite, 4), RS::kitt);
    EXPECT_EQ(four.size(), 6u);
    // A full-HD bucket: two slots at 672 and 1248, 1.5 sprites above the top.
    const auto hd = rainSlots(PC::bucket, {1920, 1080}, {80, 80}, 2);
    ASSERT_EQ(hd.size(), 2u);
    // The slots share the middle 1152 points, from 384 to 1536. Two slots halve that span and each
    // takes the middle of its half: 384 + 288 = 672 and 384 + 864 = 1248. The height is 1080 + 1.5
    // × 80 = 1200, so emoji start out of sight.
    EXPECT_EQ(hd[0], (CGPoint{672, 1200}));
    EXPECT_EQ(hd[1], (CGPoint{1248, 1200}));
    // The bounds are 0.2 and 0.8 of the width and hold for ten slots too, which keeps the rain
    // between the bucket's sides at 192 and 1728.
    for (const auto& p : rainSlots(PC::bucket, {1920, 1080}, {80, 80}, 10)) {
        EXPECT_GE(p.x, 384);
        EXPECT_LE(p.x, 1536);
    }
    // The floor's span is half the width.
    EXPECT_EQ(xs(rainSlots(PC::platform, {1000, 500}, sprite, 2)), (std::vector<double>{375, 625}));
}

// The wall must have a physics body, since it is used without a check.
std::vector<CGPoint> chain(const std::shared_ptr<plat::SKNode>& wall) {
    return wall->physicsBody()->chainPoints();
}

TEST(Walls, BucketFloorAndShelves) {
    const CGSize hd{1920, 1080};
    const auto bucket = WallFactory::bucket_tenth_sixth(hd);
    ASSERT_EQ(bucket.size(), 1u);
    // The open chain runs down the left side, along the base and up the right side. The sides
    // stand a tenth of the width in from the edges, at 192 and 1728, and rise 1080 / 6 = 180 from
    // the base at 96.
    EXPECT_EQ(chain(bucket[0]),
              (std::vector<CGPoint>{{192, 276}, {192, 96}, {1728, 96}, {1728, 276}}));
    // This bit must stay in the emoji's collision mask, 3 = 1 | 2, or the emoji would fall through
    // the walls.
    EXPECT_EQ(bucket[0]->physicsBody()->categoryBitMask(), 2u);
    EXPECT_FALSE(bucket[0]->physicsBody()->isDynamic());
    auto shape = std::dynamic_pointer_cast<plat::SKShapeNode>(bucket[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->glowWidth(), 3);
    EXPECT_EQ(shape->lineCap(), plat::CGLineCap::round);

    const auto floor = WallFactory::platform(hd);
    ASSERT_EQ(floor.size(), 1u);
    // The floor reaches half a width, 960, past each edge of the scene, so it has no end within
    // view.
    EXPECT_EQ(chain(floor[0]), (std::vector<CGPoint>{{-960, 0}, {2880, 0}}));

    // Which shelf is the higher one can differ from call to call, so several pairs are made and
    // either arrangement is accepted.
    for (int i = 0; i < 8; ++i) {
        const auto shelves = WallFactory::layeredPlatforms(hd);
        ASSERT_EQ(shelves.size(), 2u);
        const auto left = chain(shelves[0]);
        const auto right = chain(shelves[1]);
        ASSERT_EQ(left.size(), 3u);
        ASSERT_EQ(right.size(), 3u);
        // The middle point of the left shelf and the first of the right one lie on the flat part,
        // so they give each shelf's level. The outer ends stand 180 higher, a sixth of the height,
        // and form a lip at the edge of the scene.
        const double yl = left[1].y, yr = right[0].y;
        EXPECT_TRUE((yl == 432 && yr == 90) || (yl == 90 && yr == 432)) << yl << " " << yr;
        EXPECT_EQ(left[0], (CGPoint{0, yl + 180}));
        EXPECT_EQ(left[2], (CGPoint{960, yl}));
        EXPECT_EQ(right[0], (CGPoint{960, yr}));
        EXPECT_EQ(right[2], (CGPoint{1920, yr + 180}));
    }
}

TEST(Scene, IsBuiltComplete) {
    // At a height of 200 the side is a tenth, 20, but at 1080 it is 80 and not 108, so it doesn't
    // simply grow with the height.
    for (const auto& [size, side] :
         {std::pair{CGSize{1920, 1080}, 80.0}, std::pair{CGSize{1920, 200}, 20.0}}) {
        auto s = scene(size);
        EXPECT_EQ(s->emojiSpriteSize(), (CGSize{side, side}));
    }
    auto s = scene({1920, 1080});
    EXPECT_EQ(s->rainSlots().size(), 2u);
    EXPECT_EQ(s->walls().size(), 1u);
    EXPECT_TRUE(s->hasAction("emojiAdder"));
    EXPECT_NE(s->childNode("topLabelNode"), nullptr);
    // The label must exist before the next line asks whether it is hidden.
    ASSERT_NE(s->childNode("debugLabelNode"), nullptr);
    EXPECT_TRUE(s->debugLabelNode()->isHidden());
    EXPECT_EQ(s->physicsWorld().gravity(), (plat::CGVector{0, -9.8}));
    auto moon = settings();
    moon.moonGravity = true;
    EXPECT_EQ(scene({800, 600}, moon)->physicsWorld().gravity(), (plat::CGVector{0, -1.62}));
    ASSERT_TRUE(s->assetSource().has_value());
}

TEST(Scene, AddedEmojiFollowTheSlotsAndCarryTheirBodies) {
    auto s = scene({1920, 1080});
    const auto before = s->children().size();
    // The adder is called directly, so the test needs no frames and no waiting for the timed
    // action.
    s->_addEmojiNode();
    s->_addEmojiNode();
    s->_addEmojiNode();
    const auto children = s->children();
    ASSERT_EQ(children.size(), before + 3);
    const auto slots = s->rainSlots();
    for (std::size_t i = 0; i < 3; ++i) {
        // New nodes go to the end of the child list, so the sprites begin at the old child count.
        auto sprite = std::dynamic_pointer_cast<plat::SKSpriteNode>(children[before + i]);
        ASSERT_NE(sprite, nullptr);
        // With two slots the third emoji is back at the first one.
        EXPECT_EQ(sprite->position(), slots[i % 2]);
        EXPECT_EQ(sprite->size(), (CGSize{80, 80}));
        ASSERT_NE(sprite->texture(), nullptr);
        const auto& body = sprite->physicsBody();
        // The body is a circle of 0.45 × 80 = 36, a little smaller than half the sprite.
        EXPECT_DOUBLE_EQ(body->radius(), 36);
        EXPECT_EQ(body->categoryBitMask(), 1u);
        // 3 is 1 | 2, so emoji hit each other as well as the walls.
        EXPECT_EQ(body->collisionBitMask(), 3u);
        EXPECT_DOUBLE_EQ(body->restitution(), 0.4);
        EXPECT_DOUBLE_EQ(body->linearDamping(), 0.2);
        EXPECT_DOUBLE_EQ(body->angularDamping(), 0);
        // The sideways speed is random and limited to a tenth of the width, 192, and the spin to
        // 0.3 turns a second. The small extras allow for rounding.
        EXPECT_LE(std::abs(body->velocity().dx), 192.0001);
        EXPECT_LE(std::abs(body->angularVelocity()), 2 * M_PI * 0.3 + 1e-6);
    }
    // Three additions over two slots leave the next one at index 1.
    EXPECT_EQ(s->status().currentSlot, 1);
}

TEST(Scene, AnEmptySackAddsNothing) {
    auto s = settings();
    // A sack without emoji and a scene without sacks are different cases: here the sack is still
    // there and only has nothing to give.
    s.sacks.front().eids.clear();
    auto empty = scene({800, 600}, s);
    const auto before = empty->children().size();
    empty->_addEmojiNode();
    empty->_addEmojiNode();
    EXPECT_EQ(empty->children().size(), before);
    auto none = settings();
    none.sacks.clear();
    auto wallsOnly = scene({800, 600}, none);
    // Without any sack there is no top label either, so code that looks it up must expect null.
    // The walls are built all the same.
    EXPECT_EQ(wallsOnly->childNode("topLabelNode"), nullptr);
    wallsOnly->_addEmojiNode();
    EXPECT_EQ(wallsOnly->walls().size(), 1u);
}

// The node has no texture and no physics body, so it stays where it is put. Its position is its
// centre, and it reaches 10 points each way.
std::shared_ptr<plat::SKSpriteNode> dummy(CGPoint at) {
    auto node = std::make_shared<plat::SKSpriteNode>(nullptr, CGSize{20, 20});
    node->setPosition(at);
    return node;
}

TEST(Scene, EvictionEverySixtiethUpdate) {
    auto s = scene({800, 600});
    // This one spans y from -110 to -90, wholly below the scene. The next spans -10 to 10 and the
    // last -15 to 5, so both still show a strip and must be kept.
    auto gone = dummy({100, -100});
    auto onTheEdge = dummy({200, 0});
    auto overlapping = dummy({300, -5});
    for (const auto& n : {gone, onTheEdge, overlapping}) {
        s->addChild(n);
    }
    // Eviction goes by the number of updates and not by time, which is why a time of 0 will do
    // every time.
    for (int i = 0; i < 59; ++i) {
        s->update(0);
    }
    EXPECT_NE(gone->parent(), nullptr) << "not before the 60th update";
    s->update(0);
    EXPECT_EQ(gone->parent(), nullptr);
    EXPECT_NE(onTheEdge->parent(), nullptr);
    EXPECT_NE(overlapping->parent(), nullptr);
    EXPECT_EQ(s->status().fallenOutOfBoundsCount, 1);
    EXPECT_FALSE(s->status().destructionInitiated);
}

TEST(Scene, RenewalStartsOnceAtTheFirstCountAboveTheLimitAndFadesIntoANewScene) {
    for (const bool moon : {false, true}) {
        SCOPED_TRACE(moon ? "moon" : "earth");
        auto st = settings();
        st.moonGravity = moon;
        st.dissolveAfterEvictionCount = 20;
        auto s = scene({800, 600}, st);
        auto view = std::make_shared<plat::SKView>(plat::CGRect(0, 0, 800, 600));
        // The view and the scene are paused so that nothing runs by itself; the eviction passes
        // come only from the direct update calls.
        view->setPaused(true);
        view->presentScene(s);
        s->setIsPaused(true);
        for (int i = 0; i < 20; ++i) {
            s->addChild(dummy({10.0 * i, -100}));
        }
        // Sixty updates make exactly one eviction pass, which removes all twenty at once.
        for (int i = 0; i < 60; ++i) {
            s->update(0);
        }
        EXPECT_EQ(s->status().fallenOutOfBoundsCount, 20);
        EXPECT_FALSE(s->status().destructionInitiated) << "20 is not more than 20";
        for (int i = 0; i < 5; ++i) {
            s->addChild(dummy({10.0 * i, -100}));
        }
        for (int i = 0; i < 60; ++i) {
            s->update(0);
        }
        // The next pass takes the count from 20 to 25 in one go, so the limit is stepped over and
        // never met exactly; a test for equality with 21 would miss it.
        EXPECT_EQ(s->status().fallenOutOfBoundsCount, 25);
        EXPECT_TRUE(s->status().destructionInitiated);
        // The renewal runs as actions, which need the scene unpaused. One frame is enough to
        // remove the adder and the walls.
        s->setIsPaused(false);
        view->stepFrame(1.0 / 60, false);
        EXPECT_FALSE(s->hasAction("emojiAdder"));
        for (const auto& wall : s->walls()) {
            EXPECT_EQ(wall->parent(), nullptr);
        }
        const double pause = moon ? 5.0 : 2.0;
        const int frames = static_cast<int>(pause * 60);
        // One frame has already been stepped, so on earth this stops at 118 of the 120 frames of
        // the pause. The four that follow end at 122, which leaves a frame or two of rounding on
        // both sides of the change.
        for (int i = 0; i < frames - 3; ++i) {
            view->stepFrame(1.0 / 60, false);
        }
        EXPECT_EQ(view->scene(), s) << "not before the pause ends";
        for (int i = 0; i < 4; ++i) {
            view->stepFrame(1.0 / 60, false);
        }
        auto next = std::dynamic_pointer_cast<BucketPartyScene>(view->scene());
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, s);
        EXPECT_TRUE(view->isTransitioning()) << "fading in";
        // The new scene counts from zero, but keeps the settings and the same texture cacher
        // object.
        EXPECT_EQ(next->status().fallenOutOfBoundsCount, 0);
        EXPECT_EQ(next->settings().moonGravity, moon);
        EXPECT_EQ(next->textureCacher(), s->textureCacher());
        EXPECT_EQ(next->scaleMode(), plat::SKSceneScaleMode::resizeFill);
    }
}

// Rain into the bucket for 20 s: every emoji rests inside or fell out; then the walls go and
// everything falls out, none left asleep in the air.
TEST(Scene, EmojiPileUpInTheBucketAndAllFallOutWhenTheWallsGo) {
    auto st = settings();
    st.addInterval = 100;
    auto s = scene({1920, 1080}, st);
    // The timed adder is taken out, and the long interval set above backs that up, so just the
    // thirty emoji added by hand fall.
    s->removeAction("emojiAdder");
    for (int i = 0; i < 30; ++i) {
        s->_addEmojiNode();
        // Twenty frames, a third of a second, lie between two drops, which gives each emoji time
        // to leave its slot before the next one comes.
        for (int f = 0; f < 20; ++f) {
            s->runFrame(0, 1.0 / 60);
        }
    }
    for (int f = 0; f < 20 * 60; ++f) {
        s->runFrame(0, 1.0 / 60);
    }
    int inside = 0;
    for (const auto& child : s->children()) {
        const auto& body = child->physicsBody();
        // Walls are not dynamic and labels have no body, so only emoji are looked at.
        if (!body || !body->isDynamic()) {
            continue;
        }
        const CGPoint p = child->position();
        // The margin of 35 is just under the body radius of 36, so an emoji touching a wall may
        // sink in by up to a point.
        const bool inBucket = p.x > 192 + 35 && p.x < 1728 - 35 && p.y > 96 + 35 && p.y < 1080;
        const double speed = std::hypot(body->velocity().dx, body->velocity().dy);
        if (p.y >= 0) {
            EXPECT_TRUE(inBucket) << p.x << "," << p.y;
            // A body need not have gone to sleep yet; creeping at less than 1 is still enough.
            EXPECT_TRUE(body->isResting() || speed < 1) << speed;
            ++inside;
        }
    }
    // Without this the checks in the loop would also pass if every emoji had missed the bucket.
    EXPECT_GT(inside, 0);
    // Sleeping bodies have to wake when what they rest on is removed, and this is the step that
    // tests it. The scene's wall list keeps its entries while they leave the node tree.
    for (const auto& wall : s->walls()) {
        wall->removeFromParent();
    }
    for (int f = 0; f < 10 * 60; ++f) {
        s->runFrame(0, 1.0 / 60);
    }
    for (const auto& child : s->children()) {
        if (child->physicsBody()) {
            EXPECT_LT(child->position().y, 0) << "still in the air";
        }
    }
}

TEST(Scene, TheTopLabelLeavesOnTheFirstClickOnly) {
    auto s = scene({800, 600});
    auto view = std::make_shared<plat::SKView>(plat::CGRect(0, 0, 800, 600));
    view->setPaused(true);
    view->presentScene(s);
    // The test keeps its own pointer, because after the click the label can no longer be found by
    // name while it is still moving.
    auto label = s->childNode("topLabelNode");
    ASSERT_NE(label, nullptr);
    const CGPoint start = label->position();
    const auto click = plat::NSEvent::mouseEvent(plat::NSEvent::EventType::leftMouseDown, {10, 10});
    view->mouseDown(*click);
    EXPECT_EQ(s->childNode("topLabelNode"), nullptr);
    // A second click must not start the departure again; another run would push the label past the
    // offset of (5, -150) checked below.
    view->mouseDown(*click);
    for (int i = 0; i < 5 * 60; ++i) {
        view->stepFrame(1.0 / 60, false);
    }
    EXPECT_NEAR(label->position().x, start.x + 5, 0.01);
    EXPECT_NEAR(label->position().y, start.y - 150, 0.01);
    // The label goes about ten seconds after the click; the two extra frames cover rounding of the
    // frame times.
    for (int i = 0; i < 5 * 60 + 2; ++i) {
        view->stepFrame(1.0 / 60, false);
    }
    EXPECT_EQ(label->parent(), nullptr);
}

TEST(Scene, TheNextBrandWrapsAndKeepsTheSack) {
    auto ems = testing::managersWithTypes({{"Apple", 160}, {"Google", 64}, {"Twitter", 72}});
    auto s = scene({800, 600}, settings(), ems);
    const auto& brands = ems.tm->brands();
    ASSERT_GE(brands.size(), 3u);
    // The sack is copied before the first change, so every later brand is compared with the
    // original emoji.
    const auto sack = s->sack();
    std::vector<std::string> seen;
    // As many steps as there are brands go once round the list and end on the brand the scene
    // began with.
    for (std::size_t i = 0; i < brands.size(); ++i) {
        s->advanceToNextBrand();
        seen.push_back(s->brand().name());
        EXPECT_EQ(s->sack().eids, sack.eids);
        ASSERT_TRUE(s->assetSource().has_value());
    }
    EXPECT_EQ(seen.back(), "Apple") << "wrapped round";
}

TEST(SceneDeathTest, OnlyTheFullInitialiserMakesScenes) {
    // The expected text is a regular expression, so its parentheses have to be escaped.
    EXPECT_DEATH(BucketPartyScene(CGSize{10, 10}), "init\\(size:\\) has not been implemented");
    EXPECT_DEATH(BucketPartyScene(), "init\\(\\) has not been implemented");
}

} // namespace
} // namespace floxwyn
