#include "game/scenes/futuretwist/futuretwist_scene.h"
#include "game/ui/pause_keys.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/audio_library.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/obstacle_spawn_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/pool.h"
#include "game/games/futuretwist/scenery.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/shared/palette.h"
#include "game/ui/hint_card.h"
#include "game/ui/tap_input.h"
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string>
#include <vector>

namespace scenes {
namespace {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;
using namespace FutureTwist;
namespace build = engine::build;
namespace Palette = UI::Palette;

// Track geometry: square blocks centred on the forward axis, so every face can come to the top.
constexpr float kBlockSize = 2.0f;
constexpr float kHalfBlock = kBlockSize * 0.5f;
constexpr int kBlocksPerChunk = 4;
constexpr float kChunkLength = kBlockSize * kBlocksPerChunk;
constexpr float kSideOffset = 1.8f;  // a spawn point's distance from the block's centre; stacks go on by it
constexpr float kObstacleSize = 1.5f;
constexpr float kRotateTime = 0.6f;  // short enough to clear a wall before the camera catches up
constexpr std::uint32_t kWorldLayer = 1;
constexpr std::uint32_t kBackdropLayer = 4;

// Side i: its spawn point and the turn about +z that stands an object on that face.
struct Side {
    glm::vec3 position;
    float turn;
};
constexpr std::array<Side, 4> kSides = {{
    {{0.0f, kSideOffset, 0.0f}, 0.0f},     // top
    {{kSideOffset, 0.0f, 0.0f}, -90.0f},   // right: the next to come up
    {{0.0f, -kSideOffset, 0.0f}, 180.0f},  // bottom
    {{-kSideOffset, 0.0f, 0.0f}, 90.0f},   // left
}};
// Faces alternate two tints, so the face that comes up always looks different from the one leaving.
constexpr std::array<Color, 4> kFaceTints = {Rgb(0xffffff), Rgb(0xfff1c9), Rgb(0xffffff), Rgb(0xfff1c9)};

const std::vector<ZoneController::Zone> kZones = {
    {0.0f, Rgb(0x9fe3c8)}, {0.0f, Rgb(0x9cc9ff)}, {0.0f, Rgb(0xcdb4ff)},
    {0.0f, Rgb(0xffc2a8)}, {0.0f, Rgb(0xffe08a)}, {0.0f, Rgb(0xff9fb6)},
};

glm::quat TurnZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

Node& Shape(Node& parent, std::string name, Primitive primitive, const glm::vec3& position, const glm::vec3& scale,
            const Color& color, std::uint32_t layer = kWorldLayer) {
    Node& node = parent.AddChild(std::move(name));
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);
    node.AddComponent<engine::MeshRenderer>(primitive, engine::Material{.color = color}).SetLayer(layer);
    return node;
}

// A mesh in the zone's color: `share` of it (the zone material's input is scaled by 3).
Node& Tinted(Node& node, float share) {
    node.AddComponent<RendererZoneColor>(Color(share / RendererZoneColor::kBrighten, share / RendererZoneColor::kBrighten,
                                               share / RendererZoneColor::kBrighten, 1.0f / RendererZoneColor::kBrighten));
    return node;
}

// Turns its node about its own up axis (coins and power-ups).
class Spin final : public engine::Component {
public:
    explicit Spin(float degreesPerSecond) : _speed(degreesPerSecond) {}
    void Update() override { GetNode().Rotate(GetNode().Up(), _speed * engine::Time::DeltaTime()); }

private:
    float _speed;
};

// --- Templates -----------------------------------------------------------------------------------

Node& BuildObstacleBlock(Node& parent, const Color& color, ExplosionEffects* explosions) {
    Node& root = parent.AddChild("ObstacleBlock");
    root.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kObstacleSize), .trigger = true});
    root.AddComponent<Tag>(ETag::ObstacleBlock);
    root.AddComponent<ObstacleBlockController>(explosions);
    Shape(root, "Mesh", Primitive::RoundedBox, {}, glm::vec3(kObstacleSize), color);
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

