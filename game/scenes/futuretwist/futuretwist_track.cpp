/*
 * Builds the track's pieces: obstacle blocks, markers, power-ups, whole chunks and the six
 * hand-laid tutorial chunks. The table of four sides ties them together: faces, spawn points,
 * spikes, walls and pads take their place and tilt from it, and its order is the order in which
 * twists bring the faces up. A chunk is built from the bottom: each block gathers its spawn
 * manager, obstacle container and mover into a BlocksManager, and the ChunkController is given
 * those managers in track order.
 */
#include "game/scenes/futuretwist/futuretwist_track.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/audio/audio_library.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/obstacle_spawn_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/scenery.h"
#include "game/games/futuretwist/tutorial.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

namespace scenes::futuretwist {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;
using namespace FutureTwist;

namespace {

// Side i: its spawn point and the turn about +z that stands an object on that face.
struct Side {
    // Offset from the block's centre, at distance kSideOffset. Multiplying by d / kSideOffset
    // gives the point at distance d over the same face, as the face plates, spikes and pads do.
    glm::vec3 position;
    float turn;
};
// Each twist brings up the next index, so after n turns side n % 4 is on top: one turn gives the
// right face, two the bottom, four the top again.
constexpr std::array<Side, 4> kSides = {{
    {{0.0f, kSideOffset, 0.0f}, 0.0f},     // top
    {{kSideOffset, 0.0f, 0.0f}, -90.0f},   // right: the next to come up
    {{0.0f, -kSideOffset, 0.0f}, 180.0f},  // bottom
    {{-kSideOffset, 0.0f, 0.0f}, 90.0f},   // left
}};
// Faces alternate two tints, so the face that comes up always looks different from the one leaving.
constexpr std::array<Color, 4> kFaceTints = {Rgb(0xffffff), Rgb(0xfff1c9), Rgb(0xffffff), Rgb(0xfff1c9)};

glm::quat TurnZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

// Turns its node about its own up axis (coins and power-ups).
class Spin final : public engine::Component {
public:
    explicit Spin(float degreesPerSecond) : _speed(degreesPerSecond) {}
    // Turning about the node's own up leaves that axis fixed, so it works on a tilted face too.
    // Delta time keeps the rate independent of frame rate: 200 degrees a second is one turn in 1.8
    // s.
    void Update() override { GetNode().Rotate(GetNode().Up(), _speed * engine::Time::DeltaTime()); }

private:
    float _speed;
};

}  // namespace

// Adds a purely visual child. Where contact matters, the collider sits on the parent, so a shape's
// scale doesn't stretch it.
Node& Shape(Node& parent, std::string name, Primitive primitive, const glm::vec3& position, const glm::vec3& scale,
            const Color& color, std::uint32_t layer) {
    Node& node = parent.AddChild(std::move(name));
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);
    node.AddComponent<engine::MeshRenderer>(primitive, engine::Material{.color = color}).SetLayer(layer);
    return node;
}

// Dividing by kBrighten cancels a multiplication by it: were it 2, a share of 0.9 would be passed
// as 0.45 and come out as 0.9, with alpha at 1. Callers pass what Shape returned, so the renderer
// is already there.
Node& Tinted(Node& node, float share) {
    node.AddComponent<RendererZoneColor>(Color(share / RendererZoneColor::kBrighten, share / RendererZoneColor::kBrighten,
                                               share / RendererZoneColor::kBrighten, 1.0f / RendererZoneColor::kBrighten));
    return node;
}

// --- Templates -----------------------------------------------------------------------------------

Node& BuildObstacleBlock(Node& parent, const Color& color, ExplosionEffects* explosions) {
    Node& root = parent.AddChild("ObstacleBlock");
    root.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kObstacleSize), .trigger = true});
    root.AddComponent<Tag>(ETag::ObstacleBlock);
    root.AddComponent<ObstacleBlockController>(explosions);
    Shape(root, "Mesh", Primitive::RoundedBox, {}, glm::vec3(kObstacleSize), color);
    // Lies against the -z face, which a runner heading along +z sees. Centred 0.01 out and 0.02
    // thick, it begins where the block ends, so the two don't overlap.
    Shape(root, "Stripe", Primitive::Box, {0.0f, 0.0f, -kObstacleSize * 0.5f - 0.01f}, {kObstacleSize * 0.8f, 0.22f, 0.02f},
          Rgb(0xffffff, 0.9f));
    return root;
}

Node& BuildGoCheck(Node& parent) {
    Node& root = parent.AddChild("GoCheck");
    // Longer than an obstacle block, so a runner stopped in front of one reaches the marker that replaces it.
    root.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {1.2f, 1.2f, 1.9f}, .trigger = true});
    root.AddComponent<Tag>(ETag::GoCheck);
    return root;
}

