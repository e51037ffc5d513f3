/*
 * Free functions build chunk, obstacle, marker and powerup nodes from code, and TwistRig passes
 * them as templates to four SpawnSets, whose ObjectPools feed one PoolManager. Each test first
 * goes through SetUp, which opens the preferences and player data, then calls Build. Build
 * registers the scene callback, loads the scene and steps one frame; the callback creates the
 * nodes and fills the pointers that the tests read. The hub comes last in the callback because it
 * takes nearly all the other parts as references. TearDown swaps in an empty scene before the
 * storage is closed.
 */
#pragma once
// A small FutureTwist scene for the tests: a runner with its camera, a track with one-block chunk
// templates, the four pools, the keepers and the level hub, built in code in a private data folder.

#include "game/saves/save_test_support.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/storage/prefs.h"
#include "game/config/config_manager.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/obstacle_spawn_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/pool.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twist_test {

using namespace FutureTwist;
using engine::Node;

// Distance from the block's centre to each spawn point. The block's box is 2 wide, so a point sits
// 0.8 outside its face (1.8 - 1.0).
inline constexpr float kSide = 1.8f;
// Up, right, down, left: neighbours in the list are a quarter turn apart, and OneBlockChunk hands
// the spawners on in this order.
inline const std::array<glm::vec3, 4> kSidePoints = {glm::vec3(0, kSide, 0), glm::vec3(kSide, 0, 0), glm::vec3(0, -kSide, 0),
                                                     glm::vec3(-kSide, 0, 0)};

// One block with four spawn points, a marker on its right face, in a chunk that turns in 0.5 s.
inline Node& OneBlockChunk(Node& parent, Audio::SfxClipName twistSound = Audio::SfxClipName::None) {
    Node& chunk = parent.AddChild("Chunk");
    Node& block = chunk.AddChild("Block");
    // The box is 2 deep, so a centre at z = 1 makes the block span 0 to 2 from the chunk's origin,
    // which matches the chunkLength of 2 given to the generator in Build.
    block.SetLocalPosition({0, 0, 1});
    block.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(2.0f), .trigger = true});
    block.AddComponent<Tag>(ETag::ChunkBlock);
    std::vector<Spawner*> points;
    for (const glm::vec3& p : kSidePoints) {
        Node& point = block.AddChild("Spawn");
        point.SetLocalPosition(p);
        points.push_back(&point.AddComponent<Spawner>());
    }
    block.AddChild("RightFace").SetLocalPosition({1, 0, 0});
    // The container is a child of the block, so whatever is parented under it moves and turns with
    // the block.
    Node& container = block.AddChild("Obstacles");
    auto& move = block.AddComponent<BlockMove>();
    // The spawner and the mover are made before BlocksManager, which takes pointers to both; the
    // spawner and the manager share one container.
    auto& spawner = block.AddComponent<ObstacleSpawnManager>(points, &container);
    auto& blocks = block.AddComponent<BlocksManager>(true, &spawner, &container, &move);
    // The controller sits on the chunk, not the block, and is added last because it needs the
    // finished list of blocks managers.
    chunk.AddComponent<ChunkController>(ChunkController::Def{.rotateTime = 0.5f, .movementSound = twistSound},
                                        std::vector<BlocksManager*>{&blocks});
    return chunk;
}

// The trigger box is 1.5 wide, a little smaller than the 2 wide block it stands on.
inline Node& ObstacleTemplate(Node& parent) {
    Node& node = parent.AddChild("Obstacle");
    node.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = glm::vec3(1.5f), .trigger = true});
    node.AddComponent<Tag>(ETag::ObstacleBlock);
    node.AddComponent<ObstacleBlockController>();
    return node;
}

// A marker carries a tag and no collider of its own.
inline Node& MarkerTemplate(Node& parent) {
    Node& node = parent.AddChild("GoCheck");
    node.AddComponent<Tag>(ETag::GoCheck);
    return node;
}

inline Node& PowerupTemplate(Node& parent) {
    Node& node = parent.AddChild("Powerup");
    node.AddComponent<PowerupPickup>();
    return node;
}

// Pool sizes and zone count for Build. A test names only what it changes, as in Build({.zones =
// 3}), and the rest keep these defaults.
struct RigOptions {
    int chunks = 6;
    int obstacles = 24;
    // With 0 the powerup set and its pool are still made, so PoolManager gets all four pools.
    int powerups = 0;
    int zones = 3;
    Audio::SfxClipName twistSound = Audio::SfxClipName::None;
};

