#pragma once
// The scene stand-in: nodes, actions, physics bodies over Box2D and the view that runs them.
#include "platform/spritekit/SKAction.hpp"
#include "platform/spritekit/SKNode.hpp"
#include "platform/spritekit/SKPhysicsBody.hpp"
#include "platform/spritekit/SKTexture.hpp"
#include "platform/spritekit/SKView.hpp"
