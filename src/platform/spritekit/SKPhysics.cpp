/*
 * Builds Box2D bodies from body settings and steps them, turning points into metres on the way in
 * and back on the way out. A body's fields hold its settings in or out of a world; its Engine
 * record exists just while it is in one, and setters then pass changes on to Box2D. add() builds
 * the engine body, simulate() steps the world and moves the nodes, and remove() saves the speeds
 * before destroying it. The world lists bodies by raw pointer, so a dying body strikes itself off,
 * and a dying world clears its bodies' records.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/spritekit/SKNode.hpp"
#include "platform/spritekit/SKPhysicsBody.hpp"

namespace plat {

namespace {

constexpr double stepSeconds = 1.0 / 60.0;
// Caps a frame at 6/60 = 0.1 s of simulated time. After a stall of 0.5 s the other 0.4 s are
// dropped, so motion slows instead of piling up steps.
constexpr int maxStepsPerFrame = 6;

b2Vec2 metres(CGPoint p) {
    return {static_cast<float>(p.x / SKPointsPerMetre), static_cast<float>(p.y / SKPointsPerMetre)};
}

b2Vec2 metres(CGVector v) {
    return {static_cast<float>(v.dx / SKPointsPerMetre),
            static_cast<float>(v.dy / SKPointsPerMetre)};
}

// The default mask 0xFFFFFFFF becomes 0xFFFF, while a category of 0x10000 becomes 0 and meets no
// mask.
std::uint16_t bits16(std::uint32_t mask) {
    return static_cast<std::uint16_t>(mask & 0xFFFFu);
}

} // namespace

struct SKPhysicsBody::Engine {
    b2World* world = nullptr;
    b2Body* body = nullptr;
    std::vector<SKPhysicsBody*>* list = nullptr;
};

struct SKPhysicsWorld::World {
    // Has to agree with the default of gravity_ in the header, as the constructor does not copy
    // one to the other.
    b2World world{b2Vec2(0.0f, -9.8f)};
    std::vector<SKPhysicsBody*> bodies;
};

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::circleOfRadius(CGFloat radius) {
    auto body = std::make_shared<SKPhysicsBody>(PrivateTag{}, Shape::circle);
    // A zero or negative radius becomes 0.01 points, so the circle keeps an area.
    body->radius_ = std::max<CGFloat>(radius, 0.01);
    return body;
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::edgeChainFrom(const CGPath& path) {
    auto body = std::make_shared<SKPhysicsBody>(PrivateTag{}, Shape::edgeChain);
    // Curves are followed through their end points only; the walls are straight lines.
    for (const auto& element : path.elements()) {
        if (!element.points.empty()) {
            body->points_.push_back(element.points.back());
        }
    }
    // The field starts out true, so a chain has to be made static here, before add() picks the
    // Box2D body type from it.
    body->dynamic_ = false;
    return body;
}

SKPhysicsBody::SKPhysicsBody(PrivateTag, Shape shape)
    : shape_(shape) {}

SKPhysicsBody::~SKPhysicsBody() {
    if (engine_ && engine_->body) {
        engine_->world->DestroyBody(engine_->body);
        std::erase(*engine_->list, this);
    }
}

void SKPhysicsBody::pushFilter() {
    if (!engine_) {
        return;
    }
    b2Filter filter;
    filter.categoryBits = bits16(category_);
    filter.maskBits = bits16(collision_);
    for (b2Fixture* f = engine_->body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetFilterData(filter);
    }
}

void SKPhysicsBody::pushMaterial() {
    if (!engine_) {
        return;
    }
    for (b2Fixture* f = engine_->body->GetFixtureList(); f; f = f->GetNext()) {
        f->SetFriction(static_cast<float>(friction_));
        f->SetRestitution(static_cast<float>(restitution_));
        f->SetDensity(static_cast<float>(density_));
    }
    // SetDensity leaves the body's mass as it was; this works it out again from the fixtures.
    engine_->body->ResetMassData();
}

void SKPhysicsBody::setAffectedByGravity(bool on) {
    affectedByGravity_ = on;
    if (engine_) {
        engine_->body->SetGravityScale(on ? 1.0f : 0.0f);
    }
}

void SKPhysicsBody::setIsDynamic(bool on) {
    // Edges never move.
    dynamic_ = on && shape_ != Shape::edgeChain;
    if (engine_) {
        // Going static makes Box2D zero the body's speeds, and simulate() then stops writing its
        // place into the node.
        engine_->body->SetType(dynamic_ ? b2_dynamicBody : b2_staticBody);
    }
}

void SKPhysicsBody::setAllowsRotation(bool on) {
    allowsRotation_ = on;
    if (engine_) {
        engine_->body->SetFixedRotation(!on);
    }
}

void SKPhysicsBody::setCategoryBitMask(std::uint32_t mask) {
    category_ = mask;
    pushFilter();
}

void SKPhysicsBody::setCollisionBitMask(std::uint32_t mask) {
    collision_ = mask;
    pushFilter();
}

// Negative values become 0 here, as in the setters for restitution, density and damping. There is
// no upper limit.
void SKPhysicsBody::setFriction(CGFloat value) {
    friction_ = std::max<CGFloat>(0, value);
    pushMaterial();
}

void SKPhysicsBody::setRestitution(CGFloat value) {
    restitution_ = std::max<CGFloat>(0, value);
    pushMaterial();
}

void SKPhysicsBody::setDensity(CGFloat value) {
    density_ = std::max<CGFloat>(0, value);
    pushMaterial();
}

void SKPhysicsBody::setLinearDamping(CGFloat value) {
    linearDamping_ = std::max<CGFloat>(0, value);
    if (engine_) {
        engine_->body->SetLinearDamping(static_cast<float>(linearDamping_));
    }
}

void SKPhysicsBody::setAngularDamping(CGFloat value) {
    angularDamping_ = std::max<CGFloat>(0, value);
    if (engine_) {
        engine_->body->SetAngularDamping(static_cast<float>(angularDamping_));
    }
}

CGVector SKPhysicsBody::velocity() const {
    // Steps change the speed inside the engine, so the field may be stale while a record exists.
    // An engine speed of 2 m/s reads as 300 points per second.
    if (!engine_) {
        return velocity_;
    }
    const b2Vec2 v = engine_->body->GetLinearVelocity();
    return {v.x * SKPointsPerMetre, v.y * SKPointsPerMetre};
}

void SKPhysicsBody::setVelocity(CGVector velocity) {
    velocity_ = velocity;
    if (engine_) {
        engine_->body->SetLinearVelocity(metres(velocity));
    }
}

CGFloat SKPhysicsBody::angularVelocity() const {
    return engine_ ? engine_->body->GetAngularVelocity() : angularVelocity_;
}

void SKPhysicsBody::setAngularVelocity(CGFloat value) {
    angularVelocity_ = value;
    if (engine_) {
        engine_->body->SetAngularVelocity(static_cast<float>(value));
    }
}

bool SKPhysicsBody::isResting() const {
    return engine_ && !engine_->body->IsAwake();
}

SKPhysicsWorld::SKPhysicsWorld()
    : world_(std::make_unique<World>()) {}

SKPhysicsWorld::~SKPhysicsWorld() {
    // world_ is destroyed after this loop. A body that outlives it would otherwise call
    // DestroyBody on a world that is gone.
    for (SKPhysicsBody* body : world_->bodies) {
        body->engine_.reset();
    }
}

void SKPhysicsWorld::setGravity(CGVector gravity) {
    gravity_ = gravity;
    // Passed on in m/s² as it is, without the division by 150 that positions and velocities get.
    world_->world.SetGravity(
        b2Vec2(static_cast<float>(gravity.dx), static_cast<float>(gravity.dy)));
}

std::size_t SKPhysicsWorld::bodyCount() const {
    return world_->bodies.size();
}

void SKPhysicsWorld::add(SKNode& node, SKPhysicsBody& body) {
    if (body.engine_) {
        if (body.engine_->world != &world_->world) {
            return;
        }
        // A node moved by hand takes its body along.
        body.engine_->body->SetTransform(metres(node.position()),
                                         static_cast<float>(node.zRotation()));
        // SetTransform does not wake a sleeping body, which would then hang where it was put.
        body.engine_->body->SetAwake(true);
        return;
    }
    b2BodyDef def;
    def.type = body.dynamic_ ? b2_dynamicBody : b2_staticBody;
    def.position = metres(node.position());
    def.angle = static_cast<float>(node.zRotation());
    def.linearVelocity = metres(body.velocity_);
    def.angularVelocity = static_cast<float>(body.angularVelocity_);
    def.linearDamping = static_cast<float>(body.linearDamping_);
    def.angularDamping = static_cast<float>(body.angularDamping_);
    def.fixedRotation = !body.allowsRotation_;
    def.gravityScale = body.affectedByGravity_ ? 1.0f : 0.0f;
    def.allowSleep = true;
    b2Body* b = world_->world.CreateBody(&def);

    b2FixtureDef fixture;
    fixture.friction = static_cast<float>(body.friction_);
    fixture.restitution = static_cast<float>(body.restitution_);
    fixture.density = static_cast<float>(body.density_);
    fixture.filter.categoryBits = bits16(body.category_);
    fixture.filter.maskBits = bits16(body.collision_);
    if (body.shape_ == SKPhysicsBody::Shape::circle) {
        b2CircleShape circle;
        circle.m_radius = static_cast<float>(body.radius_ / SKPointsPerMetre);
        // CreateFixture clones the shape, so a local one is enough.
        fixture.shape = &circle;
        b->CreateFixture(&fixture);
    } else {
        // One two-sided edge per segment: a chain shape would stop bodies from one side only.
        for (std::size_t i = 1; i < body.points_.size(); ++i) {
            const b2Vec2 a = metres(body.points_[i - 1]);
            const b2Vec2 c = metres(body.points_[i]);
            // Leaves out segments no longer than the slop, which have hardly any direction to
            // collide along. With Box2D's usual 0.005 m that is 0.75 points.
            if (b2DistanceSquared(a, c) <= b2_linearSlop * b2_linearSlop) {
                continue;
            }
            b2EdgeShape edge;
            edge.SetTwoSided(a, c);
            fixture.shape = &edge;
            b->CreateFixture(&fixture);
        }
    }
    body.engine_ = std::make_unique<SKPhysicsBody::Engine>();
    body.engine_->world = &world_->world;
    body.engine_->body = b;
    body.engine_->list = &world_->bodies;
    world_->bodies.push_back(&body);
}

void SKPhysicsWorld::remove(SKPhysicsBody& body) {
    if (!body.engine_ || body.engine_->world != &world_->world) {
        return;
    }
    // Keep what the engine knew, should the body join a scene again.
    body.velocity_ = body.velocity();
    body.angularVelocity_ = body.engine_->body->GetAngularVelocity();
    world_->world.DestroyBody(body.engine_->body);
    body.engine_.reset();
    std::erase(world_->bodies, &body);
}

void SKPhysicsWorld::simulate(double dt) {
    // Negative time counts as none, and time too short for a step waits for later frames. With
    // frames of 0.02 s the first four make one step each and the fifth makes two: 6 steps in 0.1
    // s.
    accumulator_ = std::min(accumulator_ + std::max(0.0, dt), maxStepsPerFrame * stepSeconds);
    // A hair of tolerance, so that a 1/60 s frame is one step despite rounding.
    int steps = 0;
    while (accumulator_ + 1e-9 >= stepSeconds && steps < maxStepsPerFrame) {
        world_->world.Step(static_cast<float>(stepSeconds), 8, 3);
        // The tolerance can let a step take slightly more than was held, so the rest is kept from
        // going negative.
        accumulator_ = std::max(0.0, accumulator_ - stepSeconds);
        ++steps;
    }
    // With frames of 1/120 s every other one makes no step, and there is no new place to hand out.
    if (steps == 0) {
        return;
    }
    for (SKPhysicsBody* body : world_->bodies) {
        if (body->engine_->body->GetType() != b2_dynamicBody) {
            continue;
        }
        if (auto node = body->node_.lock()) {
            const b2Vec2 p = body->engine_->body->GetPosition();
            // Not setPosition(), which would come back through add() and wake the body after each
            // step, so it could not stay asleep.
            node->takeBodyPlace({p.x * SKPointsPerMetre, p.y * SKPointsPerMetre},
                                body->engine_->body->GetAngle());
        }
    }
}

} // namespace plat
