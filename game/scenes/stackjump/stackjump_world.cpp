/*
 * Builds the fixed parts of the jump scene and the player's node tree. BuildWorld sets up light,
 * camera, ground, an empty tower root and the confetti, and returns pointers that later code
 * drives. BuildCharacter needs the blocks controller to exist already, because the jump logic is
 * constructed with it. Contacts are split by layer (blocks, feet, body, collector), and the
 * heights in both functions are tuned to each other, with the ground surface at y = 0.
 */
#include "game/scenes/stackjump/stackjump_world.h"

#include "engine/anim/animation_curve.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/light_environment.h"
#include "engine/render/particle_burst.h"
#include "game/games/stackjump/contact_checks.h"
#include "game/games/stackjump/jump_logic.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/ragdoll_logic.h"
#include "game/scenes/scene_shapes.h"
#include "game/scenes/stackjump/stackjump_templates.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace scenes::stackjump {

using engine::Node;
using engine::Primitive;
using engine::Rgb;

namespace {

// A pleasing arc: a quick rise, a flat top (where the apex is found) and a fall back to the start.
engine::AnimationCurve JumpCurve() {
    // The two middle keys share the value 1 and have flat tangents, so the curve rests at its top
    // from 0.42 to 0.56 of its length.
    return engine::AnimationCurve(
        {{0.0f, 0.0f, 3.4f, 3.4f}, {0.42f, 1.0f, 0.0f, 0.0f}, {0.56f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -3.0f, -3.0f}});
}

}  // namespace

World BuildWorld(engine::Scene& scene) {
    World world;
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(
        engine::LightSettings{.sunDirection = {-0.45f, -0.75f, 0.5f}, .sunIntensity = 0.6f, .ambientIntensity = 0.6f});
    Node& cameraNode = scene.CreateNode("MainCamera");
    // Only the direction matters, and quatLookAtLH needs it normalized. It points about 11 degrees
    // down and 12 degrees to the left of +Z. No position is set here.
    const glm::vec3 look = glm::normalize(glm::vec3(-2.6f, -2.4f, 12.5f));
    cameraNode.SetLocalRotation(glm::quatLookAtLH(look, glm::vec3(0.0f, 1.0f, 0.0f)));
    world.camera = &cameraNode.AddComponent<engine::Camera>(engine::CameraSettings{.fieldOfView = 52.0f});
    world.shake = &cameraNode.AddComponent<engine::CameraShake>();

    Node& ground = scene.CreateNode("Ground");
    // Read as centre and full size, the heights meet: pedestal and rim both end at y = 0, and the
    // island's top at -2.1 + 0.6 = -1.5 is the pedestal's underside.
    Shape(ground, "Pedestal", Primitive::Cylinder, {0.0f, -0.75f, 0.0f}, {3.4f, 1.5f, 3.4f}, Rgb(0xf4f0ff));
    Shape(ground, "PedestalRim", Primitive::Cylinder, {0.0f, -0.06f, 0.0f}, {3.6f, 0.12f, 3.6f}, Rgb(0xd9ccff));
    Shape(ground, "Island", Primitive::Cylinder, {0.0f, -2.1f, 0.0f}, {9.0f, 1.2f, 9.0f}, Rgb(0xc9f0d6));
    for (int i = 0; i < 6; ++i) {
        // Angles run 15, 75, 135 and so on up to 315 degrees. Radius 3.3 keeps the bushes on the
        // island (radius 4.5) and clear of the rim (1.8).
        const float a = glm::radians(60.0f * static_cast<float>(i) + 15.0f);
        Shape(ground, "Bush", Primitive::Sphere, {3.3f * std::cos(a), -1.35f, 3.3f * std::sin(a)}, glm::vec3(0.9f),
              Rgb(i % 2 == 0 ? 0x9fe0b4 : 0xb6ebc6));
    }
    // The pedestal's top is the ground the character starts on.
    Node& top = ground.AddChild("Top");
    // The box reaches up to -0.5 + 0.49 = -0.01, just under the visible surface. Its half-diagonal
    // of about 1.697 stays within the pedestal's radius of 1.7, so no corner sticks out past the
    // edge.
    top.SetLocalPosition({0.0f, -0.5f, 0.0f});
    top.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {2.4f, 0.98f, 2.4f}, .trigger = true, .layer = kBlocks});

    world.tower = &scene.CreateNode("Tower");
    Node& burstNode = scene.CreateNode("PerfectBurst");
    world.burst = &burstNode.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.poolSize = 96,
                                                                                               .primitive = Primitive::RoundedBox,
                                                                                               .color = Rgb(0xff5fa2),
                                                                                               .speedMin = 3.5f,
                                                                                               .speedMax = 6.5f,
                                                                                               .spreadDegrees = 70.0f,
                                                                                               .lifetimeMin = 0.5f,
                                                                                               .lifetimeMax = 0.9f,
                                                                                               .startScale = 0.32f,
                                                                                               .endScale = 0.05f});
    return world;
}

