/*
 * Builds the playable scene in one pass: runner, light and camera, HUD, then the controllers that
 * drive them, and last the links between them. Components receive their collaborators through
 * their constructors, so the order of creation is a dependency order and moving a step can leave
 * it without something it takes. The one cycle, between score and difficulty, is closed by a
 * setter once both exist.
 */
#include "game/scenes/run/run_scene.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/config/config_manager.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/character_movement_controller.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/distance_score.h"
#include "game/games/run/game_controller.h"
#include "game/games/run/level_builder.h"
#include "game/games/run/move_with_player.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"
#include "game/games/run/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/scenes/run/run_hud.h"
#include "game/scenes/run/run_templates.h"
#include "game/shared/palette.h"
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <glm/gtc/quaternion.hpp>

namespace scenes {
namespace {

using engine::Node;
using engine::Rgb;
using namespace Games::Run;
namespace palette = UI::Palette;

// Used for both the rig's starting x and the follower's offset, so the two agree. Both uses negate
// it, because the runner heads towards +x.
constexpr float kCameraBehind = 7.0f;

// The runner: movement, lives, the shield bubble, distance points and the look's container.
struct Runner {
    // Non-owning pointers, each taken from a reference in BuildRunner, so none is null.
    Node* node;
    Utils::TriggerColliderWrapper* trigger;
    CharacterMovementController* movement;
    engine::MeshRenderer* shield;
    DistanceScore* distance;
    Node* view;
};

// Makes only what the config is enough for. CharacterLifeController and PlayerEntity join the same
// node later, in BuildRunScene, because the first needs the difficulty and the HUD's lives label,
// and the second needs the first.
Runner BuildRunner(engine::Scene& scene, const ConfigData::Remote::Games::RunGameConfig& config) {
    Node& node = scene.CreateNode("Runner");
    node.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // forward is +x, along the track
    node.AddComponent<engine::RigidBody>(engine::RigidBodyDef{.useGravity = false, .kinematic = true});
    // Spans y 0.15 to 0.95, clear of the road surface. In the lane at z = -1 it covers z -1.4 to
    // -0.6, while an obstacle in the other lane starts at 0.35, so passing beside one doesn't
    // touch it.
    node.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.4f, .center = {0.0f, 0.55f, 0.0f}});
    auto& trigger = node.AddComponent<Utils::TriggerColliderWrapper>();
    auto& movement = node.AddComponent<CharacterMovementController>(CharacterMovementDef{
        .baseSpeed = config.BaseSpeed,
        .baseAcceleration = config.BaseAcceleration,
        .changeLineDuration = 0.1f,
        .side = ERoadSide::Left,
        .movementSound = Audio::SfxClipName::RunSwitchLane,
    });
    Node& view = node.AddChild("View");
    // Scaling this child rather than the runner's node enlarges the look without changing the
    // collider, the bubble or the shadow.
    view.SetLocalScale(glm::vec3(1.15f));
    Node& bubble = node.AddChild("Shield");
    bubble.SetLocalPosition({0.0f, 0.6f, 0.0f});
    bubble.SetLocalScale(glm::vec3(1.55f));
    auto& shield = bubble.AddComponent<engine::MeshRenderer>(engine::Primitive::Sphere,
                                                             engine::Material{.color = Rgb(0x7fe8ff, 0.38f), .unlit = true});
    Node& shadow = node.AddChild("Shadow");
    // Just above the tiles, whose top is at 0.01, so the two surfaces don't flicker through each
    // other.
    shadow.SetLocalPosition({0.0f, 0.02f, 0.0f});
    shadow.SetLocalScale({0.9f, 0.01f, 0.9f});
    shadow.AddComponent<engine::MeshRenderer>(engine::Primitive::Cylinder, engine::Material{.color = Rgb(0x4a3f6b, 0.22f)});
    auto& distance = node.AddComponent<DistanceScore>(5.0f, 1);
    return {&node, &trigger, &movement, &shield, &distance, &view};
}

