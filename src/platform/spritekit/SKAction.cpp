/*
 * Keeps what an action is apart from how far it has got: an SKAction holds the kind, duration and
 * children, and an SKActionRunner holds the progress of one run. Each frame calls beginFrame, then
 * advance. Advance returns the time left over once the action has ended, or -1 while it is still
 * going, and a compound action gives that leftover to its next child.
 */
#include "platform/spritekit/SKAction.hpp"

#include <algorithm>

#include "platform/spritekit/SKNode.hpp"

namespace plat {

std::shared_ptr<SKAction> SKAction::run(std::function<void()> block) {
    auto a = std::make_shared<SKAction>(PrivateTag{}, Kind::run);
    a->block_ = std::move(block);
    return a;
}

std::shared_ptr<SKAction> SKAction::wait(double forDuration) {
    auto a = std::make_shared<SKAction>(PrivateTag{}, Kind::wait);
    // A negative duration becomes 0, and so does NaN, because the comparison fails and max keeps
    // its first argument.
    a->duration_ = std::max(0.0, forDuration);
    return a;
}

std::shared_ptr<SKAction> SKAction::move(CGVector by, double duration) {
    auto a = std::make_shared<SKAction>(PrivateTag{}, Kind::move);
    a->by_ = by;
    a->duration_ = std::max(0.0, duration);
    return a;
}

std::shared_ptr<SKAction> SKAction::removeFromParent() {
    return std::make_shared<SKAction>(PrivateTag{}, Kind::removeFromParent);
}

std::shared_ptr<SKAction> SKAction::sequence(std::vector<std::shared_ptr<SKAction>> actions) {
    auto a = std::make_shared<SKAction>(PrivateTag{}, Kind::sequence);
    // Null entries must go first, as the loop below and the runner dereference every child.
    std::erase(actions, nullptr);
    for (const auto& action : actions) {
        a->duration_ += action->duration_;
    }
    a->actions_ = std::move(actions);
    return a;
}

std::shared_ptr<SKAction> SKAction::repeatForever(std::shared_ptr<SKAction> action) {
    auto a = std::make_shared<SKAction>(PrivateTag{}, Kind::repeatForever);
    if (action) {
        a->actions_.push_back(std::move(action));
    }
    return a;
}

SKActionRunner::SKActionRunner(std::shared_ptr<SKAction> action)
    : action_(std::move(action)) {}

void SKActionRunner::beginFrame() {
    startedThisFrame_ = false;
    // Passed down because a repeating action may sit inside a sequence and needs its own flag
    // cleared.
    if (child_) {
        child_->beginFrame();
    }
}

double SKActionRunner::advance(SKNode& node, double dt) {
    switch (action_->kind_) {
    case SKAction::Kind::run:
        if (action_->block_) {
            action_->block_();
        }
        return dt;
    case SKAction::Kind::removeFromParent:
        node.removeFromParent();
        return dt;
    case SKAction::Kind::wait:
        elapsed_ += dt;
        // With a 1 s wait at 0.75 s, a step of 0.5 s leaves 0.25 s. A leftover of 0 still means
        // finished, hence the negative value for unfinished.
        return elapsed_ >= action_->duration_ ? elapsed_ - action_->duration_ : -1;
    case SKAction::Kind::move: {
        const double d = action_->duration_;
        const double before = d > 0 ? std::min(elapsed_ / d, 1.0) : 1.0;
        elapsed_ += dt;
        const double after = d > 0 ? std::min(elapsed_ / d, 1.0) : 1.0;
        // Only this frame's share is added to the current position, so changes made by others are
        // kept. For 10 points over 2 s, going from 0.5 s to 1 s adds 2.5.
        const CGPoint p = node.position();
        node.setPosition(
            {p.x + action_->by_.dx * (after - before), p.y + action_->by_.dy * (after - before)});
        return elapsed_ >= d ? elapsed_ - d : -1;
    }
    case SKAction::Kind::sequence:
        // Several short children can finish within one frame; an unfinished one stays in child_
        // and resumes on the next.
        while (index_ < action_->actions_.size()) {
            if (!child_) {
                child_ = std::make_unique<SKActionRunner>(action_->actions_[index_]);
            }
            const double left = child_->advance(node, dt);
            if (left < 0) {
                return -1;
            }
            child_.reset();
            ++index_;
            dt = left;
        }
        return dt;
    case SKAction::Kind::repeatForever:
        if (action_->actions_.empty()) {
            return -1;
        }
        while (true) {
            if (!child_) {
                // At most one new pass starts per frame. Without this limit a body that takes no
                // time would loop here forever.
                if (startedThisFrame_) {
                    return -1;
                }
                startedThisFrame_ = true;
                child_ = std::make_unique<SKActionRunner>(action_->actions_.front());
            }
            const double left = child_->advance(node, dt);
            if (left < 0) {
                return -1;
            }
            child_.reset();
            dt = left;
        }
    }
    return dt;
}

} // namespace plat