Character BuildCharacter(engine::Scene& scene, StackJump::BlocksController& blocks) {
    Node& node = scene.CreateNode("Player");
    // The feet are one unit below this node, so a height of 1 puts them on the surface at y = 0.
    // View and GroundCheck repeat that unit as -1 and must change along with it.
    node.SetLocalPosition({0.0f, 1.0f, 0.0f});
    // The node sits one unit above the feet; the look stands on the feet, facing the camera.
    Node& view = node.AddChild("View");
    view.SetLocalPosition({0.0f, -1.0f, 0.0f});
    view.SetLocalEulerAngles({0.0f, 200.0f, 0.0f});
    view.SetLocalScale(glm::vec3(1.15f));
    // Held still while alive (the jump moves the node); the death lets it go. Heavy, so the
    // blast's authored strength throws it a few metres rather than off the map.
    node.AddComponent<engine::RigidBody>(engine::RigidBodyDef{
        .mass = 45.0f, .useGravity = false, .constraints = engine::BodyConstraints::FreezeAll, .angularDamping = 0.2f});
    // Spans 0.95 to 0.05 below the node, which leaves 0.05 between this box and the ground at the
    // start.
    node.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {0.5f, 0.9f, 0.5f}, .center = {0.0f, -0.5f, 0.0f}});

    Node& feet = node.AddChild("GroundCheck");
    feet.SetLocalPosition({0.0f, -1.0f, 0.0f});
    feet.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {2.0f * kFeetHalfWidth, 0.24f, 2.0f * kFeetHalfWidth}, .trigger = true, .layer = kFeet});
    auto& ground = feet.AddComponent<StackJump::GroundCheck>();

    Node& body = node.AddChild("DeathCheck");
    body.SetLocalPosition({0.0f, -0.42f, 0.0f});
    // This box ends 0.795 below the node while the feet box tops out at 0.88 below it. The gap of
    // 0.085 lets a block under the soles touch the feet without touching the body.
    body.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {0.6f, 0.75f, 0.5f}, .trigger = true, .layer = kBody});
    auto& death = body.AddComponent<StackJump::DeathCheck>();

    Node& collector = node.AddChild("Collector");
    collector.SetLocalPosition({0.0f, -0.5f, 0.0f});
    collector.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.45f, .trigger = true, .layer = kCollector});

    // The components are wired by reference, so the order counts: both checks and the jump must
    // exist before the player controller that is given them.
    auto& jump = node.AddComponent<StackJump::JumpLogic>(JumpCurve(), blocks);
    node.AddComponent<StackJump::RagdollLogic>(StackJump::RagdollLogic::Def{}, death);
    auto& player = node.AddComponent<StackJump::PlayerController>(ground, death, view, jump);
    return {&player, &jump};
}

}  // namespace scenes::stackjump
