#pragma once
// "EndOfGameGallery" (pockettrio --autoplay endofgame): the end-of-game flow on a stand-in game
// whose score climbs by itself. It dies at 100 (the revive offer) and, once revived, at 250 (the
// rewards); the pause button opens the pause popup. Node names below are what the bot taps.

#include <string_view>

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr std::string_view kEndOfGameGalleryScene = "EndOfGameGallery";
inline constexpr int kEndOfGameGalleryBuildIndex = 102;
inline constexpr std::string_view kEndOfGameGalleryPause = "Canvas/Safe/Hud/Corner/Pause";

void BuildEndOfGameGallery(engine::Scene& scene);

}  // namespace scenes
