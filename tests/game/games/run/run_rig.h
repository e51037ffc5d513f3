/*
 * The constructor adds the components in the order they depend on each other, then links them with
 * event subscriptions: a death stops the movement, a revive restarts it and a killed enemy reaches
 * the score. A test drives the rig by raising trigger events through Meet or Hazard, or by calling
 * the components directly, and then reads the results from the public members. The rig owns the
 * app, so the scene and its nodes last as long as the rig does.
 */
#pragma once
// A small Run set-up for the tests: a headless App with its preference store in a temporary folder,
// a two-row tuning table, the runner (movement, lives with a shield bubble, its facade) and the
// score and difficulty keepers, wired as the scene wires them. Hazards and pickups are fed to the
// runner's trigger volume through its wrapper's event, as the physics step would.

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/label.h"
#include "game/config/game_configs.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/character_movement_controller.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/distance_score.h"
#include "game/games/run/pickups.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"
#include "game/games/run/tutorial_flag.h"
#include "game/utils/floating_text_controller.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace run_test {

using namespace Games::Run;

inline ConfigData::Remote::Games::RunGameConfig TwoRows() {
    ConfigData::Remote::Games::RunGameConfig config;
    config.BaseSpeed = 6.0f;
    config.BaseAcceleration = 3.0f;
    // The two rows differ in every field, so a test can tell from any one value which row is in
    // force.
    config.Values = {
        {.SpeedMultiplier = 1.0f,
         .AccelerationMultiplier = 1.0f,
         .EnemySpawnChance = 0.5f,
         .Enemy2SpawnChance = 0.2f,
         .ItemChance = 0.1f,
         .PowerupChance = 0.05f,
         .PowerupDurationInSeconds = 5,
         .IncrementDistance = 30.0f},
        {.SpeedMultiplier = 1.5f,
         .AccelerationMultiplier = 2.0f,
         .EnemySpawnChance = 0.7f,
         .Enemy2SpawnChance = 0.3f,
         .ItemChance = 0.0f,
         .PowerupChance = 0.0f,
         .PowerupDurationInSeconds = 3,
         .IncrementDistance = 60.0f},
    };
    return config;
}

// Voice lines need the generated clips, so the rig plays as a first-time player (no voices).
class RunRig {
public:
    // The members, including the app and the runner node, are already built when this body starts.
    // It creates the folder before opening the preferences in it, and sets the tutorial flag
    // before any component is made.
    explicit RunRig(bool tutorialPassed = false, int storedBestScore = 0) : storedBest(storedBestScore) {
        std::filesystem::create_directories(dir);
        engine::Prefs::Open(dir / "prefs.json");
        TutorialFlag::SetTutorialPassed(tutorialPassed);
        engine::Scene& scene = engine::Scenes::Active();
        runner.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // forward along +x, as in the scene
        runner.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.4f});
        // Life and score both take this wrapper, so one raised trigger event can reach either of
        // them.
        wrapper = &runner.AddComponent<Utils::TriggerColliderWrapper>();
        movement = &runner.AddComponent<CharacterMovementController>(
            CharacterMovementDef{.baseSpeed = config.BaseSpeed, .baseAcceleration = config.BaseAcceleration});
        // The bubble is a child of the runner, so it moves with it.
        engine::Node& bubble = runner.AddChild("Shield");
        shield = &bubble.AddComponent<engine::MeshRenderer>();
        engine::Node& logic = scene.CreateNode("Logic");
        // Difficulty takes the movement and 50 as its score step; tests add 51 points to cross
        // into the next zone.
        difficulty = &logic.AddComponent<Difficulty>(config, *movement, 50);
        life = &runner.AddComponent<CharacterLifeController>(*difficulty, *wrapper, *shield, &lives);
        player = &runner.AddComponent<PlayerEntity>(*movement, *life, runner.AddChild("View"), 1.0f);
        distance = &runner.AddComponent<DistanceScore>(5.0f, 1);
        floating = &logic.AddComponent<Utils::FloatingTextController>(runner, std::vector<engine::Ref<Utils::FloatingText>>{});
        score = &logic.AddComponent<ScoreController>(
            *distance, *difficulty, *wrapper, scoreText, *floating,
            BestScoreStore{[this] { return storedBest; }, [this](int best) { written = best; }});
        // Score and difficulty need each other. The score takes difficulty in its constructor, so
        // the link back can be made only now.
        difficulty->SetScoreController(*score);
        deadSubscription = life->OnPlayerDeadEvent.Add([this] { movement->Kill(); });
        revivedSubscription = life->OnPlayerRevivedEvent.Add([this] { movement->Revive(); });
        killedSubscription = life->OnEnemyKilledEvent.Add([this] { score->EnemyKilled(); });
        deathSubscription = player->OnDeathEvent.Add([this] { ++deaths; });
    }
    ~RunRig() {
        // The preference file is closed before its folder is removed. Members are destroyed after
        // this body, so the app is still alive here.
        engine::Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // A hazard or pickup on its own node, met by the runner's trigger volume.
    template <typename T, typename... Args>
    T& Meet(Args&&... args) {
        engine::Node& node = engine::Scenes::Active().CreateNode("Met");
        engine::Collider& collider = node.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});
        // The component is added before the event is raised, so listeners see a complete node. The
        // returned reference belongs to that node and lasts only as long as it does.
        T& component = node.AddComponent<T>(std::forward<Args>(args)...);
        wrapper->OnTriggerEnterEvent.Raise(collider);
        return component;
    }
    // Obstacle takes its own node as an argument, which a caller of Meet does not have yet, so
    // hazards get their own helper.
    void Hazard() {
        engine::Node& node = engine::Scenes::Active().CreateNode("Hazard");
        engine::Collider& collider = node.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});
        node.AddComponent<Obstacle>(node);
        wrapper->OnTriggerEnterEvent.Raise(collider);
    }

    // The seed and the test's name keep tests from sharing a folder. The name comes from the
    // running test, so a rig can be built only inside one.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("pt-run-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Declared ahead of the nodes below because their initialisers use the active scene, and
    // members are built in the order they are declared.
    engine::App app{engine::AppOptions{.headless = true}};
    ConfigData::Remote::Games::RunGameConfig config = TwoRows();
    engine::Node& runner = engine::Scenes::Active().CreateNode("Runner");
    engine::Label& lives = engine::Scenes::Active().CreateNode("Lives").AddComponent<engine::Label>();
    engine::Label& scoreText = engine::Scenes::Active().CreateNode("ScoreText").AddComponent<engine::Label>();
    // Filled by the constructor and owned by the scene's nodes, not by the rig.
    Utils::TriggerColliderWrapper* wrapper = nullptr;
    CharacterMovementController* movement = nullptr;
    engine::MeshRenderer* shield = nullptr;
    Difficulty* difficulty = nullptr;
    CharacterLifeController* life = nullptr;
    PlayerEntity* player = nullptr;
    DistanceScore* distance = nullptr;
    Utils::FloatingTextController* floating = nullptr;
    ScoreController* score = nullptr;
    // What the score reads as the saved best; a test picks it through the constructor.
    int storedBest;
    // Empty until the score saves a best, so a test can tell "nothing written" from a written 0.
    std::optional<int> written;
    int deaths = 0;
    // Declared last so they are destroyed first, while the app and the components they listen to
    // still exist.
    engine::Subscription deadSubscription, revivedSubscription, killedSubscription, deathSubscription;
};

}  // namespace run_test
