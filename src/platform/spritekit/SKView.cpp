/*
 * Runs presented scenes and draws them as instanced quads. A timer tick enters through the
 * renderer's draw, gets its elapsed time in timerFrame and goes on to stepFrame, which advances
 * either the running fade or the scene and hands what shownScene picks to the renderer. The
 * renderer flattens the node tree, body outlines, fade colour and statistics into batches in
 * painting order, then encodes them in one pass. Offscreen textures take the same path into their
 * own target. During a fade scene_ is already the incoming scene, while fade_ holds both.
 */
#include "platform/spritekit/SKView.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "platform/appkit/NSEvent.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger logger("spritekit", "view");
    return logger;
}

// After a stall of 2 s the scene still advances by 0.1 s, so its clock falls behind real time
// instead of taking one huge step.
constexpr double maxFrameSeconds = 0.1;

// Each instance is a unit square mapped by an affine transform into scene points; uv t = 0 is
// the top row of the image, the square's top edge.
constexpr const char* shaderSource = R"(
@common
struct Instance { vec4 m; vec4 t; vec4 tint; };
@vertex v_sprite
layout(std430, binding = 1) readonly buffer Instances { Instance instances[]; };
layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 tint;
const vec2 corners[6] = vec2[](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(1, 1), vec2(0, 1),
                               vec2(0, 0));
void main() {
    Instance i = instances[gl_InstanceID];
    vec2 c = corners[gl_VertexID];
    vec2 p = vec2(i.m.x * c.x + i.m.z * c.y + i.t.x, i.m.y * c.x + i.m.w * c.y + i.t.y);
    gl_Position = vec4(p.x / i.t.z * 2.0 - 1.0, p.y / i.t.w * 2.0 - 1.0, 0.0, 1.0);
    uv = vec2(c.x, 1.0 - c.y);
    tint = i.tint;
}
@fragment f_sprite
layout(binding = 0) uniform sampler2D image;
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 tint;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = texture(image, uv) * tint; }
)";

// Mirrors the shader's struct field by field: m is the transform's a, b, c, d; t is its
// translation followed by the scene's width and height, by which the shader divides; tint
// multiplies the texel.
struct Instance {
    std::array<float, 4> m;
    std::array<float, 4> t;
    std::array<float, 4> tint;
};
// The shader steps through the buffer in strides of three 16-byte vectors; padding here would
// misplace every instance after the first.
static_assert(sizeof(Instance) == 48);

// Four or more components are read as red, green, blue and alpha. Two are grey and alpha, so {0.5,
// 1} becomes {0.5, 0.5, 0.5, 1}. A null colour or another count gives opaque black.
std::array<double, 4> rgba(const NSColorRef& color) {
    if (!color) {
        return {0, 0, 0, 1};
    }
    const auto& c = color->cgColor().components;
    if (c.size() >= 4) {
        return {c[0], c[1], c[2], c[3]};
    }
    if (c.size() == 2) {
        return {c[0], c[0], c[0], c[1]};
    }
    return {0, 0, 0, 1};
}

// One white pixel: multiplied by an instance's tint it gives that tint, so plain rectangles and
// lines need no second shader.
std::shared_ptr<CGImage> solidImage() {
    return CGImage::fromPremultipliedRGBA(1, 1, {255, 255, 255, 255});
}

} // namespace

// A negative duration becomes 0, which presentScene treats as a change without a fade.
std::shared_ptr<SKTransition> SKTransition::fade(NSColorRef with, double duration) {
    return std::make_shared<SKTransition>(with ? std::move(with) : NSColor::black(),
                                          std::max(0.0, duration));
}

// Turns a scene into GPU commands and serves as the view's drawing delegate. It refers back to the
// view that owns it, and reads the view's display switches at each render.
class SKView::Renderer final : public MTKViewDelegate {
public:
    explicit Renderer(SKView& view)
        : view_(view) {}

    void drawableSizeWillChange(MTKView&, CGSize) override {}
    void draw(MTKView&) override { view_.timerFrame(); }

