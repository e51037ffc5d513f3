#pragma once
// The start-up scene (build index 0): the title over the dioramas, the loading bar, and the
// objects that run the login sequence and then load "MainScene".

namespace engine {
class Scene;
}

namespace scenes {

void BuildStartupScene(engine::Scene& scene);

}  // namespace scenes