// The app is a member, so it is built before SetUp and destroyed after TearDown. That is why
// TearDown has to clear the scene itself instead of leaving it to the app's destructor.
class TwistRig : public TempDataDir {
protected:
    void SetUp() override {
        // The base goes first because the preference file is opened under _dir.
        TempDataDir::SetUp();
        engine::Prefs::Open(_dir / "prefs.json");
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
    }
    void TearDown() override {
        // Loading another scene and stepping a frame drops the rig's nodes while the preferences
        // are still open and the folder still exists. The "Empty" scene is registered by Build.
        engine::Scenes::Load("Empty");
        app.Frame();
        engine::Prefs::Close();
        TempDataDir::TearDown();
    }

    static void SetTutorialPassed(bool passed) {
        TutorialManager::SetTutorialPassed(passed);
    }

    // Builds the rig; `extra` adds to the scene before the hub is made.
    void Build(RigOptions options = {}, bool withHub = true, const std::function<void(engine::Scene&)>& extra = {}) {
        engine::Scenes::Register("Empty", 1, [](engine::Scene&) {});
        // The captures are copies because the registered callback outlives this call; references
        // to options or extra would dangle if the scene were loaded again.
        engine::Scenes::Register("Rig", 0, [=, this](engine::Scene& scene) {
            Node& runnerNode = scene.CreateNode("Runner");
            runnerNode.SetTag(std::string(Constants::TAG_PLAYER));
            // The same spot as the Start node below, so the runner already stands at its start
            // origin. A y of 1 is the height of the block's top face.
            runnerNode.SetLocalPosition({0, 1, 2});
            Node& view = runnerNode.AddChild("View");
            view.SetLocalScale(glm::vec3(0.8f));
            auto& grow = view.AddComponent<PlayerGrow>();
            auto& mover = runnerNode.AddComponent<BlockMove>();
            runner = &runnerNode.AddComponent<TwistRunner>(glm::vec3(0, 0, 1),
                                                           TwistRunner::Refs{.viewContainer = &grow, .playerMove = &mover});
            distance = &runnerNode.AddComponent<DistanceTracker>();
            playerCollider = &runnerNode.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});

            Node& rig = scene.CreateNode("CameraRig");
            rig.SetLocalPosition({0, 5, -10});
            // The camera takes the runner by reference, so the runner has to exist before it.
            camera = &rig.AddComponent<TwistCameraFollow>(*runner, rig);

            Node& pools = scene.CreateNode("Pools");
            Node& parents = pools.AddChild("Parents");
            // Makes a named child node with a SpawnSet of the given size that holds a single
            // template.
            const auto set = [&](std::string name, int size, engine::TemplateFn fn) -> SpawnSet& {
                return pools.AddChild(name).AddComponent<SpawnSet>(name, size, std::vector<engine::TemplateFn>{std::move(fn)});
            };
            // A template function receives only the parent, so this lambda binds the twist sound,
            // by value, as the second argument.
            chunkSet =
                &set("Chunk", options.chunks, [sound = options.twistSound](Node& p) -> Node& { return OneBlockChunk(p, sound); });
            obstacleSet = &set("Obstacle", options.obstacles, ObstacleTemplate);
            markerSet = &set("GoCheck", 16, MarkerTemplate);
            powerupSet = &set("Powerup", options.powerups, PowerupTemplate);
            // Wraps one SpawnSet in an ObjectPool on its own node. The set must already exist,
            // because the pool settings keep its address.
            const auto pool = [&](SpawnSet& s) -> ObjectPool& {
                return pools.AddChild("Pool").AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&s, 1}});
            };
            auto& chunkPool = pool(*chunkSet);
            auto& obstaclePool = pool(*obstacleSet);
            auto& markerPool = pool(*markerSet);
            auto& powerupPool = pool(*powerupSet);
            // Each kind of object gets its own instance parent, so live obstacles, chunks,
            // powerups and markers stay apart in the tree.
            poolManager =
                &pools.AddComponent<PoolManager>(PoolManager::Pools{.obstacleBlockPoolSet = &obstaclePool,
                                                                    .obstacleBlockInstanceParent = &parents.AddChild("Obstacles"),
                                                                    .platformBlockPoolSet = &chunkPool,
                                                                    .platformBlockInstanceParent = &parents.AddChild("Chunks"),
                                                                    .powerupPoolSet = &powerupPool,
                                                                    .powerupInstanceParent = &parents.AddChild("Powerups"),
                                                                    .goCheckPoolSet = &markerPool,
                                                                    .goCheckInstanceParent = &parents.AddChild("GoChecks")});

            Node& track = scene.CreateNode("Track");
            content = &track.AddChild("Content");
            auto& origin = track.AddChild("Origin").AddComponent<Spawner>();
            // The prebuild offset of 6 is three chunk lengths of 2.
            generator = &track.AddComponent<ChunkGenerator>(ChunkGenerator::Def{.chunkLength = 2.0f, .chunkPrebuildOffset = 6.0f},
                                                            *content, origin);
            Node& keepers = scene.CreateNode("Keepers");
            score = &keepers.AddComponent<ScoreController>(nullptr);
            std::vector<ZoneController::Zone> list;
            for (int i = 0; i < options.zones; ++i) {
                // Lengths start at 0, and the zone test expects the config table's lengths in
                // their place by the time a zone ends. The colour value tells zones apart: 0.1 for
                // the first, 0.3 for the third.
                list.push_back({0.0f, engine::Color(0.1f * static_cast<float>(i + 1))});
            }
            zones = &keepers.AddComponent<ZoneController>(score, list);
            Node& start = scene.CreateNode("Start");
            start.SetLocalPosition({0, 1, 2});
            // This runs before the hub copies its references, so a callback that sets the tutorial
            // member gets that manager into the hub as well.
            if (extra) {
                extra(scene);
            }
            if (withHub) {
                hub = &scene.CreateNode("LevelManager")
                           .AddComponent<LevelManager>(LevelManager::Refs{.player = runner,
                                                                          .poolManager = poolManager,
                                                                          .platformGenerator = generator,
                                                                          .playerStartOrigin = &start,
                                                                          .mainCam = camera,
                                                                          .scoreController = score,
                                                                          .zoneController = zones,
                                                                          .tutorialManager = tutorial,
                                                                          .distanceTracker = distance});
            }
        });
        // The pointers are filled only once the scene callback has run, so a test reads them after
        // Build and not before.
        app.LoadFirstScene();
        app.Frame();
    }

    // A chunk of the pool placed at `z` under the track's content, as the generator places one.
    ChunkController& PlaceChunk(float z) {
        Node* node = chunkSet->GetRandomPoolInstanceObject();
        EXPECT_NE(node, nullptr);
        node->SetActive(true);
        // The world position is set while the chunk is still outside the content node; content
        // then becomes both its parent and its target.
        node->SetWorldPosition({0, 0, z});
        node->SetParent(content, true);
        auto& chunk = *node->GetComponent<ChunkController>();
        chunk.SetTarget(content);
        return chunk;
    }

    static int ActiveCount(const SpawnSet& set) {
        int n = 0;
        for (const auto& node : set.PoolInstances()) {
            // Empty entries are skipped, and a node under an inactive parent does not count even
            // if its own flag is on.
            n += node && node->ActiveInTree() ? 1 : 0;
        }
        return n;
    }

    // The scene name must match the one registered in Build. The fixed seed keeps runs repeatable.
    engine::App app{engine::AppOptions{.headless = true, .seed = 11, .scene = "Rig"}};
    // These pointers are borrowed from components and nodes of the loaded scene. They are null
    // until Build and must not be used once the scene is replaced.
    TwistRunner* runner = nullptr;
    engine::Collider* playerCollider = nullptr;
    DistanceTracker* distance = nullptr;
    TwistCameraFollow* camera = nullptr;
    SpawnSet* chunkSet = nullptr;
    SpawnSet* obstacleSet = nullptr;
    SpawnSet* markerSet = nullptr;
    SpawnSet* powerupSet = nullptr;
    PoolManager* poolManager = nullptr;
    Node* content = nullptr;
    ChunkGenerator* generator = nullptr;
    ScoreController* score = nullptr;
    ZoneController* zones = nullptr;
    // Build never assigns this, so the hub gets null unless the extra callback sets it.
    TutorialManager* tutorial = nullptr;
    // Stays null when Build is called with withHub false.
    LevelManager* hub = nullptr;
};

}  // namespace twist_test