    // Encodes the scene into the pass and commits; waits when asked to.
    bool render(const std::shared_ptr<MTLRenderPassDescriptor>& pass, MTLPixelFormat format,
                SKScene& scene, std::optional<Overlay> overlay,
                const std::shared_ptr<MTLDrawable>& drawable, bool wait) {
        if (!prepare(format)) {
            return false;
        }
        const CGSize size = scene.size();
        // The shader divides by the scene's size, so an empty scene is refused before anything is
        // encoded.
        if (size.width <= 0 || size.height <= 0) {
            return false;
        }
        const auto bg = rgba(scene.backgroundColor());
        pass->colorAttachments[0].loadAction = MTLLoadAction::clear;
        // The background is multiplied by its alpha and stored opaque: red at alpha 0.5 clears to
        // (0.5, 0, 0, 1).
        pass->colorAttachments[0].clearColor =
            MTLClearColor{bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], 1};
        batches_.clear();
        const std::array<float, 4> white{1, 1, 1, 1};
        // The order of these steps is the painting order: nodes, body outlines, the fade's colour
        // over both, and the statistics on top, where the fade does not dim them.
        collect(scene, CGAffineTransform::identity, size, white);
        if (view_.showsPhysics_) {
            collectBodies(scene, size);
        }
        if (overlay && overlay->alpha > 0) {
            const auto c = rgba(overlay->color);
            const auto a = static_cast<float>(std::clamp(overlay->alpha, 0.0, 1.0));
            // A unit square scaled to the scene covers it whole. The colour is multiplied by the
            // fade's alpha to suit the premultiplied blending; its own alpha is not used.
            add(solid_, CGAffineTransform::scale(size.width, size.height), size,
                {static_cast<float>(c[0]) * a, static_cast<float>(c[1]) * a,
                 static_cast<float>(c[2]) * a, a});
        }
        if (view_.showsFPS_ || view_.showsNodeCount_) {
            collectStatistics(scene, size);
        }
        auto buffer = queue_->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        if (!encoder) {
            return false;
        }
        // A pipeline is tied to the pixel format of its target, so this choice must agree with the
        // texture attached to the pass.
        encoder->setRenderPipelineState(pipelines_[format == MTLPixelFormat::bgra8Unorm ? 0 : 1]);
        for (const auto& batch : batches_) {
            auto texture = batch.texture->gpuTexture(device_);
            // A texture without a GPU copy drops its own batch; the others are still drawn.
            if (!texture) {
                continue;
            }
            encoder->setFragmentTexture(texture, 0);
            encoder->setVertexBytes(batch.instances.data(),
                                    batch.instances.size() * sizeof(Instance), 1);
            // Six vertices make the two triangles of a square, repeated for each instance of the
            // batch.
            encoder->drawPrimitives(MTLPrimitiveType::triangle, 0, 6, batch.instances.size());
        }
        encoder->endEncoding();
        if (drawable) {
            buffer->present(drawable);
        }
        buffer->commit();
        // Waiting lets the offscreen path read the pixels as soon as render returns.
        if (wait) {
            buffer->waitUntilCompleted();
        }
        return true;
    }

    std::shared_ptr<MTLDevice> device_;

