#pragma once
// "UiGallery" (pockettrio --scene UiGallery [--set language=es]): the front end's building blocks
// on show. A menu screen and a leaderboard screen on the screen stack, an OkayPopup over them, in
// the language the locale picks; the menu's language button switches it live. Escape goes back a
// screen, then to the first scene. Node names below are what tests look up.

#include <string_view>

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr std::string_view kUiGalleryScene = "UiGallery";
inline constexpr int kUiGalleryBuildIndex = 101;

// Under the popups' container and the screens' container.
inline constexpr std::string_view kUiGalleryScreens = "Canvas/Safe/Screens";

void BuildUiGallery(engine::Scene& scene);

}  // namespace scenes
