/*
 * Builds the runner, its camera rig, the ground pieces and the backdrop as node trees, and hands
 * back references to the components that other steps connect. The picture comes from two cameras:
 * the backdrop's draws sky, hills and sun at depth 0, then the main camera at depth 1 clears depth
 * alone and draws the world over them. Culling masks decide which camera sees which objects, so a
 * backdrop sprite has to be put on the backdrop layer.
 */
#include "game/scenes/futuretwist/futuretwist_scenery.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/sprite_renderer.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/scenery.h"
#include "game/scenes/futuretwist/futuretwist_track.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace scenes::futuretwist {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;
using namespace FutureTwist;

// --- Runner and camera ---------------------------------------------------------------------------

Runner BuildRunner(engine::Scene& scene, const glm::vec3& start) {
    Node& root = scene.CreateNode("Runner");
    root.SetTag(std::string(Constants::TAG_PLAYER));
    root.SetLocalPosition(start);
    // With height and rotation frozen, physics can neither drop nor topple the runner. A fall has
    // to come from code that moves it, and the BlockMove below is set up with 7 units down in 1.4
    // s.
    auto& body = root.AddComponent<engine::RigidBody>(
        engine::RigidBodyDef{.constraints = engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation});
    // Spans y 0 to 1.2 above the feet. As a trigger it reports overlaps without stopping the
    // runner.
    root.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.7f, 1.2f, 0.7f}, .center = {0.0f, 0.6f, 0.0f}, .trigger = true});
    // Scaling belongs to this child, while the colliders hang off the root, so growing the view
    // doesn't change what the runner touches. The effects inside it scale along: the aura's 1.6
    // becomes 1.28 at the starting 0.8.
    Node& view = root.AddChild("View");
    view.SetLocalScale(glm::vec3(0.8f));
    auto& grow = view.AddComponent<PlayerGrow>();
    Node& fx = view.AddChild("PowerupFX");
    Shape(fx, "Aura", Primitive::Sphere, {0.0f, 0.7f, 0.0f}, glm::vec3(1.6f), Rgb(0xfff08a, 0.35f));
    Shape(fx, "Halo", Primitive::Cylinder, {0.0f, 0.05f, 0.0f}, {1.8f, 0.04f, 1.8f}, Rgb(0xffc83d, 0.7f));
    fx.SetActive(false);
    Shape(root, "Shadow", Primitive::Cylinder, {0.0f, 0.01f, 0.0f}, {0.8f, 0.01f, 0.8f}, Rgb(0x4a3f6b, 0.22f));

    Node& ground = root.AddChild("GroundCheck");
    // Spans y -0.2 to 0.1, so it straddles the face on which the feet rest.
    ground.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.5f, 0.3f, 0.5f}, .center = {0.0f, -0.05f, 0.0f}, .trigger = true});
    ground.AddComponent<PlayerGroundCheck>();
    Node& ahead = root.AddChild("ObstacleSensor");
    // Covers z 0.65 to 1.15, while the body box ends at 0.35: an obstacle ahead is met 0.3 units
    // before the body reaches it.
    ahead.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.5f, 0.6f, 0.5f}, .center = {0.0f, 0.8f, 0.9f}, .trigger = true});
    ahead.AddComponent<ObstacleSensor>();

    auto& move = root.AddComponent<BlockMove>(BlockMove::Def{.moveDownDistance = 7.0f, .moveDownTime = 1.4f});
    auto& runner = root.AddComponent<TwistRunner>(
        glm::vec3(0.0f, 0.0f, 1.0f),
        TwistRunner::Refs{.playerRigidBody = &body, .viewContainer = &grow, .playerMove = &move, .powerupFX = &fx});
    root.AddComponent<DistanceScore>();
    auto& distance = root.AddComponent<DistanceTracker>();
    return {runner, distance};
}

CameraRig BuildCamera(engine::Scene& scene, TwistRunner& runner, const glm::vec3& runnerStart) {
    // Behind, above and to the right: the right face, the next to come up, stays in view.
    Node& rig = scene.CreateNode("CameraRig");
    rig.SetLocalPosition(runnerStart + glm::vec3(2.6f, 4.6f, -12.0f));
    Node& cameraNode = rig.AddChild("MainCamera");
    // Followed from the rig's offset, this direction passes through (0, 0.7, 8) relative to the
    // runner's start: just above the track, 8 units ahead. Changing the offset alone would shift
    // that point. Aim and shake sit on the child and following on the rig, which keeps them on
    // separate nodes.
    cameraNode.SetLocalRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-2.6f, -3.9f, 20.0f)), glm::vec3(0, 1, 0)));
    auto& camera = cameraNode.AddComponent<engine::Camera>(engine::CameraSettings{
        .fieldOfView = 46.0f, .farPlane = 260.0f, .clear = engine::ClearMode::DepthOnly, .depth = 1, .cullingMask = kWorldLayer});
    auto& shake = cameraNode.AddComponent<engine::CameraShake>();
    shake.SetInfluence({0.06f, 0.06f, 0.015f});  // the death shake's magnitude of 4 stays a jolt, not a blur
    auto& follow = rig.AddComponent<TwistCameraFollow>(runner, rig);
    return {follow, camera, shake};
}

