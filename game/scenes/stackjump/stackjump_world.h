#pragma once
// The StackJump world: the light, the camera, the pedestal and its island, the tower's root and the
// perfect stack's confetti, and the character with its feet, body and collector.

namespace engine {
class Camera;
class CameraShake;
class Node;
class ParticleBurst;
class Scene;
}  // namespace engine

namespace StackJump {
class BlocksController;
class JumpLogic;
class PlayerController;
}  // namespace StackJump

namespace scenes::stackjump {

struct World {
    engine::Camera* camera = nullptr;
    engine::CameraShake* shake = nullptr;
    engine::Node* tower = nullptr;
    engine::ParticleBurst* burst = nullptr;
};

World BuildWorld(engine::Scene& scene);

struct Character {
    StackJump::PlayerController* player = nullptr;
    StackJump::JumpLogic* jump = nullptr;
};

Character BuildCharacter(engine::Scene& scene, StackJump::BlocksController& blocks);

}  // namespace scenes::stackjump
