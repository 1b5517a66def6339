#pragma once
// The scene graph: nodes with a position (in the parent's coordinates, points, y up), a
// rotation in radians about their position, children drawn after their parent in order, and
// actions. A scene is the root; its origin is the lower-left corner.
//
// Frames are bounding boxes in the parent's coordinates, of the node's own content and its
// children's; intersects compares the two nodes' frames in their scene's coordinates, and
// boxes that only touch do not intersect.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CGPath.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Geometry.hpp"
#include "platform/spritekit/SKAction.hpp"
#include "platform/spritekit/SKPhysicsBody.hpp"
#include "platform/spritekit/SKTexture.hpp"

namespace plat {

class NSEvent;
class SKScene;
class SKView;

class SKNode : public std::enable_shared_from_this<SKNode> {
public:
    SKNode() = default;
    virtual ~SKNode();
    SKNode(const SKNode&) = delete;
    SKNode& operator=(const SKNode&) = delete;

    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    CGFloat zRotation() const { return zRotation_; }
    void setZRotation(CGFloat radians);
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    bool isHidden() const { return hidden_; }
    void setIsHidden(bool hidden) { hidden_ = hidden; }

    // A copy: changing the tree while walking it is safe.
    std::vector<std::shared_ptr<SKNode>> children() const { return children_; }
    std::shared_ptr<SKNode> parent() const { return parent_.lock(); }
    // A node with a parent is not added again (logged).
    void addChild(const std::shared_ptr<SKNode>& node);
    void removeFromParent();
    // The first child, in order, whose name is exactly the given one.
    std::shared_ptr<SKNode> childNode(const std::string& withName) const;
    // The scene this node is in (itself for a scene), or nullptr.
    std::shared_ptr<SKScene> scene() const;

    virtual CGRect frame() const;
    bool intersects(const SKNode& other) const;

    void run(std::shared_ptr<SKAction> action);
    // Replaces the action running under the key.
    void run(std::shared_ptr<SKAction> action, const std::string& withKey);
    void removeAction(const std::string& forKey);
    bool hasActions() const { return !actions_.empty(); }
    bool hasAction(const std::string& forKey) const;

    const std::shared_ptr<SKPhysicsBody>& physicsBody() const { return body_; }
    void setPhysicsBody(std::shared_ptr<SKPhysicsBody> body);

    // For the renderer: the node's own picture, a texture over a rectangle in the node's
    // coordinates; nullptr for a node that draws nothing.
    struct Picture {
        std::shared_ptr<SKTexture> texture;
        CGRect rect;
    };
    virtual std::optional<Picture> picture() { return std::nullopt; }
    // The node's own content's box in its coordinates (no children); null when none.
    virtual CGRect contentRect() const { return CGRect::null; }
    // The transform from this node's coordinates to its scene's.
    CGAffineTransform sceneTransform() const;

    // For the scene: the actions of this node and its children advance by dt.
    void advanceActions(double dt);

protected:
    virtual void didJoinScene(SKScene& scene);
    virtual void willLeaveScene(SKScene& scene);

private:
    friend class SKScene;
    friend class SKPhysicsWorld;
    struct RunningAction {
        std::optional<std::string> key;
        std::unique_ptr<SKActionRunner> runner;
        bool removed = false;
    };
    void joinScene(SKScene& scene);
    void leaveScene(SKScene& scene);
    // Set by the physics world without moving the body back.
    void takeBodyPlace(CGPoint position, CGFloat zRotation) {
        position_ = position;
        zRotation_ = zRotation;
    }

    CGPoint position_{0, 0};
    CGFloat zRotation_ = 0;
    std::optional<std::string> name_;
    bool hidden_ = false;
    std::vector<std::shared_ptr<SKNode>> children_;
    std::weak_ptr<SKNode> parent_;
    std::vector<std::shared_ptr<RunningAction>> actions_;
    std::shared_ptr<SKPhysicsBody> body_;
};

using SKNodeRef = std::shared_ptr<SKNode>;

enum class SKSceneScaleMode { fill, aspectFill, aspectFit, resizeFill };

class SKScene : public SKNode {
public:
    explicit SKScene(CGSize size);
    ~SKScene() override;

    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    SKSceneScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(SKSceneScaleMode mode) { scaleMode_ = mode; }
    const NSColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(NSColorRef color);
    bool isPaused() const { return paused_; }
    void setIsPaused(bool paused) { paused_ = paused; }
    SKPhysicsWorld& physicsWorld() { return *physicsWorld_; }
    // The view presenting the scene, weakly held.
    std::shared_ptr<SKView> view() const { return view_.lock(); }

    CGRect frame() const override { return {0, 0, size_.width, size_.height}; }

    virtual void update(double currentTime);
    virtual void mouseDown(const NSEvent& event);

    // For the view: one frame of the scene's life.
    void runFrame(double currentTime, double dt);
    void setView(const std::shared_ptr<SKView>& view) { view_ = view; }

private:
    CGSize size_;
    SKSceneScaleMode scaleMode_ = SKSceneScaleMode::fill;
    NSColorRef backgroundColor_;
    bool paused_ = false;
    std::unique_ptr<SKPhysicsWorld> physicsWorld_;
    std::weak_ptr<SKView> view_;
};

using SKSceneRef = std::shared_ptr<SKScene>;

// Centred on its position.
class SKSpriteNode final : public SKNode {
public:
    SKSpriteNode(std::shared_ptr<SKTexture> texture, CGSize size);
    const std::shared_ptr<SKTexture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<SKTexture> texture) { texture_ = std::move(texture); }
    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }

    std::optional<Picture> picture() override;
    CGRect contentRect() const override;

private:
    std::shared_ptr<SKTexture> texture_;
    CGSize size_;
};

// Text centred on its position with its baseline at the position's y. A family the system
// does not have is drawn in the system font. Redrawn when the text, font or colour change.
class SKLabelNode final : public SKNode {
public:
    explicit SKLabelNode(std::string fontNamed);
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const std::string& fontName() const { return fontName_; }
    CGFloat fontSize() const { return fontSize_; }
    void setFontSize(CGFloat size);
    const NSColorRef& fontColor() const { return fontColor_; }
    void setFontColor(NSColorRef color);

    std::optional<Picture> picture() override;
    CGRect contentRect() const override;

private:
    void render() const;
    std::optional<std::string> text_;
    std::string fontName_;
    CGFloat fontSize_ = 32;
    NSColorRef fontColor_;
    mutable std::optional<Picture> picture_;
};

// A stroked path: white, 1 point wide, by default; the glow is a wider translucent stroke
// under the line. Redrawn when the path or its look change.
class SKShapeNode final : public SKNode {
public:
    explicit SKShapeNode(CGPath path);
    const CGPath& path() const { return path_; }
    const NSColorRef& strokeColor() const { return strokeColor_; }
    void setStrokeColor(NSColorRef color);
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width);
    CGFloat glowWidth() const { return glowWidth_; }
    void setGlowWidth(CGFloat width);
    CGLineCap lineCap() const { return lineCap_; }
    void setLineCap(CGLineCap cap);
    CGLineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(CGLineJoin join);

    std::optional<Picture> picture() override;
    CGRect contentRect() const override;

private:
    CGPath path_;
    NSColorRef strokeColor_;
    CGFloat lineWidth_ = 1;
    CGFloat glowWidth_ = 0;
    CGLineCap lineCap_ = CGLineCap::round;
    CGLineJoin lineJoin_ = CGLineJoin::round;
    std::optional<Picture> picture_;
};

} // namespace plat
