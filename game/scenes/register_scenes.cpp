/*
 * Gives the engine a build function for each scene, keyed by name and build index, and registers
 * the popup templates along with them.
 */
#include "game/scenes/register_scenes.h"

#include "engine/core/scene.h"
#include "game/scenes/end_of_game_gallery.h"
#include "game/scenes/futuretwist/futuretwist_scene.h"
#include "game/scenes/main_scene.h"
#include "game/scenes/run/run_scene.h"
#include "game/scenes/stackjump/stackjump_scene.h"
#include "game/scenes/startup_scene.h"
#include "game/scenes/ui_gallery.h"
#include "game/ui/popups/popup_templates.h"

namespace scenes {
void RegisterScenes() {
    engine::Scenes::Register("Startup", 0, BuildStartupScene);
    engine::Scenes::Register("MainScene", 1, BuildMainScene);
    // The main menu's PlayGame loads a mini-game by its enum's string, so these three names must
    // stay equal to what ToString gives.
    engine::Scenes::Register("StackJump", 2, BuildStackJumpScene);
    engine::Scenes::Register("Run", 3, BuildRunScene);
    engine::Scenes::Register("FutureTwist", 4, BuildFutureTwistScene);
    engine::Scenes::Register(std::string(kUiGalleryScene), kUiGalleryBuildIndex, BuildUiGallery);
    engine::Scenes::Register(std::string(kEndOfGameGalleryScene), kEndOfGameGalleryBuildIndex, BuildEndOfGameGallery);
    UI::Popups::RegisterPopupTemplates();
}

}  // namespace scenes
