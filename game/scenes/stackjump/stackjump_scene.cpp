/*
 * Assembles the StackJump scene in one pass, from physics layers and templates through world,
 * character and HUD to the components that tie them together. The blocks controller is the hub:
 * the character, the score and the backdrop are all built with a reference to it. BuildHud returns
 * plain pointers to its widgets, which the later steps hand to game components. The order of steps
 * follows those dependencies, so a line can only move up as far as the objects it takes.
 */
#include "game/scenes/stackjump/stackjump_scene.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/games/stackjump/background_gradient.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/games/stackjump/score_controller.h"
#include "game/games/stackjump/score_ui.h"
#include "game/games/stackjump/tutorial.h"
#include "game/scenes/stackjump/stackjump_bindings.h"
#include "game/scenes/stackjump/stackjump_hud.h"
#include "game/scenes/stackjump/stackjump_templates.h"
#include "game/scenes/stackjump/stackjump_world.h"
#include "game/ui/pause_keys.h"
#include "game/utils/floating_text_controller.h"

#include <string>

namespace scenes {

using engine::Node;
using engine::Rgb;
using namespace stackjump;

void BuildStackJumpScene(engine::Scene& scene) {
    SetUpLayers();
    // The spawner and the pickup controller below are given template paths, not nodes, so the
    // paths registered here must match BlockCollections() and kPickupTemplate.
    RegisterTemplates();
    const World world = BuildWorld(scene);

    Node& controllerNode = scene.CreateNode("Blocks");
    // The tutorial's blocks come slowly enough to jump on cue once its hint is read.
    auto& blocks = controllerNode.AddComponent<StackJump::BlocksController>(
        StackJump::BlocksController::Def{.blockSpeedForTutorial = kTutorialBlockSpeed});
    const Character character = BuildCharacter(scene, blocks);
    // Needs the character's node and the tower, while the character itself needs the blocks
    // controller: hence blocks, character, spawner in that order.
    controllerNode.AddComponent<StackJump::BlockSpawner>(BlockCollections(), character.player->GetNode(), *world.tower);
    auto& pickups = controllerNode.AddComponent<StackJump::PointsPickupController>(std::string(kPickupTemplate));

    Hud hud = BuildHud(scene);
    // Hud has no canvas member, so it is looked up by the name BuildHud gives its root node; the
    // two names must stay the same.
    engine::Canvas& canvas = *scene.Find("Canvas")->GetComponent<engine::Canvas>();
    auto& floating = hud.floatingLayer->AddComponent<Utils::FloatingTextController>(
        character.player->GetNode(), hud.floatingTexts, ScreenPlacement(*world.camera, canvas));
    auto& score = controllerNode.AddComponent<StackJump::ScoreController>(blocks, floating);
    hud.safe->AddComponent<StackJump::ScoreUI>(*hud.score, hud.combo, hud.comboPanel, score);

    auto& backdrop = world.camera->GetNode().AddComponent<StackJump::BackgroundGradient>(
        StackJump::BackgroundGradient::Def{
            .colors = {Rgb(0xffeaf3), Rgb(0x8fd3ff), Rgb(0xfff1c9), Rgb(0xc8b6ff), Rgb(0xffc9a8), Rgb(0x9fe6d0)}},
        blocks, *world.camera);

    Node& tutorialNode = scene.CreateNode("Tutorial");
    // With the 6.2 wide box centred here, its side is 3.1 from the middle. A block 1.6 wide coming
    // along x therefore enters when its centre is 3.1 + 0.8 = 3.9 away.
    tutorialNode.SetLocalPosition({0.0f, 1.5f, 0.0f});
    // Reaches just inside the screen's edge: a block freezes the game as it comes into view, and once
    // the hint is dismissed there is time to read its approach and jump (the hint's press is not the jump).
    tutorialNode.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {6.2f, 2.9f, 1.0f}, .trigger = true, .layer = kTutorialVolume});
    auto& tutorial = tutorialNode.AddComponent<StackJump::Tutorial>(pickups, *hud.pause);
    hud.safe->AddComponent<TutorialHints>(tutorial, *hud.hint);

    auto& game = scene.CreateNode("GameController")
                     .AddComponent<StackJump::GameController>(StackJump::GameController::Parts{.player = character.player,
                                                                                               .blocksController = &blocks,
                                                                                               .scoreController = &score,
                                                                                               .backgroundGradient = &backdrop,
                                                                                               .readySeconds = 1.2f,
                                                                                               .resumeCount = 3});
    hud.pause->GetNode().AddComponent<PauseOnClick>(*hud.pause, game);
    UI::AddPauseKeys(*hud.safe, *hud.pause);
    hud.safe->AddComponent<JumpBindings>(*hud.tap, *hud.hint, *character.player, tutorial);
    // Sits on the safe area and not on the banner, because it switches the banner off and an
    // inactive node would no longer update to switch it on again.
    hud.safe->AddComponent<ReadyBanner>(game, *hud.ready);
    // The rig overwrites the camera's local position every LateUpdate. With the character last
    // standing at height 5, the camera settles at y = 5 + 2.4 = 7.4.
    world.camera->GetNode().AddComponent<CameraRig>(*character.player, glm::vec3(2.6f, 2.4f, -12.5f));
    world.camera->GetNode().AddComponent<DeathShake>(*character.player, *world.shake);
    // Kept off the flash and word nodes for the same reason as the banner: it deactivates both
    // between flashes.
    hud.safe->AddComponent<PerfectStackFx>(score, *character.player, *world.burst, *hud.flash, *hud.perfect);
}

}  // namespace scenes