private:
    // Neighbouring quads that share a texture. The shared pointer keeps the texture alive until
    // the next render clears the list.
    struct Batch {
        std::shared_ptr<SKTexture> texture;
        std::vector<Instance> instances;
    };

    // Builds the GPU objects at the first render. A set queue_ marks success and failed_ marks
    // failure, so a missing device or a shader error is not tried again on later frames. Pipelines
    // for both formats are made together, as one renderer serves the window and offscreen targets.
    bool prepare(MTLPixelFormat) {
        if (failed_) {
            return false;
        }
        if (queue_) {
            return true;
        }
        device_ = view_.device();
        if (!device_) {
            failed_ = true;
            return false;
        }
        try {
            auto library = device_->makeLibrary(shaderSource);
            MTLRenderPipelineDescriptor descriptor;
            descriptor.label = "spritekit";
            descriptor.vertexFunction = library->makeFunction("v_sprite");
            descriptor.fragmentFunction = library->makeFunction("f_sprite");
            auto& colour = descriptor.colorAttachments[0];
            colour.isBlendingEnabled = true;
            // The source factor is one because colours arrive already multiplied by their alpha; a
            // source-alpha factor would darken translucent edges.
            colour.sourceRGBBlendFactor = MTLBlendFactor::one;
            colour.sourceAlphaBlendFactor = MTLBlendFactor::one;
            colour.destinationRGBBlendFactor = MTLBlendFactor::oneMinusSourceAlpha;
            colour.destinationAlphaBlendFactor = MTLBlendFactor::oneMinusSourceAlpha;
            colour.pixelFormat = MTLPixelFormat::bgra8Unorm;
            pipelines_[0] = device_->makeRenderPipelineState(descriptor);
            colour.pixelFormat = MTLPixelFormat::rgba8Unorm;
            pipelines_[1] = device_->makeRenderPipelineState(descriptor);
        } catch (const std::exception& e) {
            log().error("the scene renderer cannot be made: %{public}s", std::string(e.what()));
            failed_ = true;
            return false;
        }
        queue_ = device_->makeCommandQueue();
        solid_ = SKTexture::make(solidImage());
        return true;
    }

    // Joins a quad to the last batch only, never to an earlier one, because that would change what
    // covers what. Textures A, A, B, A give three batches.
    void add(const std::shared_ptr<SKTexture>& texture, const CGAffineTransform& t, CGSize size,
             const std::array<float, 4>& tint) {
        if (batches_.empty() || batches_.back().texture != texture) {
            batches_.push_back(Batch{texture, {}});
        }
        batches_.back().instances.push_back(
            Instance{{static_cast<float>(t.a), static_cast<float>(t.b), static_cast<float>(t.c),
                      static_cast<float>(t.d)},
                     {static_cast<float>(t.tx), static_cast<float>(t.ty),
                      static_cast<float>(size.width), static_cast<float>(size.height)},
                     tint});
    }

    // Adds a node's picture before its children's, so children cover their parent. Returning early
    // for a hidden node skips its whole subtree.
    void collect(SKNode& node, const CGAffineTransform& parent, CGSize size,
                 const std::array<float, 4>& tint) {
        if (node.isHidden()) {
            return;
        }
        CGAffineTransform t = parent;
        // The scene is the root of the coordinates, so its own position and rotation are left out.
        // Other nodes turn about their own origin first, then move to their position, then follow
        // the parent; swapping the first two would swing them around the parent's origin.
        if (!dynamic_cast<SKScene*>(&node)) {
            t = CGAffineTransform::rotation(node.zRotation())
                    .concatenating(
                        CGAffineTransform::translation(node.position().x, node.position().y))
                    .concatenating(parent);
        }
        if (auto picture = node.picture(); picture && picture->texture) {
            const CGRect& r = picture->rect;
            // Stretches the unit square to the picture's size and moves it to the rectangle's
            // corner, which is in node coordinates, before the node's transform applies.
            const auto quad = CGAffineTransform::scale(r.width(), r.height())
                                  .concatenating(CGAffineTransform::translation(r.minX(), r.minY()))
                                  .concatenating(t);
            add(picture->texture, quad, size, tint);
        }
        for (const auto& child : node.children()) {
            collect(*child, t, size, tint);
        }
    }

    // A line of the given width from a to b, in the node's place.
    void addSegment(CGPoint a, CGPoint b, double width, const CGAffineTransform& place, CGSize size,
                    const std::array<float, 4>& tint) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= 0) {
            return;
        }
        // The strip is longer than the segment by its width, so neighbouring segments overlap at
        // corners. From (0, 0) to (10, 0) with width 2 it covers x from -1 to 11 and y from -1 to
        // 1.
        const auto quad =
            CGAffineTransform::scale(length + width, width)
                .concatenating(CGAffineTransform::translation(-width / 2, -width / 2))
                .concatenating(CGAffineTransform::rotation(std::atan2(b.y - a.y, b.x - a.x)))
                .concatenating(CGAffineTransform::translation(a.x, a.y))
                .concatenating(place);
        add(solid_, quad, size, tint);
    }

    // Outlines of the bodies in the physics overlay's green: circles with a radius that shows
    // their turn, edge chains along every segment.
    void collectBodies(SKNode& node, CGSize size) {
        static constexpr std::array<float, 4> green{0.2f, 0.9f, 0.3f, 1};
        constexpr double width = 1.5;
        for (const auto& child : node.children()) {
            const auto& body = child->physicsBody();
            const auto place = CGAffineTransform::rotation(child->zRotation())
                                   .concatenating(CGAffineTransform::translation(
                                       child->position().x, child->position().y));
            if (body && body->shape() == SKPhysicsBody::Shape::circle) {
                const double r = body->radius();
                // The circle is drawn as 24 chords of 15 degrees each.
                constexpr int sides = 24;
                for (int i = 0; i < sides; ++i) {
                    const double a0 = 2 * std::numbers::pi * i / sides,
                                 a1 = 2 * std::numbers::pi * (i + 1) / sides;
                    addSegment({r * std::cos(a0), r * std::sin(a0)},
                               {r * std::cos(a1), r * std::sin(a1)}, width, place, size, green);
                }
                addSegment({0, 0}, {r, 0}, width, place, size, green);
            } else if (body && body->shape() == SKPhysicsBody::Shape::edgeChain) {
                const auto& points = body->chainPoints();
                // Joins each point to the one before it, so four points give three segments, and a
                // chain of fewer than two draws nothing.
                for (std::size_t i = 1; i < points.size(); ++i) {
                    addSegment(points[i - 1], points[i], width + 0.5, place, size, green);
                }
            }
            collectBodies(*child, size);
        }
    }

    // Counts descendants without the node itself: a scene with two children, one of which has
    // three of its own, gives 5.
    static std::size_t countNodes(const SKNode& node) {
        std::size_t n = 0;
        for (const auto& child : node.children()) {
            n += 1 + countNodes(*child);
        }
        return n;
    }

    void collectStatistics(SKScene& scene, CGSize size) {
        std::string text;
        if (view_.showsNodeCount_) {
            text += "nodes: " + std::to_string(countNodes(scene));
        }
        if (view_.showsFPS_) {
            text += (text.empty() ? "" : "  ") + format("%.1f fps", view_.fps_);
        }
        // One label is kept between frames, so its bitmap is redrawn only when the text changes.
        if (!statistics_) {
            statistics_ = std::make_shared<SKLabelNode>("DejaVu Sans Mono");
            statistics_->setFontSize(12);
        }
        statistics_->setText(text);
        if (auto picture = statistics_->picture()) {
            const CGRect& r = picture->rect;
            // Uses the picture's size but not its origin, placing it 6 points from the scene's
            // right and bottom edges.
            const auto quad =
                CGAffineTransform::scale(r.width(), r.height())
                    .concatenating(CGAffineTransform::translation(size.width - r.width() - 6, 6));
            add(picture->texture, quad, size, {1, 1, 1, 1});
        }
    }

    SKView& view_;
    bool failed_ = false;
    std::shared_ptr<MTLCommandQueue> queue_;
    std::array<std::shared_ptr<MTLRenderPipelineState>, 2> pipelines_;
    std::shared_ptr<SKTexture> solid_;
    std::shared_ptr<SKLabelNode> statistics_;
    std::vector<Batch> batches_;
};