Node& BuildPowerup(Node& parent) {
    Node& root = parent.AddChild("Powerup");
    root.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.55f, .trigger = true});
    root.AddComponent<Tag>(ETag::PowerupPickup);
    root.AddComponent<PowerupPickup>();
    Node& star = root.AddChild("Star");
    star.AddComponent<Spin>(160.0f);
    Shape(star, "Core", Primitive::Sphere, {}, glm::vec3(0.6f), Rgb(0xffd54f));
    Shape(star, "Ring", Primitive::Cylinder, {}, {1.0f, 0.08f, 1.0f}, Rgb(0xff8fc7));
    Shape(star, "Glow", Primitive::Sphere, {}, glm::vec3(1.0f), Rgb(0xfff3b0, 0.35f));
    return root;
}

namespace {

void AddCoin(Node& block, float z) {
    Node& coin = block.AddChild("Coin");
    // The trigger's lowest point is 0.2 above the face (0.55 less the radius of 0.35), within the
    // height of the runner's body box. Coins belong to side 0 and turn away with it when the track
    // twists.
    coin.SetLocalPosition({0.0f, kHalfBlock + 0.55f, z});
    coin.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.35f, .trigger = true});
    coin.AddComponent<Tag>(ETag::PointPickup);
    coin.AddComponent<PointsPickup>();
    coin.AddComponent<Spin>(200.0f);
    Shape(coin, "Face", Primitive::Cylinder, {}, {0.55f, 0.1f, 0.55f}, Rgb(0xffc83d)).SetLocalEulerAngles({90.0f, 0, 0});
}

// Spikes on a face: touching them ends the run (two turns bring the bottom face up).
void AddSpikes(Node& block, std::size_t side) {
    Node& spikes = block.AddChild("Spikes");
    // The centre sits 0.35 off the face and the box is 0.7 high, so its base rests on the surface.
    // The side isn't checked here and must be 0 to 3.
    spikes.SetLocalPosition(kSides[side].position * (kHalfBlock + 0.35f) / kSideOffset);
    spikes.SetLocalRotation(TurnZ(kSides[side].turn));
    spikes.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {1.6f, 0.7f, 1.6f}, .trigger = true});
    spikes.AddComponent<KillPlayerObstacle>();
    // A 3 by 3 grid: i = 5 is column 2, row 1, so x = 0.55 and z = 0.
    for (int i = 0; i < 9; ++i) {
        const float x = -0.55f + 0.55f * static_cast<float>(i % 3);
        const float z = -0.55f + 0.55f * static_cast<float>(i / 3);
        Shape(spikes, "Spike", Primitive::Cone, {x, 0.0f, z}, {0.42f, 0.7f, 0.42f}, Rgb(0xff5f6d));
    }
}

// One platform block of a chunk, at block index `index` along the chunk.
BlocksManager& BuildBlock(Node& chunk, int index, const BlockLayout& layout) {
    Node& block = chunk.AddChild(fmt::format("Block{}", index));
    // The half block makes block 0 start at the chunk's origin instead of being centred on it, so
    // the blocks extend along +z from there.
    block.SetLocalPosition({0.0f, 0.0f, kHalfBlock + kBlockSize * static_cast<float>(index)});
    block.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kBlockSize), .trigger = true});
    block.AddComponent<Tag>(ETag::ChunkBlock);
    Tinted(Shape(block, "Mesh", Primitive::Box, {}, glm::vec3(kBlockSize * 0.98f), Rgb(0xdddddd)), 0.82f);
    // Filled in the order of kSides, so a spawner's place in the list is also its side index.
    std::vector<Spawner*> spawners;
    for (std::size_t s = 0; s < kSides.size(); ++s) {
        Node& face = Shape(block, fmt::format("Face{}", s), Primitive::RoundedBox,
                           kSides[s].position * (kHalfBlock / kSideOffset), {1.62f, 0.05f, 1.62f}, kFaceTints[s]);
        face.SetLocalRotation(TurnZ(kSides[s].turn));
        Node& point = block.AddChild(fmt::format("Spawn{}", s));
        point.SetLocalPosition(kSides[s].position);
        point.SetLocalRotation(TurnZ(kSides[s].turn));
        spawners.push_back(&point.AddComponent<Spawner>());
    }
    Node& container = block.AddChild("Obstacles");
    auto& move = block.AddComponent<BlockMove>(
        BlockMove::Def{.moveBackDistance = 0.3f, .moveBackTime = 0.3f, .moveDownDistance = 7.0f, .moveDownTime = 1.4f});
    auto& spawner = block.AddComponent<ObstacleSpawnManager>(spawners, &container);
    if (layout.coins) {
        AddCoin(block, -0.45f);
        AddCoin(block, 0.45f);
    }
    // A negative side means no spikes. The test has to come before the cast, which would turn -1
    // into a huge index.
    if (layout.spikesSide >= 0) {
        AddSpikes(block, static_cast<std::size_t>(layout.spikesSide));
    }
    return block.AddComponent<BlocksManager>(layout.canSpawn, &spawner, &container, &move);
}

}  // namespace