void AddCoin(Node& block, float z) {
    Node& coin = block.AddChild("Coin");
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
    spikes.SetLocalPosition(kSides[side].position * (kHalfBlock + 0.35f) / kSideOffset);
    spikes.SetLocalRotation(TurnZ(kSides[side].turn));
    spikes.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {1.6f, 0.7f, 1.6f}, .trigger = true});
    spikes.AddComponent<KillPlayerObstacle>();
    for (int i = 0; i < 9; ++i) {
        const float x = -0.55f + 0.55f * static_cast<float>(i % 3);
        const float z = -0.55f + 0.55f * static_cast<float>(i / 3);
        Shape(spikes, "Spike", Primitive::Cone, {x, 0.0f, z}, {0.42f, 0.7f, 0.42f}, Rgb(0xff5f6d));
    }
}

struct BlockLayout {
    bool canSpawn = false;
    bool coins = false;
    int spikesSide = -1;
};

// One platform block of a chunk, at block index `index` along the chunk.
BlocksManager& BuildBlock(Node& chunk, int index, const BlockLayout& layout) {
    Node& block = chunk.AddChild(fmt::format("Block{}", index));
    block.SetLocalPosition({0.0f, 0.0f, kHalfBlock + kBlockSize * static_cast<float>(index)});
    block.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kBlockSize), .trigger = true});
    block.AddComponent<Tag>(ETag::ChunkBlock);
    Tinted(Shape(block, "Mesh", Primitive::Box, {}, glm::vec3(kBlockSize * 0.98f), Rgb(0xdddddd)), 0.82f);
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
    if (layout.spikesSide >= 0) {
        AddSpikes(block, static_cast<std::size_t>(layout.spikesSide));
    }
    return block.AddComponent<BlocksManager>(layout.canSpawn, &spawner, &container, &move);
}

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

// The generated track's chunk templates: a breather block first, then blocks that may get walls.
const std::array<std::array<BlockLayout, kBlocksPerChunk>, 3> kChunkTemplates = {{
    {{{}, {.canSpawn = true}, {.canSpawn = true}, {.canSpawn = true}}},
    {{{.coins = true}, {.canSpawn = true}, {.coins = true}, {.canSpawn = true}}},
    {{{}, {.canSpawn = true}, {.coins = true}, {.canSpawn = true, .spikesSide = 2}}},
}};

// --- The tutorial track --------------------------------------------------------------------------

Node& Wall(Node& block, std::size_t side) {
    Node& wall = block.AddChild("Wall");
    wall.SetLocalPosition(kSides[side].position);
    wall.SetLocalRotation(TurnZ(kSides[side].turn));
    wall.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(kObstacleSize), .trigger = true});
    wall.AddComponent<Tag>(ETag::ObstacleBlock);
    Shape(wall, "Mesh", Primitive::RoundedBox, {}, glm::vec3(kObstacleSize), Rgb(0x8c7ae6));
    return wall;
}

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

// Six chunks: a run-up, a wall on the top (one turn clears it), a run, two walls in a row (two
// turns), a restart pad on the face a third turn would bring up, and the run-out.
constexpr float kTutorialStartOffset = 0.0f;
const std::vector<float> kTutorialObjectives = {6.0f, 8.0f, 0.5f, 15.5f, 0.5f, 13.5f};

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
        Node& first = *chunk.Find("Block0");
        if (c == 2) {
            Wall(first, 0);
            for (std::size_t s : {1u, 2u, 3u}) {
                GoCheckOn(first, s);
            }
        }
        if (c == 4) {
            // The step before turned every chunk once: side 1 is on top when the runner gets here.
            Wall(first, 1);
            Wall(first, 2);
            GoCheckOn(first, 3);
            RestartPadOn(first, 0);
        }
        auto* controller = chunk.GetComponent<ChunkController>();
        controller->SetTarget(&content);
        chunk.SetActive(false);  // only a running tutorial shows them
        chunks.push_back(controller);
    }
    return chunks;
}

// --- Runner and camera ---------------------------------------------------------------------------

struct Runner {
    MyPlayerController& controller;
    DistanceTracker& distance;
};