SKView::SKView(const CGRect& frame, std::shared_ptr<MTLDevice> device)
    : MTKView(frame, device ? std::move(device) : MTLCreateSystemDefaultDevice())
    , renderer_(std::make_shared<Renderer>(*this)) {
    setDelegate(renderer_);
}

SKView::~SKView() = default;

// Does nothing for other scale modes, for a view without area, or when the size already matches,
// so setSize is called only on a real change.
void SKView::fitScene(SKScene& scene) {
    if (scene.scaleMode() == SKSceneScaleMode::resizeFill) {
        const CGSize size = bounds().size;
        if (size.width > 0 && size.height > 0 && size != scene.size()) {
            scene.setSize(size);
        }
    }
}

void SKView::presentScene(std::shared_ptr<SKScene> scene) {
    presentScene(std::move(scene), nullptr);
}

// The view must already be owned by a shared pointer, since the scene is given one to it. A fade
// needs an old scene, a new scene and a positive duration; otherwise the change is immediate.
void SKView::presentScene(std::shared_ptr<SKScene> scene,
                          std::shared_ptr<SKTransition> transition) {
    auto self = std::static_pointer_cast<SKView>(shared_from_this());
    if (fade_) {
        // A new presentation ends the running fade at once.
        if (fade_->from && fade_->from != scene) {
            fade_->from->setView(nullptr);
        }
        scene_ = fade_->to;
        fade_.reset();
    }
    // After an interrupted fade this is that fade's incoming scene. If A was fading to B and C is
    // presented, A has lost its view and C now replaces B.
    auto old = scene_;
    if (scene) {
        scene->setView(self);
        fitScene(*scene);
    }
    if (transition && old && scene && transition->duration() > 0) {
        // The old scene keeps its view until stepFrame finishes the fade, because it is still
        // shown during the first half.
        fade_ = Fade{old, scene, transition->color(), transition->duration()};
        scene_ = scene;
        return;
    }
    // Presenting the current scene again must not take away the view it was just given.
    if (old && old != scene) {
        old->setView(nullptr);
    }
    scene_ = std::move(scene);
}

