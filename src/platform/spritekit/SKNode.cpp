/*
 * Keeps a tree of nodes in which parents own their children and children hold their parent weakly.
 * Being in a scene is not stored but found by climbing to the root, so attaching or detaching a
 * subtree walks all of it to put its bodies into the scene's physics world or take them out. Each
 * frame the scene runs its update, then actions from parent to child, then physics, which writes
 * places back into the nodes. Nodes must be held by shared_ptr, since the links come from
 * weak_from_this.
 */
#include "platform/spritekit/SKNode.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log/Logger.hpp"
#include "platform/spritekit/SKView.hpp"

namespace plat {

namespace {

const Logger& log() {
    static const Logger logger("spritekit", "nodes");
    return logger;
}

// The upright box round the four moved corners. A box 2 wide and 4 high, centred on the origin and
// turned a quarter, gives {-2, -1, 4, 2}.
CGRect transformedBox(const CGRect& rect, const CGAffineTransform& t) {
    if (rect.isNull()) {
        return rect;
    }
    const CGPoint corners[4] = {{rect.minX(), rect.minY()},
                                {rect.maxX(), rect.minY()},
                                {rect.minX(), rect.maxY()},
                                {rect.maxX(), rect.maxY()}};
    CGFloat x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& c : corners) {
        const CGPoint p = c.applying(t);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Turn first, then shift, so the node turns about its own position. With a quarter turn at (10,
// 0), the point (1, 0) lands on (10, 1); the other order would give (0, 11).
CGAffineTransform localTransform(const SKNode& node) {
    return CGAffineTransform::rotation(node.zRotation())
        .concatenating(CGAffineTransform::translation(node.position().x, node.position().y));
}

} // namespace

SKNode::~SKNode() = default;

void SKNode::setPosition(CGPoint position) {
    position_ = position;
    // For a body already in the engine, add() moves it. Without this the next step would put a
    // dynamic body's old place back into the node.
    if (body_ && body_->engine()) {
        if (auto s = scene()) {
            s->physicsWorld().add(*this, *body_);
        }
    }
}

void SKNode::setZRotation(CGFloat radians) {
    zRotation_ = radians;
    if (body_ && body_->engine()) {
        if (auto s = scene()) {
            s->physicsWorld().add(*this, *body_);
        }
    }
}

void SKNode::addChild(const std::shared_ptr<SKNode>& node) {
    if (!node || node.get() == this) {
        return;
    }
    if (node->parent()) {
        log().error("addChild: the node already has a parent");
        return;
    }
    children_.push_back(node);
    node->parent_ = weak_from_this();
    if (auto s = scene()) {
        node->joinScene(*s);
    }
}

void SKNode::removeFromParent() {
    auto parent = parent_.lock();
    if (!parent) {
        return;
    }
    // Kept alive until the node has left its scene.
    auto self = shared_from_this();
    // Done while the parent link still stands, since scene() finds the scene through it and a
    // willLeaveScene override may ask.
    if (auto s = scene()) {
        leaveScene(*s);
    }
    std::erase(parent->children_, self);
    parent_.reset();
}

std::shared_ptr<SKNode> SKNode::childNode(const std::string& withName) const {
    for (const auto& child : children_) {
        if (child->name_ == withName) {
            return child;
        }
    }
    return nullptr;
}

std::shared_ptr<SKScene> SKNode::scene() const {
    const SKNode* node = this;
    std::shared_ptr<SKNode> holder;
    while (true) {
        auto parent = node->parent_.lock();
        if (!parent) {
            break;
        }
        holder = parent;
        node = holder.get();
    }
    if (auto scene = dynamic_cast<const SKScene*>(node)) {
        return std::const_pointer_cast<SKScene>(
            std::static_pointer_cast<const SKScene>(scene->shared_from_this()));
    }
    return nullptr;
}

// Children's frames are already in this node's coordinates, so they are joined with its content
// before the one transform to the parent's. A lone 20 by 10 sprite at (100, 50), unrotated, has
// content {-10, -5, 20, 10} and frame {90, 45, 20, 10}.
CGRect SKNode::frame() const {
    CGRect box = contentRect();
    for (const auto& child : children_) {
        const CGRect c = child->frame();
        if (!c.isNull()) {
            box = box.isNull() ? c : box.unionWith(c);
        }
    }
    return transformedBox(box, localTransform(*this));
}

CGAffineTransform SKNode::sceneTransform() const {
    CGAffineTransform t = CGAffineTransform::identity;
    const SKNode* node = this;
    std::shared_ptr<SKNode> holder;
    while (node) {
        if (dynamic_cast<const SKScene*>(node)) {
            break;
        }
        t = t.concatenating(localTransform(*node));
        holder = node->parent_.lock();
        node = holder.get();
    }
    return t;
}

bool SKNode::intersects(const SKNode& other) const {
    auto boxInScene = [](const SKNode& node) {
        if (dynamic_cast<const SKScene*>(&node)) {
            return node.frame();
        }
        // frame() is already in the parent's coordinates, so the parent's transform takes it on,
        // not the node's own.
        auto parent = node.parent();
        const CGAffineTransform t = parent ? parent->sceneTransform() : CGAffineTransform::identity;
        return transformedBox(node.frame(), t);
    };
    const CGRect a = boxInScene(*this);
    const CGRect b = boxInScene(other);
    if (a.isNull() || b.isNull()) {
        return false;
    }
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

void SKNode::run(std::shared_ptr<SKAction> action) {
    if (!action) {
        return;
    }
    auto running = std::make_shared<RunningAction>();
    running->runner = std::make_unique<SKActionRunner>(std::move(action));
    actions_.push_back(std::move(running));
}

void SKNode::run(std::shared_ptr<SKAction> action, const std::string& withKey) {
    // Comes before the null check, so a null action just clears the key.
    removeAction(withKey);
    if (!action) {
        return;
    }
    auto running = std::make_shared<RunningAction>();
    running->key = withKey;
    running->runner = std::make_unique<SKActionRunner>(std::move(action));
    actions_.push_back(std::move(running));
}

void SKNode::removeAction(const std::string& forKey) {
    std::erase_if(actions_, [&](const std::shared_ptr<RunningAction>& a) {
        if (a->key == forKey) {
            // advanceActions may be walking a copy that still holds this entry; the flag makes it
            // pass over it.
            a->removed = true;
            return true;
        }
        return false;
    });
}

bool SKNode::hasAction(const std::string& forKey) const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [&](const auto& a) { return a->key == forKey; });
}

void SKNode::advanceActions(double dt) {
    // An action may drop the last other reference to this node.
    auto self = shared_from_this();
    const auto actions = actions_;
    for (const auto& running : actions) {
        if (running->removed) {
            continue;
        }
        running->runner->beginFrame();
        // Zero or more means finished, and the time left over is dropped here. The flag is read
        // again because the action's own block may have removed it.
        if (running->runner->advance(*this, dt) >= 0 && !running->removed) {
            running->removed = true;
            std::erase(actions_, running);
        }
    }
    for (const auto& child : children()) {
        // Passes over a child that was taken out earlier in this same walk.
        if (child->parent().get() == this) {
            child->advanceActions(dt);
        }
    }
}

void SKNode::setPhysicsBody(std::shared_ptr<SKPhysicsBody> body) {
    auto s = scene();
    // The old body leaves the engine and loses its node link before the new one gets its own, by
    // which simulate() finds the node. A null body just detaches the old one.
    if (body_ && s) {
        s->physicsWorld().remove(*body_);
    }
    if (body_) {
        body_->node_.reset();
    }
    body_ = std::move(body);
    if (body_) {
        body_->node_ = weak_from_this();
        if (s) {
            s->physicsWorld().add(*this, *body_);
        }
    }
}

void SKNode::didJoinScene(SKScene&) {}
void SKNode::willLeaveScene(SKScene&) {}

// The body goes in before the hook, and leaveScene takes it out after its hook, so both hooks find
// it in the engine.
void SKNode::joinScene(SKScene& scene) {
    if (body_) {
        scene.physicsWorld().add(*this, *body_);
    }
    didJoinScene(scene);
    for (const auto& child : children_) {
        child->joinScene(scene);
    }
}

void SKNode::leaveScene(SKScene& scene) {
    for (const auto& child : children_) {
        child->leaveScene(scene);
    }
    willLeaveScene(scene);
    if (body_) {
        scene.physicsWorld().remove(*body_);
    }
}

SKScene::SKScene(CGSize size)
    : size_(size)
    , backgroundColor_(NSColor::colorWithRed(0.15, 0.15, 0.15))
    , physicsWorld_(std::make_unique<SKPhysicsWorld>()) {}

SKScene::~SKScene() {
    // Bodies leave the engine before the world goes.
    for (const auto& child : children()) {
        // The weak links to this scene have expired by now, so scene() no longer finds it and
        // hooks must use the argument.
        child->leaveScene(*this);
    }
}

void SKScene::setBackgroundColor(NSColorRef color) {
    if (color) {
        backgroundColor_ = std::move(color);
    }
}

void SKScene::update(double) {}
void SKScene::mouseDown(const NSEvent&) {}

void SKScene::runFrame(double currentTime, double dt) {
    auto self = shared_from_this();
    update(currentTime);
    advanceActions(dt);
    physicsWorld_->simulate(dt);
}

SKSpriteNode::SKSpriteNode(std::shared_ptr<SKTexture> texture, CGSize size)
    : texture_(std::move(texture))
    , size_(size) {}

std::optional<SKNode::Picture> SKSpriteNode::picture() {
    // Without a texture nothing is drawn, though contentRect() still counts towards frames.
    if (!texture_) {
        return std::nullopt;
    }
    return Picture{texture_, contentRect()};
}

CGRect SKSpriteNode::contentRect() const {
    return {-size_.width / 2, -size_.height / 2, size_.width, size_.height};
}

} // namespace plat
