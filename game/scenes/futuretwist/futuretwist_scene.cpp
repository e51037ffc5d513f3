/*
 * Builds the whole game scene in one pass and connects its parts by handing references and
 * pointers from one step to the next. The runner feeds the camera, both feed the HUD, and the
 * HUD's nodes carry the tutorial's cards; pools, track, score and scenery follow. The LevelManager
 * comes last because it takes pointers to parts from most of the earlier steps. Before moving a
 * step, check what it takes as arguments and what takes its result.
 */
#include "game/scenes/futuretwist/futuretwist_scene.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/light_environment.h"
#include "engine/render/particle_burst.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/pool.h"
#include "game/games/futuretwist/scenery.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/scenes/futuretwist/futuretwist_hud.h"
#include "game/scenes/futuretwist/futuretwist_scenery.h"
#include "game/scenes/futuretwist/futuretwist_track.h"
#include "game/ui/hint_card.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace scenes {
namespace {

using engine::Node;
using engine::Primitive;
using engine::Rgb;
using namespace FutureTwist;
using namespace futuretwist;

const std::vector<ZoneController::Zone> kZones = {
    {0.0f, Rgb(0x9fe3c8)}, {0.0f, Rgb(0x9cc9ff)}, {0.0f, Rgb(0xcdb4ff)},
    {0.0f, Rgb(0xffc2a8)}, {0.0f, Rgb(0xffe08a)}, {0.0f, Rgb(0xff9fb6)},
};

// Makes three bursts under one root and gives them to a single ExplosionEffects there. The bursts
// are appended to the caller's vector, so it has to arrive empty: entries already in it would go
// to the effects as well.
std::vector<ExplosionEffects*> BuildExplosions(engine::Scene& scene, std::vector<engine::ParticleBurst*>& bursts) {
    Node& root = scene.CreateNode("Explosions");
    for (int i = 0; i < 3; ++i) {
        Node& node = root.AddChild(fmt::format("Burst{}", i));
        // The seed follows the index, giving 11, 12 and 13, so the bursts don't all start from the
        // same one and scatter alike.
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
    // Blocks are centred on y = 0, so kHalfBlock is the height of their top face and the runner's
    // feet start on it. The same vector places the runner, the camera rig and the LevelManager's
    // start node, which keeps the three in agreement.
    const glm::vec3 runnerStart{0.0f, kHalfBlock, 2.0f};
    Runner runner = BuildRunner(scene, runnerStart);
    CameraRig camera = BuildCamera(scene, runner.controller, runnerStart);
    Hud hud = BuildHud(scene, runner.controller, camera.camera);
    TutorialUi tutorialUi = BuildTutorialUi(hud.canvas, hud.safe);

    std::vector<engine::ParticleBurst*> bursts;
    // BuildExplosions returns exactly one entry, so front() has something to return. Both obstacle
    // templates below share this pointer.
    ExplosionEffects* explosions = BuildExplosions(scene, bursts).front();

    // Pools: every track object is made here, once.
    Node& pools = scene.CreateNode("Pools");
    Node& obstacleParent = pools.AddChild("ObstacleBlocks");
    Node& chunkParent = pools.AddChild("Chunks");
    Node& powerupParent = pools.AddChild("Powerups");
    Node& goCheckParent = pools.AddChild("GoChecks");
    // The two templates differ in colour alone. They capture the explosions pointer by value,
    // because a reference to this local variable would dangle if a template ran after the function
    // returned.
    auto& obstacleSet = pools.AddChild("ObstacleSet")
                            .AddComponent<SpawnSet>(
                                "Obstacle", 40,
                                std::vector<engine::TemplateFn>{
                                    [explosions](Node& p) -> Node& { return BuildObstacleBlock(p, Rgb(0x8c7ae6), explosions); },
                                    [explosions](Node& p) -> Node& { return BuildObstacleBlock(p, Rgb(0x6fa8ff), explosions); }});
    std::vector<engine::TemplateFn> chunkVariants;
    std::vector<PoolObjectSettings> chunkWeights;
    for (std::size_t t = 0; t < kChunkTemplates.size(); ++t) {
        // One set per chunk layout, each with a single template, so a set yields just its own
        // layout. The index is captured by value: by reference, a template called later would read
        // a loop variable that has changed or is gone.
        auto& set =
            pools.AddChild(fmt::format("ChunkSet{}", t))
                .AddComponent<SpawnSet>(fmt::format("Chunk{}", t), 7, std::vector<engine::TemplateFn>{[t](Node& p) -> Node& {
                                            return BuildChunk(p, "Chunk", kChunkTemplates[t]);
                                        }});
        // Template 2 is entered with 2, any other with 3. The entry keeps the set's address, so
        // set must stay a reference to the component on its node and not become a copy local to
        // the loop body.
        chunkWeights.push_back({&set, t == 2 ? 2 : 3});
    }
    auto& powerupSet =
        pools.AddChild("PowerupSet").AddComponent<SpawnSet>("Powerup", 2, std::vector<engine::TemplateFn>{[](Node& p) -> Node& {
                                                                return BuildPowerup(p);
                                                            }});
    // The tutorial's own markers don't come out of this set: the track builder places them
    // directly with BuildGoCheck.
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
    AddTwistIndicator(hud.canvas, generator, hud.arrow);

    // The four pool pointers share one type, and so do the four parent nodes, so a mix-up between
    // kinds would still compile. Keep each pool beside the parent for the same kind of object.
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

    // The ground has a root of its own, outside the track's content node, so twists, which turn
    // the chunks, leave it level.
    Node& groundRoot = scene.CreateNode("Ground");
    Node& groundOrigin = groundRoot.AddChild("Origin");
    // This is also the camera rig's starting z: the runner starts at 2 and the rig 12 behind it.
    groundOrigin.SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto& foreground = groundRoot.AddComponent<ForegroundGenerator>(
        ForegroundGenerator::Def{.chunkLength = 20.0f, .maxChunks = 7, .chunkPrebuildOffset = 110.0f}, groundRoot, groundOrigin,
        runner.controller,
        std::vector<engine::TemplateFn>{[](Node& p) -> Node& { return BuildGroundPiece(p, 0); },
                                        [](Node& p) -> Node& { return BuildGroundPiece(p, 1); },
                                        [](Node& p) -> Node& { return BuildGroundPiece(p, 2); }});
    BuildBackdrop(scene, runner.controller, zones);

    Node& tutorialNode = scene.CreateNode("Tutorial");
    // The input blocker goes both to this manager and to the TwistPrompt below, so two components
    // hold the same node; a change to how either uses it has to allow for the other.
    auto& tutorial = tutorialNode.AddComponent<TutorialManager>(
        TutorialManager::Def{.tutorialStartOffset = kTutorialStartOffset, .tutorialObjectives = kTutorialObjectives},
        &tutorialUi.messages, tutorialChunks, &tutorialUi.inputBlocker);
    AddTutorialWiring(hud.canvas, tutorial, tutorialUi.messages, tutorialUi.card);
    // Takes the second card, twistCard, while the wiring above takes the first, so the prompt and
    // the tutorial's messages have separate texts.
    hud.canvas.AddComponent<TwistPrompt>(TwistPrompt::Refs{.tutorial = &tutorial,
                                                           .messages = &tutorialUi.messages,
                                                           .generator = &generator,
                                                           .runner = &runner.controller,
                                                           .shield = &tutorialUi.inputBlocker,
                                                           .card = &tutorialUi.twistCard.GetNode(),
                                                           .text = &tutorialUi.twistCard.Text(),
                                                           .continueText = &tutorialUi.twistCard.ContinueText()});

    // A separate node keeps the starting spot after the runner has moved on.
    Node& start = scene.CreateNode("PlayerStartOrigin");
    start.SetLocalPosition(runnerStart);
    // These addresses are of components and nodes in the scene, reached through references. The
    // address of a local struct such as runner itself would dangle once this function returns.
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
