/*
 * Builds the blocks and the coin in code and registers each builder under a path, so that other
 * code can ask for them by string. The kBlockLooks table drives both the registration and the
 * lists handed to the spawner, and both go through BlockPath, which keeps the two in step. The
 * builders put their colliders on the layers whose meetings SetUpLayers decides, so a new collider
 * layer has to be added there as well.
 */
#include "game/scenes/stackjump/stackjump_templates.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/storage/resources.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/scenes/scene_shapes.h"
#include "game/scenes/stackjump/stackjump_scene.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <fmt/format.h>

#include <array>
#include <string>

namespace scenes::stackjump {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;

namespace {

// One block look: a body, a cap of another colour and a row of studs, so stacked blocks read apart.
struct BlockLook {
    // Ends up in the template path, so it must be unique across all zones.
    const char* name;
    Color body;
    Color cap;
    Color stud;
};

// Three zone collections of two looks each; the backdrop's zone picks the collection.
constexpr std::array<std::array<BlockLook, 2>, 3> kBlockLooks{{
    {{{"Candy/Pink", Rgb(0xff9ec7), Rgb(0xfff0f6), Rgb(0xff6fa8)}, {"Candy/Mint", Rgb(0x8fe3c0), Rgb(0xeafff6), Rgb(0x4cc79b)}}},
    {{{"Sky/Blue", Rgb(0x8cc4ff), Rgb(0xeef6ff), Rgb(0x5a9cf0)}, {"Sky/Lilac", Rgb(0xc6a8ff), Rgb(0xf5efff), Rgb(0x9a78ec)}}},
    {{{"Sunset/Peach", Rgb(0xffb38a), Rgb(0xfff3ea), Rgb(0xff8a5c)},
      {"Sunset/Lemon", Rgb(0xffe07a), Rgb(0xfffbe8), Rgb(0xf5b83d)}}},
}};

// The look named "Candy/Pink" becomes "StackJump/Blocks/Candy/Pink".
std::string BlockPath(const BlockLook& look) { return fmt::format("StackJump/Blocks/{}", look.name); }

// The outer node carries only BlockMovement. Shapes, rigid body, trigger and wrapper all hang on
// Moving, which BlockMovement is given, so what is seen and what is hit shift together.
Node& BuildBlock(Node& parent, const BlockLook& look) {
    Node& block = parent.AddChild("Block");
    Node& moving = block.AddChild("Moving");
    // The moving part's origin is the block's bottom centre, so a block at level k spans [k, k + 1].
    Shape(moving, "Body", Primitive::RoundedBox, {0.0f, 0.45f, 0.0f}, {kBlockWidth, 0.9f, kBlockWidth}, look.body);
    // Spans 0.86 to 1.0, sinking into the body, which ends at 0.9. Being 0.02 narrower keeps its
    // sides from lying in the same plane as the body's.
    Shape(moving, "Cap", Primitive::RoundedBox, {0.0f, 0.93f, 0.0f}, {kBlockWidth - 0.02f, 0.14f, kBlockWidth - 0.02f}, look.cap);
    // Three studs at x = -0.5, 0 and 0.5, centred on the -z face, the side the scene's camera
    // looks from.
    for (int i = -1; i <= 1; ++i) {
        Shape(moving, "Stud", Primitive::Sphere, {0.5f * static_cast<float>(i), 0.45f, -kBlockWidth * 0.5f}, glm::vec3(0.18f),
              look.stud);
    }
    // Kinematic and without gravity, so the physics step neither drops nor pushes the block. Its
    // trigger below runs from 0.02 to 0.98, leaving a gap of 0.04 between stacked neighbours.
    moving.AddComponent<engine::RigidBody>(engine::RigidBodyDef{.useGravity = false, .kinematic = true});
    // A shade less than the block's height, so stacked blocks never touch each other's volume.
    moving.AddComponent<engine::Collider>(engine::BoxColliderDef{
        .size = {kBlockWidth, 0.96f, kBlockWidth}, .center = {0.0f, 0.5f, 0.0f}, .trigger = true, .layer = kBlocks});
    moving.AddComponent<Utils::TriggerColliderWrapper>();
    block.AddComponent<StackJump::BlockMovement>(moving, kStartingDistance);
    return block;
}

// A gold coin with a star's points, turning slowly: easy to tell from the blocks.
class Turn final : public engine::Component {
public:
    // Scaled by the frame time: 120 degrees a second, a full turn in 3 seconds at any frame rate.
    void Update() override { GetNode().Rotate({0.0f, 1.0f, 0.0f}, 120.0f * engine::Time::DeltaTime()); }
};

// Only the Look child turns; the trigger stays on the parent. Both are set at height 0.45, so
// change the two together.
Node& BuildPickup(Node& parent) {
    Node& pickup = parent.AddChild("Pickup");
    Node& look = pickup.AddChild("Look");
    look.SetLocalPosition({0.0f, 0.45f, 0.0f});
    look.AddComponent<Turn>();
    // Tipped 90 degrees about x so the disc stands on its edge and shows its flat side as it turns
    // about y.
    Shape(look, "Coin", Primitive::Cylinder, glm::vec3(0.0f), {0.55f, 0.1f, 0.55f}, Rgb(0xffc83d))
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    // Thicker than the coin and shifted towards -z, so it stands proud of that side instead of
    // being buried in the gold.
    Shape(look, "Face", Primitive::Cylinder, {0.0f, 0.0f, -0.02f}, {0.38f, 0.12f, 0.38f}, Rgb(0xfff1a8))
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    pickup.AddComponent<engine::Collider>(
        engine::SphereColliderDef{.radius = 0.35f, .center = {0.0f, 0.45f, 0.0f}, .trigger = true, .layer = kPickups});
    pickup.AddComponent<StackJump::PointsPickup>(0.5f);
    return pickup;
}

}  // namespace

void SetUpLayers() {
    auto* world = engine::App::Current().GetSubsystem<engine::PhysicsWorld>();
    if (world == nullptr) {
        return;
    }
    constexpr std::array<int, 6> layers{kBlocks, kFeet, kBody, kPickups, kTutorialVolume, kCollector};
    // Clears every pair among these layers, each with itself and with layer 0, before the few
    // wanted pairs are allowed below; run afterwards, it would wipe them. Blocks against blocks
    // stays off, so the tower raises no triggers among its own blocks.
    for (const int a : layers) {
        world->SetLayersCollide(a, 0, false);
        for (const int b : layers) {
            world->SetLayersCollide(a, b, false);
        }
    }
    world->SetLayersCollide(kBlocks, kFeet, true);
    world->SetLayersCollide(kBlocks, kBody, true);
    world->SetLayersCollide(kBlocks, kTutorialVolume, true);
    world->SetLayersCollide(kPickups, kCollector, true);
}

void RegisterTemplates() {
    for (const auto& zone : kBlockLooks) {
        for (const BlockLook& look : zone) {
            // The lambda keeps a reference to the look and runs long after this loop. That holds
            // because both loops bind by reference into kBlockLooks, which lives for the whole
            // program; looping over copies would leave it dangling.
            engine::Resources::RegisterTemplate(BlockPath(look),
                                                [&look](Node& parent) -> Node& { return BuildBlock(parent, look); });
        }
    }
    engine::Resources::RegisterTemplate(kPickupTemplate, [](Node& parent) -> Node& { return BuildPickup(parent); });
}

// One collection per zone, in table order, each with the paths of its two looks. Reordering the
// rows of kBlockLooks changes which index a zone's blocks are found under.
std::vector<StackJump::BlockSpawnCollections> BlockCollections() {
    std::vector<StackJump::BlockSpawnCollections> collections;
    for (const auto& zone : kBlockLooks) {
        StackJump::BlockSpawnCollections collection;
        for (const BlockLook& look : zone) {
            collection.BlockTemplates.push_back(BlockPath(look));
        }
        collections.push_back(std::move(collection));
    }
    return collections;
}

}  // namespace scenes::stackjump
