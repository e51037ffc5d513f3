#pragma once
// "MainScene" (build index 1) until the menus land: the player's name (or "Offline") and coin
// balance over the dioramas, and a way into the engine's gallery.

namespace engine {
class Scene;
}

namespace scenes {

void BuildMainScene(engine::Scene& scene);

}  // namespace scenes