Runner BuildRunner(engine::Scene& scene, const glm::vec3& start) {
    Node& root = scene.CreateNode("Runner");
    root.SetTag(std::string(Constants::TAG_PLAYER));
    root.SetLocalPosition(start);
    auto& body = root.AddComponent<engine::RigidBody>(
        engine::RigidBodyDef{.constraints = engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation});
    root.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.7f, 1.2f, 0.7f}, .center = {0.0f, 0.6f, 0.0f}, .trigger = true});
    Node& view = root.AddChild("View");
    view.SetLocalScale(glm::vec3(0.8f));
    auto& grow = view.AddComponent<PlayerGrow>();
    Node& fx = view.AddChild("PowerupFX");
    Shape(fx, "Aura", Primitive::Sphere, {0.0f, 0.7f, 0.0f}, glm::vec3(1.6f), Rgb(0xfff08a, 0.35f));
    Shape(fx, "Halo", Primitive::Cylinder, {0.0f, 0.05f, 0.0f}, {1.8f, 0.04f, 1.8f}, Rgb(0xffc83d, 0.7f));
    fx.SetActive(false);
    Shape(root, "Shadow", Primitive::Cylinder, {0.0f, 0.01f, 0.0f}, {0.8f, 0.01f, 0.8f}, Rgb(0x4a3f6b, 0.22f));

    Node& ground = root.AddChild("GroundCheck");
    ground.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.5f, 0.3f, 0.5f}, .center = {0.0f, -0.05f, 0.0f}, .trigger = true});
    ground.AddComponent<PlayerGroundCheck>();
    Node& ahead = root.AddChild("ObstacleSensor");
    ahead.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {0.5f, 0.6f, 0.5f}, .center = {0.0f, 0.8f, 0.9f}, .trigger = true});
    ahead.AddComponent<ObstacleSensor>();

    auto& move = root.AddComponent<BlockMove>(BlockMove::Def{.moveDownDistance = 7.0f, .moveDownTime = 1.4f});
    auto& runner = root.AddComponent<MyPlayerController>(
        glm::vec3(0.0f, 0.0f, 1.0f),
        MyPlayerController::Refs{.playerRigidBody = &body, .viewContainer = &grow, .playerMove = &move, .powerupFX = &fx});
    root.AddComponent<DistanceScore>();
    auto& distance = root.AddComponent<DistanceTracker>();
    return {runner, distance};
}

struct CameraRig {
    MyCameraFollow& follow;
    engine::Camera& camera;
    engine::CameraShake& shake;
};

CameraRig BuildCamera(engine::Scene& scene, MyPlayerController& runner, const glm::vec3& runnerStart) {
    // Behind, above and to the right: the right face, the next to come up, stays in view.
    Node& rig = scene.CreateNode("CameraRig");
    rig.SetLocalPosition(runnerStart + glm::vec3(2.6f, 4.6f, -12.0f));
    Node& cameraNode = rig.AddChild("MainCamera");
    cameraNode.SetLocalRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(-2.6f, -3.9f, 20.0f)), glm::vec3(0, 1, 0)));
    auto& camera = cameraNode.AddComponent<engine::Camera>(engine::CameraSettings{
        .fieldOfView = 46.0f, .farPlane = 260.0f, .clear = engine::ClearMode::DepthOnly, .depth = 1, .cullingMask = kWorldLayer});
    auto& shake = cameraNode.AddComponent<engine::CameraShake>();
    shake.SetInfluence({0.06f, 0.06f, 0.015f});  // the death shake's magnitude of 4 stays a jolt, not a blur
    auto& follow = rig.AddComponent<MyCameraFollow>(runner, rig);
    return {follow, camera, shake};
}

// --- Scenery -------------------------------------------------------------------------------------

