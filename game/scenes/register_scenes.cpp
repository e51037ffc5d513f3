#include "game/scenes/register_scenes.h"

#include "engine/core/scene.h"
#include "game/scenes/startup_placeholder.h"
#include "game/scenes/ui_gallery.h"
#include "game/ui/popups/popup_templates.h"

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
    engine::Scenes::Register(std::string(kUiGalleryScene), kUiGalleryBuildIndex, BuildUiGallery);
    UI::Popups::RegisterPopupTemplates();
}

}  // namespace scenes