Node& BuildChunk(Node& parent, std::string name, const std::array<BlockLayout, kBlocksPerChunk>& layouts) {
    Node& chunk = parent.AddChild(std::move(name));
    std::vector<BlocksManager*> blocks;
    for (int i = 0; i < kBlocksPerChunk; ++i) {
        blocks.push_back(&BuildBlock(chunk, i, layouts[static_cast<std::size_t>(i)]));
    }
    chunk.AddComponent<ChunkController>(
        ChunkController::Def{.rotateTime = kRotateTime, .movementSound = Audio::SfxClipName::RunSwitchLane}, blocks);
    return chunk;
}

// --- The tutorial track --------------------------------------------------------------------------

namespace {

// Matches the pooled obstacle block in collider and tag but has no ObstacleBlockController, and so
// no link to the explosions.
Node& Wall(Node& block, std::size_t side) {
    Node& wall = block.AddChild("Wall");
    wall.SetLocalPosition(kSides[side].position);
    wall.SetLocalRotation(TurnZ(kSides[side].turn));
    wall.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kObstacleSize), .trigger = true});
    wall.AddComponent<Tag>(ETag::ObstacleBlock);
    Shape(wall, "Mesh", Primitive::RoundedBox, {}, glm::vec3(kObstacleSize), Rgb(0x8c7ae6));
    return wall;
}

// Sets no rotation: the marker is 1.2 both across and up, so a quarter turn would change nothing.
void GoCheckOn(Node& block, std::size_t side) {
    Node& marker = BuildGoCheck(block);
    marker.SetLocalPosition(kSides[side].position);
}

void RestartPadOn(Node& block, std::size_t side) {
    Node& pad = block.AddChild("RestartPad");
    pad.SetLocalPosition(kSides[side].position * (kHalfBlock + 0.3f) / kSideOffset);
    pad.SetLocalRotation(TurnZ(kSides[side].turn));
    pad.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {1.6f, 0.6f, 1.6f}, .trigger = true});
    pad.AddComponent<TutorialCollider>();
    Shape(pad, "Mesh", Primitive::RoundedBox, {}, {1.5f, 0.2f, 1.5f}, Rgb(0xff6b6b));
}

}  // namespace

std::vector<ChunkController*> BuildTutorialTrack(Node& content) {
    std::vector<ChunkController*> chunks;
    for (int c = 0; c < 6; ++c) {
        std::array<BlockLayout, kBlocksPerChunk> layouts{};
        if (c == 1 || c == 3) {
            layouts[1].coins = true;
            layouts[2].coins = true;
        }
        Node& chunk = BuildChunk(content, fmt::format("TutorialChunk{}", c), layouts);
        chunk.SetLocalPosition({0.0f, 0.0f, kChunkLength * static_cast<float>(c)});
        // BuildBlock names the first block Block0, so the lookup finds it; changing the naming
        // there would break this dereference.
        Node& first = *chunk.Find("Block0");
        // A wall on top and markers on the other three sides: a single twist brings up side 1 and
        // clears the way.
        if (c == 2) {
            Wall(first, 0);
            for (std::size_t s : {1u, 2u, 3u}) {
                GoCheckOn(first, s);
            }
        }
        // This one takes two twists: from side 1 the first brings up side 2, another wall, and the
        // second side 3 with the marker. A third overshoots to side 0 and its restart pad.
        if (c == 4) {
            // The step before turned every chunk once: side 1 is on top when the runner gets here.
            Wall(first, 1);
            Wall(first, 2);
            GoCheckOn(first, 3);
            RestartPadOn(first, 0);
        }
        // BuildChunk returns the node alone, so the controller it added is fetched back here. Its
        // target is the content node, whose position is the pivot.
        auto* controller = chunk.GetComponent<ChunkController>();
        controller->SetTarget(&content);
        chunk.SetActive(false);  // only a running tutorial shows them
        chunks.push_back(controller);
    }
    return chunks;
}

}  // namespace scenes::futuretwist