Node& BuildGroundPiece(Node& parent, int variant) {
    Node& piece = parent.AddChild(fmt::format("Ground{}", variant));
    piece.SetLocalPosition({0.0f, -10.0f, 0.0f});
    Tinted(Shape(piece, "Island", Primitive::RoundedBox, {0.0f, 0.0f, 0.0f}, {34.0f, 1.2f, 19.6f}, Rgb(0xffffff)), 0.9f);
    const float side = variant == 1 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = side * (5.0f + 3.2f * static_cast<float>(i)) * (i % 2 ? -1.0f : 1.0f);
        const float z = -7.0f + 4.6f * static_cast<float>(i);
        Shape(piece, "Trunk", Primitive::Cylinder, {x, 1.1f, z}, {0.45f, 1.2f, 0.45f}, Rgb(0xb58a6a));
        Shape(piece, "Crown", Primitive::Cone, {x, 2.6f, z}, {2.0f, 2.4f, 2.0f}, variant == 2 ? Rgb(0xff9fb6) : Rgb(0x7fcf9f));
    }
    Shape(piece, "Rock", Primitive::RoundedBox, {side * -9.0f, 1.0f, 4.0f}, {2.4f, 1.4f, 1.8f}, Rgb(0xc9c0e0))
        .SetLocalEulerAngles({0.0f, 25.0f * side, 0.0f});
    return piece;
}

void BuildBackdrop(engine::Scene& scene, MyPlayerController& runner, ZoneController& /*zones*/) {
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
    rig.AddComponent<ParallaxScroll>(levels, 0.5f, 0.06f, runner);
}

// --- HUD and tutorial UI -------------------------------------------------------------------------

void Twist() {
    if (LevelManager* hub = LevelManager::InstanceIfAny()) {
        hub->RotateAllPlatforms();
    }
}

// The tap that twists the track: a press anywhere on the screen, Space or Enter.
class TapToTwist final : public engine::Component {
public:
    explicit TapToTwist(UI::TapInput& tap) : _tap(tap) {}
    void OnEnable() override {
        if (_tap) {
            _onTap = _tap->OnTapEvent.Add([] { Twist(); });
        }
    }
    void OnDisable() override { _onTap.Reset(); }

private:
    engine::Ref<UI::TapInput> _tap;
    engine::Subscription _onTap;
};

// The tutorial's input shield: a press on it goes to the level hub, which applies the step's rules.
// Keys reach the hub through the tap area beneath it, so one key press is one tap.
class ShieldTap final : public engine::Component, public engine::PointerDownHandler {
public:
    void OnPointerDown(const engine::PointerData& data) override {
        UI::TapInput::NoteTouch(data);
        if (engine::Time::TimeScale() > 0.0f) {
            Twist();
        }
    }
};

// A curved arrow that shows which way the track turns while it turns.
class TwistIndicator final : public engine::Component {
public:
    TwistIndicator(ChunkGenerator& generator, engine::Node& arrow) : _generator(generator), _arrow(arrow) {}
    void Update() override {
        const bool turning = _generator && _generator->AnyRotating();
        if (_arrow && _arrow->ActiveSelf() != turning) {
            _arrow->SetActive(turning);
        }
    }

private:
    engine::Ref<ChunkGenerator> _generator;
    engine::Ref<engine::Node> _arrow;
};

// The tutorial's scene wiring: a new step shows its message on the hint card, dismissing the card
// completes the step, the last message ends the tutorial, and the steps that teach twisting raise
// the input shield.
class TutorialWiring final : public engine::Component {
public:
    TutorialWiring(TutorialManager& tutorial, TutorialMessageController& messages, UI::HintCard& card)
        : _tutorial(tutorial), _messages(messages), _card(card) {}
    void OnEnable() override {
        _onStep = _tutorial->OnNewTutorialObjectiveEvent.Add([this] {
            _card->ContinueText().SetText(Localisation::LocalizationManager::GetPhrase(
                UI::TapInput::Wording(EPhrase::TapToContinue, EPhrase::ClickToContinue)));
            _messages->ShowNextMessage();
        });
        _onDone = _tutorial->OnTutorialObjectiveCompletedEvent.Add([this] {
            const int index = _tutorial->GetIndex();
            if (index == 3 || index == 5) {
                _tutorial->ActivateInputBlocker();
            }
        });
        _onEnd = _messages->OnTutorialEndedEvent.Add([this] { _tutorial->EndTutorial(); });
        _onDismiss = _card->OnDismissEvent.Add([this] {
            _tutorial->TutorialObjectiveComplete();
            _messages->HideMessage();
        });
    }
    void OnDisable() override {
        _onStep.Reset();
        _onDone.Reset();
        _onEnd.Reset();
        _onDismiss.Reset();
    }

private:
    engine::Ref<TutorialManager> _tutorial;
    engine::Ref<TutorialMessageController> _messages;
    engine::Ref<UI::HintCard> _card;
    engine::Subscription _onStep, _onDone, _onEnd, _onDismiss;
};

