#pragma once
// Actions: immutable descriptions shared by every node that runs them. A node runs its own
// state of each action; actions advance only while the node is in a presented, unpaused scene.
//
// Timing: a wait that expires carries its excess to the next action of its sequence, so a
// repeated "run, wait 0.5 s" runs 10 times in 5 s at any frame rate. A repeat-forever starts
// its action at most once a frame, so a repeated action of no length cannot loop within one.

#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class SKNode;

class SKAction final {
public:
    enum class Kind { run, wait, move, removeFromParent, sequence, repeatForever };

    static std::shared_ptr<SKAction> run(std::function<void()> block);
    static std::shared_ptr<SKAction> wait(double forDuration);
    // Linear.
    static std::shared_ptr<SKAction> move(CGVector by, double duration);
    static std::shared_ptr<SKAction> removeFromParent();
    static std::shared_ptr<SKAction> sequence(std::vector<std::shared_ptr<SKAction>> actions);
    static std::shared_ptr<SKAction> repeatForever(std::shared_ptr<SKAction> action);

    Kind kind() const { return kind_; }
    double duration() const { return duration_; }

    struct PrivateTag {};
    SKAction(PrivateTag, Kind kind)
        : kind_(kind) {}

private:
    friend class SKActionRunner;
    Kind kind_;
    double duration_ = 0;
    CGVector by_{};
    std::function<void()> block_;
    std::vector<std::shared_ptr<SKAction>> actions_;
};

using SKActionRef = std::shared_ptr<SKAction>;

// One running instance of an action on one node.
class SKActionRunner final {
public:
    explicit SKActionRunner(std::shared_ptr<SKAction> action);
    // Advances by dt seconds; the time left over when the action finished, or a negative value
    // while it still runs.
    double advance(SKNode& node, double dt);
    // A new frame begins: a repeat-forever may start its action again.
    void beginFrame();

private:
    std::shared_ptr<SKAction> action_;
    double elapsed_ = 0;
    std::size_t index_ = 0;
    bool startedThisFrame_ = false;
    std::unique_ptr<SKActionRunner> child_;
};

} // namespace plat