engine::Camera& BuildWorld(engine::Scene& scene, Node& runner) {
    // The fog has the colour of the lower sky, so the distant road fades into the horizon instead
    // of ending at a visible edge.
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(engine::LightSettings{.sunDirection = {0.45f, -0.8f, -0.35f},
                                                                                           .fog = true,
                                                                                           .fogColor = palette::kSkyBottom,
                                                                                           .fogStart = 35.0f,
                                                                                           .fogEnd = 75.0f});
    // The follower moves the rig along the track; the shake moves the camera inside it. Sharing one
    // node, the shake took the follower's position (which kept the last frame's shaken height and
    // side) for its rest, so every frame of a shake stayed behind and the road drifted off screen.
    Node& rig = scene.CreateNode("CameraRig");
    rig.SetLocalPosition({-kCameraBehind, 4.6f, 0.0f});
    rig.AddComponent<MoveWithPlayer>(runner, -kCameraBehind);
    Node& camera = rig.AddChild("MainCamera");
    // The look direction must be of unit length, hence the normalize. It drops 0.42 per metre, so
    // from a height of 4.6 the centre of the view meets the road about 11 m ahead of the camera,
    // some 4 m in front of the runner.
    camera.SetLocalRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(1.0f, -0.42f, 0.0f)), glm::vec3(0.0f, 1.0f, 0.0f)));
    auto& view = camera.AddComponent<engine::Camera>(
        engine::CameraSettings{.fieldOfView = 58.0f, .skyTop = palette::kSkyTop, .skyBottom = palette::kSkyBottom});
    camera.AddComponent<engine::CameraShake>();
    return view;
}

}  // namespace

void BuildRunScene(engine::Scene& scene) {
    // Comes first because LevelBuilder is given templates by name only, and those names mean
    // nothing until registered.
    run::RegisterRunTemplates();
    auto& config = ConfigData::ConfigManager::RunGameConfig();

    Runner runner = BuildRunner(scene, config);
    engine::Camera& camera = BuildWorld(scene, *runner.node);
    // Built before the controllers, which take its labels, floating layer and pause button.
    RunHud hud = BuildRunHud(scene);

    Node& logic = scene.CreateNode("RunGame");
    auto& difficulty = logic.AddComponent<Difficulty>(config, *runner.movement, 50);
    auto& life = runner.node->AddComponent<CharacterLifeController>(difficulty, *runner.trigger, *runner.shield, hud.lives);
    auto& player = runner.node->AddComponent<PlayerEntity>(*runner.movement, life, *runner.view, 1.0f);

    // The callback can run after this function has returned, so it captures engine handles by
    // value and not the local `hud`.
    Utils::FloatingTextController::Placement placement = [view = engine::Ref<engine::Camera>(camera),
                                                          layer = engine::Ref<Node>(hud.floatingLayer)](const glm::vec3& world) {
        // The lift is added in world space, before projecting, so the text starts above the given
        // point: (10, 0, -1) is projected as (10, 1.6, -1).
        return ProjectToLayer(*view, *layer, world + glm::vec3(0.0f, 1.6f, 0.0f));
    };
    auto& floating = hud.floatingLayer->AddComponent<Utils::FloatingTextController>(*runner.node, hud.floatingTexts, placement);
    auto& score = logic.AddComponent<ScoreController>(*runner.distance, difficulty, *runner.trigger, *hud.score, floating);
    // ScoreController takes the difficulty in its constructor, so the difficulty can learn of the
    // score only now.
    difficulty.SetScoreController(score);

    Node& track = scene.CreateNode("Track");
    // Cell size and chunk length must be the constants the ground pieces are built from: a piece
    // is kCellSize.x * kChunkLength long, and other values here would leave gaps or overlaps. The
    // start at x = -24 lies well behind the camera rig, which begins at -7.
    auto& builder = logic.AddComponent<LevelBuilder>(
        LevelBuilderDef{
            .shieldTemplate = run::kShieldTemplate,
            .pointTemplate = run::kPointTemplate,
            .cellSize = run::kCellSize,
            .presets = run::RunBiomes(),
            .claimConfigs = run::RunClaimConfigs(),
            .chunkPosition = {-24.0f, 0.0f, -1.0f},
            .emptyChunkCount = 5,
            .chunkPrebuildOffset = 70.0f,
            .chunkLength = run::kChunkLength,
            .maxChunks = 14,
        },
        difficulty, *runner.movement, track);

    auto& game = logic.AddComponent<GameController>(player, score, difficulty);
    Node& tutorialNode = scene.CreateNode("Tutorial");
    // Takes the level builder, so it can't be created earlier.
    auto& tutorial = tutorialNode.AddComponent<Tutorial>(TutorialDef{.tutorialChunks = run::RunTutorialChunks(),
                                                                     .tutorialStartOffset = 0.0f,
                                                                     .tutorialObjectives = {4.0f, 38.0f, 26.0f, 14.0f, 22.0f}},
                                                         builder, *runner.distance, *runner.node, *hud.pauseButton);

    // Last, since RunLinks refers to all these components. The struct is a temporary that ends
    // with this statement, so a handler kept by the scene must hold the components or copies, not
    // a reference to the struct.
    WireRunScene(scene, RunLinks{.player = player,
                                 .life = life,
                                 .movement = *runner.movement,
                                 .score = score,
                                 .game = game,
                                 .tutorial = tutorial,
                                 .hud = hud});
}

}  // namespace scenes
