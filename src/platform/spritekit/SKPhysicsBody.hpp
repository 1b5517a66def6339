#pragma once
// Physics bodies and the scene's physics world, over Box2D.
//
// Units: 150 points are 1 metre. Gravity is in m/s² (default (0, -9.8)); positions and
// velocities in points and points per second are divided by 150 for the engine; angles are
// radians. Body defaults: friction 0.2, restitution 0.2, density 1, linear and angular damping
// 0.1. Restitution of two bodies mixes as the larger one; bounces slower than 1 m/s (150 points
// per second) do not bounce. Bodies may sleep.
//
// Two bodies collide when each one's collision mask meets the other's category; only the low
// 16 bits of the masks take part. Edge chains collide from both sides.
//
// A body lives in the engine while its node is in a scene: made when the node joins, destroyed
// when it leaves. Bodies are simulated in the scene's coordinates, so bodies belong on the
// scene's own children. The world steps in fixed steps of 1/60 s (8 velocity and 3 position
// iterations), as many as the frame's time holds, at most 6 a frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGPath.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class SKNode;
class SKScene;

inline constexpr double SKPointsPerMetre = 150.0;

class SKPhysicsBody final {
public:
    struct PrivateTag {};
    enum class Shape { circle, edgeChain };

    static std::shared_ptr<SKPhysicsBody> circleOfRadius(CGFloat radius);
    // Edge bodies never move.
    static std::shared_ptr<SKPhysicsBody> edgeChainFrom(const CGPath& path);

    SKPhysicsBody(PrivateTag, Shape shape);
    ~SKPhysicsBody();
    SKPhysicsBody(const SKPhysicsBody&) = delete;
    SKPhysicsBody& operator=(const SKPhysicsBody&) = delete;

    Shape shape() const { return shape_; }
    CGFloat radius() const { return radius_; }
    const std::vector<CGPoint>& chainPoints() const { return points_; }

    bool affectedByGravity() const { return affectedByGravity_; }
    void setAffectedByGravity(bool on);
    bool isDynamic() const { return dynamic_; }
    void setIsDynamic(bool on);
    bool allowsRotation() const { return allowsRotation_; }
    void setAllowsRotation(bool on);
    std::uint32_t categoryBitMask() const { return category_; }
    void setCategoryBitMask(std::uint32_t mask);
    std::uint32_t collisionBitMask() const { return collision_; }
    void setCollisionBitMask(std::uint32_t mask);
    CGFloat friction() const { return friction_; }
    void setFriction(CGFloat value);
    CGFloat restitution() const { return restitution_; }
    void setRestitution(CGFloat value);
    CGFloat density() const { return density_; }
    void setDensity(CGFloat value);
    CGFloat linearDamping() const { return linearDamping_; }
    void setLinearDamping(CGFloat value);
    CGFloat angularDamping() const { return angularDamping_; }
    void setAngularDamping(CGFloat value);
    // Points per second.
    CGVector velocity() const;
    void setVelocity(CGVector velocity);
    // Radians per second.
    CGFloat angularVelocity() const;
    void setAngularVelocity(CGFloat value);
    // True while the engine lets the body sleep.
    bool isResting() const;

    std::shared_ptr<SKNode> node() const { return node_.lock(); }

    // For the physics world.
    struct Engine;
    Engine* engine() const { return engine_.get(); }

private:
    friend class SKNode;
    friend class SKPhysicsWorld;
    void pushFilter();
    void pushMaterial();

    Shape shape_;
    CGFloat radius_ = 0;
    std::vector<CGPoint> points_;
    bool affectedByGravity_ = true;
    bool dynamic_ = true;
    bool allowsRotation_ = true;
    std::uint32_t category_ = 0xFFFFFFFFu;
    std::uint32_t collision_ = 0xFFFFFFFFu;
    CGFloat friction_ = 0.2;
    CGFloat restitution_ = 0.2;
    CGFloat density_ = 1.0;
    CGFloat linearDamping_ = 0.1;
    CGFloat angularDamping_ = 0.1;
    CGVector velocity_{};
    CGFloat angularVelocity_ = 0;
    std::weak_ptr<SKNode> node_;
    std::unique_ptr<Engine> engine_;
};

using SKPhysicsBodyRef = std::shared_ptr<SKPhysicsBody>;

class SKPhysicsWorld final {
public:
    SKPhysicsWorld();
    ~SKPhysicsWorld();
    SKPhysicsWorld(const SKPhysicsWorld&) = delete;
    SKPhysicsWorld& operator=(const SKPhysicsWorld&) = delete;

    // m/s².
    CGVector gravity() const { return gravity_; }
    void setGravity(CGVector gravity);

    // For the scene: bodies join and leave with their nodes; a frame's time is simulated.
    void add(SKNode& node, SKPhysicsBody& body);
    void remove(SKPhysicsBody& body);
    // Fixed steps for dt seconds, then every body's node takes the body's place and angle.
    void simulate(double dt);
    // Number of bodies in the engine.
    std::size_t bodyCount() const;

private:
    struct World;
    CGVector gravity_{0, -9.8};
    std::unique_ptr<World> world_;
    double accumulator_ = 0;
};

} // namespace plat
