#pragma once
// The main scene's first frame: the ad consent popup, once per install. The setting
// "adConsentAsked"=1 counts it as shown already (bots and kiosk runs that must not stop on it).
// Its node also carries the menus' keyboard handling.

namespace engine {
class Scene;
}

namespace scenes {

// Adds the node with the controller and the keyboard handling to `scene`.
void AddMainSceneInitialiseController(engine::Scene& scene);

}  // namespace scenes