// --- Scenery -------------------------------------------------------------------------------------

Node& BuildGroundPiece(Node& parent, int variant) {
    Node& piece = parent.AddChild(fmt::format("Ground{}", variant));
    piece.SetLocalPosition({0.0f, -10.0f, 0.0f});
    // At 19.6 long in the generator's 20-unit step, the island leaves a 0.4 gap to the next one.
    Tinted(Shape(piece, "Island", Primitive::RoundedBox, {0.0f, 0.0f, 0.0f}, {34.0f, 1.2f, 19.6f}, Rgb(0xffffff)), 0.9f);
    // Variant 1 mirrors the layout; variant 2 keeps the layout of 0 and changes the crown colour.
    // Any other value builds the same as 0.
    const float side = variant == 1 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        // Trees alternate sides and move outwards: with side = 1, x runs 5, -8.2, 11.4, -14.6 and
        // z runs -7, -2.4, 2.2, 6.8, inside the island's half extents of 17 and 9.8.
        const float x = side * (5.0f + 3.2f * static_cast<float>(i)) * (i % 2 ? -1.0f : 1.0f);
        const float z = -7.0f + 4.6f * static_cast<float>(i);
        Shape(piece, "Trunk", Primitive::Cylinder, {x, 1.1f, z}, {0.45f, 1.2f, 0.45f}, Rgb(0xb58a6a));
        Shape(piece, "Crown", Primitive::Cone, {x, 2.6f, z}, {2.0f, 2.4f, 2.0f}, variant == 2 ? Rgb(0xff9fb6) : Rgb(0x7fcf9f));
    }
    Shape(piece, "Rock", Primitive::RoundedBox, {side * -9.0f, 1.0f, 4.0f}, {2.4f, 1.4f, 1.8f}, Rgb(0xc9c0e0))
        .SetLocalEulerAngles({0.0f, 25.0f * side, 0.0f});
    return piece;
}

void BuildBackdrop(engine::Scene& scene, TwistRunner& runner, ZoneController& /*zones*/) {
    Node& rig = scene.CreateNode("Backdrop");
    rig.SetLocalPosition({0.0f, 0.0f, -10.0f});
    rig.AddComponent<engine::Camera>(engine::CameraSettings{.projection = engine::Projection::Orthographic,
                                                            .orthographicSize = 10.0f,
                                                            .farPlane = 300.0f,
                                                            .skyTop = Rgb(0x9ad8ff),
                                                            .skyBottom = Rgb(0xffeaf3),
                                                            .depth = 0,
                                                            .cullingMask = kBackdropLayer});
    struct Layer {
        float z;
        float y;
        glm::vec2 size;
        Color color;
        int hills;
    };
    // Listed from far to near. The index becomes the sort order, so nearer hills draw over farther
    // ones, and the sun's -1 puts it behind them.
    const Layer layers[] = {
        {90.0f, -1.0f, {40.0f, 9.0f}, Rgb(0xd8ccf5), 2},
        {45.0f, -3.5f, {32.0f, 7.0f}, Rgb(0xb9e4d6), 3},
        {20.0f, -6.0f, {26.0f, 5.0f}, Rgb(0x9fd9b5), 4},
    };
    std::vector<Node*> levels;
    for (std::size_t i = 0; i < std::size(layers); ++i) {
        Node& layer = scene.CreateNode(fmt::format("Hills{}", i));
        layer.SetLocalPosition({0.0f, layers[i].y, layers[i].z});
        auto& sprite = layer.AddComponent<engine::SpriteRenderer>();
        sprite.sprite = HillSprite(256, 64, layers[i].hills, static_cast<float>(i) * 1.7f);
        sprite.size = layers[i].size;
        sprite.color = layers[i].color;
        sprite.layer = kBackdropLayer;
        sprite.sortOrder = static_cast<int>(i);
        levels.push_back(&layer);
    }
    // The sun takes the zone's color.
    Node& sun = scene.CreateNode("Sun");
    sun.SetLocalPosition({6.0f, 5.0f, 120.0f});
    auto& disc = sun.AddComponent<engine::SpriteRenderer>();
    disc.sprite = DiscSprite(96);
    disc.size = {5.0f, 5.0f};
    disc.layer = kBackdropLayer;
    disc.sortOrder = -1;
    sun.AddComponent<SpriteZoneColor>();
    // Added last because it takes the filled list of hills; the sun isn't in that list.
    rig.AddComponent<ParallaxScroll>(levels, 0.5f, 0.06f, runner);
}

}  // namespace scenes::futuretwist
