// Bodies in scenes: resting on walls without passing through them, collision masks, units.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/spritekit/SpriteKit.hpp"

namespace plat {
namespace {

constexpr double frame = 1.0 / 60.0;

std::shared_ptr<SKNode> wallNode(std::initializer_list<CGPoint> points,
                                 std::uint32_t category = 2) {
    CGPath path;
    bool first = true;
    for (const CGPoint& p : points) {
        first ? path.move(p) : path.addLine(p);
        first = false;
    }
    auto node = std::make_shared<SKShapeNode>(path);
    auto body = SKPhysicsBody::edgeChainFrom(path);
    body->setCategoryBitMask(category);
    node->setPhysicsBody(body);
    return node;
}

std::shared_ptr<SKNode> ball(CGPoint at, CGFloat radius, CGVector velocity = {0, 0},
                             std::uint32_t mask = 3) {
    auto node = std::make_shared<SKNode>();
    node->setPosition(at);
    auto body = SKPhysicsBody::circleOfRadius(radius);
    body->setCategoryBitMask(1);
    body->setCollisionBitMask(mask);
    body->setRestitution(0.4);
    body->setLinearDamping(0.2);
    body->setVelocity(velocity);
    node->setPhysicsBody(body);
    return node;
}

void run(SKScene& scene, double seconds, double step = frame) {
    for (double t = 0; t < seconds; t += step) {
        scene.runFrame(t, step);
    }
}

TEST(Physics, BodyDefaultsAndUnits) {
    auto body = SKPhysicsBody::circleOfRadius(10);
    EXPECT_DOUBLE_EQ(body->friction(), 0.2);
    EXPECT_DOUBLE_EQ(body->restitution(), 0.2);
    EXPECT_DOUBLE_EQ(body->density(), 1.0);
    EXPECT_DOUBLE_EQ(body->linearDamping(), 0.1);
    EXPECT_DOUBLE_EQ(SKPointsPerMetre, 150.0);
    SKScene scene({800, 600});
    EXPECT_EQ(scene.physicsWorld().gravity(), (CGVector{0, -9.8}));

    // Free fall without damping: after 1 s a body has fallen g/2 metres, 735 points.
    auto scenePtr = std::make_shared<SKScene>(CGSize{800, 600});
    auto node = std::make_shared<SKNode>();
    node->setPosition({400, 5000});
    auto falling = SKPhysicsBody::circleOfRadius(5);
    falling->setLinearDamping(0);
    node->setPhysicsBody(falling);
    scenePtr->addChild(node);
    run(*scenePtr, 1.0 - frame / 2);
    EXPECT_NEAR(5000 - node->position().y, 735, 15);
    EXPECT_NEAR(falling->velocity().dy, -9.8 * 150, 5);
}

struct Drop {
    const char* name;
    CGPoint start;
    CGVector velocity;
};

// A circle dropped onto a floor, into a bucket and onto a shelf, slow and fast, from above and
// (for the shelf) from below: it comes to rest on the wall's side it came from.
TEST(Physics, CirclesRestOnWallsAndNeverPassThrough) {
    const Drop drops[] = {
        {"slow", {500, 400}, {0, 0}},
        {"fast", {500, 400}, {0, -4000}},
        {"sideways", {500, 400}, {180, -2500}},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        {
            auto scene = std::make_shared<SKScene>(CGSize{1000, 800});
            scene->addChild(wallNode({{-500, 0}, {1500, 0}}));
            auto b = ball(drop.start, 36, drop.velocity);
            scene->addChild(b);
            run(*scene, 8);
            EXPECT_NEAR(b->position().y, 36, 2) << "on the floor";
            EXPECT_LT(std::abs(b->physicsBody()->velocity().dy), 1);
        }
        {
            // The bucket of a 1000 x 800 scene.
            auto scene = std::make_shared<SKScene>(CGSize{1000, 800});
            scene->addChild(wallNode({{100, 183}, {100, 50}, {900, 50}, {900, 183}}));
            auto b = ball(drop.start, 36, drop.velocity);
            scene->addChild(b);
            run(*scene, 8);
            EXPECT_NEAR(b->position().y, 86, 2) << "in the bucket";
            EXPECT_GT(b->position().x, 100);
            EXPECT_LT(b->position().x, 900);
        }
    }
    // From below, thrown up at a shelf: it is stopped under the shelf and falls back.
    auto scene = std::make_shared<SKScene>(CGSize{1000, 800});
    scene->addChild(wallNode({{0, 0}, {1000, 0}}));
    scene->addChild(wallNode({{0, 300}, {1000, 300}}));
    auto b = ball({500, 100}, 36, {0, 5000});
    scene->addChild(b);
    double highest = 0;
    for (int i = 0; i < 8 * 60; ++i) {
        scene->runFrame(0, frame);
        highest = std::max(highest, b->position().y);
    }
    EXPECT_LT(highest, 300 - 30) << "never through the shelf";
    EXPECT_NEAR(b->position().y, 36, 2);
}

// Category 2 walls: a mask of 3 meets them, a mask of 1 does not.
TEST(Physics, CollisionMasks) {
    for (const auto& [mask, stops] : {std::pair{3u, true}, std::pair{1u, false}}) {
        auto scene = std::make_shared<SKScene>(CGSize{1000, 800});
        scene->addChild(wallNode({{-500, 0}, {1500, 0}}));
        auto b = ball({500, 200}, 20, {0, 0}, mask);
        scene->addChild(b);
        run(*scene, 3);
        EXPECT_EQ(b->position().y > 0, stops) << "mask " << mask;
    }
}

TEST(Physics, BodiesJoinAndLeaveTheEngineWithTheirNodes) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto b = ball({50, 50}, 5);
    EXPECT_EQ(scene->physicsWorld().bodyCount(), 0u);
    scene->addChild(b);
    EXPECT_EQ(scene->physicsWorld().bodyCount(), 1u);
    b->removeFromParent();
    EXPECT_EQ(scene->physicsWorld().bodyCount(), 0u);
    // A scene that goes with bodies in it takes them out first.
    scene->addChild(b);
    scene.reset();
    EXPECT_EQ(b->physicsBody()->isResting(), false);
}

} // namespace
} // namespace plat
