// Actions, presentation and fades, and what the view draws.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "platform/graphics/CGContext.hpp"
#include "platform/spritekit/SpriteKit.hpp"

namespace plat {
namespace {

// Shared ownership of a view and the scene in it. A test may reset its scene reference to leave
// the view's hold on the scene to be tested.
struct Presented {
    std::shared_ptr<SKView> view;
    std::shared_ptr<SKScene> scene;
};

// Builds a view with a scene of the same size. The view is paused, and the tests move time
// themselves through stepFrame, which still advances a paused view. That makes the number and
// length of frames exact.
Presented present(CGSize size) {
    Presented p;
    p.view = std::make_shared<SKView>(CGRect({0, 0}, size));
    p.view->setPaused(true);
    p.scene = std::make_shared<SKScene>(size);
    p.view->presentScene(p.scene);
    return p;
}

TEST(Actions, RepeatedWaitsKeepTheirRhythmAtAnyFrameRate) {
    // The loop below makes 299 steps at 60 fps and 149 at 30 fps, ending at about 4.98 s and 4.97
    // s. Both lie between the run at 4.5 s and the one due at 5 s, so the count must be 10 for
    // either rate. Losing part of a frame at each wait would make the later runs drift.
    for (const double fps : {60.0, 30.0}) {
        auto p = present({64, 64});
        int runs = 0;
        p.scene->run(SKAction::repeatForever(
                         SKAction::sequence({SKAction::run([&] { ++runs; }), SKAction::wait(0.5)})),
                     "adder");
        // 4.99 s: runs at 0, 0.5, ... 4.5.
        for (int i = 0; i < static_cast<int>(4.99 * fps); ++i) {
            p.view->stepFrame(1 / fps, false);
        }
        EXPECT_EQ(runs, 10) << fps << " frames a second";
    }
}

// An action without duration uses up no frame time, so the loop has to stop after one pass and go
// on in the next frame. Without that rule stepFrame would not return.
TEST(Actions, ALoopOfNoLengthRunsOnceAFrame) {
    auto p = present({64, 64});
    int runs = 0;
    p.scene->run(SKAction::repeatForever(SKAction::run([&] { ++runs; })));
    for (int i = 0; i < 5; ++i) {
        p.view->stepFrame(1.0 / 60, false);
    }
    EXPECT_EQ(runs, 5);
}

TEST(Actions, KeysReplaceAndRemove) {
    auto p = present({64, 64});
    int first = 0, second = 0;
    // The block keeps a reference to the counter, so the counter has to outlive the last step that
    // can run it.
    auto every = [](int& counter) {
        return SKAction::repeatForever(
            SKAction::sequence({SKAction::run([&counter] { ++counter; }), SKAction::wait(0.1)}));
    };
    p.scene->run(every(first), "k");
    p.view->stepFrame(1.0 / 60, false);
    // The same key replaces the first loop, which has run once by now and must stay at 1. The
    // second runs when it starts and again after its first 0.1 s wait; its third run is not
    // reached within the twelve frames.
    p.scene->run(every(second), "k");
    for (int i = 0; i < 12; ++i) {
        p.view->stepFrame(1.0 / 60, false);
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    p.scene->removeAction("k");
    EXPECT_FALSE(p.scene->hasAction("k"));
    // Half a second is room for several more 0.1 s waits, so a loop that survived the removal
    // would raise the count.
    for (int i = 0; i < 30; ++i) {
        p.view->stepFrame(1.0 / 60, false);
    }
    EXPECT_EQ(second, 2);
}

TEST(Actions, MoveIsLinearAndActionsWaitForAnUnpausedPresentedScene) {
    auto p = present({64, 64});
    auto node = std::make_shared<SKNode>();
    // The action is given to the node before the node has a scene, and must hold its start until
    // the scene is presented and running.
    node->run(SKAction::sequence({SKAction::move({5, -150}, 5), SKAction::removeFromParent()}));
    p.scene->addChild(node);
    // A step in a paused scene must not count towards the move: if it did, the node would be at x
    // = 2.6 rather than 2.5 after the 25 steps below.
    p.scene->setIsPaused(true);
    p.view->stepFrame(0.1, false);
    EXPECT_EQ(node->position(), (CGPoint{0, 0}));
    p.scene->setIsPaused(false);
    for (int i = 0; i < 25; ++i) {
        p.view->stepFrame(0.1, false);
    }
    EXPECT_NEAR(node->position().x, 2.5, 1e-6);
    EXPECT_NEAR(node->position().y, -75, 1e-6);
    // Together with the first 25 steps this makes 5.1 s. The frame beyond the 5 s move leaves room
    // for the rounding of repeated 0.1 steps, so the sequence surely gets to removeFromParent.
    for (int i = 0; i < 26; ++i) {
        p.view->stepFrame(0.1, false);
    }
    EXPECT_EQ(node->parent(), nullptr);
}

TEST(Nodes, FramesIntersectOnlyWhenTheyOverlap) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto sprite = std::make_shared<SKSpriteNode>(nullptr, CGSize{20, 20});
    scene->addChild(sprite);
    struct Case {
        CGPoint at;
        bool intersects;
    };
    // The sprite reaches 10 points from its centre. At y = -9 it spans -19 to 1 and overlaps the
    // scene by one point; at y = -10 it spans -20 to 0 and only touches the edge, which does not
    // count. At x = 110 it touches the right edge in the same way.
    for (const auto& c : {Case{{50, 50}, true}, Case{{50, -9}, true}, Case{{50, -10}, false},
                          Case{{50, -30}, false}, Case{{110, 50}, false}}) {
        sprite->setPosition(c.at);
        EXPECT_EQ(sprite->intersects(*scene), c.intersects) << c.at.x << "," << c.at.y;
    }
    sprite->setName("s");
    EXPECT_EQ(scene->childNode("s"), sprite);
    EXPECT_EQ(scene->childNode("t"), nullptr);
    EXPECT_EQ(sprite->scene(), scene);
}

TEST(Presentation, ASceneReplacedFromItsOwnActionLivesUntilTheFrameEnds) {
    auto p = present({64, 64});
    // Weak, because the block below belongs to an action of this very scene. A strong capture
    // would make the scene hold itself, and it would never expire.
    std::weak_ptr<SKScene> first = p.scene;
    auto view = p.view;
    p.scene->run(SKAction::run([first, view] {
        auto next = std::make_shared<SKScene>(CGSize{64, 64});
        view->presentScene(next);
        // Still here, and no longer in the view.
        EXPECT_EQ(first.lock()->view(), nullptr);
    }));
    // With the test's reference gone, presentScene replaces the scene in the view while that
    // scene's own action is still running. The frame has to keep it alive until the block is done,
    // since the block uses first.lock() without a check, and has to let it go before stepFrame
    // returns.
    p.scene.reset();
    view->stepFrame(1.0 / 60, false);
    EXPECT_TRUE(first.expired());
    ASSERT_NE(view->scene(), nullptr);
    EXPECT_EQ(view->scene()->view(), view);
}

// Rows count from the top while scene y counts from the bottom: in a scene 80 high, y = 20 is row
// 60.
std::array<std::uint8_t, 4> at(const SKTexture& t, std::size_t x, std::size_t yFromTop) {
    return t.cgImage()->pixel(x, yFromTop);
}

TEST(Presentation, TheFadeGoesThroughItsColour) {
    auto p = present({32, 32});
    p.scene->setBackgroundColor(NSColor::colorWithRed(1, 0, 0));
    auto next = std::make_shared<SKScene>(CGSize{32, 32});
    next->setBackgroundColor(NSColor::colorWithRed(0, 0, 1));
    int ticks = 0;
    next->run(SKAction::repeatForever(SKAction::run([&] { ++ticks; })));
    p.view->presentScene(next, SKTransition::fade(NSColor::black(), 1.0));
    struct Step {
        // Frames to step since the previous entry, not since the start: 0, 15, 15, 15 samples the
        // fade at frames 0, 15, 30 and 45.
        int frames;
        std::array<std::uint8_t, 4> pixel;
    };
    // 1 s at 60 a second: at 0.25 s halfway to black from red, at 0.5 s black, at 0.75 s
    // halfway from black to blue.
    for (const auto& s : {Step{0, {255, 0, 0, 255}}, Step{15, {128, 0, 0, 255}},
                          Step{15, {0, 0, 0, 255}}, Step{15, {0, 0, 128, 255}}}) {
        for (int i = 0; i < s.frames; ++i) {
            p.view->stepFrame(1.0 / 60, false);
        }
        auto picture = p.view->texture(*p.view->scene());
        ASSERT_NE(picture, nullptr);
        const auto px = at(*picture, 16, 16);
        for (int c = 0; c < 4; ++c) {
            // A channel changes by 255 / 30 = 8.5 a frame, so a tolerance of 10 allows the fade to
            // be about one frame early or late.
            EXPECT_NEAR(px[c], s.pixel[c], 10) << "component " << c;
        }
        EXPECT_TRUE(p.view->isTransitioning());
    }
    // The fade has 15 frames left, and a 16th absorbs rounding. The bound also turns a fade that
    // does not end into a failed check instead of a hang.
    for (int i = 0; i < 16 && p.view->isTransitioning(); ++i) {
        p.view->stepFrame(1.0 / 60, false);
    }
    EXPECT_FALSE(p.view->isTransitioning());
    EXPECT_EQ(ticks, 0) << "frozen during the fade";
    EXPECT_EQ(at(*p.view->texture(*next), 16, 16), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // The first frame after the fade is the first to run the new scene's actions, and a loop of no
    // length runs once in it.
    p.view->stepFrame(1.0 / 60, false);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(p.scene->view(), nullptr);
}

TEST(Drawing, SpritesShapesAndLabelsLandOnTheirPixels) {
    auto p = present({100, 80});
    p.scene->setBackgroundColor(NSColor::black());
    // A green 10 x 10 sprite centred at (20, 20): pixels 15..24 from the left, 55..64 from top.
    auto green = CGImage::fromPremultipliedRGBA(
        2, 2,
        std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255});
    // The 2 x 2 image is stretched to the given size. Its pixels are opaque, so the premultiplied
    // values are also the plain colour.
    auto sprite = std::make_shared<SKSpriteNode>(SKTexture::make(green), CGSize{10, 10});
    sprite->setPosition({20, 20});
    p.scene->addChild(sprite);
    // A white horizontal line at y = 60 from x = 50 to 90, 4 points wide.
    CGPath line;
    line.move({50, 60});
    line.addLine({90, 60});
    auto shape = std::make_shared<SKShapeNode>(line);
    // Centred on y = 60, the stroke covers y from 58 to 62, which is rows 18 to 21. Row 20 is
    // therefore white and row 14 background.
    shape->setLineWidth(4);
    p.scene->addChild(shape);
    // A label at (70, 10) in an absent family.
    auto label = std::make_shared<SKLabelNode>("NoSuchFamily");
    label->setText("HH");
    label->setFontSize(20);
    label->setFontColor(NSColor::colorWithRed(1, 0, 0));
    label->setPosition({70, 10});
    p.scene->addChild(label);

    auto picture = p.view->texture(*p.scene);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->cgImage()->width(), 100u);
    EXPECT_EQ(at(*picture, 20, 60), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(*picture, 15, 55), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(*picture, 13, 60), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(at(*picture, 70, 20), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(at(*picture, 70, 14), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    // Red text above the baseline, none below its descent.
    int red = 0, belowBaseline = 0;
    // The baseline at y = 10 is row 70, and the letters HH have no part below it. The window also
    // stays clear of the white line and the green sprite.
    for (std::size_t y = 45; y < 80; ++y) {
        for (std::size_t x = 55; x < 85; ++x) {
            const auto px = at(*picture, x, y);
            // Asking for little green as well as much red leaves out white pixels and the faint
            // edges of the letters.
            if (px[0] > 128 && px[1] < 64) {
                ++(y > 70 ? belowBaseline : red);
            }
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(belowBaseline, 0);
    // Hidden nodes draw nothing.
    sprite->setIsHidden(true);
    picture = p.view->texture(*p.scene);
    EXPECT_EQ(at(*picture, 20, 60), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

// The physics overlay outlines circle bodies with rings and edge chains along every segment,
// also where no shape draws the chain.
TEST(Drawing, ThePhysicsOverlayOutlinesCirclesAndEdgeChains) {
    auto p = present({100, 80});
    p.scene->setBackgroundColor(NSColor::black());
    auto ball = std::make_shared<SKNode>();
    ball->setPosition({30, 40});
    auto circle = SKPhysicsBody::circleOfRadius(10);
    circle->setAffectedByGravity(false);
    ball->setPhysicsBody(circle);
    p.scene->addChild(ball);
    // An L: down from (70, 70) to (70, 20), then right to (90, 20).
    CGPath chain;
    chain.move({70, 70});
    chain.addLine({70, 20});
    chain.addLine({90, 20});
    auto wall = std::make_shared<SKNode>();
    wall->setPhysicsBody(SKPhysicsBody::edgeChainFrom(chain));
    p.scene->addChild(wall);

    // The background is black, so a bright green channel means that something was drawn on the
    // pixel.
    const auto lit = [](const std::array<std::uint8_t, 4>& px) { return px[1] > 100; };
    // The same pixels are first read without the overlay, to show that neither node draws anything
    // there by itself.
    p.view->setShowsPhysics(false);
    auto plain = p.view->texture(*p.scene);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(lit(at(*plain, 70, 35)));
    EXPECT_FALSE(lit(at(*plain, 20, 40)));
    EXPECT_FALSE(lit(at(*plain, 35, 40)));

    p.view->setShowsPhysics(true);
    auto overlay = p.view->texture(*p.scene);
    ASSERT_NE(overlay, nullptr);
    // Rows from the top: y = 40 is row 40, y = 20 is row 60.
    EXPECT_TRUE(lit(at(*overlay, 70, 35)));
    EXPECT_TRUE(lit(at(*overlay, 80, 60)));
    EXPECT_FALSE(lit(at(*overlay, 80, 50)));
    // The ring through (20, 40) and (30, 50), the radius towards +x, nothing else inside.
    EXPECT_TRUE(lit(at(*overlay, 20, 40)));
    EXPECT_TRUE(lit(at(*overlay, 30, 30)));
    EXPECT_TRUE(lit(at(*overlay, 35, 40)));
    // This is y = 45, an offset of (-3, 5) from the centre. At a distance of about 5.8 it is well
    // within the ring of radius 10 and away from the radius line.
    EXPECT_FALSE(lit(at(*overlay, 27, 35)));
    // A quarter turn points the radius up.
    ball->setZRotation(std::numbers::pi / 2);
    overlay = p.view->texture(*p.scene);
    EXPECT_FALSE(lit(at(*overlay, 35, 40)));
    EXPECT_TRUE(lit(at(*overlay, 30, 35)));
}

} // namespace
} // namespace plat