void SKView::stepFrame(double dt, bool draw) {
    dt = std::clamp(dt, 0.0, maxFrameSeconds);
    // The scenes of this frame live until it ends, also one that replaces itself.
    auto keep = scene_;
    auto fade = fade_;
    ++frameCount_;
    clock_ += dt;
    if (dt > 0) {
        // A running average that starts from the first frame's rate. At 60, a frame of 0.05 s
        // gives 54 + 2 = 56. A frame of no time is left out, as it would divide by zero.
        fps_ = fps_ == 0 ? 1 / dt : fps_ * 0.9 + 0.1 / dt;
    }
    // Neither scene runs during a fade, nor in the frame that ends it; the incoming scene first
    // runs in the next frame.
    if (fade_) {
        fade_->elapsed += dt;
        if (fade_->elapsed >= fade_->duration) {
            if (fade_->from && fade_->from != fade_->to) {
                fade_->from->setView(nullptr);
            }
            fade_.reset();
        }
    } else if (scene_ && !scene_->isPaused()) {
        fitScene(*scene_);
        scene_->runFrame(clock_, dt);
    }
    // Asked after the scene has run, because its actions may have presented another scene or
    // started a fade.
    auto [shown, overlay] = shownScene();
    if (!draw || !shown) {
        return;
    }
    fitScene(*shown);
    auto pass = currentRenderPassDescriptor();
    if (!pass) {
        return;
    }
    renderer_->render(pass, colorPixelFormat(), *shown, overlay, currentDrawable(), true);
}

// Alpha climbs to 1 over the first half and falls back over the second. With a duration of 1, both
// 0.25 and 0.75 give 0.5, the first over the old scene and the second over the new one. The
// duration is above zero, as presentScene checks.
std::pair<std::shared_ptr<SKScene>, std::optional<SKView::Overlay>> SKView::shownScene() const {
    if (!fade_) {
        return {scene_, std::nullopt};
    }
    const double half = fade_->duration / 2;
    if (fade_->elapsed < half) {
        return {fade_->from, Overlay{fade_->color, fade_->elapsed / half}};
    }
    return {fade_->to, Overlay{fade_->color, 1 - (fade_->elapsed - half) / half}};
}

void SKView::timerFrame() {
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    // A negative lastTick_ means no tick yet, so the first frame takes the nominal interval, 1/60
    // s at 60 frames a second.
    const double dt =
        lastTick_ < 0 ? 1.0 / static_cast<double>(preferredFramesPerSecond()) : now - lastTick_;
    lastTick_ = now;
    stepFrame(dt, true);
}

std::shared_ptr<SKTexture> SKView::texture(const SKNode& from) {
    auto scene = from.scene();
    if (!scene) {
        return nullptr;
    }
    // The presented scene as the view shows it, in a fade too.
    std::optional<Overlay> overlay;
    if (scene == scene_) {
        std::tie(scene, overlay) = shownScene();
    }
    CGSize size = drawableSize();
    // A view without a usable drawable size renders at the scene's own size, one pixel per point.
    if (size.width < 1 || size.height < 1) {
        size = scene->size();
    }
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    if (width == 0 || height == 0 || !device()) {
        return nullptr;
    }
    auto descriptor =
        MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat::rgba8Unorm, width, height, false);
    descriptor.usage = MTLTextureUsage::shaderRead | MTLTextureUsage::renderTarget;
    descriptor.storageMode = MTLStorageMode::managed;
    auto target = device()->makeTexture(descriptor);
    if (!target) {
        return nullptr;
    }
    auto pass = MTLRenderPassDescriptor::make();
    pass->colorAttachments[0].texture = target;
    pass->colorAttachments[0].storeAction = MTLStoreAction::store;
    // No drawable is passed, so nothing is presented. The format matches the target and the byte
    // order that the image below expects.
    if (!renderer_->render(pass, MTLPixelFormat::rgba8Unorm, *scene, overlay, nullptr, true)) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(width * height * 4);
    target->getBytes(bytes.data(), width * 4, makeRegion2D(0, 0, width, height), 0);
    return SKTexture::make(CGImage::fromPremultipliedRGBA(width, height, std::move(bytes)));
}

void SKView::mouseDown(const NSEvent& with) {
    // The local pointer keeps the scene alive if its handler presents another one.
    if (auto scene = scene_) {
        scene->mouseDown(with);
    }
}

} // namespace plat
