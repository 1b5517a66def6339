#pragma once
// A GPU view that presents scenes. While it is in a window and not paused, its display timer
// (60 a second) runs a frame: the scene's update, its actions, the physics step (the nodes then
// take their bodies' places), then one drawing pass. A paused scene is not advanced. The time
// of a frame comes from the process clock and is capped at 0.1 s; tests step frames by hand.
//
// Drawing: cleared to the scene's background colour, nodes in tree order (a hidden node hides
// its children), premultiplied alpha blending, the scene stretched over the drawable. Scenes
// that resize to fill take the view's size.
//
// A fade transition freezes the outgoing scene and fades it to the colour during the first
// half, then shows the incoming scene frozen and fading in during the second half; then the
// incoming scene runs. A replaced scene forgets its view; the scene that replaces itself from
// its own action lives until that frame ends.

#include <memory>
#include <optional>
#include <utility>

#include "platform/appkit/MTKView.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/spritekit/SKNode.hpp"

namespace plat {

class MTLDevice;
class NSEvent;

class SKTransition final {
public:
    static std::shared_ptr<SKTransition> fade(NSColorRef with, double duration);
    const NSColorRef& color() const { return color_; }
    double duration() const { return duration_; }

    SKTransition(NSColorRef color, double duration)
        : color_(std::move(color))
        , duration_(duration) {}

private:
    NSColorRef color_;
    double duration_;
};

class SKView final : public MTKView {
public:
    // The system's default device when none is given.
    explicit SKView(const CGRect& frame, std::shared_ptr<MTLDevice> device = nullptr);
    ~SKView() override;

    std::shared_ptr<SKScene> scene() const { return scene_; }
    void presentScene(std::shared_ptr<SKScene> scene);
    void presentScene(std::shared_ptr<SKScene> scene, std::shared_ptr<SKTransition> transition);
    bool isTransitioning() const { return fade_.has_value(); }

    bool showsFPS() const { return showsFPS_; }
    void setShowsFPS(bool on) { showsFPS_ = on; }
    bool showsNodeCount() const { return showsNodeCount_; }
    void setShowsNodeCount(bool on) { showsNodeCount_ = on; }
    bool showsPhysics() const { return showsPhysics_; }
    void setShowsPhysics(bool on) { showsPhysics_ = on; }
    bool showsFields() const { return showsFields_; }
    void setShowsFields(bool on) { showsFields_ = on; }
    bool ignoresSiblingOrder() const { return ignoresSiblingOrder_; }
    void setIgnoresSiblingOrder(bool on) { ignoresSiblingOrder_ = on; }

    // The node's scene rendered offscreen at the drawable size (the presented scene as it is
    // shown, in a fade too); its image is read back at once and owns its pixels. nullptr when the
    // node is in no scene or the GPU fails.
    std::shared_ptr<SKTexture> texture(const SKNode& from);

    void mouseDown(const NSEvent& with) override;

    // One frame advanced by dt seconds (capped at 0.1), drawn when draw is set and a drawable
    // is to be had.
    void stepFrame(double dt, bool draw = true);
    // Frames run so far.
    long frameCount() const { return frameCount_; }

private:
    class Renderer;
    struct Fade {
        std::shared_ptr<SKScene> from;
        std::shared_ptr<SKScene> to;
        NSColorRef color;
        double duration;
        double elapsed = 0;
    };
    struct Overlay {
        NSColorRef color;
        double alpha;
    };
    // The scene on screen now and the fade's colour over it.
    std::pair<std::shared_ptr<SKScene>, std::optional<Overlay>> shownScene() const;
    void timerFrame();
    void fitScene(SKScene& scene);

    std::shared_ptr<SKScene> scene_;
    std::optional<Fade> fade_;
    std::shared_ptr<Renderer> renderer_;
    bool showsFPS_ = false;
    bool showsNodeCount_ = false;
    bool showsPhysics_ = false;
    bool showsFields_ = false;
    bool ignoresSiblingOrder_ = false;
    double clock_ = 0;
    double lastTick_ = -1;
    long frameCount_ = 0;
    double fps_ = 0;
};

using SKViewRef = std::shared_ptr<SKView>;

} // namespace plat