Node& FullScreen(Node& parent, std::string name) {
    Node& node = parent.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Stretch();
    return node;
}

struct Hud {
    UIManager& ui;
    Utils::FloatingTextController& floating;
    Node& canvas;
    Node& safe;
    Node& arrow;
};

Hud BuildHud(engine::Scene& scene, MyPlayerController& runner, engine::Camera& camera) {
    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Node& tapArea = FullScreen(canvas, "TapArea");
    tapArea.AddComponent<engine::Image>().SetColor(Color(0.0f));
    tapArea.AddComponent<TapToTwist>(tapArea.AddComponent<UI::TapInput>());

    Node& safe = FullScreen(canvas, "Safe");
    safe.AddComponent<engine::SafeAreaRect>();
    Node& chip = safe.AddChild("ScoreChip");
    chip.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {320.0f, 130.0f}, {0.0f, -90.0f});
    build::Rounded(chip, 50.0f, Palette::kCard);
    engine::Label& score = build::Text(build::Box(chip, "Score", {20, 10, 300, 120}), "0", 84.0f, Palette::kInk,
                                       engine::FontFace::Bold, engine::HAlign::Center);
    Node& pauseHolder = safe.AddChild("PauseHolder");
    pauseHolder.AddComponent<engine::UiRect>().Place({1.0f, 1.0f}, {120.0f, 130.0f}, {-100.0f, -90.0f});
    engine::Button& pause = build::PushButton(pauseHolder, "Pause", "II", {0, 0, 120, 130}, Palette::kSky, Palette::kWhite);
    UI::AddPauseKeys(safe, pause);

    // In the top corner facing the pause button: over the sky, never over the track or the runner.
    Node& arrow = safe.AddChild("TwistArrow");
    arrow.AddComponent<engine::UiRect>().Place({0.0f, 1.0f}, {130.0f, 130.0f}, {100.0f, -90.0f});
    build::Rounded(arrow, 50.0f, Palette::kCard);
    build::Text(build::Box(arrow, "Glyph", {5, 5, 125, 125}), "\u21BA", 90.0f, Palette::kCoral, engine::FontFace::Bold,
                engine::HAlign::Center);
    arrow.SetActive(false);

    // Floating "+1"s rise from the runner, placed on screen through the camera.
    Node& texts = FullScreen(canvas, "FloatingTexts");
    std::vector<engine::Ref<Utils::FloatingText>> labels;
    for (int i = 0; i < 4; ++i) {
        Node& holder = texts.AddChild(fmt::format("Text{}", i));
        holder.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {200.0f, 90.0f});
        Node& textNode = holder.AddChild("Label");
        textNode.AddComponent<engine::UiRect>().Stretch();
        engine::Label& label = build::Text(textNode, "", 64.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
        // In ink: white would vanish against the pale sky and the zone-tinted ground.
        labels.emplace_back(&holder.AddComponent<Utils::FloatingText>(label, textNode, 0.6f, Palette::kInk));
    }
    engine::Ref<engine::Camera> cam = &camera;
    engine::Ref<engine::Canvas> canvasRef = canvas.GetComponent<engine::Canvas>();
    auto& floating =
        canvas.AddComponent<Utils::FloatingTextController>(runner.GetNode(), labels, [cam, canvasRef](const glm::vec3& world) {
            if (!cam || !canvasRef) {
                return glm::vec3(0.0f);
            }
            glm::vec2 size{1280.0f, 720.0f};
            if (const auto* renderer = engine::App::Current().GetSubsystem<engine::Renderer>()) {
                size = glm::vec2(renderer->ScreenSize());
            }
            const glm::vec3 at = cam->WorldToScreen(world + glm::vec3(0.0f, 2.2f, 0.0f), size);
            const float scale = canvasRef->Scale() > 0.0f ? canvasRef->Scale() : 1.0f;
            return glm::vec3((at.x - size.x * 0.5f) / scale, (size.y * 0.5f - at.y) / scale, 0.0f);
        });
    auto& ui = canvas.AddComponent<UIManager>(&score, &pause);
    return {ui, floating, canvas, safe, arrow};
}

