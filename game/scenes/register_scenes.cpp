#include "game/scenes/register_scenes.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace scenes {
namespace {

// Stand-in until the start-up sequence lands: an empty start-up scene that says where it is.
class StartupPlaceholder final : public engine::Component {
public:
    void Start() override { engine::log::Info("[Startup] Start-up scene ready"); }
};

void BuildStartup(engine::Scene& scene) { scene.CreateNode("Startup").AddComponent<StartupPlaceholder>(); }
void BuildEmpty(engine::Scene& /*scene*/) {}

}  // namespace

void RegisterScenes() {
    engine::Scenes::Register("Startup", 0, BuildStartup);
    engine::Scenes::Register("MainScene", 1, BuildEmpty);
    engine::Scenes::Register("StackJump", 2, BuildEmpty);
    engine::Scenes::Register("Run", 3, BuildEmpty);
    engine::Scenes::Register("FutureTwist", 4, BuildEmpty);
}

}  // namespace scenes
