#include "game/scenes/register_scenes.h"

#include "engine/core/scene.h"
#include "game/scenes/startup_placeholder.h"

namespace scenes {
namespace {

void BuildEmpty(engine::Scene& /*scene*/) {}

}  // namespace

void RegisterScenes() {
    engine::Scenes::Register("Startup", 0, BuildStartupPlaceholder);
    engine::Scenes::Register("MainScene", 1, BuildEmpty);
    engine::Scenes::Register("StackJump", 2, BuildEmpty);
    engine::Scenes::Register("Run", 3, BuildEmpty);
    engine::Scenes::Register("FutureTwist", 4, BuildEmpty);
}

}  // namespace scenes