// Tutorial cards never cover the runner, the track or its walls. In portrait those fill the lower
// part of the screen, so the cards sit under the score over the sky; in landscape the track runs up
// the middle, so they stand narrower on its left, over the grass.
constexpr float kShowingDuration = 1.0f;
constexpr float kCardTop = 250.0f;  // below the score and the corner buttons
constexpr float kCardLeft = 60.0f;

UI::HintCardDef TutorialCardDef(bool landscape) {
    // A little taller than the shared card's default: three lines of Spanish and the continue line.
    UI::HintCardDef def{.side = UI::HintSide::Top, .margin = kCardTop, .height = 330.0f, .armSeconds = kShowingDuration};
    if (landscape) {
        def.width = 620.0f;
        def.height = 470.0f;
    }
    return def;
}

UI::HintCard& BuildTutorialCard(Node& safe, bool landscape) {
    const UI::HintCardDef def = TutorialCardDef(landscape);
    UI::HintCard& card = UI::BuildHintCard(safe, def);
    if (landscape) {
        card.Card().GetComponent<engine::UiRect>()->Place({0.0f, 1.0f}, {def.width, def.height}, {kCardLeft, -kCardTop});
    }
    return card;
}

struct TutorialUi {
    TutorialMessageController& messages;
    UI::HintCard& card;
    Node& inputBlocker;
    UI::HintCard& twistCard;
};

TutorialUi BuildTutorialUi(Node& canvas, Node& safe) {
    const glm::ivec2 screen = engine::Screen::Size();
    const bool landscape = screen.x > screen.y;
    const float width = TutorialCardDef(landscape).width;
    // The messages, on the shared hint card; a dismissing press or key reaches nothing beneath.
    UI::HintCard& card = BuildTutorialCard(safe, landscape);
    Node& wait = build::Box(card.Card(), "Wait", {width * 0.5f - 70.0f, 50.0f, width * 0.5f + 70.0f, 70.0f});
    build::Rounded(wait, 10.0f, Palette::kWell);

    // The input shield of the steps that teach twisting: the press it takes goes to the level hub.
    Node& shield = FullScreen(canvas, "TapPrompt");
    shield.AddComponent<engine::Image>().SetColor(Color(0.0f));
    shield.AddComponent<ShieldTap>();
    shield.SetActive(false);

    Node& pressBlocker = canvas.AddChild("PressBlocker");  // keeps stray taps off the HUD between messages
    pressBlocker.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {4000.0f, 320.0f}, {0.0f, -160.0f});
    pressBlocker.AddComponent<engine::Image>().SetColor(Color(0.0f));
    pressBlocker.SetActive(false);

    // The twist prompt: the same card, but it only tells; presses and keys go on to the game.
    Node& twistSafe = FullScreen(canvas, "TwistHint");
    twistSafe.AddComponent<engine::SafeAreaRect>();
    UI::HintCard& twistCard = BuildTutorialCard(twistSafe, landscape);
    twistCard.SetEnabled(false);
    std::vector<engine::Image*> images;
    twistCard.GetNode().GetComponentsInChildren<engine::Image>(images, true);
    for (engine::Image* image : images) {
        image->SetRaycastTarget(false);
    }
    twistCard.GetNode().GetComponent<engine::Image>()->SetColor(Color(0.0f));

    auto& messages = card.GetNode().AddComponent<TutorialMessageController>(
        TutorialMessageController::Refs{.image = &wait,
                                        .tapToContinueHolder = &card.ContinueText().GetNode(),
                                        .textLabel = &card.Text(),
                                        .pressBlocker = &pressBlocker},
        std::vector<EPhrase>{EPhrase::FutureTwistTutorial1, EPhrase::FutureTwistTutorial2,
                             UI::TapInput::Wording(EPhrase::FutureTwistTutorial3, EPhrase::FutureTwistTutorial3Desktop),
                             EPhrase::FutureTwistTutorial4, EPhrase::FutureTwistTutorial5, EPhrase::FutureTwistTutorial6},
        kShowingDuration);
    return {messages, card, shield, twistCard};
}

