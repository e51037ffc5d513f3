#pragma once
// Headless StackJump set-ups: a private data folder (tuning copies, saves, preferences), the app with
// its subsystems, and either a few logic objects wired by hand or the whole scene.

#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"
#include "game/config/config_manager.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/tutorial.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/save_test_support.h"
#include "game/saves/user_data_manager.h"
#include "game/scenes/register_scenes.h"

#include <memory>
#include <string>
#include <vector>

namespace stackjump_testing {

class Rig : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true, .seed = 11, .dataDir = _dir});
        engine::InstallSubsystems(*app);
        engine::Prefs::Open(_dir / "prefs.json");
        engine::Prefs::SetInt(StackJump::Tutorial::kPassedKey, 1);  // the new App has read nothing yet
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
    }
    void TearDown() override {
        app.reset();
        engine::Prefs::Close();
        TempDataDir::TearDown();
    }

    static void SetTutorialPassed(bool passed) { StackJump::Tutorial::SetIsTutorialPassed(passed); }

    std::unique_ptr<engine::App> app;
};

// A tower with no look: blocks of one bare template per collection, a player node to measure
// against, the spawner and its controller on one node.
class TowerRig : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        for (int i = 0; i < 3; ++i) {
            engine::Resources::RegisterTemplate("Test/Block" + std::to_string(i), [i](engine::Node& parent) -> engine::Node& {
                engine::Node& block = parent.AddChild("Block" + std::to_string(i));
                engine::Node& moving = block.AddChild("Moving");
                block.AddComponent<StackJump::BlockMovement>(moving);
                return block;
            });
        }
    }

    // Collections hold the template names given (one list per zone); the controller starts stopped.
    StackJump::BlocksController& Build(std::vector<std::vector<std::string>> zones = {{"Test/Block0"}}) {
        std::vector<StackJump::BlockSpawnCollections> collections;
        for (auto& zone : zones) {
            collections.push_back({.BlockTemplates = std::move(zone)});
        }
        engine::Scene& scene = engine::Scenes::Active();
        player = &scene.CreateNode("Player");
        tower = &scene.CreateNode("Tower");
        engine::Node& node = scene.CreateNode("Blocks");
        engine::BuildScope scope;
        spawner = &node.AddComponent<StackJump::BlockSpawner>(std::move(collections), *player, *tower);
        controller = &node.AddComponent<StackJump::BlocksController>();
        return *controller;
    }

    engine::Node* player = nullptr;
    engine::Node* tower = nullptr;
    StackJump::BlockSpawner* spawner = nullptr;
    StackJump::BlocksController* controller = nullptr;
};

// The real scene, loaded as the game loads it.
class SceneRig : public Rig {
protected:
    void LoadScene() {
        scenes::RegisterScenes();
        engine::Scenes::Load("StackJump");
        app->Frame();  // the load
        app->Frame();  // first frame: starts
    }
};

}  // namespace stackjump_testing