std::vector<ExplosionEffects*> BuildExplosions(engine::Scene& scene, std::vector<engine::ParticleBurst*>& bursts) {
    Node& root = scene.CreateNode("Explosions");
    for (int i = 0; i < 3; ++i) {
        Node& node = root.AddChild(fmt::format("Burst{}", i));
        bursts.push_back(
            &node.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.poolSize = 20,
                                                                                    .primitive = Primitive::RoundedBox,
                                                                                    .color = Rgb(0xb9a6ff),
                                                                                    .speedMin = 4.0f,
                                                                                    .speedMax = 8.0f,
                                                                                    .spreadDegrees = 80.0f,
                                                                                    .lifetimeMin = 0.5f,
                                                                                    .lifetimeMax = 0.9f,
                                                                                    .startScale = 0.45f,
                                                                                    .seed = static_cast<std::uint32_t>(11 + i)}));
    }
    return {&root.AddComponent<ExplosionEffects>(bursts)};
}

}  // namespace

void BuildFutureTwistScene(engine::Scene& scene) {
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(
        engine::LightSettings{.fog = true, .fogColor = Rgb(0xf3e8ff), .fogStart = 45.0f, .fogEnd = 110.0f});
    const glm::vec3 runnerStart{0.0f, kHalfBlock, 2.0f};
    Runner runner = BuildRunner(scene, runnerStart);
    CameraRig camera = BuildCamera(scene, runner.controller, runnerStart);
    Hud hud = BuildHud(scene, runner.controller, camera.camera);
    TutorialUi tutorialUi = BuildTutorialUi(hud.canvas, hud.safe);

    std::vector<engine::ParticleBurst*> bursts;
    ExplosionEffects* explosions = BuildExplosions(scene, bursts).front();

    // Pools: every track object is made here, once.
    Node& pools = scene.CreateNode("Pools");
    Node& obstacleParent = pools.AddChild("ObstacleBlocks");
    Node& chunkParent = pools.AddChild("Chunks");
    Node& powerupParent = pools.AddChild("Powerups");
    Node& goCheckParent = pools.AddChild("GoChecks");
    auto& obstacleSet = pools.AddChild("ObstacleSet")
                            .AddComponent<SpawnSet>(
                                "Obstacle", 40,
                                std::vector<engine::TemplateFn>{
                                    [explosions](Node& p) -> Node& { return BuildObstacleBlock(p, Rgb(0x8c7ae6), explosions); },
                                    [explosions](Node& p) -> Node& { return BuildObstacleBlock(p, Rgb(0x6fa8ff), explosions); }});
    std::vector<engine::TemplateFn> chunkVariants;
    std::vector<PoolObjectSettings> chunkWeights;
    for (std::size_t t = 0; t < kChunkTemplates.size(); ++t) {
        auto& set =
            pools.AddChild(fmt::format("ChunkSet{}", t))
                .AddComponent<SpawnSet>(fmt::format("Chunk{}", t), 7, std::vector<engine::TemplateFn>{[t](Node& p) -> Node& {
                                            return BuildChunk(p, "Chunk", kChunkTemplates[t]);
                                        }});
        chunkWeights.push_back({&set, t == 2 ? 2 : 3});
    }
    auto& powerupSet =
        pools.AddChild("PowerupSet").AddComponent<SpawnSet>("Powerup", 2, std::vector<engine::TemplateFn>{[](Node& p) -> Node& {
                                                                return BuildPowerup(p);
                                                            }});
    auto& goCheckSet =
        pools.AddChild("GoCheckSet").AddComponent<SpawnSet>("GoCheck", 130, std::vector<engine::TemplateFn>{[](Node& p) -> Node& {
                                                                return BuildGoCheck(p);
                                                            }});
    auto& obstaclePool = pools.AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&obstacleSet, 1}});
    auto& chunkPool = pools.AddChild("ChunkPool").AddComponent<ObjectPool>(chunkWeights);
    auto& powerupPool = pools.AddChild("PowerupPool").AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&powerupSet, 1}});
    auto& goCheckPool = pools.AddChild("GoCheckPool").AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&goCheckSet, 1}});

    // The track: chunks go under the content node, whose position is the pivot of every twist.
    Node& track = scene.CreateNode("Track");
    Node& content = track.AddChild("Content");
    Node& origin = track.AddChild("SpawnOrigin");
    auto& spawnOrigin = origin.AddComponent<Spawner>();
    std::vector<ChunkController*> tutorialChunks = BuildTutorialTrack(content);
    auto& generator = track.AddComponent<ChunkGenerator>(
        ChunkGenerator::Def{.chunkLength = kChunkLength, .chunkPrebuildOffset = 44.0f}, content, spawnOrigin);
    generator.AssignTarget(&runner.controller);
    hud.canvas.AddComponent<TwistIndicator>(generator, hud.arrow);

    auto& poolManager = pools.AddComponent<PoolManager>(PoolManager::Pools{.obstacleBlockPoolSet = &obstaclePool,
                                                                           .obstacleBlockInstanceParent = &obstacleParent,
                                                                           .platformBlockPoolSet = &chunkPool,
                                                                           .platformBlockInstanceParent = &chunkParent,
                                                                           .powerupPoolSet = &powerupPool,
                                                                           .powerupInstanceParent = &powerupParent,
                                                                           .goCheckPoolSet = &goCheckPool,
                                                                           .goCheckInstanceParent = &goCheckParent});

    Node& keepers = scene.CreateNode("Keepers");
    auto& score = keepers.AddComponent<ScoreController>(&hud.floating);
    auto& zones = keepers.AddComponent<ZoneController>(&score, kZones);

    Node& groundRoot = scene.CreateNode("Ground");
    Node& groundOrigin = groundRoot.AddChild("Origin");
    groundOrigin.SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto& foreground = groundRoot.AddComponent<ForegroundGenerator>(
        ForegroundGenerator::Def{.chunkLength = 20.0f, .maxChunks = 7, .chunkPrebuildOffset = 110.0f}, groundRoot, groundOrigin,
        runner.controller,
        std::vector<engine::TemplateFn>{[](Node& p) -> Node& { return BuildGroundPiece(p, 0); },
                                        [](Node& p) -> Node& { return BuildGroundPiece(p, 1); },
                                        [](Node& p) -> Node& { return BuildGroundPiece(p, 2); }});
    BuildBackdrop(scene, runner.controller, zones);

    Node& tutorialNode = scene.CreateNode("Tutorial");
    auto& tutorial = tutorialNode.AddComponent<TutorialManager>(
        TutorialManager::Def{.tutorialStartOffset = kTutorialStartOffset, .tutorialObjectives = kTutorialObjectives},
        &tutorialUi.messages, tutorialChunks, &tutorialUi.inputBlocker);
    hud.canvas.AddComponent<TutorialWiring>(tutorial, tutorialUi.messages, tutorialUi.card);
    hud.canvas.AddComponent<TwistPrompt>(TwistPrompt::Refs{.tutorial = &tutorial,
                                                           .messages = &tutorialUi.messages,
                                                           .generator = &generator,
                                                           .runner = &runner.controller,
                                                           .shield = &tutorialUi.inputBlocker,
                                                           .card = &tutorialUi.twistCard.GetNode(),
                                                           .text = &tutorialUi.twistCard.Text(),
                                                           .continueText = &tutorialUi.twistCard.ContinueText()});

    Node& start = scene.CreateNode("PlayerStartOrigin");
    start.SetLocalPosition(runnerStart);
    scene.CreateNode("LevelManager")
        .AddComponent<LevelManager>(LevelManager::Refs{.player = &runner.controller,
                                                       .poolManager = &poolManager,
                                                       .platformGenerator = &generator,
                                                       .playerStartOrigin = &start,
                                                       .mainCam = &camera.follow,
                                                       .scoreController = &score,
                                                       .zoneController = &zones,
                                                       .foreground = &foreground,
                                                       .tutorialManager = &tutorial,
                                                       .distanceTracker = &runner.distance,
                                                       .cameraShake = &camera.shake});
}

}  // namespace scenes
